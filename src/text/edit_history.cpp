// Undo and redo of a pane's edits. Typing groups by word: a step takes the characters of a
// word and the blanks that follow it, and the first character after a blank starts the next
// step, as editors do; any other edit or a move of the caret closes the step.
#include "text/edit_history.h"

#include <algorithm>
#include <variant>

namespace qm {

std::string_view undo_kind_name(UndoKind kind) {
  switch (kind) {
    case UndoKind::Typing: return "Typing";
    case UndoKind::Delete: return "Delete";
    case UndoKind::Style: return "Style";
    case UndoKind::Picture: return "Picture Move";
    case UndoKind::Paste: return "Paste";
    case UndoKind::Cut: return "Cut";
    case UndoKind::Clear: return "Clear";
  }
  return "";
}

void EditHistory::begin(const EditModel& model) {
  begin_start_ = model.selection_start();
  begin_end_ = model.selection_end();
}

int32_t EditHistory::first_touched(const std::vector<EditSwap>& swaps) {
  for (const EditSwap& change : swaps) {
    if (const auto* splice = std::get_if<edit_swap::TextSplice>(&change)) return splice->at;
  }
  return 0;
}

void EditHistory::record(EditModel& model, UndoKind kind) {
  std::vector<EditSwap> swaps = model.take_swaps();
  if (swaps.empty()) return;
  redo_.clear();
  bool blank = false;
  if (kind == UndoKind::Typing) {
    const int32_t end = model.selection_start();
    const uint8_t typed = end > 0 ? model.text()[static_cast<std::size_t>(end - 1)] : 0;
    blank = typed == ' ' || typed == '\r';
  }
  const int32_t from = kind == UndoKind::Typing || kind == UndoKind::Delete || kind == UndoKind::Paste
                           ? first_touched(swaps)
                           : std::min(begin_start_, model.selection_start());
  if (kind == UndoKind::Typing && !undo_.empty()) {
    Step& last = undo_.back();
    const bool caret_stayed = last.kind == UndoKind::Typing && !last.closed && begin_start_ == begin_end_ &&
                              begin_start_ == last.after_start && last.after_start == last.after_end;
    const bool new_word = last_typed_blank_ && !blank;
    if (caret_stayed && !new_word) {
      last.swaps.insert(last.swaps.end(), std::make_move_iterator(swaps.begin()), std::make_move_iterator(swaps.end()));
      last.after_start = model.selection_start();
      last.after_end = model.selection_end();
      last.from = std::min(last.from, from);
      last_typed_blank_ = blank;
      return;
    }
  }
  Step step;
  step.kind = kind;
  step.swaps = std::move(swaps);
  step.before_start = begin_start_;
  step.before_end = begin_end_;
  step.after_start = model.selection_start();
  step.after_end = model.selection_end();
  step.from = from;
  undo_.push_back(std::move(step));
  if (undo_.size() > kMaxSteps) undo_.pop_front();
  last_typed_blank_ = kind == UndoKind::Typing && blank;
}

int32_t EditHistory::undo(Document& document, EditModel& model) {
  if (undo_.empty()) return -1;
  model.take_swaps();  // nothing is pending between edits; a stray swap must not join the step
  Step step = std::move(undo_.back());
  undo_.pop_back();
  model.apply_swaps(document, step.swaps, true);
  model.select(step.before_start, step.before_end);
  const int32_t from = std::min(step.from, step.before_start);
  redo_.push_back(std::move(step));
  last_typed_blank_ = false;
  return from;
}

int32_t EditHistory::redo(Document& document, EditModel& model) {
  if (redo_.empty()) return -1;
  model.take_swaps();
  Step step = std::move(redo_.back());
  redo_.pop_back();
  model.apply_swaps(document, step.swaps, false);
  model.select(step.after_start, step.after_end);
  const int32_t from = std::min(step.from, step.after_start);
  // A redone step is closed: typing after it begins a step of its own.
  step.closed = true;
  undo_.push_back(std::move(step));
  last_typed_blank_ = false;
  return from;
}

void EditHistory::clear() {
  undo_.clear();
  redo_.clear();
  last_typed_blank_ = false;
}

}  // namespace qm
