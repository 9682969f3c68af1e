// The map's animated moves: locating (animated scrolling), zooming into a space and broadening
// the focus, and going to a space anywhere by a chain of them. Each runs its frames on the
// pane's animator, paced by the engine's scroll and zoom rules; a move asked for while an
// animation runs waits behind it, and finishing runs the waiting moves without animation.
#include "views/ui/map_pane_state.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>
#include <memory>

#include "views/map_scroll.h"
#include "views/ui/box_drawing.h"
#include "views/view_selection.h"

namespace qm {

// Moves the map's focus and scroll position, with or without frames in between. A move first
// offers itself to wait_for_animation, which queues it if the animator is busy; otherwise it
// changes focus and layout and either ends at once or hands a frame function to animate. When an
// animation ends, its closing step runs and then run_waiting_moves takes up the queue. The queue,
// its insertion position and the finishing flag are shared through impl_, and finish_animations
// uses that flag to make queued moves complete directly.
bool MapClass::animating() const { return impl_->animator.running() || !impl_->waiting.empty(); }

bool MapClass::animation_wanted() const { return host_.use_animation() && isVisible() && !impl_->finishing; }

// True means the move was queued and the caller must return at once; false means the caller
// carries it out itself.
bool MapClass::wait_for_animation(std::function<void()> move) {
  if (!impl_->animator.running()) return false;
  // Moves asked for by a waiting move go ahead of the rest, in their own order: with X waiting, A
  // goes in at 0 and B at 1, giving A, B, X.
  if (impl_->insert_waiting_at) {
    impl_->waiting.insert(impl_->waiting.begin() + static_cast<std::ptrdiff_t>((*impl_->insert_waiting_at)++),
                          std::move(move));
  } else {
    impl_->waiting.push_back(std::move(move));
  }
  return true;
}

void MapClass::run_waiting_moves() {
  // Stops as soon as a move starts an animation; the end of that animation calls this method again
  // for the remainder.
  while (!impl_->animator.running() && !impl_->waiting.empty()) {
    std::function<void()> move = std::move(impl_->waiting.front());
    impl_->waiting.pop_front();
    // The old position is put back afterwards because a move can lead to a nested run of this
    // loop.
    std::optional<std::size_t> outer = impl_->insert_waiting_at;
    impl_->insert_waiting_at = 0;
    move();
    impl_->insert_waiting_at = outer;
  }
}

void MapClass::finish_animations() {
  if (!animating()) return;
  // Set before the animator is finished, so that moves run from its ending already find
  // animation_wanted false.
  impl_->finishing = true;
  impl_->animator.finish();
  run_waiting_moves();
  impl_->finishing = false;
}

void MapClass::animate(std::function<std::optional<int>()> frame, std::function<void()> done) {
  impl_->animating = true;
  Animator::Animation animation;
  animation.next_frame = std::move(frame);
  // The frame is dropped and the closing step done before the waiting moves run, so the next move
  // starts from the final focus and scroll position.
  animation.ended = [this, done = std::move(done)] {
    impl_->animation_frame = QImage();
    impl_->animating = false;
    done();
    run_waiting_moves();
  };
  impl_->animator.start(std::move(animation));
}

void MapClass::show_animation_frame(QImage frame) {
  impl_->animation_frame = std::move(frame);
  // repaint draws immediately, where update would wait for the event loop, so the time measured by
  // the frame functions includes showing the frame.
  viewport()->repaint();
}

QImage MapClass::paint_off_screen(const QSize& client) {
  QImage image(client, QImage::Format_RGB32);
  QPainter painter(&image);
  paint_map(painter, client, false);
  return image;
}

void MapClass::locate(int16_t space) {
  if (wait_for_animation([this, space] { locate(space); })) return;
  Document& doc = document();
  if (!doc.spaces.valid(space)) return;
  int16_t parent = doc.spaces.node_at(space).parent;
  // A space outside the current focus is shown by focusing its parent; a space without a parent
  // leaves the focus alone.
  if (parent != frame_.focus() && parent >= 0) {
    frame_.set_focus(parent);
    layout();
    recompute_scroll_ranges();
  }
  if (impl_->layout.box_of(space) < 0) return;
  QSize client = viewport()->size();
  MapSize size{client.width(), client.height()};
  MapScrollRanges ranges = map_scroll_ranges(impl_->layout, size);
  MapPoint target = locate_scroll(impl_->layout.view_rect(space), size, ranges);
  MapPoint start{scroll_position().x(), scroll_position().y()};
  // Even when no scrolling is needed, located still has to select the space.
  if (!animation_wanted() || target == start) {
    located(space, target);
    return;
  }
  // Shared, because the frame function is kept in a std::function and the progress must last from
  // one frame to the next.
  auto scroll = std::make_shared<ScrollAnimation>(start, target);
  animate(
      [this, scroll, client]() -> std::optional<int> {
        if (scroll->done()) return std::nullopt;
        QElapsedTimer timer;
        timer.start();
        MapPoint p = scroll->position();
        horizontalScrollBar()->setValue(p.x);
        verticalScrollBar()->setValue(p.y);
        show_animation_frame(paint_off_screen(client));
        return static_cast<int>(scroll->frame_shown(static_cast<uint32_t>(timer.elapsed())));
      },
      [this, space, target] {
        if (frame_.bar()->show_links()->isChecked()) {
          impl_->rebuild_links(document());
          viewport()->update();
        }
        located(space, target);
      });
}

void MapClass::located(int16_t space, MapPoint target) {
  horizontalScrollBar()->setValue(target.x);
  verticalScrollBar()->setValue(target.y);
  // Checked again because an animation may have run since locate tested the space.
  if (document().spaces.valid(space)) frame_.set_selected(space);
  viewport()->update();
}

namespace {

// The map drawn for a zoom: the map without links, a frame in the "Frame" colour one pixel
// inside its edges and its top quarter filled with that colour.
void mark_zoom_image(QImage& image, const Document& document) {
  QPainter painter(&image);
  QColor frame = qcolour_of_role(document, ColourRole::Title);
  painter.setPen(QPen(frame, 0));
  painter.setBrush(Qt::NoBrush);
  // drawRect with a one-pixel pen reaches one pixel past the given size: at width 100 the frame
  // runs from column 1 to 98, leaving 0 and 99 free.
  painter.drawRect(QRect(1, 1, image.width() - 3, image.height() - 3));
  painter.fillRect(QRect(0, 0, image.width(), image.height() / 4), frame);
}

}  // namespace

void MapClass::zoom_into(int16_t space) {
  if (wait_for_animation([this, space] { zoom_into(space); })) return;
  Document& doc = document();
  if (!doc.spaces.valid(space)) return;
  // Taken before the focus changes, while the layout still has the box the zoom grows from.
  QRect from = box_rect(space).translated(-scroll_position());
  frame_.set_focus(space);
  frame_.set_selected(doc.spaces.node_at(space).first_child);
  layout();
  recompute_scroll_ranges();
  if (!animation_wanted() || from.isEmpty()) {
    viewport()->update();
    return;
  }
  QSize client = viewport()->size();
  // animate sets this too, but the picture below must already be painted with the flag on.
  impl_->animating = true;
  QImage map_image = paint_off_screen(client);
  mark_zoom_image(map_image, doc);
  QImage base(client, QImage::Format_RGB32);
  base.fill(qcolour_of_role(doc, ColourRole::Background));
  MapSize size{client.width(), client.height()};
  auto zoom = std::make_shared<ZoomAnimation>();
  animate(
      [this, zoom, base, map_image, from, size]() -> std::optional<int> {
        if (zoom->done()) return std::nullopt;
        QElapsedTimer timer;
        timer.start();
        QImage frame_image = base;
        {
          // The inner block ends the painter before the image is moved away. base itself stays
          // unchanged for the next frame.
          QPainter painter(&frame_image);
          painter.drawImage(to_qrect(zoom_in_rect(*zoom, to_map_rect(from), size)), map_image);
        }
        show_animation_frame(std::move(frame_image));
        return static_cast<int>(zoom->frame_shown(static_cast<uint32_t>(timer.elapsed())));
      },
      [this] {
        layout();
        viewport()->update();
      });
}

void MapClass::broaden_focus() {
  if (wait_for_animation([this] { broaden_focus(); })) return;
  Document& doc = document();
  int16_t old_focus = frame_.focus();
  int16_t parent = broadened_focus(doc.spaces, old_focus);
  if (parent < 0) return;
  QSize client = viewport()->size();
  bool animated = animation_wanted();
  QImage old_image;
  if (animated) {
    impl_->animating = true;
    // The old view has to be captured before the focus and layout change.
    old_image = paint_off_screen(client);
    mark_zoom_image(old_image, doc);
  }
  frame_.set_focus(parent);
  layout();
  recompute_scroll_ranges();
  MapSize size{client.width(), client.height()};
  // Scrolls the wider map to the space just left, before base is painted from it.
  if (impl_->layout.box_of(old_focus) >= 0) {
    MapPoint target = locate_scroll(impl_->layout.view_rect(old_focus), size, map_scroll_ranges(impl_->layout, size));
    horizontalScrollBar()->setValue(target.x);
    verticalScrollBar()->setValue(target.y);
  }
  frame_.set_selected(old_focus);
  if (!animated) {
    viewport()->update();
    return;
  }
  QImage base = paint_off_screen(client);
  auto zoom = std::make_shared<ZoomAnimation>();
  animate(
      [this, zoom, base, old_image, size]() -> std::optional<int> {
        if (zoom->done()) return std::nullopt;
        QElapsedTimer timer;
        timer.start();
        QImage frame_image = base;
        {
          QPainter painter(&frame_image);
          painter.drawImage(to_qrect(zoom_out_rect(*zoom, size)), old_image);
        }
        show_animation_frame(std::move(frame_image));
        return static_cast<int>(zoom->frame_shown(static_cast<uint32_t>(timer.elapsed())));
      },
      [this] {
        layout();
        viewport()->update();
      });
}

void MapClass::go_to_space(int16_t space) {
  if (wait_for_animation([this, space] { go_to_space(space); })) return;
  Document& doc = document();
  if (!doc.spaces.valid(space)) return;
  GoToPlan plan = go_to_plan(doc.spaces, frame_.focus(), space);
  if (plan.end == GoToPlan::End::None) return;
  // Without animation the steps between are skipped: the final focus is set once, then locate does
  // the rest.
  if (!host_.use_animation()) {
    if (plan.final_focus >= 0 && plan.final_focus != frame_.focus()) {
      frame_.set_focus(plan.final_focus);
      layout();
      recompute_scroll_ranges();
    }
    locate(space);
    return;
  }
  // Each broadening animates in turn; what follows waits for the animations before it.
  for (std::size_t i = 0; i < plan.broaden_to.size(); ++i) broaden_focus();
  if (plan.end == GoToPlan::End::Zoom) {
    zoom_into(plan.final_focus);
  } else if (plan.end == GoToPlan::End::Jump) {
    // Captures the focus by value, since the jump may run from the queue after this method has
    // returned.
    auto jump = [this, focus = plan.final_focus] {
      frame_.set_focus(focus);
      layout();
      recompute_scroll_ranges();
    };
    if (!wait_for_animation(jump)) jump();
  }
  // With two broadenings and a zoom, the first broadening starts and the second, the zoom and this
  // locate wait in that order.
  locate(space);
}

}  // namespace qm
