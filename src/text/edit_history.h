// The undo and redo history of one text pane. A step is the list of swaps one edit made (see
// edit_model.h) with the selection before and after it; typing is gathered into one step per
// word. Links whose anchors an edit deleted live on inside the steps, so undoing the deletion
// brings them back; they are dropped with the history, which ends when the pane shows another
// writing space (commits of the same space keep it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "text/edit_model.h"

namespace qm {

enum class UndoKind { Typing, Delete, Style, Picture, Paste, Cut, Clear };

// The word the Edit menu shows after "&Undo " and "&Redo ": "Typing", "Delete", "Style",
// "Picture Move", "Paste", "Cut", "Clear".
std::string_view undo_kind_name(UndoKind kind);

class EditHistory {
 public:
  // The most steps kept; the oldest go first.
  static constexpr std::size_t kMaxSteps = 4096;

  // Call before an edit: the selection it starts from.
  void begin(const EditModel& model);
  // Call after it: the swaps it made become a step of that kind (nothing when it made none).
  // Typing joins the step before it while the caret has not moved and no new word began.
  void record(EditModel& model, UndoKind kind);

  bool can_undo() const { return !undo_.empty(); }
  bool can_redo() const { return !redo_.empty(); }
  UndoKind undo_kind() const { return undo_.back().kind; }
  UndoKind redo_kind() const { return redo_.back().kind; }
  // Undoes or redoes the last step; the selection is put back. Returns the first character
  // whose line must be laid out again, or -1 when there was nothing to do.
  int32_t undo(Document& document, EditModel& model);
  int32_t redo(Document& document, EditModel& model);
  // Ends the history (another space is shown).
  void clear();
  std::size_t undo_depth() const { return undo_.size(); }

 private:
  struct Step {
    UndoKind kind = UndoKind::Typing;
    std::vector<EditSwap> swaps;
    int32_t before_start = 0, before_end = 0;
    int32_t after_start = 0, after_end = 0;
    int32_t from = 0;            // the first character the step touched
    bool closed = false;         // typing can no longer join it (it was undone or redone)
  };
  static int32_t first_touched(const std::vector<EditSwap>& swaps);

  std::deque<Step> undo_;
  std::vector<Step> redo_;
  int32_t begin_start_ = 0;
  int32_t begin_end_ = 0;
  bool last_typed_blank_ = false;
};

}  // namespace qm
