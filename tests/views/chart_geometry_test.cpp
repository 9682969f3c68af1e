/*
 * Lays out small trees as a chart, a column per level and a band of rows per leaf, and checks what
 * follows from the boxes. A focus space, a size code and a pane size go into the layout, which
 * then answers by space index or by point and is handed on to the drop rule. The size code's
 * metrics and the layout's kind of ranges feed the scrolling functions, which work in the same
 * unscrolled pane coordinates. Arrow steps and restructuring need only the tree, and the print
 * plan only rectangles. The last fixture repeats the layout on trees of thousands of spaces.
 */
#include "views/chart_geometry.h"

#include <gtest/gtest.h>

#include "commands/command_numbers.h"
#include "store/document_generator.h"
#include "support/bare_tree.h"
#include "views/map_fixture.h"

namespace qm {
namespace {

namespace c = commands;

// root (0) holds A (1) and B (2); A holds A1 (3) and A2 (4); A2 holds X (5).
class ChartGeometryTest : public MapDocumentTest {
 protected:
  // The index -1 stands for no space until SetUp has run; the tests below also pass it on purpose
  // as a missing selection.
  int16_t a = -1, b = -1, a1 = -1, a2 = -1, x = -1;
  void SetUp() override {
    MapDocumentTest::SetUp();
    // The order of these calls fixes the indices 1 to 5, which later tables and dumps use as bare
    // numbers. A new child made in between would shift them, and a parent has to exist before its
    // children.
    a = child("A", root());
    b = child("B", root());
    a1 = child("A1", a);
    a2 = child("A2", a);
    x = child("X", a2);
  }
  ChartLayout laid_out(int16_t focus, int size, MapSize client) const {
    ChartLayout layout;
    layout.lay_out(document.spaces, focus, size, client);
    return layout;
  }
};

TEST_F(ChartGeometryTest, SizeCodesAndMetrics) {
  struct Row {
    int stored;
    ChartMetrics metrics;
  };
  // The four numbers are the box width W, the box height H, the gap G between columns and the gap
  // V between rows. Codes outside 0 to 3 are clamped, so -5 reads as 0 and 9 as 3.
  const Row rows[] = {
      {-5, {5, 5, 10, 4}},  {0, {5, 5, 10, 4}},       {1, {75, 10, 10, 4}},
      {2, {110, 13, 12, 4}}, {3, {150, 16, 15, 4}}, {9, {150, 16, 15, 4}},
  };
  for (const Row& row : rows) EXPECT_EQ(chart_metrics(row.stored), row.metrics) << row.stored;
}

TEST_F(ChartGeometryTest, LeafCountsAndDepths) {
  struct Row {
    int16_t top;
    int32_t leaves, depth;
  };
  // A space without children counts as one leaf and one level. The root's leaves are A1, X and B,
  // and its longest path is root, A, A2, X, hence 3 and 4. An index that names no space gives
  // zeros.
  const Row rows[] = {{0, 3, 4}, {1, 2, 3}, {2, 1, 1}, {3, 1, 1}, {4, 1, 2}, {5, 1, 1}, {-1, 0, 0}, {99, 0, 0}};
  for (const Row& row : rows) {
    const TreeMeasures m = tree_measures(document.spaces, row.top);
    EXPECT_EQ(m.leaves, row.leaves) << row.top;
    EXPECT_EQ(m.depth, row.depth) << row.top;
  }
}

// The bands and boxes worked out by hand: "Normal" is W 110, H 13, G 12, V 4; "Tiny" W 5, H 5,
// G 10, V 4.
TEST_F(ChartGeometryTest, LayoutPlacesEachChildInItsBand) {
  struct Row {
    const char* name;
    int16_t focus;
    int size;
    MapSize client;
    const char* dump;
  };
  // In the first row a band is 17 high per leaf, and siblings' bands follow one another. A has two
  // leaves and takes 125 .. 159, so its middle is 142 and its box top 142 - 13 / 2 = 136. B's band
  // starts at 159 and has its middle at 167. Each level moves right by W + G = 122. The dump lists
  // a parent before its children and finishes A's subtree before B.
  const Row rows[] = {
      // hh = 3 x 17 / 2 = 25; the root's band is 125 .. 175 around the middle 150.
      {"normal from the root", 0, 2, {400, 300},
       "0: 0,144,110,157\n1: 122,136,232,149\n3: 244,127,354,140\n4: 244,144,354,157\n"
       "5: 366,144,476,157\n2: 122,161,232,174\nhh=25 hmax=88\n"},
      // Only A's subtree: hh = 2 x 17 / 2 = 17, hmax = 3 x 122 - 300 = 66.
      {"normal from A", 1, 2, {300, 100},
       "1: 0,44,110,57\n3: 122,35,232,48\n4: 122,52,232,65\n5: 244,52,354,65\nhh=17 hmax=66\n"},
      // hh = 3 x 9 / 2 = 13; the band 37 .. 63, hmax = 4 x 15 - 20 = 40.
      {"tiny from the root", 0, 0, {20, 100},
       "0: 0,48,5,53\n1: 15,44,20,49\n3: 30,39,35,44\n4: 30,48,35,53\n5: 45,48,50,53\n2: 15,57,20,62\n"
       "hh=13 hmax=40\n"},
  };
  for (const Row& row : rows) {
    ChartLayout layout = laid_out(row.focus, row.size, row.client);
    EXPECT_EQ(layout.dump(), row.dump) << row.name;
  }
}

TEST_F(ChartGeometryTest, RangesOfTheLayout) {
  ChartLayout layout = laid_out(0, 2, {400, 300});
  // The vertical range reaches half the chart's height to each side of 0, because the chart is
  // centred in the pane. It is not reduced to nothing although the chart is far lower than the 300
  // pixels of the pane.
  EXPECT_EQ(layout.ranges(), (MapScrollRanges{{0, 88}, {-25, 25}}));
  // A bad focus shows nothing and has empty ranges.
  layout.lay_out(document.spaces, 77, 2, {400, 300});
  EXPECT_TRUE(layout.order().empty());
  EXPECT_FALSE(layout.shown(0));
  EXPECT_EQ(layout.ranges(), (MapScrollRanges{{0, 0}, {0, 0}}));
  // This point lay in the root's box under the first layout, so laying out again has to drop the
  // old boxes even when the new focus is bad.
  EXPECT_EQ(layout.space_at({10, 150}), -1);
}

TEST_F(ChartGeometryTest, HitTestFindsTheBoxUnderThePoint) {
  ChartLayout layout = laid_out(0, 2, {400, 300});
  struct Row {
    MapPoint point;
    int16_t space;
  };
  // A box owns its left and top edges but not its right and bottom ones: B's box ends at 174, so y
  // 173 hits it and 174 misses. The point (200, 160) falls in the gap between A's bottom at 149
  // and B's top at 161.
  const Row rows[] = {
      {{0, 144}, 0},   {{109, 156}, 0}, {{110, 150}, -1},  // right edge outside
      {{122, 136}, 1}, {{200, 160}, -1}, {{250, 130}, 3},  {{400, 150}, 5},
      {{130, 173}, 2}, {{130, 174}, -1}, {{-5, 150}, -1},
  };
  for (const Row& row : rows) EXPECT_EQ(layout.space_at(row.point), row.space) << row.point.x << "," << row.point.y;
}

TEST_F(ChartGeometryTest, ConnectorsJoinBoxesAtTheirMiddles) {
  ChartLayout layout = laid_out(0, 2, {400, 300});
  struct Row {
    const char* name;
    int16_t space;
    bool drawn;
    std::vector<ChartLine> lines;
  };
  // A stub is G / 2 = 6 long, so a parent's right stub and its children's left stubs meet in one
  // column: 110 + 6 = 122 - 6 = 116. The children's own stubs are not in the parent's lines; they
  // come from asking for each child.
  const Row rows[] = {
      // The root: left stub, right stub, and the line from A's middle (142) to B's (167).
      {"root", 0, true, {{{-6, 150}, {0, 150}}, {{110, 150}, {116, 150}}, {{116, 142}, {116, 167}}}},
      // An undrawn parent still joins its children.
      {"root off screen", 0, false, {{{116, 142}, {116, 167}}}},
      {"leaf", 3, true, {{{238, 133}, {244, 133}}}},
      // A2's one child: a right stub, no vertical line.
      {"one child", 4, true, {{{238, 150}, {244, 150}}, {{354, 150}, {360, 150}}}},
      {"not shown", 99, true, {}},
  };
  for (const Row& row : rows) EXPECT_EQ(layout.connectors(document.spaces, row.space, row.drawn), row.lines) << row.name;
}

// A's box is 122,136 .. 232,149 with centre (177, 142); the right quarter starts past
// 177 + 110 / 4 = 204.
TEST_F(ChartGeometryTest, DropZonesGiveThePlace) {
  ChartLayout layout = laid_out(0, 2, {400, 300});
  struct Row {
    const char* name;
    int16_t dragged;
    MapPoint pointer;
    std::optional<Place> place;
  };
  // The right quarter is tried before the upper and lower halves: (205, 137) is above the middle
  // and still means first child. The halves split at 142, which itself belongs to the lower one. A
  // space dropped on its own descendant gets no place, since the move would close the tree into a
  // loop.
  const Row rows[] = {
      {"right quarter: first child", b, {205, 137}, Place{PlaceKind::FirstChild, a}},
      {"on the quarter's edge: a sibling", b, {204, 145}, Place{PlaceKind::After, a}},
      {"upper left: previous sibling", b, {130, 141}, Place{PlaceKind::Before, a}},
      {"lower left: next sibling", b, {130, 142}, Place{PlaceKind::After, a}},
      {"onto itself", a, {130, 140}, std::nullopt},
      {"onto its descendant", a, {370, 150}, std::nullopt},
      {"onto the background", b, {200, 20}, std::nullopt},
      {"a child onto its ancestor", x, {130, 140}, Place{PlaceKind::Before, a}},
  };
  for (const Row& row : rows) {
    std::optional<Place> place = chart_drop_place(document.spaces, layout, row.dragged, row.pointer);
    ASSERT_EQ(place.has_value(), row.place.has_value()) << row.name;
    if (place) {
      EXPECT_EQ(place->kind, row.place->kind) << row.name;
      EXPECT_EQ(place->anchor, row.place->anchor) << row.name;
    }
  }
}

TEST_F(ChartGeometryTest, ArrowStepsWalkTheTree) {
  struct Row {
    const char* name;
    int16_t focus, selected;
    int command;
    std::optional<ChartStep> step;
  };
  // A step holds the focus to show and then the space to select. The focus changes only when the
  // selection climbs out of the chart, as from A with A as focus; the other steps keep it. No
  // value means there is nowhere to go or the command is not an arrow step.
  const Row rows[] = {
      {"next sibling", 0, a, c::kSelectNext, ChartStep{0, b}},
      {"no next sibling", 0, b, c::kSelectNext, std::nullopt},
      {"previous sibling", 0, b, c::kSelectPrevious, ChartStep{0, a}},
      {"no previous sibling", 0, a1, c::kSelectPrevious, std::nullopt},
      {"first child", 0, a, c::kSelectFirstChild, ChartStep{0, a1}},
      {"no child", 0, b, c::kSelectFirstChild, std::nullopt},
      {"parent", 0, a2, c::kSelectParent, ChartStep{0, a}},
      {"parent of the focus widens it", a, a, c::kSelectParent, ChartStep{0, 0}},
      {"left on the root selects the root", 0, 0, c::kSelectParent, ChartStep{0, 0}},
      {"no selection", 0, -1, c::kSelectNext, std::nullopt},
      {"another command", 0, a, c::kLocateSelected, std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(chart_step(document.spaces, row.focus, row.selected, row.command), row.step) << row.name;
}

TEST_F(ChartGeometryTest, RestructuringMovesSiblingsInAndChildrenOut) {
  // C and D land behind B among the root's children, which makes them the followers that the first
  // row moves.
  const int16_t c1 = child("C", root());
  const int16_t d = child("D", root());
  struct Row {
    const char* name;
    int16_t selected;
    int command;
    int moved;
    const char* root_children;
    int16_t holder;
    const char* holder_children;
  };
  // Rows run one after another on the same document.
  const Row rows[] = {
      {"the followers of B go into B", b, c::kChartRestructureFirst, 2, "A B", b, "C D"},
      {"a last sibling has none", b, c::kChartRestructureFirst, 0, "A B", b, "C D"},
      {"A's children follow A's parent's last child", a, c::kChartRestructureSecond, 2, "A B A1 A2", a, ""},
      {"the root is left alone", root(), c::kChartRestructureFirst, 0, "A B A1 A2", b, "C D"},
      {"no selection", -1, c::kChartRestructureSecond, 0, "A B A1 A2", b, "C D"},
  };
  // The order of the rows matters: once B has taken C and D it is the last sibling, so repeating
  // the command moves nothing, and A's children then land directly behind B.
  for (const Row& row : rows) {
    EXPECT_EQ(chart_restructure(document, row.selected, row.command), row.moved) << row.name;
    EXPECT_EQ(children(root()), row.root_children) << row.name;
    EXPECT_EQ(children(row.holder), row.holder_children) << row.name;
  }
  // A2 was moved as a whole subtree, so X has to be under it still.
  EXPECT_EQ(children(a2), "X");
  (void)c1;
  (void)d;
  EXPECT_EQ(document.spaces.check_invariants(), "");
}

TEST_F(ChartGeometryTest, ScrollStepsAndDragScrolling) {
  struct StepRow {
    int size;
    MapSize client;
    ChartScrollSteps steps;
  };
  // A page step keeps a little of the old view in sight, 10 pixels across and one box height down:
  // 400 - 10 = 390 and 300 - 13 = 287. A line step down is one box height.
  const StepRow steps[] = {
      {2, {400, 300}, {122, 390, 13, 287}},
      {2, {200, 300}, {95, 190, 13, 287}},  // (200 - 10) / 2 is below W + G
      {0, {400, 50}, {15, 390, 5, 45}},
  };
  for (const StepRow& row : steps) {
    const ChartScrollSteps got = chart_scroll_steps(chart_metrics(row.size), row.client);
    EXPECT_EQ(got.horizontal_line, row.steps.horizontal_line);
    EXPECT_EQ(got.horizontal_page, row.steps.horizontal_page);
    EXPECT_EQ(got.vertical_line, row.steps.vertical_line);
    EXPECT_EQ(got.vertical_page, row.steps.vertical_page);
  }
  const MapScrollRanges ranges{{0, 200}, {-100, 100}};
  struct DragRow {
    MapPoint scroll, pointer, to;
  };
  // A pointer inside the pane scrolls nothing, and x 400 already counts as outside a pane 400
  // wide. The step across is the box width of 110, then clamped: 150 + 110 = 260 stops at 200, and
  // 50 - 110 stops at 0.
  const DragRow drags[] = {
      {{0, 0}, {50, 50}, {0, 0}},       {{0, 0}, {400, 50}, {110, 0}},  {{150, 0}, {401, 50}, {200, 0}},
      {{50, 0}, {-1, 50}, {0, 0}},      {{0, 0}, {50, 300}, {0, 100}},  {{0, 0}, {50, -3}, {0, -100}},
      {{0, 0}, {500, 400}, {110, 100}},
  };
  for (const DragRow& row : drags) {
    EXPECT_EQ(chart_drag_scroll(row.scroll, row.pointer, {400, 300}, chart_metrics(2), ranges), row.to)
        << row.pointer.x << "," << row.pointer.y;
  }
}

TEST_F(ChartGeometryTest, LocateScrollsOnlyForABoxNotWhollyShown) {
  const MapScrollRanges ranges{{0, 500}, {-400, 400}};
  struct Row {
    MapRect box;
    MapPoint scroll;
    ChartLocate locate;
  };
  // The target brings the box's middle to the pane's middle and is then clamped: 405 - 200 = 205
  // across, while 65 - 200 is raised to 0. It is worked out even for the first box, which is
  // wholly shown and so does not scroll.
  const Row rows[] = {
      {{10, 10, 120, 23}, {0, 0}, {{0, -134}, false}},
      {{350, 10, 460, 23}, {0, 0}, {{205, -134}, true}},   // past the right edge
      {{10, -30, 120, -17}, {0, 0}, {{0, -173}, true}},    // above the top
      {{10, 1000, 120, 1013}, {0, 0}, {{0, 400}, true}},   // clamped to the range
  };
  for (const Row& row : rows) {
    const ChartLocate got = chart_locate(row.box, row.scroll, {400, 300}, ranges);
    EXPECT_EQ(got.target, row.locate.target);
    EXPECT_EQ(got.scrolls, row.locate.scrolls);
  }
  // The animated scroll takes distance / 18 steps, at most 40 in a chart.
  EXPECT_EQ(ScrollAnimation({0, 0}, {0, 500}, kChartMostScrollSteps).steps(), 27);
  // A distance of 900 would take 50 steps, over both limits: the chart's holds it to 40, the
  // default to 20.
  EXPECT_EQ(ScrollAnimation({0, 0}, {0, 900}, kChartMostScrollSteps).steps(), 40);
  EXPECT_EQ(ScrollAnimation({0, 0}, {0, 900}).steps(), 20);
}

// No 16,384-pixel cap: 3,000 leaves at "Large" need a half range of 30,000, and locating the
// last leaf brings its box wholly into the pane.
class ChartLimits : public ::testing::Test {
 protected:
  // The document is built from the two members before it, so they must stay declared first:
  // members are built in this order and destroyed in reverse.
  testing::RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};
  // A tree of spaces without links, keywords or text.
  void generate(int spaces, GeneratorShape shape) {
    ASSERT_TRUE(generate_document(document, testing::bare_tree(spaces, shape)));
  }
};

TEST_F(ChartLimits, ThreeThousandLeavesAtLargeReachTheLastBox) {
  generate(3001, GeneratorShape::Flat);
  const int16_t root = document.spaces.root_index();
  ChartLayout layout;
  const MapSize client{480, 400};
  layout.lay_out(document.spaces, root, 3, client);
  // The root is one of the 3001 spaces, so 3000 leaves remain at H + V = 20 pixels each, and half
  // of 60000 is 30000.
  EXPECT_EQ(layout.half_range(), 30000);
  const int16_t last = document.spaces.last_child(root);
  const MapRect box = layout.box(last);
  // The last band's middle is 200 - 30000 + 2999 x 20 + 10 = 30190, so the target is 30190 - 200 =
  // 29990, just inside the range's end. A smaller range would clamp it and leave the box out of
  // view.
  const ChartLocate locate = chart_locate(box, {0, 0}, client, layout.ranges());
  ASSERT_TRUE(locate.scrolls);
  EXPECT_GE(box.top, locate.target.y);
  EXPECT_LE(box.bottom, locate.target.y + client.height);
  EXPECT_EQ(layout.space_at(box.centre()), last);
}

// A chain 32,767 deep is laid out by walking, not recursing; its last box lies 32,766 columns
// to the right, past what 16 bits could hold.
TEST_F(ChartLimits, TheDeepestChainIsLaidOutWithoutRecursion) {
  generate(32767, GeneratorShape::Chain);
  const int16_t root = document.spaces.root_index();
  EXPECT_EQ(tree_measures(document.spaces, root).depth, 32767);
  ChartLayout layout;
  layout.lay_out(document.spaces, root, 2, {400, 300});
  ASSERT_EQ(layout.order().size(), 32767u);
  const MapRect last = layout.box(layout.order().back());
  EXPECT_EQ(last.left, 122 * 32766);
  EXPECT_EQ(layout.horizontal_max(), 122 * 32767 - 400);
  // A chain has a single leaf however deep it is, so the half range is that of one row, 17 / 2 =
  // 8.
  EXPECT_EQ(layout.half_range(), 8);
}

TEST(ChartPrintPlan, PagesScaleAndSlices) {
  struct Row {
    const char* name;
    MapRect area;
    MapRect printable;
    int dpi;
    double factor;
    std::vector<MapRect> sources;
  };
  // The margin of 360 comes off each side first: 6000 x 7000 leaves 5280 x 6280, and a width of
  // 1720 leaves 1000. A width of 700 leaves less than nothing, which gives factor 0 and no pages.
  const Row rows[] = {
      // Fits: one point per screen pixel at 720 dpi, one page.
      {"fits one page", {0, 0, 200, 100}, {0, 0, 6000, 7000}, 720, 10.0, {{0, 0, 200, 100}}},
      // 1,000 pixels at 10 device pixels each over a 6,280-pixel page: 2 pages of 500.
      {"tall", {0, -500, 200, 500}, {0, 0, 6000, 7000}, 720, 10.0, {{0, -500, 200, 0}, {0, 0, 200, 500}}},
      // Wider than the page: one factor shrinks both axes to the page's width.
      {"wide", {0, 0, 1000, 100}, {0, 0, 1720, 7000}, 720, 1.0, {{0, 0, 1000, 100}}},
      {"no printable area", {0, 0, 200, 100}, {0, 0, 700, 700}, 720, 0.0, {}},
      {"nothing shown", {}, {0, 0, 6000, 7000}, 720, 0.0, {}},
  };
  for (const Row& row : rows) {
    const ChartPrintPlan plan = chart_print_plan(row.area, row.printable, 360, row.dpi);
    EXPECT_DOUBLE_EQ(plan.factor, row.factor) << row.name;
    std::vector<MapRect> sources;
    for (const ChartPrintPage& page : plan.pages) {
      sources.push_back(page.source);
      // Every slice fits the page inside its margins.
      EXPECT_LE(page.target.right, row.printable.right - 360) << row.name;
      EXPECT_LE(page.target.bottom, row.printable.bottom - 360) << row.name;
      // A slice starts at the left margin even when it is narrower than the page; it is not
      // centred.
      EXPECT_EQ(page.target.left, row.printable.left + 360) << row.name;
    }
    EXPECT_EQ(sources, row.sources) << row.name;
  }
}

}  // namespace
}  // namespace qm
