// The outline pane `OutlineClass`: its making, the layout with its scroll ranges and steps,
// locating, the focus, the window procedure OUTLINEPROC, the keys and the triangle's flip.
// Painting and printing, and the pointer operations, have files of their own
// (outline_painting, outline_pointer).
#include "views/ui/outline_view.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QScrollBar>

#include "commands/command_numbers.h"
#include "views/ui/box_drawing.h"
#include "views/view_selection.h"
#include "widgets/named_pictures.h"

namespace qm {

OutlineClass::OutlineClass(OutlineFrameClass& frame, ViewHost& host) : ViewPane(frame, host), frame_(frame) {
  setObjectName(QStringLiteral("OutlineClass"));
  // With both bars always present, setting their ranges in lay_out() cannot show or hide one.
  // Otherwise the viewport would change size and resizeEvent() would call lay_out() again.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setFrameShape(QFrame::NoFrame);
  // The thumb scrolls where it is let go, not while it is dragged.
  horizontalScrollBar()->setTracking(false);
  verticalScrollBar()->setTracking(false);
}

OutlineClass::~OutlineClass() = default;

bool OutlineClass::show_text() const {
  const QCheckBox* box = frame_.show_text();
  return box != nullptr && box->isChecked();
}

// Recomputes the rows from the focus, the expansion states and the check box, then fits the scroll
// bars to them. The rows must come first because the maxima are taken from the layout. Call it
// after a change to any of these inputs or to the viewport's size.
void OutlineClass::lay_out() {
  layout_.lay_out(document().spaces, frame_.focus(), states_, show_text());
  const QSize client = viewport()->size();
  const MapSize size{client.width(), client.height()};
  const OutlineScrollMaxima maxima = outline_scroll_maxima(layout_, size);
  // The scroll bars move a position beyond the new maximum to it.
  horizontalScrollBar()->setRange(0, maxima.horizontal);
  verticalScrollBar()->setRange(0, maxima.vertical);
  horizontalScrollBar()->setSingleStep(outline_line_step_horizontal(size));
  horizontalScrollBar()->setPageStep(outline_page_step_horizontal(size));
  verticalScrollBar()->setSingleStep(outline_line_step_vertical());
  verticalScrollBar()->setPageStep(outline_page_step_vertical(size));
  viewport()->update();
}

// Discards the present expansion states and starts afresh from the frame's focus, so set_focus()
// must come before it. It lays out as well, so callers need not.
void OutlineClass::reset_states() {
  states_.reset(document().spaces, frame_.focus());
  lay_out();
}

int16_t OutlineClass::space_at(const QPoint& logical) const { return hit_test(logical).space; }

QRect OutlineClass::space_rect(int16_t space) const { return to_qrect(layout_.view_rect(space)); }

// Takes layout coordinates, so a pointer position needs the scroll offset added. The press is
// passed on during a title drag alone; otherwise a default drag is passed, and the hit does not
// depend on press_.
OutlineHit OutlineClass::hit_test(const QPoint& logical) const {
  const OutlineDrag none;
  return hit_test_outline(layout_, document().spaces, {logical.x(), logical.y()},
                          drag_ == OutlineDragState::Title ? press_ : none);
}

void OutlineClass::locate(int16_t space) {
  const SpaceStore& spaces = document().spaces;
  if (!spaces.valid(space)) return;
  // A space without a row, for instance inside a collapsed branch, becomes the new focus. This
  // also resets the expansion states.
  if (!layout_.shown(space)) {
    frame_.set_focus(space);
    reset_states();
  }
  const QSize client = viewport()->size();
  const MapSize size{client.width(), client.height()};
  const QPoint scroll = scroll_position();
  // An empty result means that no scrolling is needed, and the bars stay where they are.
  if (std::optional<MapPoint> to = outline_locate_scroll(layout_.view_rect(space), {scroll.x(), scroll.y()}, size,
                                                         outline_scroll_maxima(layout_, size))) {
    horizontalScrollBar()->setValue(to->x);
    verticalScrollBar()->setValue(to->y);
  }
  viewport()->update();
}

// Unlike go_to_space(), this refocuses even if the space is already shown, and the focus is what
// showing_parent() gives for it. The space itself ends up selected and located.
void OutlineClass::focus_on(int16_t space) {
  const SpaceStore& spaces = document().spaces;
  if (!spaces.valid(space)) return;
  frame_.set_focus(showing_parent(spaces, space));
  reset_states();
  frame_.set_selected(space);
  locate(space);
}

void OutlineClass::go_to_space(int16_t space) {
  if (!document().spaces.valid(space)) return;
  // shown() reads the layout, so a postponed layout must be carried out first. Otherwise the test
  // would use rows from before the change and could move the focus needlessly.
  lay_out_now_if_pending();
  if (!layout_.shown(space)) {
    frame_.set_focus(space);
    reset_states();
  }
  frame_.set_selected(space);
  locate(space);
}

void OutlineClass::created(int16_t space) {
  // A new space is expanded: it has no collapsed state.
  states_.set_expanded(document().spaces, space, true);
  lay_out();
  frame_.set_selected(space);
}

// The target stays -1 when there is no such neighbour or the command is another one. The last test
// then fails, and selection and scroll position stay as they are.
void OutlineClass::select_relative(int command) {
  const SpaceStore& spaces = document().spaces;
  const int16_t selected = frame_.selected();
  if (!spaces.valid(selected)) return;
  const TreeNode& node = spaces.node_at(selected);
  int16_t target = -1;
  switch (command) {
    case commands::kSelectPrevious: target = spaces.previous_sibling(selected); break;
    // A node that is its own parent has nothing above it, so it counts as having no parent.
    case commands::kSelectParent: target = node.parent == selected ? -1 : node.parent; break;
    case commands::kSelectFirstChild: target = node.first_child; break;
    case commands::kSelectNext: target = node.next_sibling; break;
    default: break;
  }
  if (spaces.valid(target)) go_to_space(target);
}

// The state changes at once, but the layout waits for the end of the animation: during the flip
// the old rows stay and just the triangle's row is repainted. A space without children is ignored.
void OutlineClass::toggle(int16_t space) {
  const SpaceStore& spaces = document().spaces;
  if (!spaces.valid(space) || !spaces.valid(spaces.node_at(space).first_child)) return;
  // flipping_ and flip_picture_ serve one flip at a time, so one still running is ended before
  // they are reused.
  finish_flip();
  // Read before the state is changed, because it decides both the new state and which sequence of
  // pictures is played.
  const bool collapsing = states_.expanded(spaces, space);
  states_.set_expanded(document().spaces, space, !collapsing);
  // The identity of the flipping space is kept: a change of the document during the flip
  // cannot make it flip another row.
  const SpaceIdentity identity = spaces.record_at(space).identity();
  flipping_ = space;
  std::vector<std::function<void()>> frames;
  for (std::string_view picture : outline_flip_frames(collapsing)) {
    // The closure holds a view, not a copy, so the picture names must outlive the animation.
    frames.push_back([this, picture] {
      flip_picture_ = QString::fromLatin1(picture.data(), static_cast<qsizetype>(picture.size()));
      update_row(flipping_);
    });
  }
  animator_.play(std::move(frames), kOutlineFlipFrameMs, [this, identity] {
    // Cleared before the layout so that triangle_picture() goes back to the picture for the new
    // state.
    flipping_ = -1;
    flip_picture_.clear();
    lay_out();
    // The index may have changed during the flip, so it is looked up again by identity rather than
    // taken from the start.
    const int16_t now = document().spaces.index_of(identity);
    // Repainted from the row's top down.
    const QRect row = space_rect(now).translated(-scroll_position());
    // A row partly scrolled off has a negative top, say -30, and is then repainted from 0. The
    // height reaches past the viewport's bottom and is clipped there.
    viewport()->update(QRect(0, std::max(0, row.top()), viewport()->width(), viewport()->height()));
  });
}

// A running flip has priority over the picture for the state. Otherwise the triangle is
// highlighted for the pressed space: throughout a title drag, but in a triangle press just while
// the pointer is inside.
QString OutlineClass::triangle_picture(int16_t space) const {
  if (space == flipping_ && !flip_picture_.isEmpty()) return flip_picture_;
  const bool highlighted = space == pressed_ && (drag_ == OutlineDragState::Title ||
                                                 (drag_ == OutlineDragState::Triangle && inside_pressed_));
  const std::string_view name = outline_triangle_picture(states_.expanded(document().spaces, space), highlighted);
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

void OutlineClass::update_row(int16_t space) {
  const QRect row = space_rect(space);
  // An empty rectangle causes no repaint. Otherwise the row goes from layout to viewport
  // coordinates, so y 300 with a scroll of 250 becomes 50, and two pixels are added on each side
  // to take in what is drawn past the row.
  if (!row.isEmpty()) viewport()->update(row.translated(-scroll_position()).adjusted(-2, -2, 2, 2));
}

// Commands from the bar and from the arrow keys meet here, so both behave alike. What the outline
// does not handle itself goes to shared_command().
void OutlineClass::OUTLINEPROC(int command) {
  Document& doc = document();
  switch (command) {
    case commands::kShowText:
      lay_out();
      // Takes the keyboard back from the check box, so that the arrow keys reach keyPressEvent()
      // again.
      setFocus();
      return;
    case commands::kLocateSelected:
      locate(frame_.selected());
      return;
    case commands::kSelectPrevious:
    case commands::kSelectParent:
    case commands::kSelectFirstChild:
    case commands::kSelectNext:
      select_relative(command);
      return;
    case commands::kFocusSpace:
      // Works on the clicked space, whereas the locating and restructuring commands work on the
      // selected one.
      focus_on(clicked_space());
      return;
    case commands::kOutlineExpandAll:
      reset_states();
      return;
    case commands::kOutlineRestructureFirst:
      // A result of zero means that nothing was moved, and the layout is kept. The same holds for
      // release_children() below.
      if (gather_following_siblings(doc, frame_.selected()) > 0) lay_out();
      return;
    case commands::kOutlineRestructureSecond:
      if (release_children(doc, frame_.selected()) > 0) lay_out();
      return;
    case commands::kPrint:
      print_outline();
      return;
    default:
      shared_command(command);
      return;
  }
}

void OutlineClass::keyPressEvent(QKeyEvent* event) {
  // Ends a running flip first, so that the key acts on the final layout and not on rows about to
  // change.
  finish_flip();
  if (shared_key(event)) return;
  switch (event->key()) {
    case Qt::Key_Up: OUTLINEPROC(commands::kSelectPrevious); return;
    case Qt::Key_Left: OUTLINEPROC(commands::kSelectParent); return;
    case Qt::Key_Right: OUTLINEPROC(commands::kSelectFirstChild); return;
    case Qt::Key_Down: OUTLINEPROC(commands::kSelectNext); return;
    case Qt::Key_PageUp: verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub); return;
    case Qt::Key_PageDown: verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd); return;
    case Qt::Key_5: OUTLINEPROC(commands::kLocateSelected); return;
    // An ignored event is passed on by Qt to the parent widget.
    default: event->ignore();
  }
}

void OutlineClass::resizeEvent(QResizeEvent* event) {
  // The base class goes first. The layout then takes the scroll maxima and page steps from the new
  // viewport size.
  ViewPane::resizeEvent(event);
  lay_out();
}

// Repaints instead of shifting the pixels already there, since a drag image has a fixed place in
// the viewport and must not travel with the rows.
void OutlineClass::scrollContentsBy(int, int) { viewport()->update(); }

}  // namespace qm
