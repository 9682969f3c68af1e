// Map scrolling: ranges, steps and the frame-time pacing of the scroll and zoom animations.
#include "views/map_scroll.h"

#include <algorithm>
#include <cmath>

namespace qm {
namespace {

// Leaves two units of space on both sides. With u = 48, low 0 and length 1000 in a client of 800
// the range is -96 to 296; with length 600 the extent is -8, becomes 1, and the range is -96 to
// -95.
ScrollRange range_of(int32_t low, int32_t length, int32_t client, int unit) {
  int32_t extent = 4 * unit + length - client;
  if (extent < 0) extent = 1;
  const int32_t minimum = low - 2 * unit;
  return {minimum, minimum + extent};
}

// Multiplies in 64 bits before dividing, so no early truncation occurs, and equal numerator and
// denominator give `to` exactly. The denominator must not be 0.
int32_t part_way(int32_t from, int32_t to, int64_t numerator, int64_t denominator) {
  return static_cast<int32_t>(from + (int64_t{to} - from) * numerator / denominator);
}

}  // namespace

// Starting from the focus frame gives a map without boxes a usable range too.
MapScrollRanges map_scroll_ranges(const MapLayout& layout, MapSize client) {
  MapRect all = layout.frame();
  for (const MapBox& box : layout.boxes()) all = unite(all, box.rect);
  const int unit = layout.unit();
  return {range_of(all.left, all.width(), client.width, unit), range_of(all.top, all.height(), client.height, unit)};
}

int32_t page_step_horizontal(MapSize client) { return client.width - 10; }
int32_t page_step_vertical(MapSize client) { return client.height - 15; }

// The product is taken in 64 bits: 300 at old unit 48 and new value 96 becomes 600. An old unit of
// 0 or less leaves the position alone.
int32_t rescaled_scroll(int32_t position, int new_scale_value, int old_unit) {
  if (old_unit <= 0) return position;
  return static_cast<int32_t>(int64_t{position} * new_scale_value / old_unit);
}

MapPoint locate_scroll(const MapRect& box, MapSize client, const MapScrollRanges& ranges) {
  const MapPoint centre = box.centre();
  return {ranges.horizontal.clamp(centre.x - client.width / 2), ranges.vertical.clamp(centre.y - client.height / 2)};
}

ScrollAnimation::ScrollAnimation(MapPoint start, MapPoint target, int most_steps) : start_(start), target_(target) {
  const double dx = double(target.x) - start.x;
  const double dy = double(target.y) - start.y;
  const int64_t distance = static_cast<int64_t>(std::sqrt(dx * dx + dy * dy));
  // A distance of 100 gives 5 steps, and 1000 gives 55, cut to 20 by default. The inner max keeps
  // the upper bound at 1 or more, as std::clamp needs ordered bounds.
  steps_ = static_cast<int>(std::clamp<int64_t>(distance / 18, 1, std::max(1, most_steps)));
}

MapPoint ScrollAnimation::position() const {
  return {part_way(start_.x, target_.x, step_, steps_), part_way(start_.y, target_.y, step_, steps_)};
}

// Frames of 25 to 100 ms match no branch and keep the current increment.
uint32_t ScrollAnimation::frame_shown(uint32_t frame_ms) {
  uint32_t hold = 0;
  if (frame_ms > 200) {
    increment_ = 8;
  } else if (frame_ms > 100) {
    increment_ = 4;
  } else if (frame_ms < 25) {
    hold = 25 - frame_ms;
    increment_ = 1;
  }
  // The end is noted one call after step n was reached, so that the caller still draws it. With 5
  // steps and increment 2 the frames are 1, 3 and 5.
  if (step_ >= steps_) {
    done_ = true;
  } else {
    step_ = std::min(step_ + increment_, steps_);
  }
  return hold;
}

MapRect ZoomAnimation::frame_rect(const MapRect& from, const MapRect& to) const {
  return {part_way(from.left, to.left, tenths_, 10), part_way(from.top, to.top, tenths_, 10),
          part_way(from.right, to.right, tenths_, 10), part_way(from.bottom, to.bottom, tenths_, 10)};
}

uint32_t ZoomAnimation::frame_shown(uint32_t frame_ms) {
  if (frame_ms > 100) {
    increment_ = 4;
  } else if (frame_ms > 50) {
    increment_ = 2;
  }
  // The sum may pass 10 (7 + 4 = 11), hence the >= in done(); frame_rect would then overshoot
  // `to`.
  tenths_ += increment_;
  return frame_ms < 25 ? 25 - frame_ms : 0;
}

MapRect zoom_in_rect(const ZoomAnimation& zoom, const MapRect& box, MapSize client) {
  return zoom.frame_rect(box, MapRect{0, 0, client.width, client.height});
}

MapRect zoom_out_rect(const ZoomAnimation& zoom, MapSize client) {
  // An empty rectangle at the centre, so all four edges close in on one point.
  const MapRect centre{client.width / 2, client.height / 2, client.width / 2, client.height / 2};
  return zoom.frame_rect(MapRect{0, 0, client.width, client.height}, centre);
}

}  // namespace qm
