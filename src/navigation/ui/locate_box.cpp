// The list is the engine's locate list; the items carry their space indexes, which stay good
// while the modal box runs (nothing else can delete a space meanwhile).
#include "navigation/ui/locate_box.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "navigation/path_order.h"
#include "widgets/control_text.h"
#include "widgets/display_text.h"

namespace qm {

// The control is made with zero position and size because the layout places it. A double click on
// an entry and the Visit button both end in visit().
LocateBox::LocateBox(QWidget* owner, const Document& document) : QDialog(owner) {
  setObjectName(QStringLiteral("LocateBox"));
  setWindowTitle(QStringLiteral("Writing Spaces"));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  auto* layout = new QVBoxLayout(this);
  list_ = qobject_cast<QListWidget*>(make_control({"HList", "%ss%ni", kLocateList, 0, 0, 0, 0}, this,
                                                  [this](int, int notification) {
                                                    if (notification == kNotifyDoubleChoice) visit();
                                                  }));
  list_->setObjectName(QString::number(kLocateList));
  // Each entry carries its space index as its value, since its row number says nothing about the
  // space: the root is left out, so the two numberings differ.
  for (const SpaceItem& item : locate_list(document)) append_entry(list_, display_to_qstring(item.text), item.index);
  // Selecting the first row lets Enter, which presses the default Visit button, work at once. An
  // empty list keeps no selection.
  if (list_->count() > 0) list_->setCurrentRow(0);
  layout->addWidget(list_);
  auto* buttons = new QHBoxLayout;
  auto* visit_button = new QPushButton(QStringLiteral("Visit"), this);
  visit_button->setObjectName(QString::number(kLocateVisit));
  visit_button->setDefault(true);
  connect(visit_button, &QPushButton::clicked, this, &LocateBox::visit);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QString::number(kLocateCancel));
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addStretch();
  buttons->addWidget(visit_button);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  resize(260, 300);
}

// Searches by object name, so it finds only buttons named by their number, and returns null for
// other numbers.
QAbstractButton* LocateBox::button(int number) const { return findChild<QAbstractButton*>(QString::number(number)); }

// Without a current entry, as in an empty list, the box still closes as accepted, and chosen_ is
// -1.
void LocateBox::visit() {
  const std::optional<int32_t> space = current_entry_value(list_);
  chosen_ = space ? static_cast<int16_t>(*space) : int16_t{-1};
  accept();
}

// Cancel and Escape both give -1 here without chosen_ being read; an accepted box can still return
// -1 when nothing was selected.
int16_t run_locate_box(QWidget* owner, const Document& document) {
  LocateBox box(owner, document);
  if (box.exec() != QDialog::Accepted) return -1;
  return box.chosen();
}

}  // namespace qm
