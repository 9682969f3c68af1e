// The outline's pointer operations: the press on a triangle or a title (with its click
// tolerance of 2 pixels), the drag of a title with its image, the drop candidate highlighted
// and the move cursors, the scrolling toward a pointer outside the pane, every release
// action (indent, outdent, move before or after, drop inside, flip a triangle, create a
// child with the create tool), the background drag, the double click and the context menu.
#include "views/ui/outline_view.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

#include "commands/command_numbers.h"
#include "store/structure_edits.h"
#include "views/ui/box_drawing.h"
#include "views/view_menus.h"
#include "widgets/display_text.h"
#include "widgets/named_pictures.h"

namespace qm {

namespace {

// Turns mouse events into one pointer operation at a time: the press sets drag_ and records the
// space, its grab offset and its image; moves act on that state; the release carries out the
// result and clears the record. Events arrive in client coordinates, and adding the scroll
// position gives the logical ones the layout is tested with. For a title, drag_moved keeps
// candidate_ current and release_title reads it, so a drop goes to the row last highlighted rather
// than to a fresh test of the pointer.
constexpr int b = kOutlineRowHeight;
constexpr int kClickTolerance = 2;

// A part without a cursor name of its own gets the plain arrow, which covers the empty candidate
// of a drag over no valid target.
QCursor part_cursor(OutlinePart part) {
  const std::string_view name = outline_drag_cursor(part);
  return name.empty() ? QCursor(Qt::ArrowCursor) : named_cursor(name);
}

}  // namespace

void OutlineClass::mousePressEvent(QMouseEvent* event) {
  // A flip lays the rows out again when it ends, so it is completed first; the hit test below
  // would otherwise use rows that are about to move.
  finish_flip();
  if (press_only_activates()) return;
  const QPoint client = event->position().toPoint();
  const QPoint logical = client + scroll_position();
  Document& doc = document();
  if (event->button() == Qt::RightButton) {
    if (drawing_link()) return;
    const OutlineHit hit = hit_test(logical);
    if (hit.space >= 0 && outline_press_on_row(hit.part)) context_menu(hit.space, event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton || drawing_link()) return;
  const OutlineHit hit = hit_test(logical);
  last_pointer_ = client;
  candidate_ = {};
  left_tolerance_ = false;
  // A press off the rows drags the whole outline. No space is recorded for it, and last_pointer_
  // set above is where its first move is measured from.
  if (hit.space < 0 || !outline_press_on_row(hit.part)) {
    drag_ = OutlineDragState::Background;
    last_press_ = drag_;
    return;
  }
  const SpaceStore& spaces = doc.spaces;
  pressed_ = hit.space;
  set_clicked_space(hit.space);
  press_ = {hit.space, spaces.node_at(hit.space).parent, spaces.valid(spaces.previous_sibling(hit.space))};
  // Both corners belong to a QRect, so the area is 5 by 5 pixels: after a press at (100, 50),
  // anything from (98, 48) to (102, 52) is still a click.
  tolerance_ = QRect(client - QPoint(kClickTolerance, kClickTolerance), client + QPoint(kClickTolerance, kClickTolerance));
  inside_pressed_ = true;
  const MapRect row = layout_.view_rect(hit.space);
  // Keeping this offset stops the image from jumping to the pointer. For a row at (28, 42) pressed
  // at (50, 47) it is (-22, -5); a title adds the row height of 14, since its box starts right of
  // the triangle, giving (-8, -5).
  grab_ = QPoint(row.left - logical.x(), row.top - logical.y());
  if (hit.part == OutlinePart::Triangle) {
    drag_ = OutlineDragState::Triangle;
  } else {
    drag_ = OutlineDragState::Title;
    grab_.rx() += b;
  }
  last_press_ = drag_;
  image_ = drag_image(hit.space, drag_ == OutlineDragState::Triangle);
  update_row(hit.space);
}

void OutlineClass::mouseMoveEvent(QMouseEvent* event) {
  if (follow_link_drawing(event->globalPosition().toPoint())) {
    viewport()->setCursor(Qt::ArrowCursor);
    return;
  }
  const QPoint client = event->position().toPoint();
  const QPoint logical = client + scroll_position();
  switch (drag_) {
    case OutlineDragState::Background: {
      const OutlineHit hit = hit_test(logical);
      viewport()->setCursor(hit.part == OutlinePart::Triangle ? named_cursor("HandCursor") : named_cursor("GrabCursor"));
      // Measured in client coordinates, so the scrolling done here does not distort the next step.
      // A move 10 pixels right lowers the scroll value by 10, and the rows follow the pointer.
      const QPoint moved = client - last_pointer_;
      last_pointer_ = client;
      horizontalScrollBar()->setValue(horizontalScrollBar()->value() - moved.x());
      verticalScrollBar()->setValue(verticalScrollBar()->value() - moved.y());
      return;
    }
    case OutlineDragState::Triangle: {
      // Only the square at the row's left end counts as the triangle. The release reads
      // inside_pressed_, so letting go outside the square cancels the flip.
      const bool inside = QRect(to_qrect(layout_.view_rect(pressed_)).topLeft(), QSize(b, b)).contains(logical);
      if (inside != inside_pressed_) {
        inside_pressed_ = inside;
        update_row(pressed_);
      }
      return;
    }
    case OutlineDragState::Title:
      drag_moved(client);
      return;
    case OutlineDragState::None:
      break;
  }
  const OutlineHit hit = hit_test(logical);
  const bool on_row = hit.space >= 0 && outline_press_on_row(hit.part);
  if (on_row) {
    viewport()->setCursor(host().create_tool_current() && hit.part != OutlinePart::Triangle
                              ? named_cursor("CreateToolCursor")
                              : QCursor(Qt::ArrowCursor));
  } else {
    viewport()->setCursor(named_cursor("HandCursor"));
  }
  host().show_status(hit.space >= 0 ? display_to_qstring(document().spaces.title_of(hit.space)) : QString());
}

// Runs for each move of a title drag: past the tolerance it scrolls if needed, finds the row under
// the image, then updates highlight, cursor and image in that order.
void OutlineClass::drag_moved(const QPoint& client) {
  const SpaceStore& spaces = document().spaces;
  viewport()->setCursor(Qt::ArrowCursor);
  if (host().create_tool_current()) {
    const bool inside = to_qrect(layout_.view_rect(pressed_)).contains(client + scroll_position());
    if (inside != inside_pressed_) {
      inside_pressed_ = inside;
      update_row(pressed_);
    }
  }
  if (!left_tolerance_ && tolerance_.contains(client)) return;
  // Once set this stays set until the next press, so returning to the starting point does not turn
  // a drag back into a click.
  left_tolerance_ = true;
  // The focus cannot be dragged. As the tolerance is already marked as left, releasing it ends as
  // a drag without a candidate and selects nothing.
  if (pressed_ == frame_.focus() || !spaces.valid(pressed_)) return;
  // Outside the pane the outline scrolls a third of the pane toward the pointer.
  const QSize size = viewport()->size();
  // Each move event outside scrolls once, 100 pixels for a pane 300 wide, and the scroll bar
  // clamps the value. This comes before the probe, which must use the new scroll position.
  if (client.x() < 0) horizontalScrollBar()->setValue(horizontalScrollBar()->value() - size.width() / 3);
  else if (client.x() >= size.width()) horizontalScrollBar()->setValue(horizontalScrollBar()->value() + size.width() / 3);
  if (client.y() < 0) verticalScrollBar()->setValue(verticalScrollBar()->value() - size.height() / 3);
  else if (client.y() >= size.height()) verticalScrollBar()->setValue(verticalScrollBar()->value() + size.height() / 3);
  // The row under the image's left edge and vertical middle.
  const QPoint image_left = client + grab_;
  // With the pointer at (120, 60), a grab of (-8, -5) and a scroll of (0, 28), the image starts at
  // (112, 55) and the probe is (112, 90).
  const QPoint probe = image_left + QPoint(0, b / 2) + scroll_position();
  const OutlineHit over = hit_test_outline(layout_, spaces, {probe.x(), probe.y()}, press_);
  const OutlineHit old = candidate_;
  candidate_ = outline_drop_candidate(spaces, over, pressed_) ? over : OutlineHit{};
  // Rows are repainted only when the candidate row changes; a new part within the same row shows
  // through the cursor set below.
  if (old.space != candidate_.space) {
    update_row(old.space);
    update_row(candidate_.space);
  }
  viewport()->setCursor(part_cursor(candidate_.part));
  // The union covers the image's old place as well as its new one, so no trail stays behind.
  const QRect before = image_at_;
  image_at_ = QRect(image_left, image_.size());
  viewport()->update(before.united(image_at_));
}

void OutlineClass::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (drawing_link()) {
    end_link_drawing(event->globalPosition().toPoint());
    return;
  }
  const QPoint client = event->position().toPoint();
  const OutlineDragState state = drag_;
  const int16_t pressed = pressed_;
  // The state is ended before its action runs, while pressed_, candidate_ and left_tolerance_ stay
  // until afterwards because release_title still reads them.
  drag_ = OutlineDragState::None;
  if (state == OutlineDragState::Title) release_title(client);
  if (state == OutlineDragState::Triangle) {
    Document& doc = document();
    if (doc.spaces.valid(pressed)) {
      // Letting go of a triangle selects its space even when the pointer has left it; only the
      // flip depends on being inside, and the focus never flips.
      frame_.set_selected(pressed);
      if (pressed != frame_.focus() && inside_pressed_) toggle(pressed);
    }
  }
  update_row(pressed);
  update_row(candidate_.space);
  pressed_ = -1;
  press_ = {};
  candidate_ = {};
  image_ = QImage();
  viewport()->update(image_at_);
  image_at_ = QRect();
  inside_pressed_ = false;
}

void OutlineClass::release_title(const QPoint& client) {
  Document& doc = document();
  const int16_t pressed = pressed_;
  if (!doc.spaces.valid(pressed)) return;
  // Tested before the tolerance, so click and drag alike create a child, under the row at the
  // release point and not the one pressed.
  if (host().create_tool_current()) {
    // The create tool makes a child of the row released on.
    const OutlineHit hit = hit_test_outline(layout_, doc.spaces,
                                            {client.x() + scroll_position().x(), client.y() + scroll_position().y()}, {});
    if (hit.space >= 0 && outline_press_on_row(hit.part) && hit.part != OutlinePart::Triangle) {
      // The command carries only its number, so the row must be set as the clicked space first.
      set_clicked_space(hit.space);
      OUTLINEPROC(commands::kCreateChild);
    }
    return;
  }
  // A click selects; a drag selects only over a candidate, and moves the space there.
  if (!left_tolerance_) {
    frame_.set_selected(pressed);
    return;
  }
  if (candidate_.space < 0) return;
  frame_.set_selected(pressed);
  if (pressed == frame_.focus()) return;
  // No place, or a move that is refused, leaves the tree and layout alone, though the space stays
  // selected.
  if (std::optional<Place> place = outline_drop_place(doc.spaces, frame_.focus(), pressed, candidate_)) {
    if (move_space(doc, pressed, *place)) lay_out();
  }
}

void OutlineClass::mouseDoubleClickEvent(QMouseEvent* event) {
  finish_flip();
  if (event->button() != Qt::LeftButton) return;
  const QPoint logical = event->position().toPoint() + scroll_position();
  const OutlineHit hit = hit_test_outline(layout_, document().spaces, {logical.x(), logical.y()}, {});
  // A double click on a triangle toggles it once: its first click did, and the second press
  // that comes before the double click is let go without a flip.
  if (drag_ == OutlineDragState::Triangle) {
    // With the state cleared, the release that follows finds no triangle operation and flips
    // nothing.
    drag_ = OutlineDragState::None;
    update_row(pressed_);
    pressed_ = -1;
    image_ = QImage();
    return;
  }
  if (hit.space < 0 || !outline_press_on_row(hit.part) || hit.part == OutlinePart::Triangle) return;
  if (event->modifiers() & Qt::ShiftModifier) focus_on(hit.space);
  else host().open_text_window(hit.space);
}

}  // namespace qm
