// The History box ("HistoryBox", caption "History"): one line per history entry whose space
// still exists, and the buttons "<< Rewind", "Visit" and "Clear". The box only shows and asks;
// the caller carries out the choice through link following (visit_entry, rewind,
// clear_history), so that the moves go where every other move goes.
#pragma once

// The engine's headers come before Qt's: Qt's keyword macros must not reach them.
#include "navigation/link_following.h"

#include <QDialog>
#include <vector>

class QAbstractButton;
class QListWidget;

namespace qm {

// Control numbers of the template.
inline constexpr int kHistoryList = 101;
inline constexpr int kHistoryRewindButton = 413;
inline constexpr int kHistoryVisitButton = 414;
inline constexpr int kHistoryClearButton = 680;
inline constexpr int kHistoryCancelButton = 2;

enum class HistoryChoice { Cancel, Visit, Rewind, Clear };

struct HistoryBoxResult {
  HistoryChoice choice = HistoryChoice::Cancel;
  int entry = -1;  // the history index of the selected line for Visit and Rewind
  bool operator==(const HistoryBoxResult&) const = default;
};

class HistoryBox : public QDialog {
  Q_OBJECT
 public:
  // Lists the rows (history_rows() of link following) and selects the last one.
  HistoryBox(QWidget* owner, const std::vector<HistoryRow>& rows);

  QListWidget* list() const { return list_; }
  QAbstractButton* button(int number) const;
  // What the reader chose; Cancel until a button closed the box.
  HistoryBoxResult result_choice() const { return result_; }

 private:
  void choose(int number);

  QListWidget* list_ = nullptr;
  HistoryBoxResult result_;
};

// Runs the box modally over the history as link following lists it.
HistoryBoxResult run_history_box(QWidget* owner, const LinkFollowing& following);

}  // namespace qm
