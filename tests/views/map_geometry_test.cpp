/*
 * Checks the arithmetic that turns stored 16.16 positions into pixel rectangles, and the layout
 * built on it. The free functions give box, title strip, miniature and frame sizes for a unit,
 * with integer rounding that the tables pin down at its edges. MapLayout applies them to the
 * children and grandchildren of one focus and records a mark and rectangle per space. Laying out
 * again replaces the earlier marks, and the document is left untouched.
 */
#include "views/map_geometry.h"

#include <gtest/gtest.h>

#include "views/map_fixture.h"

namespace qm {
namespace {

TEST(MapGeometryTest, BoxSizeTitleStripAndMiniaturesAtEveryScale) {
  struct Row {
    int scale;
    int width, height, strip;
    bool miniatures;
  };
  // Box sizes are twice a truncated half, so they are even: at 12 the half width is 42 * 12 / 48 =
  // 10, giving 20. The strip is a quarter of the scale plus 2, 14 at 48, until that drops below 8;
  // at 12 it would be 5, so half the scale, 6, is used.
  const Row rows[] = {
      {8, 14, 6, 4, false},      // "12%": the 4-pixel strip of a 14 x 6 box
      {12, 20, 10, 6, false},    // strip below 8 pixels falls back to half the base
      {24, 42, 20, 8, true},     // the smallest scale with miniatures
      {36, 62, 30, 11, true},
      {48, 84, 42, 14, true},    // "Normal"
      {288, 504, 252, 74, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scale);
    const MapRect box = box_rect({0, 0}, 0, 0, row.scale);
    EXPECT_EQ(box.width(), row.width);
    EXPECT_EQ(box.height(), row.height);
    EXPECT_EQ(title_strip_height(box.height(), row.scale), row.strip);
    EXPECT_EQ(miniatures_shown(row.scale), row.miniatures);
  }
  // A strip taller than its box takes half the box and counts from the box's height.
  EXPECT_EQ(title_strip_height(10, 48), 5);
}

TEST(MapGeometryTest, ScaleChoiceAndUnit) {
  // A request between two listed scales takes the larger one, so 9 becomes 12 and 50 becomes 60.
  // Requests beyond either end are held at 8 or 288.
  const std::pair<int, int> choices[] = {{-5, 8}, {0, 8}, {8, 8}, {9, 12}, {48, 48}, {50, 60}, {288, 288}, {1000, 288}};
  for (auto [requested, chosen] : choices) EXPECT_EQ(chosen_map_scale(requested), chosen) << requested;
  EXPECT_EQ(map_scale_position(48), 4);
  EXPECT_EQ(kMapScaleList[4].name, "Normal");
  EXPECT_EQ(map_scale_position(6), -1);
  EXPECT_EQ(map_scale_unit(48, 96), 48);
  // The unit grows in proportion to the second argument over 96: 48 * 120 / 96 = 60.
  EXPECT_EQ(map_scale_unit(48, 120), 60);
  EXPECT_EQ(map_scale_unit(8, 144), 12);
}

TEST(MapGeometryTest, PositionsFallOnTheQuarterUnitGridRoundedDown) {
  struct Row {
    int32_t position;
    int unit;
    int32_t pixels;
    int32_t miniature;
  };
  // Boxes snap to cells of a quarter unit with a floor, while miniatures scale the full position
  // by a sixth of the unit and truncate toward zero. At unit 48, 0x3FFF is still cell 0 but 1.99
  // miniature pixels, cut to 1. For the far rows, position times unit is 3,774,873,600, more than
  // 32 signed bits hold.
  const Row rows[] = {
      {0, 48, 0, 0},
      {0x3FFF, 48, 0, 1},           // same cell as 0; the miniature is not rounded
      {0x4000, 48, 12, 2},
      {-1, 48, -12, 0},             // toward minus infinity, not toward zero
      {-0x4000, 48, -12, -2},
      {-0x4001, 48, -24, -2},
      {0x10000, 48, 48, 8},
      {0x28000, 48, 120, 20},       // 2.5 units
      {-0x10000, 8, -8, -1},
      {200 * 0x10000, 288, 57600, 9600},  // far away at "600%": no 32-bit wrap
      {-200 * 0x10000, 288, -57600, -9600},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.position);
    EXPECT_EQ(map_pixel_offset(row.position, row.unit), row.pixels);
    EXPECT_EQ(miniature_offset(row.position, row.unit), row.miniature);
  }
}

TEST(MapGeometryTest, BoxMiniatureAndFocusFrameRectangles) {
  const MapPoint origin{200, 150};
  EXPECT_EQ(box_rect(origin, 0, 0, 48), (MapRect{158, 129, 242, 171}));
  EXPECT_EQ(box_rect(origin, 0x10000, -0x8000, 48), (MapRect{206, 105, 290, 147}));
  // Two positions in one quarter-unit cell give one box.
  EXPECT_EQ(box_rect(origin, 0x4001, 0x7FFF, 48), box_rect(origin, 0x4000, 0x4000, 48));

  const MapRect box{158, 129, 242, 171};
  // The miniature is 16 by 8, a sixth of the map's 2u by u cell, centred in the clip area rather
  // than in the whole box: the clip runs from 143 to 169, so its middle is 156.
  EXPECT_EQ(miniature_rect(box, 0, 0, 48), (MapRect{192, 152, 208, 160}));
  EXPECT_EQ(miniature_rect(box, 0x20000, 0, 48), (MapRect{208, 152, 224, 160}));
  EXPECT_EQ(miniature_clip(box, 48), (MapRect{158, 143, 242, 169}));

  // The frame is six boxes wide, and its top is lowered by the title strip: -117 + 14 = -103.
  EXPECT_EQ(focus_frame({0, 0}, 48), (MapRect{-252, -103, 252, 117}));
  EXPECT_EQ(focus_frame({10, 20}, 8), (MapRect{10 - 42, 20 - 12 + 4, 10 + 42, 20 + 12}));
}

class MapLayoutTest : public MapDocumentTest {};

TEST_F(MapLayoutTest, MarksBoxesAndVisibleMiniatures) {
  const int16_t focus = placed("Focus", root(), 0, 0);
  const int16_t a = placed("A", focus, 0, 0);
  const int16_t b = placed("B", focus, 8, 0);
  const int16_t inside = placed("A1", a, 0, 0);
  const int16_t beside = placed("A2", a, 8, 0);
  const int16_t far = placed("A3", a, 40, 0);  // clipped away
  const int16_t other = placed("Other", root(), 0, 0);

  MapLayout layout;
  layout.lay_out(document.spaces, focus, 48, {200, 150});
  struct Row {
    int16_t space;
    int mark;
    MapRect rect;
  };
  // Mark 1 is a box, 2 a visible miniature and 0 a space not shown, which includes the focus
  // itself. A3 would start 80 pixels right of A's centre, at 272, beyond the clip edge at 242.
  const Row rows[] = {
      {a, 1, {158, 129, 242, 171}},
      {b, 1, {254, 129, 338, 171}},
      {inside, 2, {192, 152, 208, 160}},
      {beside, 2, {208, 152, 224, 160}},
      {far, 0, {}},
      {focus, 0, {}},
      {other, 0, {}},
      {root(), 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(title(row.space));
    EXPECT_EQ(layout.view_mark(row.space), row.mark);
    if (row.mark != 0) {
      EXPECT_EQ(layout.view_rect(row.space), row.rect);
    }
  }
  ASSERT_EQ(layout.boxes().size(), 2u);
  // The count includes A3, although it is clipped away and has mark 0.
  EXPECT_EQ(layout.boxes()[0].miniature_count, 3);
  EXPECT_EQ(layout.boxes()[1].miniature_count, 0);

  // Below the scale value 24 there are no miniatures; laying out another focus clears the marks.
  layout.lay_out(document.spaces, focus, 12, {200, 150});
  EXPECT_EQ(layout.view_mark(inside), 0);
  EXPECT_EQ(layout.view_mark(a), 1);
  layout.lay_out(document.spaces, a, 48, {200, 150});
  EXPECT_EQ(layout.view_mark(a), 0);
  EXPECT_EQ(layout.view_mark(b), 0);
  EXPECT_EQ(layout.view_mark(inside), 1);
  // A focus of -1 means there is no map, and it must also wipe the marks of the previous layout.
  layout.lay_out(document.spaces, -1, 48, {200, 150});
  EXPECT_TRUE(layout.boxes().empty());
  EXPECT_EQ(layout.view_mark(inside), 0);
}

TEST_F(MapLayoutTest, LayingOutLeavesTheDocumentUnchanged) {
  const int16_t a = placed("A", root(), 0, 0);
  placed("A1", a, 0, 0);
  // Creating the spaces has already marked the document as changed, so the flag is cleared first;
  // otherwise the check could not tell what the layout did.
  document.context.notifier.clear_changed();
  MapLayout layout;
  layout.lay_out(document.spaces, root(), 48, {100, 100});
  EXPECT_FALSE(document.changed());
}

}  // namespace
}  // namespace qm
