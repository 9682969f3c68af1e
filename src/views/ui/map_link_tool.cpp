// The link tool in the map: the rubber line from the selected space, its release over this
// map, another view, a text window or the palette's tunnel tool, and making the carried link
// with the link editor's answer.
#include "views/ui/map_pane_state.h"

#include <QMdiArea>

#include "navigation/ui/link_dialogs.h"
#include "store/structure_edits.h"
#include "views/ui/view_frame.h"

namespace qm {

// The link tool's button release: the rubber line goes, and the window under the pointer
// decides where the link ends.
void MapClass::end_link_drawing(const QPoint& global) {
  impl_->drag = MapDrag::None;
  impl_->last_drag = MapDrag::DrawingLink;
  viewport()->releaseMouse();
  if (impl_->rubber) impl_->rubber->close();
  impl_->rubber = nullptr;
  host_.release_link_tool();
  const int16_t source = impl_->link_source;
  impl_->link_source = -1;
  carry_drawn_link(host_, this, frame_.window(), source, global);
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
