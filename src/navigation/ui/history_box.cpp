// The History box built from its template through the control-text adapter: the list carries
// each line's history index as its integer ("%ss%ni"), so that a line left out for a deleted
// space never shifts the index that Visit or Rewind acts on.
#include "navigation/ui/history_box.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QPushButton>

#include "widgets/control_text.h"
#include "widgets/display_text.h"

namespace qm {

namespace {

// Dialog units, as the template places its controls.
const BarTemplate& history_box_template() {
  static const BarTemplate kTemplate{
      "HistoryBox",
      200,
      150,
      {
          {"HList", "%ss%ni", kHistoryList, 6, 6, 188, 116},
          {"HButt", "<< Rewind", kHistoryRewindButton, 6, 128, 44, 14},
          {"HButt", "Visit", kHistoryVisitButton, 54, 128, 44, 14},
          {"HButt", "Clear", kHistoryClearButton, 102, 128, 44, 14},
          {"HButt", "Cancel", kHistoryCancelButton, 150, 128, 44, 14},
      }};
  return kTemplate;
}

}  // namespace

HistoryBox::HistoryBox(QWidget* owner, const std::vector<HistoryRow>& rows) : QDialog(owner) {
  setObjectName(QStringLiteral("HistoryBox"));
  setWindowTitle(QStringLiteral("History"));
  QWidget* body = make_bar(history_box_template(), this, [this](int number, int notification) {
    if (number == kHistoryList) {
      if (notification == kNotifyDoubleChoice) choose(kHistoryRewindButton);
      return;
    }
    if (notification == kNotifyClicked) choose(number);
  });
  setFixedSize(body->size());
  list_ = qobject_cast<QListWidget*>(bar_control(body, kHistoryList));
  for (const HistoryRow& row : rows) append_entry(list_, display_to_qstring(row.title), row.entry);
  if (list_->count() > 0) list_->setCurrentRow(list_->count() - 1);
  const bool any = !rows.empty();
  for (int number : {kHistoryRewindButton, kHistoryVisitButton, kHistoryClearButton}) button(number)->setEnabled(any);
  if (auto* visit = qobject_cast<QPushButton*>(button(kHistoryVisitButton))) visit->setDefault(true);
}

QAbstractButton* HistoryBox::button(int number) const {
  for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
    if (control_number(b) == number) return b;
  }
  return nullptr;
}

void HistoryBox::choose(int number) {
  const std::optional<int32_t> entry = current_entry_value(list_);
  switch (number) {
    case kHistoryVisitButton:
    case kHistoryRewindButton:
      if (!entry) return;
      result_ = {number == kHistoryVisitButton ? HistoryChoice::Visit : HistoryChoice::Rewind, *entry};
      accept();
      return;
    case kHistoryClearButton:
      result_ = {HistoryChoice::Clear, -1};
      accept();
      return;
    case kHistoryCancelButton:
      result_ = {};
      reject();
      return;
    default:
      return;
  }
}

HistoryBoxResult run_history_box(QWidget* owner, const LinkFollowing& following) {
  HistoryBox box(owner, following.history_rows());
  box.exec();
  return box.result_choice();
}

}  // namespace qm
