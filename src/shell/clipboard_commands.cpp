// The clipboard commands. A copy puts everything on the clipboard before a cut deletes
// anything: Cut sends the frame's Clear only when the copy was placed. A paste reads the
// clipboard whole first; damaged data shows the "Paste" alert and changes nothing.
#include "shell/clipboard_commands.h"

#include <QGuiApplication>

#include "commands/command_numbers.h"
#include "commands/command_target.h"
#include "shell/frame.h"
#include "text/ui/clipboard.h"
#include "text/ui/text_window.h"
#include "widgets/display_text.h"

namespace qm {

namespace {

constexpr std::string_view kBusy = "The clipboard is busy";


// Copy and Cut share the first half and return from it; what follows is Paste. The target is the
// caller's snapshot, so the selection is the one the command was chosen for.
void spaces_command(QuillmarchMDIFrame& frame, int number, const commands::TargetState& target) {
  Document& document = frame.document();
  QClipboard* clipboard = QGuiApplication::clipboard();
  const int16_t selected = target.view_selection;
  if (number == commands::kCopy || number == commands::kCut) {
    const std::optional<CopiedSpaces> copied = copy_spaces(document, selected);
    // Without a copy the command ends silently, and a Cut therefore deletes nothing.
    if (!copied) return;
    if (!put_writing_spaces(clipboard, *copied, document.spaces.title_of(selected))) {
      frame.services().show_alert(AlertLevel::Advice, "Copy cell", kBusy);
      return;
    }
    if (number == commands::kCut) frame.command(commands::kClear);
    return;
  }
  // Tells damaged data from a clipboard that merely holds no spaces: the first raises an alert,
  // the second ends without a word.
  bool damaged = false;
  const std::optional<CopiedSpaces> copied = spaces_from_clipboard(clipboard, damaged);
  if (damaged) frame.services().show_alert(AlertLevel::Alert, kPasteTitle, kInconsistentPaste);
  if (!copied) return;
  QMdiSubWindow* view = frame.current_view();
  const WorkspacePane* pane = pane_of(view);
  if (pane == nullptr) return;
  // A selection that is no longer a valid index is passed on as -1. The space the pane shows goes
  // along as well, so the paste has a place to refer to even with nothing selected.
  const int16_t after = document.spaces.valid(selected) ? selected : int16_t{-1};
  const SpacesPasted pasted = paste_spaces(document, *copied, after, pane->shown_space());
  // A negative top means there is no pasted space to go to, and the frame's locate callback may be
  // unset.
  if (pasted.top >= 0 && frame.locate_in_view) frame.locate_in_view(view, pasted.top);
}

void text_command(QuillmarchMDIFrame& frame, int number) {
  BookFrameClass* window = as_text_window(frame.active_text_window());
  if (window == nullptr) return;
  const TextPaneState& pane = window->pane()->state();
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (number == commands::kCopy || number == commands::kCut) {
    const CopyRange range = copy_range(pane);
    if (!put_styled_text(clipboard, styled_range(pane, range.start, range.end))) {
      frame.services().show_alert(AlertLevel::Advice, "Copy text", kBusy);
      return;
    }
    // In reading mode a Cut has copied the whole text by now, but removes none of it.
    if (number == commands::kCut && pane.editing) window->pane()->cut_selection();
    return;
  }
  if (!pane.editing) return;
  // Finds the style in force at the selection: the last run starting at or before it. With runs at
  // 0, 10 and 25 and a selection at 12, the run at 10 is taken and the loop stops at 25. A
  // negative selection start counts as 0; cast to unsigned as it is, it would pass every run and
  // pick the last.
  const StyleRun none;
  StyleRun run_at_selection = read_style_run(pane.styles, 0, none);
  for (int i = 1; i < style_run_count(pane.styles); ++i) {
    const StyleRun run = read_style_run(pane.styles, i, none);
    if (run.first_character > static_cast<uint32_t>(std::max<int16_t>(pane.selection_start, 0))) break;
    run_at_selection = run;
  }
  const TextFromClipboard paste = text_from_clipboard(clipboard, run_at_selection);
  switch (paste.kind) {
    case TextFromClipboard::Kind::Nothing: return;
    case TextFromClipboard::Kind::Damaged:
      frame.services().show_alert(AlertLevel::Alert, kPasteTitle, kInconsistentPaste);
      return;
    case TextFromClipboard::Kind::Text:
    case TextFromClipboard::Kind::Picture:
      window->pane()->paste(paste.styled.text, pasted_styles(paste.styled),
                            paste.kind == TextFromClipboard::Kind::Picture);
      break;
  }
  // Reached only after something was pasted; with every character mapped, the status bar keeps its
  // words.
  if (paste.unmapped > 0) frame.set_status_text(display_to_qstring(unmapped_paste_message(paste.unmapped)));
}

}  // namespace

CopyRange copy_range(const TextPaneState& pane) {
  if (!pane.editing) return {0, pane.length()};
  // The selection may have been made backwards and may reach past the text. From 9 to 4 in a text
  // of 6 characters gives {4, 6}. Clamping the end from start upwards keeps end from falling below
  // start, and a bare caret gives an empty range.
  const int32_t start = std::clamp<int32_t>(std::min(pane.selection_start, pane.selection_end), 0, pane.length());
  const int32_t end = std::clamp<int32_t>(std::max(pane.selection_start, pane.selection_end), start, pane.length());
  return {start, end};
}

std::string unmapped_paste_message(int unmapped) {
  return unmapped == 1 ? "1 pasted character has no place in the character set; it became \"?\"."
                       : std::to_string(unmapped) +
                             " pasted characters have no place in the character set; each became \"?\".";
}

void clipboard_command(QuillmarchMDIFrame& frame, int number) {
  // One reading of the state serves both the choice of target and the selection used by
  // spaces_command.
  const commands::TargetState target = frame.target_state();
  switch (commands::command_target(target)) {
    case commands::CommandTarget::kCurrentView: spaces_command(frame, number, target); break;
    case commands::CommandTarget::kTextWindow: text_command(frame, number); break;
    case commands::CommandTarget::kNone: break;
  }
}

}  // namespace qm
