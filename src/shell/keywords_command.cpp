/*
 * Runs the keywords command on the current writing space and does nothing when that space is not
 * valid. If the command target is a text window in editing mode, its selected text goes to
 * keyword_from_selection first, and a true result ends the command. In every other case the
 * keywords dialog opens for the space.
 */
#include "shell/keywords_command.h"

#include "text/keywords_dialog_rules.h"
#include "shell/clipboard_commands.h"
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
      const CopyRange selection = copy_range(pane);
      const std::string selected(pane.text.begin() + selection.start, pane.text.begin() + selection.end);
      if (keyword_from_selection(document, space, selected)) return;
    }
  }
  run_keywords_dialog(frame.workspace(), document, space);
}

}  // namespace qm
