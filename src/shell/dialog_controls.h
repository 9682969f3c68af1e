// The controls of the settings dialogs carry their dialog item numbers, as the object name and
// as the control property the status bar reads, so that code and tests find them by number.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "widgets/control_text.h"

namespace qm {

template <typename W>
W* numbered(W* widget, int number) {
  widget->setObjectName(QString::number(number));
  widget->setProperty(kControlProperty, number);
  return widget;
}

// The dialog's control of that number and type, or nullptr.
template <typename W>
W* control_of(const QWidget* dialog, int number) {
  return dialog->findChild<W*>(QString::number(number));
}

}  // namespace qm
