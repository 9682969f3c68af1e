// The map pane `MapClass`: its making, the layout of the focus's children and its scroll
// ranges, hit tests, and what a resize or a change of the document does. Painting, the
// animations, the commands, the pointer operations and the link tool have files of their own
// (map_painting, map_animation, map_commands, map_pointer, map_link_tool).
#include "views/ui/map_pane_state.h"

#include <QCheckBox>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "widgets/display_text.h"
#include "views/map_scroll.h"
#include "views/ui/box_drawing.h"

namespace qm {

// Lays out the children of the focus through the map geometry and sets the scroll bars from the
// result. The order matters: layout() stores the boxes, miniatures, colours and links, and
// recompute_scroll_ranges() then reads that stored layout. The scroll bar values are added to a
// client point to get the logical point a hit test needs. Changes to boxes or links reach the pane
// through the observer registered here and removed in the destructor, and lead to a layout
// deferred to the event loop.
MapClass::MapClass(MapFrameClass& frame, ViewHost& host)
    : QAbstractScrollArea(&frame), impl_(std::make_unique<Impl>()), frame_(frame), host_(host) {
  setObjectName(QStringLiteral("MapClass"));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setMouseTracking(true);
  // Qt no longer clears the viewport before a paint event, so painting has to cover every pixel
  // itself.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  horizontalScrollBar()->setSingleStep(kScrollLineStep);
  verticalScrollBar()->setSingleStep(kScrollLineStep);
  // Dragging a thumb scrolls when the thumb is let go, not while it moves.
  horizontalScrollBar()->setTracking(false);
  verticalScrollBar()->setTracking(false);
  setFrameShape(QFrame::NoFrame);
  host_.document().context.notifier.add_observer(this);
}

MapClass::~MapClass() { host_.document().context.notifier.remove_observer(this); }

void MapClass::lay_out_soon() {
  // Three notices before the timer fires lead to one layout. The flag falls before layout() runs,
  // so a change reported during it can ask for another.
  if (layout_pending_) return;
  layout_pending_ = true;
  // With the pane as context object, Qt drops the call when the pane is destroyed first.
  QTimer::singleShot(0, this, [this] {
    layout_pending_ = false;
    layout();
    recompute_scroll_ranges();
  });
}

Document& MapClass::document() const { return host_.document(); }

int MapClass::scale_unit() const { return map_scale_unit(frame_.scale_value(), logicalDpiY()); }

QPoint MapClass::scroll_position() const {
  return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

const MapLayout& MapClass::map_layout() const { return impl_->layout; }
const MapLinkCache& MapClass::link_cache() const { return impl_->links; }
MapDrag MapClass::drag_state() const { return impl_->drag; }

void MapClass::layout() {
  QSize client = viewport()->size();
  impl_->layout.lay_out(document().spaces, frame_.focus(), scale_unit(), {client.width() / 2, client.height() / 2});
  // The titles belong to the former boxes. The colours are pushed in layout order, so the index of
  // a box also finds its colour.
  impl_->box_titles.clear();
  impl_->miniature_titles.clear();
  impl_->box_colours.clear();
  impl_->miniature_colours.clear();
  for (const MapBox& box : impl_->layout.boxes()) impl_->box_colours.push_back(qcolour_of_space(document(), box.space));
  for (const MapMiniature& mini : impl_->layout.miniatures())
    impl_->miniature_colours.push_back(qcolour_of_space(document(), mini.space));
  bool show_links = frame_.bar()->show_links()->isChecked();
  // During an animation the links are cleared, so a layout with animating false is needed to bring
  // them back.
  if (show_links && !impl_->animating) impl_->rebuild_links(document());
  else impl_->clear_links();
  int16_t focus = frame_.focus();
  if (focus >= 0) setWindowTitle(display_to_qstring(document().spaces.title_of(focus)));
  viewport()->update();
}

void MapClass::recompute_scroll_ranges() {
  QSize client = viewport()->size();
  MapSize size{client.width(), client.height()};
  MapScrollRanges ranges = map_scroll_ranges(impl_->layout, size);
  horizontalScrollBar()->setRange(ranges.horizontal.minimum, ranges.horizontal.maximum);
  verticalScrollBar()->setRange(ranges.vertical.minimum, ranges.vertical.maximum);
  horizontalScrollBar()->setPageStep(std::max(1, page_step_horizontal(size)));
  verticalScrollBar()->setPageStep(std::max(1, page_step_vertical(size)));
}

MapHit MapClass::hit_test(const QPoint& logical, bool miniatures) const {
  return hit_test_map(impl_->layout, to_map_point(logical), miniatures);
}

QRect MapClass::box_rect(int16_t space) const { return to_qrect(impl_->layout.view_rect(space)); }

int16_t MapClass::space_at_global(const QPoint& global) const {
  QPoint client = viewport()->mapFromGlobal(global);
  // Without this test a box scrolled out of view could be hit by a point outside the pane.
  if (!viewport()->rect().contains(client)) return -1;
  return hit_test(client + scroll_position(), true).space;
}

void MapClass::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  layout();
  recompute_scroll_ranges();
}

void MapClass::scrollContentsBy(int, int) { viewport()->update(); }

}  // namespace qm
