/*
 * Drags spaces across a laid-out map and checks where they end up, both in the tree and on the
 * screen. A test places spaces, lays the map out, takes a press point and grab offset from the
 * resulting rectangles and passes them to drop_space or create_space_at. Both calls read the
 * layout as it was before the edit, so the tests lay out again before they compare rectangles. The
 * document and layout are shared through the fixture, and the map's origin is the middle of the
 * client area, (200, 150).
 */
#include "views/map_drop.h"

#include <gtest/gtest.h>

#include "views/map_fixture.h"
#include "views/map_hit_test.h"

namespace qm {
namespace {

class MapDropTest : public MapDocumentTest {
 protected:
  static constexpr MapSize kClient{400, 300};
  MapLayout layout;
  // The layout does not follow edits by itself, so this is called once before a drop to supply the
  // rectangles and again afterwards to see the result.
  void lay_out(int16_t focus, int unit = 48) {
    layout.lay_out(document.spaces, focus, unit, {kClient.width / 2, kClient.height / 2});
  }
  // A press at `point` on the space's box or miniature, as the pane computes the grab offset.
  MapPoint grab_at(int16_t space, MapPoint point) {
    const MapRect rect = layout.view_rect(space);
    // A miniature is drawn at a sixth of the map's scale, so its offset is multiplied by 6 to
    // match a full-size box. A press 2 pixels inside a miniature's corner gives (-12, -12).
    const int k = layout.miniature_of(space) >= 0 ? 6 : 1;
    return {(rect.left - point.x) * k, (rect.top - point.y) * k};
  }
};

TEST_F(MapDropTest, PressAndReleaseWithoutMovingKeepsTheBoxInPlace) {
  struct Row {
    int unit;
    int32_t x_quarters, y_quarters;
    MapPoint press_offset;  // from the box's top-left
  };
  const Row rows[] = {
      {48, 0, 0, {3, 3}},    {48, 4, -2, {80, 40}}, {48, -4, 3, {0, 0}},  {48, -13, -9, {41, 20}},
      {96, 5, 7, {10, 60}},  {8, -3, 1, {2, 2}},    {288, 2, -1, {100, 100}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.unit << " " << row.x_quarters << "," << row.y_quarters);
    document.make_new();
    const int16_t a = placed("A", root(), row.x_quarters, row.y_quarters);
    const int16_t b = placed("B", root(), 40, 40);
    lay_out(root(), row.unit);
    const MapRect before = layout.view_rect(a);
    const MapPoint press{before.left + row.press_offset.x, before.top + row.press_offset.y};
    // The dragged image is 96 by 48 at unit 48 but the box is 84 by 42. With the corners aligned,
    // the image's centre lies 6 right of and 3 below the box's centre. Rounding down to the
    // 12-pixel grid absorbs that, so the stored position does not creep with repeated clicks.
    const DropResult result = drop_space(document, layout, {a, -1, press, grab_at(a, press), kClient});
    ASSERT_TRUE(result.done);
    EXPECT_EQ(result.parent, root());
    lay_out(root(), row.unit);
    EXPECT_EQ(layout.view_rect(a), before);
    EXPECT_EQ(layout.view_mark(b), 1);
  }
}

TEST_F(MapDropTest, PressAndReleaseOnAMiniatureLeavesItInItsParent) {
  const int16_t a = placed("A", root(), 0, 0);
  const int16_t a1 = placed("A1", a, 4, 0);
  placed("A2", a, -4, 0);
  lay_out(root());
  const MapRect mini = layout.view_rect(a1);
  const MapPoint press{mini.left + 2, mini.top + 2};
  // The press point's box is the parent: the drop target.
  ASSERT_EQ(hit_test_map(layout, press, false).space, a);
  // The target is the parent itself, so the space is put back among its siblings by position. A1
  // was created first but lies at 4 against A2's -4, which is why the order changes even though
  // nothing moved.
  const DropResult result = drop_space(document, layout, {a1, a, press, grab_at(a1, press), kClient});
  ASSERT_TRUE(result.done);
  EXPECT_EQ(result.parent, a);
  EXPECT_EQ(children(a), "A2 A1");  // reading order: A2 lies left of A1
  lay_out(root());
  EXPECT_EQ(layout.view_rect(a1).left, mini.left);
}

TEST_F(MapDropTest, DroppingOnAnotherBoxMakesAChildShownWhereItWasReleased) {
  const int16_t a = placed("A", root(), -8, 0);
  const int16_t b = placed("B", root(), 8, 0);
  lay_out(root());
  const MapRect a_box = layout.view_rect(a);
  const MapPoint press{a_box.left + 30, a_box.top + 5};
  const MapPoint grab = grab_at(a, press);
  const MapRect b_box = layout.view_rect(b);
  const MapPoint release{b_box.left + 40, b_box.top + 25};
  // The press was 30 and 5 pixels inside A, so the grab is (-30, -5). Divided by 6 with truncation
  // it becomes (-5, 0), which puts the small image at (289, 154) for a release at (294, 154). The
  // later comparison allows one pixel because the stored position is rounded again.
  const DropResult result = drop_space(document, layout, {a, b, release, grab, kClient});
  ASSERT_TRUE(result.done);
  EXPECT_EQ(result.parent, b);
  EXPECT_EQ(children(root()), "B");
  EXPECT_EQ(children(b), "A");
  lay_out(root());
  ASSERT_EQ(layout.view_mark(a), 2);
  // The miniature image (2u/6 x u/6) was drawn at release + grab / 6.
  const MapPoint image{release.x + grab.x / 6, release.y + grab.y / 6};
  const MapRect shown = layout.view_rect(a);
  EXPECT_NEAR(shown.left, image.x, 1);
  EXPECT_NEAR(shown.top, image.y, 1);
}

TEST_F(MapDropTest, DroppingOnItselfMovesItWithinTheMap) {
  const int16_t a = placed("A", root(), 0, 0);
  lay_out(root());
  const MapRect box = layout.view_rect(a);
  const MapPoint press{box.left + 10, box.top + 10};
  const MapPoint grab = grab_at(a, press);
  // Naming the dragged space as its own target must not make it its own child; the drop counts as
  // a move within the focus. The distances are whole grid steps at unit 48, 4 quarters across and
  // 2 down, so the box moves by exactly those pixels.
  const DropResult result = drop_space(document, layout, {a, a, {press.x + 48, press.y + 24}, grab, kClient});
  ASSERT_TRUE(result.done);
  EXPECT_EQ(result.parent, root());
  lay_out(root());
  EXPECT_EQ(layout.view_rect(a).left, box.left + 48);
  EXPECT_EQ(layout.view_rect(a).top, box.top + 24);
}

TEST_F(MapDropTest, TakesItsPlaceInReadingOrder) {
  struct Row {
    const char* name;
    int32_t x_quarters, y_quarters;  // where the new space's centre lands
    const char* order;
  };
  // P and Q share the first row and R lies 10 quarters below P. Rows are compared before columns,
  // so (-10, 10) comes after Q although it is further left, while a small vertical difference such
  // as 2 quarters does not start a new row.
  const Row rows[] = {
      {"between two in the first row", 5, 0, "P S Q R"},
      {"left of the first row", -10, 0, "S P Q R"},
      {"row of R, left of it", -10, 10, "P Q S R"},
      {"row of R, right of it", 5, 10, "P Q R S"},
      {"half a unit lower still counts as the row", 5, 2, "P S Q R"},
      {"far below", 0, 40, "P Q R S"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    document.make_new();
    placed("P", root(), 0, 0);
    placed("Q", root(), 10, 0);
    placed("R", root(), 0, 10);
    // S starts as the last child and on top of P, so its place in the expected order comes from
    // the drop alone.
    const int16_t s = placed("S", root(), 0, 0);
    // The centre of the 2u x u image lands on the grid point: pointer = origin + position - image half.
    lay_out(root());
    const MapPoint pointer{200 + row.x_quarters * 12, 150 + row.y_quarters * 12};
    const DropResult result = drop_space(document, layout, {s, -1, pointer, {-48, -24}, kClient});
    ASSERT_TRUE(result.done);
    EXPECT_EQ(result.position, (MapPosition{row.x_quarters * kQuarter, row.y_quarters * kQuarter}));
    EXPECT_EQ(children(root()), row.order);
  }
}

TEST_F(MapDropTest, NothingHappensWhenTheHalfSizeIsZero) {
  const int16_t a = placed("A", root(), 0, 0);
  const int16_t b = placed("B", root(), 8, 0);
  lay_out(root(), 5);  // inside a box e = 5 / 6 = 0
  const MapRect b_box = layout.view_rect(b);
  // The position inside B would have to be measured in units of zero pixels, so the drop is
  // refused and A stays a child of the root.
  EXPECT_FALSE(drop_space(document, layout, {a, b, {b_box.left, b_box.top}, {0, 0}, kClient}).done);
  EXPECT_EQ(children(root()), "A B");
}

TEST_F(MapDropTest, CreatingAtAPointCentresTheNewBoxOnTheGrid) {
  const int16_t focus = child("F", root());
  placed("P", focus, 0, 0);
  placed("Q", focus, 20, 0);
  lay_out(focus);
  // The new space goes into the focus of the layout, not the root, and is ordered by its position:
  // 105 / 12 gives 8 quarters, between P at 0 and Q at 20.
  const int16_t made = create_space_at(document, layout, {305, 161}, centring_grab(48), kClient);
  ASSERT_GE(made, 0);
  EXPECT_EQ(title(made), "Untitled");
  EXPECT_EQ(document.spaces.node_at(made).parent, focus);
  EXPECT_EQ(children(focus), "P Untitled Q");
  lay_out(focus);
  // The pointer lay 105 right of and 11 below the origin: the centre rounds down to the
  // quarter-unit grid (12 pixels).
  EXPECT_EQ(layout.view_rect(made).centre(), (MapPoint{200 + 96, 150}));
}

}  // namespace
}  // namespace qm
