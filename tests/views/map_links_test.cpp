/*
 * Checks how links between boxes are routed, drawn, coloured, cached and found again. A route
 * picks an edge on the boxes that are shown, control_points bends it, curve_samples turns it into
 * 25 points, and arrow_head sits at its end. MapLinkCache runs this for the links of the current
 * layout, so it must be rebuilt after the map is laid out for another focus. Its tests draw on the
 * fixture's document and memory gate; the earlier ones work on plain rectangles and points.
 */
#include "views/map_links.h"

#include <gtest/gtest.h>

#include <cmath>

#include "views/map_fixture.h"

namespace qm {
namespace {

// Boxes at "Normal" around the origin (0, 0); positions in quarter units.
MapRect box_at(int32_t x_quarters, int32_t y_quarters) {
  return box_rect({0, 0}, x_quarters * kQuarter, y_quarters * kQuarter, 48);
}

// Corners do not count: a tip exactly on a corner would belong to two sides, so the comparisons
// along the edge are strict.
bool on_edge(const MapRect& box, BoxSide side, MapPoint p) {
  switch (side) {
    case BoxSide::Left: return p.x == box.left && p.y > box.top && p.y < box.bottom;
    case BoxSide::Right: return p.x == box.right && p.y > box.top && p.y < box.bottom;
    case BoxSide::Top: return p.y == box.top && p.x > box.left && p.x < box.right;
    case BoxSide::Bottom: return p.y == box.bottom && p.x > box.left && p.x < box.right;
  }
  return false;
}

TEST(MapLinksTest, RoutesLeaveAndEnterThroughTheFavouredEdges) {
  struct Row {
    const char* name;
    int16_t ends;
    int32_t dx, dy;  // destination position in quarter units; the source is at (0, 0)
    MapPoint start, end;
    int16_t start_vertical, end_vertical;
    BoxSide side;
  };
  // The ends value has bit 1 for a shown source and bit 2 for a shown destination. With both
  // shown, the line stops 5 pixels short of the destination to leave room for the arrow head: 12
  // quarters down is 144 pixels, the box's top is at 144 - 21 = 123, and the line ends at 118.
  // With one end shown, the route is a straight 10-pixel stub, placed below a source or above a
  // destination.
  const Row rows[] = {
      {"straight down by 3 units", 3, 0, 12, {0, 21}, {0, 118}, 99, 99, BoxSide::Top},
      {"straight up", 3, 0, -12, {0, -21}, {0, -118}, 99, 99, BoxSide::Bottom},
      {"far right", 3, 16, 0, {42, 0}, {145, 0}, 0, 0, BoxSide::Left},
      {"far left", 3, -16, 0, {-42, 0}, {-145, 0}, 0, 0, BoxSide::Right},
      {"right and a unit down enters the top", 3, 8, 4, {42, 0}, {96, 22}, 0, 99, BoxSide::Top},
      {"right and a unit up enters the bottom", 3, 8, -4, {42, 0}, {96, -22}, 0, 99, BoxSide::Bottom},
      {"up and to the right enters the left side", 3, 6, -8, {0, -21}, {25, -96}, 99, 0, BoxSide::Left},
      {"up and to the left enters the right side", 3, -6, -8, {0, -21}, {-25, -96}, 99, 0, BoxSide::Right},
      {"only the source shown", 1, 0, 0, {0, 21}, {0, 31}, 99, 0, BoxSide::Top},
      {"only the destination shown", 2, 0, 0, {0, -31}, {0, -21}, 0, 99, BoxSide::Top},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const MapRect source = box_at(0, 0);
    const MapRect destination = row.ends == 3 ? box_at(row.dx, row.dy) : box_at(0, 0);
    const LinkRoute route = route_link(row.ends, source, destination, 48);
    EXPECT_EQ(route.start, row.start);
    EXPECT_EQ(route.end, row.end);
    EXPECT_EQ(route.start_vertical, row.start_vertical);
    EXPECT_EQ(route.end_vertical, row.end_vertical);
    // Stubs have no second box to enter, and a destination stub already runs up to the edge, so
    // the tip check below does not apply to them.
    if (row.ends != 3) continue;
    EXPECT_EQ(route.end_side, row.side);
    // The arrow head's tip touches the destination where the line enters.
    const auto head = arrow_head(route.end, arrow_into(route.end_side), 48);
    ASSERT_TRUE(head);
    EXPECT_TRUE(on_edge(destination, route.end_side, (*head)[2]));
    EXPECT_EQ(route.samples[0], route.start);
    EXPECT_EQ(route.samples[24], route.end);
    EXPECT_EQ(route.label, route.samples[12]);
  }
}

TEST(MapLinksTest, ControlPointsTakeOneThirdFromTheStartTruncatedTowardZero) {
  struct Row {
    const char* name;
    MapPoint start, end;
    int16_t start_vertical, end_vertical;
    CurvePoint p1, p2;
  };
  // Both control points use (2 * start + end) / 3 along the direction of travel: (2 * 21 + 118) /
  // 3 = 53 for the vertical row. A vertical value of 99 keeps that end's x and moves y, while 0
  // keeps y and moves x. In the mixed row, P2 therefore keeps x = 96 and takes y = 22 / 3 = 7.
  const Row rows[] = {
      {"vertical both", {0, 21}, {0, 118}, 99, 99, {0, 53}, {0, 53}},
      {"horizontal into a top edge: P2 one third, not two", {42, 0}, {96, 22}, 0, 99, {60, 0}, {96, 7}},
      {"leftwards: -229 / 3 is -76", {-42, 0}, {-145, 0}, 0, 0, {-76, 0}, {-76, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LinkRoute route;
    route.start = row.start;
    route.end = row.end;
    route.start_vertical = row.start_vertical;
    route.end_vertical = row.end_vertical;
    const auto p = control_points(route);
    EXPECT_EQ(p[1], row.p1);
    EXPECT_EQ(p[2], row.p2);
  }
}

TEST(MapLinksTest, SamplesFollowTheCubicCurveAtTwentyFifths) {
  const std::array<CurvePoint, 4> control = {{{-42, 0}, {-76, 0}, {-76, 37}, {-145, 97}}};
  const auto samples = curve_samples(control);
  EXPECT_EQ(samples[0], (MapPoint{-42, 0}));
  EXPECT_EQ(samples[24], (MapPoint{-145, 97}));  // the end itself, not the curve at 24/25
  // The samples are taken at k / 25, but there are 25 of them including the start, so the last
  // would fall short at 24 / 25. It is set to the end point instead and is left out of this loop.
  for (int k = 1; k < 24; ++k) {
    const double t = k / 25.0, s = 1 - t;
    auto bernstein = [&](double a, double b, double c, double d) {
      return s * s * s * a + 3 * s * s * t * b + 3 * s * t * t * c + t * t * t * d;
    };
    const double x = bernstein(-42, -76, -76, -145), y = bernstein(0, 0, 37, 97);
    SCOPED_TRACE(k);
    // Truncated toward zero (a floor would give one less for the negative x).
    const MapPoint sample = samples[static_cast<std::size_t>(k)];
    // Where the exact value is a whole number, floating-point error may put the computed one just
    // above or below it, and truncation would then differ by one. Such coordinates are skipped.
    if (std::abs(x - std::round(x)) > 1e-9) {
      EXPECT_EQ(sample.x, static_cast<int32_t>(x));
    }
    if (std::abs(y - std::round(y)) > 1e-9) {
      EXPECT_EQ(sample.y, static_cast<int32_t>(y));
    }
  }
  // This is the point the label uses. The exact x is about -78.85, so truncation gives -78 where a
  // floor would give -79.
  EXPECT_EQ(samples[12], (MapPoint{-78, 24}));
}

TEST(MapLinksTest, ArrowHeadsAndColourRoles) {
  const MapPoint at{100, 50};
  struct Row {
    ArrowDirection direction;
    std::array<MapPoint, 4> corners;
  };
  // At unit 48 the tip, corner 2, lies 5 pixels ahead of the given point, and the two wings lie 3
  // pixels behind it and 3 to either side. The first corner is the point itself, which notches the
  // back of the head.
  const Row rows[] = {
      {ArrowDirection::Down, {{{100, 50}, {103, 47}, {100, 55}, {97, 47}}}},
      {ArrowDirection::Up, {{{100, 50}, {103, 53}, {100, 45}, {97, 53}}}},
      {ArrowDirection::Right, {{{100, 50}, {97, 47}, {105, 50}, {97, 53}}}},
      {ArrowDirection::Left, {{{100, 50}, {103, 47}, {95, 50}, {103, 53}}}},
  };
  for (const Row& row : rows) EXPECT_EQ(arrow_head(at, row.direction, 48), row.corners);
  // Without any width there is nothing to fill, so no head is returned and callers must test the
  // result before using it.
  EXPECT_FALSE(arrow_head(at, ArrowDirection::Down, 15));  // half width 45 / 48 = 0

  struct Role {
    int16_t anchor_start, anchor_length;
    bool guard;
    ColourRole role;
  };
  // A guard decides the role first, whatever the anchor holds. Otherwise a text link needs both a
  // start of at least 0 and a positive length, so (0, 1) qualifies while (0, 0) and (3, -2) do
  // not.
  const Role roles[] = {
      {-1, 0, false, ColourRole::Link},     {0, 0, false, ColourRole::Link},
      {3, -2, false, ColourRole::Link},     {3, 4, false, ColourRole::TextLink},
      {0, 1, false, ColourRole::TextLink},  {3, 4, true, ColourRole::GuardLink},
      {-1, 0, true, ColourRole::GuardLink},
  };
  for (const Role& r : roles) {
    LinkRecord record;
    record.anchor_start = r.anchor_start;
    record.anchor_length = r.anchor_length;
    EXPECT_EQ(link_colour_role(record, r.guard), r.role) << r.anchor_start << " " << r.anchor_length << " " << r.guard;
  }
}

class MapLinkCacheTest : public MapDocumentTest {
 protected:
  // Writes each cached link as number, source and destination titles, ends shown, role number and
  // path. An x after the ends marks a link that is cached but not drawn, and an empty path is left
  // out.
  std::string dump(const MapLinkCache& cache) {
    std::string out;
    for (const CachedLink& c : cache.links()) {
      out += std::to_string(c.link) + ":" + title(c.source) + ">" + title(c.destination) + ":" +
             std::to_string(c.route.ends_shown) + (c.drawn ? "" : "x") + ":" +
             std::to_string(static_cast<int>(c.role)) + (c.path.empty() ? "" : ":" + c.path) + " ";
    }
    return out;
  }
};

TEST_F(MapLinkCacheTest, CachesTheLinksWithABoxAtAnEndInLinkOrder) {
  const int16_t focus = placed("F", root(), 0, 0);
  const int16_t a = placed("A", focus, 0, 0);
  const int16_t b = placed("B", focus, 16, 0);
  const int16_t c = placed("C", focus, 0, 12);
  const int16_t a1 = placed("A1", a, 0, 0);
  const int16_t x = placed("X", root(), 0, 0);
  const int16_t y = placed("Y", root(), 4, 0);
  link(x, y);                     // 0: no end shown
  link(a, b, "walk");             // 1: both
  link(a, x);                     // 2: source only
  link(x, b);                     // 3: destination only
  link(a, a);                     // 4: to itself: cached, not drawn
  link(a1, b);                    // 5: a miniature is not a box
  link(b, c, "", "yes");          // 6: guarded
  link(c, a, "", "", 0, 3);       // 7: from a text anchor
  MapLayout layout;
  layout.lay_out(document.spaces, focus, 48, {0, 0});
  MapLinkCache cache;
  ASSERT_TRUE(cache.rebuild(document, layout));
  // Link 0 is missing because neither X nor Y is a box here. A link from a space to itself has
  // both ends shown but no line to draw, hence 3x. A1 is visible as a miniature, yet link 5 counts
  // as having its destination alone, so its ends value is 2.
  EXPECT_EQ(dump(cache), "1:A>B:3:8:walk 2:A>X:1:8 3:X>B:2:8 4:A>A:3x:8 5:A1>B:2:8 6:B>C:3:9 7:C>A:3:5 ");

  const CachedLink& to_b = cache.links()[0];
  // B lies 16 quarters to the right, so this is the curved case with all 25 samples, and the head
  // sits where the line ends.
  EXPECT_EQ(to_b.line().size(), 25u);
  EXPECT_EQ(to_b.head_point(48), to_b.route.end);
  EXPECT_EQ(to_b.head_direction(), ArrowDirection::Right);
  // The destination-only stub's head sits 5u/48 above the top edge, its tip touching it.
  const CachedLink& stub = cache.links()[2];
  // A stub is stored as its two end points. Its line touches B's top edge at -21, so the head is
  // moved back 5 pixels to -26 to keep its tip from entering the box.
  EXPECT_EQ(stub.line(), (std::vector<MapPoint>{{192, -31}, {192, -21}}));
  EXPECT_EQ(stub.head_point(48), (MapPoint{192, -26}));
  EXPECT_EQ((*arrow_head(stub.head_point(48), stub.head_direction(), 48))[2].y, -21);

  // Another focus: only its links.
  layout.lay_out(document.spaces, a, 48, {0, 0});
  ASSERT_TRUE(cache.rebuild(document, layout));
  // With A as the focus, A1 becomes a box and B is no longer shown, so link 5 changes from a
  // destination stub to a source stub.
  EXPECT_EQ(dump(cache), "5:A1>B:1:8 ");
  EXPECT_TRUE(services.alerts.empty());
}

TEST_F(MapLinkCacheTest, RefusedMemoryReportsAndDrawsNoLinks) {
  const int16_t a = placed("A", root(), 0, 0);
  const int16_t b = placed("B", root(), 8, 0);
  MapLayout layout;
  layout.lay_out(document.spaces, root(), 48, {0, 0});
  MapLinkCache cache;
  document.context.gate.fail_growth(1);
  EXPECT_TRUE(cache.rebuild(document, layout));  // no links: nothing to refuse
  // The refusal is lifted while the link is made, so that it meets the rebuild and not the storage
  // of the link itself.
  document.context.gate.fail_growth(0);
  link(a, b);
  document.context.gate.fail_growth(1);
  EXPECT_FALSE(cache.rebuild(document, layout));
  // A failed rebuild leaves the cache empty rather than partly filled, so the map can still be
  // drawn without links.
  EXPECT_TRUE(cache.links().empty());
  EXPECT_EQ(services.alert_dump(), "Warning: Map view: Memory is very short; part of the map cannot be drawn.\n");
}

TEST_F(MapLinkCacheTest, LinkEndsNearAPoint) {
  const int16_t a = placed("A", root(), 0, 0);
  const int16_t x = placed("X", a, 0, 0);
  link(a, x);  // source only at the root's map: start (0, 21), end (0, 31)
  link(a, x, "second");
  MapLayout layout;
  layout.lay_out(document.spaces, root(), 48, {0, 0});
  MapLinkCache cache;
  ASSERT_TRUE(cache.rebuild(document, layout));
  struct Row {
    MapPoint point;
    int unit;
    size_t found;
  };
  // A link is near when its start or end lies in the square from point - s up to, but not
  // including, point + s, with s = 8 at unit 48 and 5 at unit 8. For (8, 39) the square begins at
  // (0, 31) and holds the end; for (-8, 23) it stops before x = 0 and misses both points.
  const Row rows[] = {
      {{0, 31}, 48, 2},  {{8, 39}, 48, 2},   // s = 8: left and top edges of the square count
      {{-8, 23}, 48, 0}, {{0, 14}, 48, 2},   // the start point counts too
      {{0, 40}, 48, 0},  {{0, 36}, 8, 2},    // s is at least 5
      {{0, 37}, 8, 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(cache.links_near(row.point, row.unit).size(), row.found) << row.point.x << "," << row.point.y;
  }
  // Links sharing the same end are all returned, in ascending link order.
  EXPECT_EQ(cache.links_near({0, 31}, 48), (std::vector<int16_t>{0, 1}));
}

}  // namespace
}  // namespace qm
