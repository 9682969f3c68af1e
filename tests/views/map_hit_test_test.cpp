/*
 * Checks which space and which part of it lies under a point, and the status text chosen from that
 * answer. The hit test reads the rectangles of a finished MapLayout, and its result holds a space,
 * a part and a miniature flag. The text test builds such results by hand, so it needs no document.
 */
#include "views/map_hit_test.h"

#include <gtest/gtest.h>

#include "views/map_fixture.h"

namespace qm {
namespace {

class MapHitTest : public MapDocumentTest {};

TEST_F(MapHitTest, LastHitWinsAndMiniaturesReplaceTheirBox) {
  const int16_t a = placed("A", root(), 0, 0);    // box (158, 129, 242, 171)
  const int16_t b = placed("B", root(), 2, 0);    // box (182, 129, 266, 171), drawn over A
  const int16_t b1 = placed("B1", b, 0, 0);       // miniature (216, 152, 232, 160)
  MapLayout layout;
  layout.lay_out(document.spaces, root(), 48, {200, 150});
  struct Row {
    const char* name;
    MapPoint point;
    bool miniatures;
    int16_t space;
    BoxPart part;
  };
  // Rectangles include their left and top edges but not the right and bottom ones. A box's strip
  // is 14 pixels, so with the top at 129, y = 142 is strip and 143 is body. A miniature 8 pixels
  // high has a strip of half that, so 155 is strip and 157 is body.
  const Row rows[] = {
      {"background", {100, 100}, true, -1, BoxPart::None},
      {"only A", {160, 130}, true, a, BoxPart::TitleStrip},
      {"A's body", {160, 143}, true, a, BoxPart::Body},
      {"strip ends 14 below the top", {160, 142}, true, a, BoxPart::TitleStrip},
      {"overlap: the later box", {200, 130}, true, b, BoxPart::TitleStrip},
      {"a miniature", {220, 155}, true, b1, BoxPart::TitleStrip},
      {"a miniature's body", {220, 157}, true, b1, BoxPart::Body},
      {"miniatures not counted", {220, 155}, false, b, BoxPart::Body},
      {"right edge is outside", {266, 140}, true, -1, BoxPart::None},
      {"bottom edge is outside", {250, 171}, true, -1, BoxPart::None},
      {"left and top edges are inside", {158, 129}, true, a, BoxPart::TitleStrip},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // With miniatures switched off, a point on B1 falls through to B, where y = 155 is 26 below
    // the top and so in the body.
    const MapHit hit = hit_test_map(layout, row.point, row.miniatures);
    EXPECT_EQ(hit.space, row.space);
    EXPECT_EQ(hit.part, row.part);
    EXPECT_EQ(hit.miniature, row.space == b1);
  }
}

TEST(MapStatusTextTest, ByWhatLiesUnderThePointer) {
  struct Row {
    MapHit hit;
    bool near_link;
    const char* text;
  };
  // A space under the pointer takes precedence over a nearby link. The link text keeps its colon
  // although the title before it is empty, and with neither a space nor a link the text is empty.
  const Row rows[] = {
      {{3, BoxPart::TitleStrip, false, {}}, false, "Inn: Double-click to open text window"},
      {{3, BoxPart::Body, false, {}}, true, "Inn: Double-click to focus inside this space"},
      {{}, true, ": Click to view links"},
      {{}, false, ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(map_status_text(row.hit, row.near_link, row.hit.space >= 0 ? "Inn" : ""), row.text);
  }
}

}  // namespace
}  // namespace qm
