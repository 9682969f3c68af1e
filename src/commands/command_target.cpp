// The command target rule and the current writing space that follows from it.
#include "commands/command_target.h"

namespace qm::commands {

bool is_structure_view(ViewKind kind) {
  return kind == ViewKind::kMap || kind == ViewKind::kTreemap || kind == ViewKind::kChart ||
         kind == ViewKind::kOutline;
}

CommandTarget command_target(const TargetState& state) {
  if (is_structure_view(state.current_view)) return CommandTarget::kCurrentView;
  if (state.has_text_window) return CommandTarget::kTextWindow;
  return CommandTarget::kNone;
}

int16_t current_writing_space(const TargetState& state) {
  int16_t index = -1;
  switch (command_target(state)) {
    // A current view with nothing selected gives -1 here; the text window's space is not tried
    // instead.
    case CommandTarget::kCurrentView: index = state.view_selection; break;
    case CommandTarget::kTextWindow: index = state.text_window_space; break;
    case CommandTarget::kNone: break;
  }
  // With a space_count of 5, index 4 passes and 5 becomes -1.
  if (!state.document_loaded || index < 0 || index >= state.space_count) return -1;
  return index;
}

bool has_current_space_below_top(const TargetState& state) {
  int16_t index = current_writing_space(state);
  // The sign test is needed because -1 also differs from top_space and would otherwise count as a
  // space below the top.
  return index >= 0 && index != state.top_space;
}

NavigateStep navigate_step(bool shift_held, bool control_held) {
  // Shift is tested first, so Shift and Control held together go back.
  if (shift_held) return NavigateStep::kBack;
  if (control_held) return NavigateStep::kLinkList;
  return NavigateStep::kFollow;
}

}  // namespace qm::commands
