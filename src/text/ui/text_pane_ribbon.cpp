// The text pane as its window's ribbon and ruler see it: the justification, leading and
// margins they set, each laying the text out again, and the ribbon's narrow button.
#include "commands/command_numbers.h"
#include "text/ui/text_window.h"

namespace qm {

void QuillmarchClass::set_justification(Justification justification) {
  if (justification == model_.justification()) return;
  model_.set_justification(justification);
  // The justification goes back into the space with the text, so it is an edit to commit.
  if (editing_) {
    dirty_ = true;
    host_.document().context.notifier.mark_changed();
  }
  lay_out_text();
  viewport()->update();
}

void QuillmarchClass::set_leading(int leading) {
  model_.set_leading(leading);
  lay_out_text();
  viewport()->update();
}

void QuillmarchClass::set_margins(const RulerMargins& margins) {
  model_.set_margins(margins);
  lay_out_text();
  viewport()->update();
}

void QuillmarchClass::toggle_editing() { frame_.BOOKFRAMEPROC(commands::kEditMode); }

}  // namespace qm
