#include "views/treemap_geometry.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>

#include "store/document_generator.h"
#include "support/bare_tree.h"
#include "views/map_fixture.h"

namespace qm {
namespace {

class TreemapGeometryTest : public MapDocumentTest {
 protected:
  // Adds `count` children titled prefix1, prefix2, ... to the parent.
  void children_of(int16_t parent, int count, const std::string& prefix) {
    for (int i = 1; i <= count; ++i) child(prefix + std::to_string(i), parent);
  }
  std::string rect_text(const MapRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  }
};

// Every box lies inside its parent's inner area (below the strip, 3 pixels in at the sides and
// 2 at top and bottom), and neighbouring children are exactly 2 pixels apart.
void expect_nested_with_gaps(const TreemapLayout& layout) {
  const auto& boxes = layout.boxes();
  for (const TreemapBox& box : boxes) {
    if (box.shown_children == 0) continue;
    const MapRect& r = box.rect;
    const int32_t inner_top = r.height() > 2 ? box.strip.bottom + 3 : r.top + 2;
    for (int c = box.first_child; c < box.first_child + box.shown_children; ++c) {
      const MapRect& child = boxes[static_cast<std::size_t>(c)].rect;
      ASSERT_GE(child.left, r.left + 3) << box.space;
      ASSERT_LE(child.right, r.right - 3) << box.space;
      ASSERT_GE(child.top, inner_top) << box.space;
      ASSERT_LE(child.bottom, r.bottom - 2) << box.space;
      if (c > box.first_child) {
        const MapRect& previous = boxes[static_cast<std::size_t>(c - 1)].rect;
        ASSERT_TRUE(child.left == previous.right + 2 || child.top == previous.bottom + 2) << box.space;
      }
    }
  }
}

TEST_F(TreemapGeometryTest, ChildrenShareTheInnerAreaByWeightWithGaps) {
  const int16_t big = child("Big", root());
  const int16_t small = child("Small", root());
  children_of(big, 3, "B");
  children_of(document.spaces.children(big)[0], 2, "C");
  const std::vector<int32_t> weights = treemap_weights(document.spaces, root());
  EXPECT_EQ(weights[static_cast<std::size_t>(root())], 7);
  EXPECT_EQ(weights[static_cast<std::size_t>(big)], 5);
  EXPECT_EQ(weights[static_cast<std::size_t>(small)], 0);

  // A 406-pixel-wide area has an inner area 400 wide: w = 400 - 14 = 386, fractions 6/7 and
  // 1/7, so the first child spans 0 .. 335 from the inner left and the second starts at 337.
  document.context.notifier.clear_changed();
  TreemapLayout layout;
  layout.lay_out(document.spaces, root(), {0, 0, 406, 300}, kTreemapOrientationTall, 8);
  const MapRect first = layout.view_rect(big);
  const MapRect second = layout.view_rect(small);
  EXPECT_EQ(rect_text(first), "3,12,338,298");
  EXPECT_EQ(rect_text(second), "340,12,401,298");
  EXPECT_EQ(layout.boxes()[0].strip, (MapRect{1, 1, 405, 9}));
  EXPECT_TRUE(layout.boxes()[0].full_strip);
  EXPECT_EQ(layout.dump(document.spaces),
            "Untitled 0,0,406,300\n"
            "  Big 3,12,338,298\n"
            "    B1 6,24,195,296\n"
            "      C1 9,36,192,163\n"
            "      C2 9,165,192,292\n"
            "    B2 197,24,264,296\n"
            "    B3 266,24,333,296\n"
            "  Small 340,12,401,298\n");
  expect_nested_with_gaps(layout);
  EXPECT_EQ(layout.view_mark(big), 1);
  EXPECT_FALSE(document.changed());

  // A new focus clears the marks of what the old layout showed.
  layout.lay_out(document.spaces, small, {0, 0, 406, 300}, kTreemapOrientationTall, 8);
  EXPECT_EQ(layout.view_mark(big), 0);
  EXPECT_EQ(layout.view_mark(small), 1);
  EXPECT_EQ(layout.boxes().size(), 1u);
}

TEST_F(TreemapGeometryTest, OrientationDecidesSideBySideOrStacked) {
  const int16_t only = child("Only", root());
  const int16_t other = child("Other", root());
  // Two children: an area of 620 x 278 with e = 8 has an inner area of 614 x 264, so
  // w = 600 and h = 250. "Tall" puts them side by side (250 <= 600), "Wide" stacks them
  // (3 x 250 > 600).
  struct Row {
    int orientation;
    MapRect area;
    std::string only, other;
  };
  const Row rows[] = {
      {kTreemapOrientationTall, {0, 0, 620, 278}, "3,12,308,276", "310,12,615,276"},
      {kTreemapOrientationWide, {0, 0, 620, 278}, "3,12,617,142", "3,144,617,274"},
      // Tall on a tall area stacks: the longer side is split.
      {kTreemapOrientationTall, {0, 0, 278, 620}, "3,12,275,313", "3,315,275,616"},
      // Wide side by side only when more than three times as wide as high: 800 x 200.
      {kTreemapOrientationWide, {0, 0, 820, 228}, "3,12,408,226", "410,12,815,226"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.orientation);
    TreemapLayout layout;
    layout.lay_out(document.spaces, root(), row.area, row.orientation, 8);
    EXPECT_EQ(rect_text(layout.view_rect(only)), row.only);
    EXPECT_EQ(rect_text(layout.view_rect(other)), row.other);
  }
}

TEST_F(TreemapGeometryTest, TitleStripsAndWhereChildrenStop) {
  struct Row {
    std::string what;
    MapRect area;
    int title_height;
    int children;
    MapRect strip;
    bool full_strip;
    int shown;
  };
  const Row rows[] = {
      {"full strip", {0, 0, 200, 100}, 8, 1, {1, 1, 199, 9}, true, 1},
      {"large titles", {0, 0, 200, 100}, 14, 1, {1, 1, 199, 15}, true, 1},
      // Less than 2e high: the strip takes half the height and carries no title.
      {"short strip", {0, 0, 200, 15}, 8, 1, {1, 1, 199, 8}, false, 1},
      {"two pixels high", {0, 0, 200, 2}, 8, 1, {}, false, 0},
      // 28 children need 196 pixels of a 194-pixel inner area: none are shown.
      {"too many children", {0, 0, 200, 200}, 8, 28, {1, 1, 199, 9}, true, 0},
      {"just enough", {0, 0, 200, 200}, 8, 27, {1, 1, 199, 9}, true, 27},
      {"no children", {0, 0, 200, 200}, 8, 0, {1, 1, 199, 9}, true, 0},
      {"empty area", {0, 0, 0, 200}, 8, 1, {}, false, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SetUp();
    children_of(root(), row.children, "C");
    TreemapLayout layout;
    layout.lay_out(document.spaces, root(), row.area, kTreemapOrientationTall, row.title_height);
    if (row.shown < 0) {
      EXPECT_TRUE(layout.boxes().empty());
      continue;
    }
    ASSERT_FALSE(layout.boxes().empty());
    EXPECT_EQ(layout.boxes()[0].strip, row.strip);
    EXPECT_EQ(layout.boxes()[0].full_strip, row.full_strip);
    EXPECT_EQ(layout.boxes()[0].shown_children, row.shown);
  }
  EXPECT_EQ(treemap_title_height(kTreemapTitlesSmall, 96), 8);
  EXPECT_EQ(treemap_title_height(kTreemapTitlesLarge, 96), 14);
  EXPECT_EQ(treemap_title_height(kTreemapTitlesSmall, 144), 12);
}

TEST_F(TreemapGeometryTest, SharesAddUpToTheWholeAreaWhateverTheCount) {
  // Nine equal shares of a ninth add up to a hair more than 1 in floating point; every count
  // ends the last child exactly 2 pixels inside the inner area.
  for (int count : {2, 3, 9, 11, 21, 25, 100}) {
    SCOPED_TRACE(count);
    SetUp();
    children_of(root(), count, "C");
    TreemapLayout layout;
    layout.lay_out(document.spaces, root(), {0, 0, 1006, 500}, kTreemapOrientationTall, 8);
    ASSERT_EQ(layout.boxes()[0].shown_children, count);
    EXPECT_EQ(layout.boxes().back().rect.right, 1003 - 2);
    expect_nested_with_gaps(layout);
  }
}

TEST_F(TreemapGeometryTest, HitTestFindsTheDeepestSpaceAndItsPart) {
  const int16_t big = child("Big", root());
  const int16_t small = child("Small", root());
  children_of(big, 3, "B");
  const int16_t b1 = document.spaces.children(big)[0];
  TreemapLayout layout;
  layout.lay_out(document.spaces, root(), {0, 0, 406, 300}, kTreemapOrientationTall, 8);
  // Big (weight 3 of 5) 3,12,316,298 holds B1 6,24,106,296; Small 318,12,401,298.
  struct Row {
    MapPoint point;
    TreemapHit hit;
  };
  const Row rows[] = {
      {{200, 4}, {root(), 2}},    // the focus's title strip
      {{200, 299}, {root(), 1}},  // the focus's bottom edge
      {{317, 100}, {root(), 1}},  // the gap between the children
      {{100, 14}, {big, 2}},      // Big's strip: within e below its top
      {{100, 20}, {big, 1}},
      {{100, 30}, {b1, 2}},
      {{105, 200}, {b1, 1}},
      {{318, 12}, {small, 2}},
      {{406, 10}, {}},            // right of the area
      {{-1, 10}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.point.x) + "," + std::to_string(row.point.y));
    EXPECT_EQ(layout.hit_test(row.point), row.hit);
  }
}

TEST_F(TreemapGeometryTest, DropPlacesLastOrFirstChildByTheReleasePoint) {
  const MapRect candidate{100, 100, 200, 160};  // centre 150, 130
  struct Row {
    MapPoint release;
    PlaceKind kind;
  };
  const Row rows[] = {
      {{190, 150}, PlaceKind::LastChild},   // lower right
      {{110, 110}, PlaceKind::FirstChild},  // upper left
      {{151, 105}, PlaceKind::LastChild},   // right of the centre, above it
      {{105, 131}, PlaceKind::LastChild},   // below the centre, left of it
      {{150, 130}, PlaceKind::FirstChild},  // on the centre
  };
  for (const Row& row : rows) EXPECT_EQ(treemap_drop_kind(candidate, row.release), row.kind) << row.release.x;

  const int16_t target = child("Target", root());
  children_of(target, 2, "T");
  const int16_t mover = child("Mover", root());
  const int16_t inner = child("Inner", mover);
  ASSERT_TRUE(treemap_drop(document, mover, target, candidate, {190, 150}));
  EXPECT_EQ(children(target), "T1 T2 Mover");
  const int16_t again = child("Again", root());
  ASSERT_TRUE(treemap_drop(document, again, target, candidate, {110, 110}));
  EXPECT_EQ(children(target), "Again T1 T2 Mover");
  EXPECT_EQ(children(root()), "Target");

  // Refused: onto itself, into its own child, the root, a bad index.
  EXPECT_FALSE(treemap_drop(document, mover, mover, candidate, {190, 150}));
  EXPECT_FALSE(treemap_drop(document, mover, inner, candidate, {190, 150}));
  EXPECT_FALSE(treemap_drop(document, root(), target, candidate, {190, 150}));
  EXPECT_FALSE(treemap_drop(document, mover, 999, candidate, {190, 150}));
  EXPECT_EQ(children(target), "Again T1 T2 Mover");
  EXPECT_EQ(children(mover), "Inner");
}

TEST_F(TreemapGeometryTest, BroadeningGoesToTheParent) {
  const int16_t a = child("A", root());
  const int16_t b = child("B", a);
  const std::pair<int16_t, int16_t> rows[] = {{b, a}, {a, root()}, {root(), -1}, {-1, 0}, {500, 0}};
  for (auto [focus, broadened] : rows) EXPECT_EQ(treemap_broadened_focus(document.spaces, focus), broadened) << focus;
}

TEST(TreemapPrintLayoutTest, QuarterInchMarginAndOnePixelPerPoint) {
  struct Row {
    MapRect printable;
    int dpi_x, dpi_y, screen_e;
    MapRect page;
    int e;
  };
  const Row rows[] = {
      {{0, 0, 5100, 6600}, 600, 600, 8, {150, 150, 4950, 6450}, 66},
      {{0, 0, 5100, 6600}, 600, 600, 14, {150, 150, 4950, 6450}, 116},
      {{10, 20, 622, 812}, 72, 72, 8, {28, 38, 604, 794}, 8},
      {{0, 0, 2400, 3300}, 300, 150, 8, {75, 37, 2325, 3263}, 16},
      // Nothing left inside the margin: an empty page area, laid out as nothing.
      {{0, 0, 100, 100}, 600, 600, 8, {}, 66},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.dpi_y);
    const TreemapPrintLayout print = treemap_print_layout(row.printable, row.dpi_x, row.dpi_y, row.screen_e);
    EXPECT_EQ(print.page_area, row.page);
    EXPECT_EQ(print.title_height, row.e);
  }
}

// Runs the work on a thread with a stack of 256 KB: a walk that recursed once per level of a
// 32,767-deep chain would need more and crash there.
void on_small_stack(const std::function<void()>& work) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 256 * 1024);
  pthread_t thread;
  auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

TEST(TreemapLargeTest, DeepChainsAndWideTreesLayOutWithoutRecursion) {
  testing::RecordingServices services;
  Preferences preferences;
  for (GeneratorShape shape : {GeneratorShape::Chain, GeneratorShape::Tree, GeneratorShape::Flat}) {
    SCOPED_TRACE(static_cast<int>(shape));
    Document document{services, preferences};
    ASSERT_TRUE(generate_document(document, testing::bare_tree(32767, shape)));
    const int16_t root = document.spaces.root_index();
    on_small_stack([&] {
      EXPECT_EQ(treemap_weights(document.spaces, root)[static_cast<std::size_t>(root)], 32766);
      TreemapLayout layout;
      layout.lay_out(document.spaces, root, {0, 0, 800, 600}, kTreemapOrientationTall, 8);
      ASSERT_FALSE(layout.boxes().empty());
      expect_nested_with_gaps(layout);
      EXPECT_FALSE(layout.dump(document.spaces).empty());
      // The hit test descends to the deepest box under the point.
      const TreemapBox& deepest = layout.boxes().back();
      EXPECT_EQ(layout.hit_test(deepest.rect.centre()).space, deepest.space);
      if (shape == GeneratorShape::Chain) {
        EXPECT_GT(layout.boxes().size(), 40u);  // one box a level until the area runs out
      }
      if (shape == GeneratorShape::Flat) {
        EXPECT_EQ(layout.boxes().size(), 1u);  // 7 x 32,766 pixels do not fit: no child shown
      }
    });
  }
}

}  // namespace
}  // namespace qm
