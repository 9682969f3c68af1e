// The command target: commands about the current writing space or a selection go to the
// current structure view when there is one, else to the active text window. The current
// writing space follows the same order.
#pragma once

#include <cstdint>

namespace qm::commands {

// The view kind an inner pane carries (0 for no pane).
enum class ViewKind : int8_t {
  kNone = 0,
  kTextWindow = 1,
  kMap = 2,
  kTreemap = 3,
  kChart = 4,
  kOutline = 5,
};

// True for the four structure views (map, treemap, chart, outline).
bool is_structure_view(ViewKind kind);

enum class CommandTarget : int8_t { kNone, kCurrentView, kTextWindow };

// What the target rule reads of the shell's state.
struct TargetState {
  bool document_loaded = false;
  int32_t space_count = 0;       // writing spaces in the document
  int16_t top_space = 0;         // index of the containment tree's top space
  ViewKind current_view = ViewKind::kNone;  // a structure view kind, or kNone
  int16_t view_selection = -1;   // selected space of the current view, -1 none
  bool has_text_window = false;  // an active text window exists
  int16_t text_window_space = -1;  // space the active text window shows, -1 none
  bool text_window_editing = false;
};

CommandTarget command_target(const TargetState& state);

// The current writing space: the current view's selection, else the active text window's
// space. -1 unless it is a real index (0 .. space_count - 1) of a loaded document.
int16_t current_writing_space(const TargetState& state);

// A valid current writing space that is not the top space (the commands marked
// "not the top space" refuse the top space).
bool has_current_space_below_top(const TargetState& state);

// What the navigate tool (272) asks of the command target: Shift held goes back to the
// previous writing space, Control held opens the link list (106), else a link is followed.
enum class NavigateStep : int8_t { kBack, kLinkList, kFollow };
NavigateStep navigate_step(bool shift_held, bool control_held);

}  // namespace qm::commands
