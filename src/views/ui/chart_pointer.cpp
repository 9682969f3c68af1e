// The chart's pointer operations (see chart_view.h for the states): pressing and dragging a
// box onto one of the three drop zones of another, the background drag, creating a child with
// the create tool, the context menu, the double click, and the cursor and status text while
// the pointer moves.
#include "views/ui/chart_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "commands/command_numbers.h"
#include "store/structure_edits.h"
#include "widgets/display_text.h"
#include "views/ui/box_drawing.h"

namespace qm {

namespace {

// Turns mouse events on the chart into one operation at a time, with drag_ deciding how the next
// event is read. A left press on a box records the box, the grab offset and a picture of it; moves
// keep the drop candidate and the picture's place in step with the pointer; the release calls drop
// and then end_drag, which clears that state. Events arrive in client coordinates, and adding the
// scroll position gives the logical ones used for hit tests and box rectangles. image_at_ and
// last_pointer_ stay in client coordinates.
QImage box_image(const Document& document, int16_t space, const ChartMetrics& metrics) {
  QImage image(std::max(1, metrics.box_width), std::max(1, metrics.box_height), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  BoxLook look;
  look.box = QRect(0, 0, metrics.box_width, metrics.box_height);
  look.strip = look.box.adjusted(1, 1, -1, -1);
  look.shadow_limit = 0;
  // A title needs a box at least 8 high and more than four times as wide: at height 20, width 81
  // qualifies and 80 does not.
  look.title = metrics.box_height >= 8 && metrics.box_width > 4 * metrics.box_height;
  look.title_text = display_to_qstring(document.spaces.title_of(space));
  look.space = qcolour_of_space(document, space);
  draw_box(painter, document, look);
  return image;
}

}  // namespace

void ChartClass::mousePressEvent(QMouseEvent* event) {
  // The scroll position must have settled before the press is turned into a logical point.
  finish_animation();
  if (press_only_activates()) return;
  const QPoint client = event->position().toPoint();
  const QPoint logical = client + scroll_position();
  const int16_t space = space_at(logical);
  if (event->button() == Qt::RightButton) {
    if (space >= 0 && drag_ == ChartDrag::None) context_menu(space, event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton || drawing_link() || drag_ != ChartDrag::None) return;
  // With the create tool a press on a box is a complete action: it returns before the grab, so no
  // drag state is left to undo.
  if (space >= 0 && host().create_tool_current()) {
    set_clicked_space(space);
    view_command(commands::kCreateChild);
    return;
  }
  // Both paths below set drag_ to something other than None, so the release reaches end_drag,
  // which gives the mouse back.
  viewport()->grabMouse();
  last_pointer_ = client;
  if (space < 0) {
    drag_ = ChartDrag::Background;
    set_pointer_look(logical);
    return;
  }
  drag_ = ChartDrag::Pressed;
  pressed_ = space;
  moved_ = false;
  set_clicked_space(space);
  const QRect box = space_rect(space);
  // A box at (100, 50) pressed at (110, 55) gives (-10, -5); with the pointer later at client
  // (200, 90) the picture is put at (190, 85).
  grab_offset_ = box.topLeft() - logical;
  drag_image_ = box_image(document(), space, layout_.metrics());
  image_at_ = QRect();
  update_logical(box);
}

void ChartClass::mouseMoveEvent(QMouseEvent* event) {
  const QPoint client = event->position().toPoint();
  if (follow_link_drawing(event->globalPosition().toPoint())) {
    viewport()->setCursor(Qt::ArrowCursor);
    return;
  }
  set_pointer_look(client + scroll_position());
  if (drag_ == ChartDrag::Background) {
    // Moving the pointer from x 100 to 105 gives -5, so the scroll position falls by 5 and the
    // chart follows the hand. last_pointer_ has to advance too, or the next move would count the
    // same distance again.
    const QPoint moved = last_pointer_ - client;
    last_pointer_ = client;
    viewport()->update();
    scroll_to({scroll_position().x() + moved.x(), scroll_position().y() + moved.y()});
    return;
  }
  if (drag_ != ChartDrag::Pressed) return;
  // Repaints the picture's old place before image_at_ is overwritten below; otherwise a trail
  // would stay behind.
  if (!image_at_.isNull()) viewport()->update(image_at_);
  if (!moved_) {
    moved_ = true;
    update_logical(space_rect(pressed_));
  }
  if (!viewport()->rect().contains(client)) {
    const MapPoint from{scroll_position().x(), scroll_position().y()};
    const MapPoint to = chart_drag_scroll(from, {client.x(), client.y()}, client_size(), layout_.metrics(), layout_.ranges());
    if (!(to == from)) {
      scroll_to(to);
      viewport()->update();
    }
  }
  // Computed after the scrolling above, since that changes which logical point lies under the
  // pointer.
  const QPoint logical = client + scroll_position();
  const int16_t candidate = chart_drop_candidate(document().spaces, layout_, pressed_, {logical.x(), logical.y()});
  if (candidate != candidate_) {
    update_logical(space_rect(candidate_));
    candidate_ = candidate;
    update_logical(space_rect(candidate_));
  }
  if (candidate_ < 0) {
    viewport()->setCursor(Qt::ArrowCursor);
  } else {
    switch (chart_drop_zone(layout_.box(candidate_), {logical.x(), logical.y()}, layout_.metrics())) {
      case ChartDropZone::FirstChild: viewport()->setCursor(view_cursor("RightCursor", Qt::SizeHorCursor)); break;
      case ChartDropZone::NextSibling: viewport()->setCursor(view_cursor("DownCursor", Qt::SizeVerCursor)); break;
      case ChartDropZone::PreviousSibling: viewport()->setCursor(view_cursor("UpCursor", Qt::UpArrowCursor)); break;
    }
  }
  image_at_ = QRect(client + grab_offset_, drag_image_.size());
  viewport()->update(image_at_);
}

void ChartClass::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint logical = event->position().toPoint() + scroll_position();
  if (event->button() == Qt::RightButton) {
    // A right release during a left drag ends the whole drag: capture, image and state.
    if (drag_ != ChartDrag::None) end_drag();
    pressed_ = -1;
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  if (drawing_link()) {
    end_link_drawing(event->globalPosition().toPoint());
    return;
  }
  // drop reads pressed_, which end_drag resets, so it has to come first.
  if (drag_ == ChartDrag::Pressed) drop(logical);
  if (drag_ != ChartDrag::None) end_drag();
}

// The place is worked out afresh from the release point; candidate_ serves the highlight and
// cursor. Without a place, or when move_space refuses, the box stays put but is still selected.
void ChartClass::drop(const QPoint& logical) {
  const int16_t pressed = pressed_;
  if (std::optional<Place> place = chart_drop_place(document().spaces, layout_, pressed, {logical.x(), logical.y()})) {
    if (move_space(document(), pressed, *place)) lay_out();
  }
  chart_frame_.set_selected(pressed);
  update_logical(space_rect(pressed));
}

void ChartClass::end_drag() {
  viewport()->releaseMouse();
  // The repaints use the rectangle and indices that are reset further down, so they must precede
  // the resets.
  if (!image_at_.isNull()) viewport()->update(image_at_);
  update_logical(space_rect(candidate_));
  update_logical(space_rect(pressed_));
  drag_image_ = QImage();
  image_at_ = QRect();
  drag_ = ChartDrag::None;
  pressed_ = -1;
  moved_ = false;
  candidate_ = -1;
}

// Qt delivers the second press of a double click here instead of to mousePressEvent, so it starts
// no drag.
void ChartClass::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int16_t space = space_at(event->position().toPoint() + scroll_position());
  if (space < 0) return;
  if (event->modifiers() & Qt::ShiftModifier) focus_on(space);
  else host().open_text_window(space);
}

void ChartClass::set_pointer_look(const QPoint& logical) {
  const int16_t space = space_at(logical);
  const QString status = space >= 0 ? display_to_qstring(document().spaces.title_of(space)) : QString();
  if (status != status_) {
    status_ = status;
    host().show_status(status);
  }
  if (drag_ == ChartDrag::Pressed) return;  // the drop zone decides
  // The order of the tests matters: over a box, the create tool's cursor wins over the arrow, and
  // the hand cursors are left for the background.
  if (space >= 0 && host().create_tool_current()) viewport()->setCursor(view_cursor("CreateToolCursor", Qt::CrossCursor));
  else if (space >= 0 || drawing_link()) viewport()->setCursor(Qt::ArrowCursor);
  else if (drag_ == ChartDrag::Background) viewport()->setCursor(view_cursor("GrabCursor", Qt::ClosedHandCursor));
  else viewport()->setCursor(view_cursor("HandCursor", Qt::OpenHandCursor));
}

}  // namespace qm
