// The frame's side of editing in text windows: every editing window gives its text to the
// store before a command reads the document's texts, and a link dragged out of a text is
// made where it is dropped (the tunnel, a map, a chart, an outline, a treemap, another text
// window).
#include "shell/frame_view_host.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "commands/command_numbers.h"
#include "navigation/ui/link_dialogs.h"
#include "store/structure_edits.h"
#include "views/ui/view_frame.h"

namespace qm {

namespace {

// The commands that work on an editing pane's own copy: they need no commit first.
bool edits_the_pane(int number) {
  namespace c = commands;
  switch (number) {
    case c::kUndo: case c::kRedo: case c::kCut: case c::kCopy: case c::kPaste: case c::kClear:
    case c::kSelectAll: case c::kEditMode:
      return true;
    default: return c::is_colour_command(number);
  }
}

}  // namespace

void QuillmarchMDIFrame::commit_text_windows(int before_command) {
  if (before_command != 0 && edits_the_pane(before_command)) return;
  for (QMdiSubWindow* window : text_windows()) {
    if (BookFrameClass* text = as_text_window(window)) text->commit_text();
  }
}

void FrameViewHost::drop_dragged_link(QWidget* owner, const DraggedLink& link, const QPoint& global) {
  Document& doc = document();
  if (!doc.spaces.valid(link.source)) return;
  const uint32_t anchor = static_cast<uint16_t>(link.start) | (static_cast<uint32_t>(static_cast<uint16_t>(link.end)) << 16);
  if (tunnel_contains(global)) {
    store_in_tunnel({doc.spaces.record_at(link.source).identity(), anchor});
    return;
  }
  QMdiSubWindow* target = workspace_window_at(workspace(), global);
  if (!target) return;
  workspace()->setActiveSubWindow(target);
  if (!link.hot) {
    if (MapFrameClass* map = as_map_view(target)) {
      map->pane()->finish_link(link.source, anchor, map->pane()->space_at_global(global));
    } else if (ViewFrame* view = as_view_frame(target); view && view->view_pane()) {
      view->view_pane()->finish_link(link.source, anchor, view->view_pane()->space_at_global(global));
    } else {
      make_carried_link(*this, owner, link.source, anchor, text_window_space(target));
    }
    return;
  }
  // A picture area: the link leaves the picture at its anchor.
  int16_t destination = -1;
  if (MapFrameClass* map = as_map_view(target)) {
    destination = map->pane()->space_at_global(global);
  } else if (ViewFrame* view = as_view_frame(target); view && view->view_pane()) {
    destination = view->view_pane()->space_at_global(global);
  } else {
    destination = text_window_space(target);
  }
  if (!doc.spaces.valid(destination)) return;
  const Rect16 hot{link.hot->left, link.hot->top, link.hot->right, link.hot->bottom};
  if (!make_link(doc, link.source, destination, "", "", link.start, link.end, 0, hot)) return;
  const auto made = static_cast<int16_t>(doc.links.count() - 1);
  if (edit_link(owner, made, false) != kLinkEditorChanged) doc.links.remove(made);
}

}  // namespace qm
