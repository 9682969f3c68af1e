// The chart pane `ChartClass`: its layout and scroll ranges, painting of boxes and connectors,
// the window procedure with the size list, the arrow steps and the restructuring commands,
// the keys, and locating with its animated scroll on the pane's animator.
#include "views/ui/chart_view.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include "commands/command_numbers.h"
#include "widgets/display_text.h"
#include "views/map_scroll.h"
#include "views/ui/box_drawing.h"

namespace qm {

namespace c = commands;

// Keeps the layout of one chart and paints, scrolls and edits by it. lay_out rebuilds the boxes
// from the frame's focus, its size code and the viewport's size, and paint_chart draws them for
// the window and for animation frames. Bar commands and keys meet in view_command, whose steps and
// size changes end in locate. locate brings a space into view, at once or through the animator;
// while an animation frame is held, paintEvent shows that image instead of the chart. Layout and
// cached titles are indexed by space number, so both are renewed together after the tree changes.
ChartClass::ChartClass(ChartFrameClass& frame, ViewHost& host) : ViewPane(frame, host), chart_frame_(frame) {
  setObjectName(QStringLiteral("ChartClass"));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The thumb moves the chart where it is let go, not while it is dragged.
  horizontalScrollBar()->setTracking(false);
  verticalScrollBar()->setTracking(false);
  setProperty("view_kind", static_cast<int>(kChartViewKind));
}

ChartClass::~ChartClass() = default;

MapSize ChartClass::client_size() const { return {viewport()->width(), viewport()->height()}; }

int16_t ChartClass::space_at(const QPoint& logical) const { return layout_.space_at({logical.x(), logical.y()}); }

QRect ChartClass::space_rect(int16_t space) const { return to_qrect(layout_.box(space)); }

void ChartClass::lay_out() {
  layout_done();
  layout_.lay_out(document().spaces, chart_frame_.focus(), chart_frame_.size_code(), client_size());
  // One empty cache entry per space. Clearing them also covers a new box size, because draw_box
  // does not notice a changed font by itself. The bound at 0 keeps a negative count from becoming
  // a huge size.
  titles_.assign(static_cast<std::size_t>(std::max<int16_t>(document().spaces.count(), 0)), QStaticText());
  set_ranges();
  viewport()->update();
}

void ChartClass::space_renamed(int16_t space) {
  // Only the cached text is dropped; the next paint lays the new title out. The range test covers
  // a space added since the last layout, which has no entry yet.
  if (space >= 0 && static_cast<std::size_t>(space) < titles_.size()) titles_[static_cast<std::size_t>(space)] = QStaticText();
  viewport()->update();
}

void ChartClass::set_ranges() {
  const MapScrollRanges ranges = layout_.ranges();
  const ChartScrollSteps steps = chart_scroll_steps(layout_.metrics(), client_size());
  horizontalScrollBar()->setRange(ranges.horizontal.minimum, ranges.horizontal.maximum);
  verticalScrollBar()->setRange(ranges.vertical.minimum, ranges.vertical.maximum);
  // A step of at least 1 keeps the arrows and page keys working when the computed step comes out
  // as 0.
  horizontalScrollBar()->setSingleStep(std::max(1, steps.horizontal_line));
  horizontalScrollBar()->setPageStep(std::max(1, steps.horizontal_page));
  verticalScrollBar()->setSingleStep(std::max(1, steps.vertical_line));
  verticalScrollBar()->setPageStep(std::max(1, steps.vertical_page));
}

void ChartClass::scroll_to(MapPoint position) {
  // The scroll bars cut each value to their range, so the position reached can differ from the one
  // asked for.
  horizontalScrollBar()->setValue(position.x);
  verticalScrollBar()->setValue(position.y);
}

void ChartClass::scrollContentsBy(int, int) { viewport()->update(); }

// The client size enters both the layout and the scroll steps, so a resize needs a full layout and
// not just new ranges.
void ChartClass::resizeEvent(QResizeEvent* event) {
  ViewPane::resizeEvent(event);
  lay_out();
}

void ChartClass::paintEvent(QPaintEvent* event) {
  // A change of the tree not yet laid out may have renumbered the spaces the layout holds.
  if (layout_pending()) lay_out();
  QPainter painter(viewport());
  if (!animation_frame_.isNull()) {
    painter.drawImage(0, 0, animation_frame_);
    return;
  }
  paint_chart(painter, event->rect(), scroll_position(), false, false);
  // Drawn last and outside paint_chart, so the dragged image lies over the boxes and stays in
  // window coordinates, unaffected by the scroll translation.
  if (drag_ == ChartDrag::Pressed && moved_ && !drag_image_.isNull()) painter.drawImage(image_at_.topLeft(), drag_image_);
}

// The area is in the painter's coordinates before scrolling, the layout in logical ones. When
// printing, the background, the drag state and the drop candidate's highlight are left out, while
// the selected space is still marked.
void ChartClass::paint_chart(QPainter& painter, const QRect& area, QPoint scroll, bool printing, bool monochrome) {
  Document& doc = document();
  if (!printing) paint_view_background(painter, doc, area, scroll);
  painter.save();
  painter.translate(-scroll);
  // A box is drawn when it or its shadow (at most 2 pixels) meets the area.
  const MapRect visible = to_map_rect(area.translated(scroll).adjusted(-2, -2, 2, 2));
  auto meets = [&visible](const MapRect& r) {
    return r.left < visible.right && r.right > visible.left && r.top < visible.bottom && r.bottom > visible.top;
  };
  const ChartMetrics& m = layout_.metrics();
  // Titles are decided once for the whole chart, since all boxes share these metrics. At a height
  // of 20 a box must be wider than 80; at exactly 80 it gets no title.
  const bool titled = m.box_height >= 8 && m.box_width > 4 * m.box_height;
  std::vector<ChartLine> lines;
  QPen connector(Qt::black, 0);
  // One BoxLook is reused for all boxes, so a field that differs between boxes must be set on each
  // turn of the loop.
  BoxLook look;
  look.shadow_limit = 2;
  look.monochrome = monochrome;
  look.title = titled;
  look.centred = true;
  const int16_t selected = chart_frame_.selected();
  for (int16_t space : layout_.order()) {
    const MapRect box = layout_.box(space);
    // A box outside the area is not skipped altogether: its connectors may still cross the visible
    // part, so they are collected and tested separately below.
    const bool drawn = meets(box);
    if (drawn) {
      if (!printing && drag_ == ChartDrag::Pressed && moved_ && space == pressed_) {
        draw_empty_slot(painter, doc, to_qrect(box));
      } else {
        look.box = to_qrect(box);
        look.strip = look.box.adjusted(1, 1, -1, -1);
        const bool pressed = !printing && space == pressed_ && drag_ == ChartDrag::Pressed;
        look.dragged = pressed;
        look.selected = space == selected || (!printing && space == candidate_);
        look.space = qcolour_of_space(doc, space);
        look.title_text = titled ? display_to_qstring(doc.spaces.title_of(space)) : QString();
        // With a null pointer draw_box lays the title out just for that call, so a space beyond
        // the cache is still drawn.
        look.title_cache = static_cast<std::size_t>(space) < titles_.size() ? &titles_[static_cast<std::size_t>(space)] : nullptr;
        draw_box(painter, doc, look);
      }
    }
    lines.clear();
    layout_.connectors(doc.spaces, space, drawn, lines);
    if (lines.empty()) continue;
    // Set again for each space because draw_box may have left the pen in a title's colour.
    painter.setPen(connector);
    for (const ChartLine& line : lines) {
      // The added 1 gives straight lines an extent: a vertical line at x 5 spans 5 to 6, where a
      // zero-width span on the area's edge would fail the test.
      const MapRect span{std::min(line.from.x, line.to.x), std::min(line.from.y, line.to.y),
                         std::max(line.from.x, line.to.x) + 1, std::max(line.from.y, line.to.y) + 1};
      if (meets(span)) painter.drawLine(line.from.x, line.from.y, line.to.x, line.to.y);
    }
  }
  painter.restore();
}

void ChartClass::update_logical(const QRect& logical) {
  if (logical.isEmpty()) return;
  // Converts to window coordinates and adds 3 pixels, enough to take in the shadow of at most 2.
  viewport()->update(logical.translated(-scroll_position()).adjusted(-3, -3, 3, 3));
}

void ChartClass::choose_size(int size_code) {
  chart_frame_.set_view_setting(static_cast<int16_t>(chart_size_code(size_code)));
  // The list is set from the stored code, not from the argument, so it shows the size actually in
  // force.
  if (QComboBox* list = chart_frame_.bar()->size_list()) list->setCurrentIndex(chart_frame_.size_code());
  lay_out();
  if (chart_frame_.selected() >= 0) locate(chart_frame_.selected());
  viewport()->update();
  setFocus();
}

void ChartClass::view_command(int command) {
  switch (command) {
    case c::kChartSize:
      if (QComboBox* list = chart_frame_.bar()->size_list()) choose_size(list->currentData().toInt() - kChartSizeListFirst);
      return;
    case c::kLocateSelected:
      if (chart_frame_.selected() >= 0) locate(chart_frame_.selected());
      return;
    case c::kSelectPrevious:
    case c::kSelectParent:
    case c::kSelectFirstChild:
    case c::kSelectNext:
      step(command);
      return;
    case c::kChartRestructureFirst:
    case c::kChartRestructureSecond:
      restructure(command);
      return;
    case c::kPrint:
      print_chart();
      return;
    default:
      shared_command(command);
      return;
  }
}

void ChartClass::step(int command) {
  const std::optional<ChartStep> step =
      chart_step(document().spaces, chart_frame_.focus(), chart_frame_.selected(), command);
  if (!step) return;
  // The new focus must be laid out before locate runs. Otherwise locate could miss the space in
  // the old layout and make it the focus itself, overriding the step's choice.
  if (step->focus != chart_frame_.focus()) {
    chart_frame_.set_focus(step->focus);
    lay_out();
  }
  chart_frame_.set_selected(step->selected);
  viewport()->update();
  locate(step->selected);
}

void ChartClass::restructure(int command) {
  const int16_t selected = chart_frame_.selected();
  if (selected < 0 || document().spaces.is_root(selected)) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  chart_restructure(document(), selected, command);
  QApplication::restoreOverrideCursor();
  // The edit may renumber the spaces, so the layout is rebuilt at once and the number read above
  // is not used again.
  lay_out();
}

void ChartClass::created(int16_t space) {
  // The new space has no box until the layout is rebuilt, and locate would then turn it into the
  // focus.
  lay_out();
  chart_frame_.set_selected(space);
  locate(space);
}

void ChartClass::finish_animation() {
  if (animator_.running()) animator_.finish();
}

void ChartClass::locate(int16_t space) {
  // A running scroll moves the same bars that the start position is read from, so it is ended
  // first.
  finish_animation();
  Document& doc = document();
  if (!doc.spaces.valid(space)) return;
  if (!layout_.shown(space)) {
    // Not in this chart: it becomes the focus.
    chart_frame_.set_focus(space);
    lay_out();
  }
  const MapPoint start{scroll_position().x(), scroll_position().y()};
  const ChartLocate target = chart_locate(layout_.box(space), start, client_size(), layout_.ranges());
  if (!target.scrolls) return;
  if (!host().use_animation() || !isVisible()) {
    scroll_to(target.target);
    viewport()->update();
    return;
  }
  // Shared ownership keeps the scroll's progress alive after locate returns, for as long as the
  // animator holds the callback.
  auto scroll = std::make_shared<ScrollAnimation>(start, target.target, kChartMostScrollSteps);
  const QSize client = viewport()->size();
  Animator::Animation animation;
  animation.next_frame = [this, scroll, client]() -> std::optional<int> {
    if (scroll->done()) return std::nullopt;
    // Timing covers the scroll, the drawing and the immediate repaint. The elapsed milliseconds go
    // to frame_shown, whose result is handed to the animator.
    QElapsedTimer timer;
    timer.start();
    scroll_to(scroll->position());
    // The frame is completed off screen before it replaces the held one, so a paint event sees a
    // whole image.
    QImage image(client, QImage::Format_RGB32);
    {
      QPainter painter(&image);
      paint_chart(painter, QRect(QPoint(0, 0), client), scroll_position(), false, false);
    }
    animation_frame_ = std::move(image);
    viewport()->repaint();
    return static_cast<int>(scroll->frame_shown(static_cast<uint32_t>(timer.elapsed())));
  };
  animation.ended = [this, end = target.target] {
    // The held image has to go first, or paintEvent would keep showing it instead of the live
    // chart at the final position.
    animation_frame_ = QImage();
    scroll_to(end);
    viewport()->update();
  };
  animator_.start(std::move(animation));
}

void ChartClass::keyPressEvent(QKeyEvent* event) {
  finish_animation();
  // Keys common to the views are tried first; the chart's own meanings apply only to what is left.
  if (shared_key(event)) return;
  QScrollBar* vertical = verticalScrollBar();
  switch (event->key()) {
    case Qt::Key_Left: view_command(c::kSelectParent); return;
    case Qt::Key_Up: view_command(c::kSelectPrevious); return;
    case Qt::Key_Right: view_command(c::kSelectFirstChild); return;
    case Qt::Key_Down: view_command(c::kSelectNext); return;
    // Paging moves the view and leaves the selection alone, unlike the arrow keys, which select
    // another space and scroll to it.
    case Qt::Key_PageUp: vertical->setValue(vertical->value() - vertical->pageStep()); return;
    case Qt::Key_PageDown: vertical->setValue(vertical->value() + vertical->pageStep()); return;
    case Qt::Key_5:
    case Qt::Key_Clear:  // keypad 5 without Num Lock
      view_command(c::kLocateSelected);
      return;
    default: event->ignore(); return;
  }
}

}  // namespace qm
