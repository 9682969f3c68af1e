#include "shell/keywords_command.h"

#include "text/keywords_dialog_rules.h"
#include "shell/frame.h"
#include "text/ui/keywords_dialog.h"
#include "text/ui/text_window.h"

namespace qm {

void keywords_command(QuillmarchMDIFrame& frame) {
  const commands::TargetState target = frame.target_state();
  const int16_t space = commands::current_writing_space(target);
  Document& document = frame.document();
  if (!document.spaces.valid(space)) return;
  if (commands::command_target(target) == commands::CommandTarget::kTextWindow) {
    const BookFrameClass* window = as_text_window(frame.active_text_window());
    if (window != nullptr && window->editing()) {
      const TextPaneState& pane = window->pane()->state();
      const int32_t start = std::clamp<int32_t>(std::min(pane.selection_start, pane.selection_end), 0, pane.length());
      const int32_t end = std::clamp<int32_t>(std::max(pane.selection_start, pane.selection_end), start, pane.length());
      const std::string selected(pane.text.begin() + start, pane.text.begin() + end);
      if (keyword_from_selection(document, space, selected)) return;
    }
  }
  run_keywords_dialog(frame.workspace(), document, space);
}

}  // namespace qm
