// The outline view's frame `OutlineFrameClass` with its bar OUTLINEBAR, and the opening of
// outline views (command 220 and window records of view type 3).
#include "views/ui/outline_view.h"

#include <QCheckBox>

#include "commands/command_numbers.h"
#include "views/view_opening.h"

namespace qm {

namespace {

// The template is a function-local static, so it is built on the first call and the returned
// reference stays good for the rest of the run. The command in an entry is also the key to its
// control: show_text() finds the check box by kShowText.
const BarTemplate& outline_bar_template() {
  static const BarTemplate kTemplate{
      "OUTLINEBAR",
      270,
      23,
      {
          {"HButt", "343; ;BUTLOC1:BUTLOC2", commands::kLocateSelected, 2, 5, 12, 12},
          {"HButt", "441; ;BUTLF1:BUTlf2", commands::kSelectParent, 16, 8, 8, 8},
          {"HButt", "441; ;BUTUP1:BUTUP2", commands::kSelectPrevious, 22, 2, 8, 8},
          {"HButt", "441; ;BUTDN1:BUTDN2", commands::kSelectNext, 22, 14, 8, 8},
          {"HButt", "441; ;BUTRT1:BUTRT2", commands::kSelectFirstChild, 28, 8, 8, 8},
          {"HButt", "333w;Show text;HC1:HC2:HC3:HC4", commands::kShowText, 53, 5, 50, 12},
          {"HButt", "343;;Butmap", commands::kNewMapView, 132, 4, 14, 14},
          {"HButt", "343;;BUTTRE", commands::kNewTreemapView, 148, 4, 14, 14},
          {"HButt", "343;;BUTOUTL", commands::kNewOutlineView, 164, 4, 14, 14},
          {"HButt", "343;;Butcht", commands::kNewChartView, 180, 4, 14, 14},
          {"HButt", "343;;BUTDOC", commands::kOpenTextWindow, 200, 4, 14, 14},
      },
  };
  return kTemplate;
}

constexpr BarHelp kOutlineBarHelp[] = {
    {commands::kShowText, "Show or hide text in writing spaces"},
};

}  // namespace

// The order matters. The bar and the pane must both exist before set_parts() takes them, and the
// pane is given this frame because it reads the focus, the selection and the check box from it.
OutlineFrameClass::OutlineFrameClass(ViewHost& host)
    : ViewFrame(host, ViewKind::kOutline, QStringLiteral("OutlineFrameClass")) {
  set_view_setting(kOutlineRowHeight);
  bar_ = new ViewBar(this, outline_bar_template(), {selection_help(), kOutlineBarHelp, view_opening_help()});
  pane_ = new OutlineClass(*this, host);
  // The lambda reads pane_ when the signal arrives, not when it is connected, so bar commands end
  // in OUTLINEPROC of whichever pane the member then holds.
  connect(bar_, &ViewBar::command, this, [this](int id) { pane_->OUTLINEPROC(id); });
  set_parts(bar_, pane_);
}

// qobject_cast gives null if the control is missing or is no check box. OutlineClass::show_text()
// takes null as text switched off.
QCheckBox* OutlineFrameClass::show_text() const {
  return qobject_cast<QCheckBox*>(bar_->control(commands::kShowText));
}

// Gives null for a null window, for one without a widget and for one holding another kind of view,
// so callers can use it as a type test.
OutlineFrameClass* as_outline_view(QMdiSubWindow* window) {
  return window ? qobject_cast<OutlineFrameClass*>(window->widget()) : nullptr;
}

ViewFrame* open_outline_view(ViewHost& host, const ViewOpening& opening) {
  Document& doc = host.document();
  // An empty document has no space to focus on, so no frame is made and the caller gets null.
  if (doc.spaces.count() <= 0) return nullptr;
  // Reopened from a record, the recorded space is the focus and nothing is selected.
  const ViewSpaces spaces = opening.reopening
                                ? ViewSpaces{valid_space_or_none(doc.spaces, opening.space), -1}
                                : opening_spaces(ViewKind::kOutline, doc.spaces, opening.space, host.current_space());
  auto* frame = new_frame_in_workspace<OutlineFrameClass>(host, opening.rect, true);
  if (frame == nullptr) return nullptr;
  // The focus comes first because reset_states() builds the expansion states and the layout from
  // it. The scroll position comes last: the bars get their ranges in that layout, and a value set
  // earlier would be cut to the old range.
  frame->set_focus(spaces.focus);
  frame->show_and_activate();
  OutlineClass* pane = frame->pane();
  pane->reset_states();
  frame->restore_scroll_or_locate(opening, spaces.selected);
  return frame;
}

}  // namespace qm
