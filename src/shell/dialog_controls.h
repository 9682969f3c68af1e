// The controls of the settings dialogs carry their dialog item numbers, as the object name and
// as the control property the status bar reads, so that code and tests find them by number.
#pragma once

#include <QString>
#include <QWidget>

#include "widgets/control_text.h"

class QDialog;
class QHBoxLayout;
class QPushButton;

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

// A push button with its item number that Enter does not press.
QPushButton* dialog_button(QWidget* parent, int number, const char* caption);

// The row of OK (item 1, the default button: the dialog's accept) and Cancel (item 2: its
// reject); further buttons may be added to the row.
QHBoxLayout* ok_and_cancel(QDialog* dialog, const char* cancel_caption = "Cancel");

}  // namespace qm
