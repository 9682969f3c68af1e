// Scrolling of the map: the scroll ranges from the layout, steps, rescaling on a scale change,
// the locate target, and the pacing of animated scrolling and zooming, written as pure
// functions of the frame times the caller measures, so that tests can replay any machine.
#pragma once

#include <cstdint>

#include "views/map_drop.h"
#include "views/map_geometry.h"

namespace qm {

struct ScrollRange {
  int32_t minimum = 0;
  int32_t maximum = 0;
  int32_t clamp(int32_t position) const {
    return position < minimum ? minimum : position > maximum ? maximum : position;
  }
  bool operator==(const ScrollRange&) const = default;
};
struct MapScrollRanges {
  ScrollRange horizontal;
  ScrollRange vertical;
  bool operator==(const MapScrollRanges&) const = default;
};

// U = the union of the focus frame and the shown boxes; minimum U.left - 2u, extent
// 4u + U width - client width (below 0: 1), maximum = minimum + extent; vertically alike.
MapScrollRanges map_scroll_ranges(const MapLayout& layout, MapSize client);

inline constexpr int kScrollLineStep = 15;
int32_t page_step_horizontal(MapSize client);  // width - 10
int32_t page_step_vertical(MapSize client);    // height - 15

// A scroll position after a scale change: position x new scale value / old scale unit.
int32_t rescaled_scroll(int32_t position, int new_scale_value, int old_unit);

// Where locating a shown space scrolls: its box centred, clamped to the ranges.
MapPoint locate_scroll(const MapRect& box, MapSize client, const MapScrollRanges& ranges);

// Animated scrolling from start to target: n = d / 18 steps (d the distance, truncated; at
// least 1, at most 20, or at most `most_steps` when given: the chart takes up to 40). Step i shows start + i x (target - start) / n. Usage:
//   for (ScrollAnimation a(start, target); !a.done();) { draw(a.position()); hold(a.frame_shown(ms)); }
class ScrollAnimation {
 public:
  ScrollAnimation(MapPoint start, MapPoint target, int most_steps = 20);
  int steps() const { return steps_; }
  int step() const { return step_; }
  bool done() const { return done_; }
  // The position of the current step.
  MapPoint position() const;
  // The frame of the current step took frame_ms. Returns how long to hold it before the next
  // (a frame faster than 25 ms is held to 25 ms and the increment becomes 1; over 100 ms it
  // becomes 4, over 200 ms 8; the first is 2). The last frame is step n exactly.
  uint32_t frame_shown(uint32_t frame_ms);

 private:
  MapPoint start_;
  MapPoint target_;
  int steps_ = 1;
  int step_ = 1;
  int increment_ = 2;
  bool done_ = false;
};

// Zoom pacing: l tenths from 1 while l < 10; the increment grows to 4 after a frame over
// 100 ms, 2 over 50 ms, else stays (1 at first); frames under 25 ms are held to 25 ms.
class ZoomAnimation {
 public:
  int tenths() const { return tenths_; }
  bool done() const { return tenths_ >= 10; }
  // The rectangle l tenths of the way from `from` to `to` (each edge separately, truncated).
  MapRect frame_rect(const MapRect& from, const MapRect& to) const;
  // Returns how long to hold the frame.
  uint32_t frame_shown(uint32_t frame_ms);

 private:
  int tenths_ = 1;
  int increment_ = 1;
};

// Zoom in: s's box grows to the whole pane; zoom out: the whole pane shrinks to its centre.
MapRect zoom_in_rect(const ZoomAnimation& zoom, const MapRect& box, MapSize client);
MapRect zoom_out_rect(const ZoomAnimation& zoom, MapSize client);

}  // namespace qm
