// Driving modal dialogs as a user does: act on the next dialog once its own loop shows it,
// click its items by number, type over its fields; and reading back the files they write.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

#include "support/qt_application.h"

namespace qm::testing {

// Runs `act` on the next modal dialog (one other than the dialog modal now) once it is shown,
// from inside its own loop.
inline void when_modal(std::function<void(QWidget*)> act, QWidget* before = QApplication::activeModalWidget(),
                       int tries = 200) {
  QTimer::singleShot(tries == 200 ? 0 : 5, [act = std::move(act), before, tries]() mutable {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == before) {
      ASSERT_GT(tries, 0) << "no dialog was shown";
      when_modal(std::move(act), before, tries - 1);
      return;
    }
    act(modal);
  });
}

inline void click(QWidget* dialog, int number) {
  auto* button = dialog->findChild<QAbstractButton*>(QString::number(number));
  ASSERT_NE(button, nullptr) << number;
  // Near the left edge: a check box takes clicks only on its box and caption.
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Erases the field (or an editable combo's field) of that number and types the text.
inline void retype(QWidget* dialog, int number, const QString& text) {
  QLineEdit* field = dialog->findChild<QLineEdit*>(QString::number(number));
  if (field == nullptr) {
    auto* box = dialog->findChild<QComboBox*>(QString::number(number));
    ASSERT_NE(box, nullptr) << number;
    field = box->lineEdit();
  }
  ASSERT_NE(field, nullptr) << number;
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Backspace);
  type_text(field, text);
}

// The file's bytes, or "(none)" when it cannot be read.
inline std::string file_text(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "(none)";
  return file.readAll().toStdString();
}

}  // namespace qm::testing
