/*
 * Checks how far the map can scroll and how scrolling and zooming are animated. The ranges come
 * from a finished MapLayout and the client size. The two animation classes need no document: the
 * caller reads the current step, draws it and reports the frame's time to frame_shown, which
 * advances the animation and returns how long to wait. Slower frames lead to larger steps, so the
 * number of frames drawn falls.
 */
#include "views/map_scroll.h"

#include <gtest/gtest.h>

#include "views/map_fixture.h"

namespace qm {
namespace {

class MapScrollTest : public MapDocumentTest {};

TEST_F(MapScrollTest, RangesCoverTheFocusFrameAndTheBoxesWithTwoUnitsAround) {
  struct Row {
    const char* name;
    bool far_box;
    MapSize client;
    MapScrollRanges ranges;
  };
  // Focus frame at origin (200, 150), u = 48: (-52, 47, 452, 267).
  const Row rows[] = {
      {"frame only", false, {400, 300}, {{-148, 148}, {-49, 63}}},
      {"a client larger than the map: extent 1", false, {2000, 2000}, {{-148 + 800, -147 + 800}, {-49 + 850, -48 + 850}}},
      {"a box 10 units right widens it", true, {400, 300}, {{-148, 418}, {-49, 63}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    document.make_new();
    const int16_t focus = child("F", root());
    if (row.far_box) {
      placed("far", focus, 40, 0);
    }
    MapLayout layout;
    layout.lay_out(document.spaces, focus, 48, {row.client.width / 2, row.client.height / 2});
    // Two units, 96 pixels, are added around the map and the client size is taken off the far
    // side. In the first row, the left is -52 - 96 = -148 and the right is 452 + 96 - 400 = 148. A
    // client too large for this still gets a range one pixel wide.
    EXPECT_EQ(map_scroll_ranges(layout, row.client), row.ranges);
  }
  const ScrollRange range{-10, 20};
  EXPECT_EQ(range.clamp(-11), -10);
  EXPECT_EQ(range.clamp(21), 20);
  EXPECT_EQ(range.clamp(5), 5);
  EXPECT_EQ(rescaled_scroll(100, 96, 48), 200);
  EXPECT_EQ(rescaled_scroll(-30, 8, 48), -5);
  // The box's centre is brought to the middle of the client: (342, 121) - (200, 150) = (142, -29).
  // The result is then clamped to the ranges, as the next case shows.
  EXPECT_EQ(locate_scroll({300, 100, 384, 142}, {400, 300}, {{-500, 500}, {-500, 0}}), (MapPoint{142, -29}));
  EXPECT_EQ(locate_scroll({900, 100, 984, 142}, {400, 300}, {{-500, 500}, {-20, 0}}), (MapPoint{500, -20}));
}

TEST(ScrollAnimationTest, StepsArePacedByFrameTime) {
  struct Row {
    const char* name;
    MapPoint target;
    std::vector<uint32_t> frame_ms;  // the last one repeats
    std::vector<int> steps;
    std::vector<uint32_t> holds;
  };
  // Steps count from 1 and the last is cut to the total: with increment 4, 17 is followed by 20,
  // not 21. In the last row, the increment of 8 gained from one slow frame stays after the frames
  // speed up.
  const Row rows[] = {
      {"no distance: one step", {0, 0}, {30}, {1}, {0}},
      {"100 pixels: 5 steps, increment 2", {100, 0}, {30}, {1, 3, 5}, {0, 0, 0}},
      {"at most 20 steps, last exactly n", {1000, 0}, {30}, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 20}, {}},
      {"fast frames are held to 25 ms and go one step", {100, 0}, {10}, {1, 2, 3, 4, 5}, {15, 15, 15, 15, 15}},
      {"over 100 ms: 4", {360, 0}, {150}, {1, 5, 9, 13, 17, 20}, {}},
      {"over 200 ms: 8, then kept", {360, 0}, {250, 50}, {1, 9, 17, 20}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScrollAnimation animation({0, 0}, row.target);
    std::vector<int> steps;
    std::vector<uint32_t> holds;
    // The limit of 100 frames ends the loop with a failed comparison if the animation never
    // finishes. An empty list of holds means they are not checked.
    for (std::size_t frame = 0; !animation.done() && frame < 100; ++frame) {
      steps.push_back(animation.step());
      holds.push_back(animation.frame_shown(row.frame_ms[std::min(frame, row.frame_ms.size() - 1)]));
    }
    EXPECT_EQ(steps, row.steps);
    if (!row.holds.empty()) {
      EXPECT_EQ(holds, row.holds);
    }
  }
  // Positions truncate toward zero: 3 steps from (0, 0) to (-70, -10).
  ScrollAnimation back({0, 0}, {-70, -10});
  ASSERT_EQ(back.steps(), 3);
  // A new animation already stands at step 1, a third of the way: -70 / 3 gives -23, where a floor
  // would give -24.
  EXPECT_EQ(back.position(), (MapPoint{-23, -3}));
}

TEST(ZoomAnimationTest, TenthsGrowByFrameTime) {
  struct Row {
    uint32_t frame_ms;
    std::vector<int> tenths;
    uint32_t hold;
  };
  // Frames under 25 ms are held for the rest of that time and advance one tenth. Slower ones
  // advance by 1, 2 or 4, and the animation is done once the count passes 9, as when 9 + 4 gives
  // 13.
  const Row rows[] = {
      {30, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0},
      {10, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 15},
      {60, {1, 3, 5, 7, 9}, 0},
      {120, {1, 5, 9}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.frame_ms);
    ZoomAnimation zoom;
    std::vector<int> tenths;
    while (!zoom.done()) {
      tenths.push_back(zoom.tenths());
      EXPECT_EQ(zoom.frame_shown(row.frame_ms), row.hold);
    }
    EXPECT_EQ(tenths, row.tenths);
  }
  ZoomAnimation zoom;
  zoom.frame_shown(60);
  zoom.frame_shown(60);  // l = 5
  // At five tenths the rectangle is halfway between the given box and the whole client: the right
  // edge is 140 + (400 - 140) / 2 = 270. Zooming out uses a rectangle half the client's size,
  // centred in it.
  EXPECT_EQ(zoom_in_rect(zoom, {100, 100, 140, 120}, {400, 300}), (MapRect{50, 50, 270, 210}));
  EXPECT_EQ(zoom_out_rect(zoom, {400, 300}), (MapRect{100, 75, 300, 225}));
}

}  // namespace
}  // namespace qm
