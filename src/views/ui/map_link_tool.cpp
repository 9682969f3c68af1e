// The link tool in the map: the rubber line from the selected space, its release over this
// map, another view, a text window or the palette's tunnel tool, and making the carried link
// with the link editor's answer.
#include "views/ui/map_pane_state.h"

#include <QMdiArea>

#include "navigation/ui/link_dialogs.h"
#include "store/structure_edits.h"
#include "views/ui/view_frame.h"

namespace qm {

namespace {

QMdiSubWindow* workspace_window_at(QMdiArea* workspace, const QPoint& global) {
  if (!workspace) return nullptr;
  const QPoint inside = workspace->viewport()->mapFromGlobal(global);
  if (!workspace->viewport()->rect().contains(inside)) return nullptr;
  // The palette floats over the windows: a release over it, away from its tunnel tool, ends
  // the operation.
  bool over_palette = false;
  for_each_tunnel_holder(workspace, [&](QWidget& palette, TunnelHolder&) {
    if (palette.isVisible() && palette.rect().contains(palette.mapFromGlobal(global))) over_palette = true;
  });
  if (over_palette) return nullptr;
  const QList<QMdiSubWindow*> windows = workspace->subWindowList(QMdiArea::StackingOrder);
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    QMdiSubWindow* window = *it;
    if (window->isVisible() && window->rect().contains(window->mapFromGlobal(global))) return window;
  }
  return nullptr;
}

}  // namespace

// The link tool's button release: the rubber line goes, and the window under the pointer
// decides where the link ends.
void MapClass::end_link_drawing(const QPoint& global) {
  Document& doc = document();
  impl_->drag = MapDrag::None;
  impl_->last_drag = MapDrag::DrawingLink;
  viewport()->releaseMouse();
  if (impl_->rubber) impl_->rubber->close();
  impl_->rubber = nullptr;
  host_.release_link_tool();
  int16_t source = impl_->link_source;
  impl_->link_source = -1;
  if (!doc.spaces.valid(source)) return;
  if (host_.tunnel_contains(global)) {
    // A view hands no text anchor over: both halves -1.
    host_.store_in_tunnel({doc.spaces.record_at(source).identity(), kNoAnchor});
    return;
  }
  QMdiSubWindow* target = workspace_window_at(host_.workspace(), global);
  if (!target) return;
  if (target != frame_.window()) host_.workspace()->setActiveSubWindow(target);
  if (MapFrameClass* map = as_map_view(target)) {
    map->pane()->finish_link(source, kNoAnchor, map->pane()->space_at_global(global));
  } else if (ViewFrame* view = as_view_frame(target); view != nullptr && view->view_pane() != nullptr) {
    view->view_pane()->finish_link(source, kNoAnchor, view->view_pane()->space_at_global(global));
  } else {
    make_carried_link(host_, this, source, kNoAnchor, host_.text_window_space(target));
  }
}

bool make_carried_link(ViewHost& host, QWidget* owner, int16_t source, uint32_t anchor, int16_t destination) {
  Document& doc = host.document();
  if (!doc.spaces.valid(source) || !doc.spaces.valid(destination)) return false;
  const auto start = static_cast<int16_t>(anchor & 0xFFFFu);
  const auto end = static_cast<int16_t>(anchor >> 16);
  if (!make_link(doc, source, destination, "", "", start, end, 0, std::nullopt)) return false;
  const auto link = static_cast<int16_t>(doc.links.count() - 1);
  if (host.edit_link(owner, link, false) != kLinkEditorChanged) doc.links.remove(link);
  return true;
}

void MapClass::finish_link(int16_t source, uint32_t anchor, int16_t destination) {
  if (!make_carried_link(host_, this, source, anchor, destination)) return;
  frame_.set_selected(destination);
  layout();
}

void MapClass::start_link_tool() {
  Document& doc = document();
  int16_t source = frame_.selected();
  if (!doc.spaces.valid(source) || doc.spaces.is_root(source)) {
    host_.release_link_tool();
    return;
  }
  QRect box = box_rect(source);
  QPoint start = box.isEmpty() ? viewport()->mapToGlobal(QPoint(viewport()->width() / 2, 0))
                               : viewport()->mapToGlobal(box.center() - scroll_position());
  impl_->rubber = new ScreenLine(start, this);
  impl_->link_source = source;
  impl_->drag = MapDrag::DrawingLink;
  viewport()->grabMouse();
}

}  // namespace qm
