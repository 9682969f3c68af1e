/*
 * Makes the numbered buttons of a dialog: dialog_button builds one, and ok_and_cancel calls it
 * twice and wires the pair to the dialog's accept and reject.
 */
#include "shell/dialog_controls.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace qm {

QPushButton* dialog_button(QWidget* parent, int number, const char* caption) {
  auto* button = numbered(new QPushButton(QString::fromLatin1(caption), parent), number);
  // In a QDialog push buttons are auto-default, so Enter would press the focused one.
  button->setAutoDefault(false);
  return button;
}

QHBoxLayout* ok_and_cancel(QDialog* dialog, const char* cancel_caption) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  QPushButton* ok = dialog_button(dialog, 1, "OK");
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  row->addWidget(ok);
  QPushButton* cancel = dialog_button(dialog, 2, cancel_caption);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  row->addWidget(cancel);
  return row;
}

}  // namespace qm
