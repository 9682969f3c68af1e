// The ruler's drags and hits, its scale, and the ribbon's leading texts, justification values
// and status texts.
#include "text/ruler_rules.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// 600 pixels wide, 16 high (markers 4 wide), a 16-pixel scroll bar: with the right margin at
// 12 its marker points at 572, and the left markers may go up to 500.
constexpr RulerExtent kExtent{600, 16, 16};

// Joins the margins in the order left, right, indent, the same order as the braces in the rows, so
// a failed drag shows all three values in one string.
std::string dump(const RulerMargins& m) {
  return std::to_string(m.left) + "," + std::to_string(m.right) + "," + std::to_string(m.indent);
}

// The pointer's x is cut to a multiple of 9 before the limits apply, and a limit need not lie on
// that grid: with the right marker at 572 the left ones stop at 572 - 72 = 500. The right margin
// is a distance, not a position: x 300 becomes 297, and 600 - 16 - 297 = 287. When the limits
// leave no room, as at a width of 90, where 90 - 16 - 12 - 72 = -10, the margins come back
// unchanged.
TEST(RulerRules, ADraggedMarkerMovesOnTheGridWithinItsLimits) {
  struct Row {
    const char* name;
    RulerMarker marker;
    // Dragging the left margin takes the indent along, so the starting distance between them
    // decides the limit: from left 36 and indent 72 the left stops at 464, where the indent
    // reaches 500.
    RulerMargins from;
    RulerExtent extent;
    int x;
    RulerMargins expected;
  };
  const Row rows[] = {
      {"left cut toward zero", RulerMarker::kLeftMargin, {36, 12, 36}, kExtent, 107, {99, 12, 99}},
      {"left carries the indent", RulerMarker::kLeftMargin, {36, 12, 72}, kExtent, 100, {99, 12, 135}},
      {"left at 0 keeps the indent's distance", RulerMarker::kLeftMargin, {36, 12, 72}, kExtent, -50, {0, 12, 36}},
      {"indent at 0 keeps the left's distance", RulerMarker::kLeftMargin, {72, 12, 36}, kExtent, 10, {36, 12, 0}},
      {"left stops 72 before the right", RulerMarker::kLeftMargin, {36, 12, 36}, kExtent, 590, {500, 12, 500}},
      {"left stops when the indent would pass", RulerMarker::kLeftMargin, {36, 12, 72}, kExtent, 590, {464, 12, 500}},
      {"indent in steps of 9", RulerMarker::kIndent, {36, 12, 36}, kExtent, 17, {36, 12, 9}},
      {"indent alone", RulerMarker::kIndent, {36, 12, 36}, kExtent, 200, {36, 12, 198}},
      {"indent not below 0", RulerMarker::kIndent, {36, 12, 36}, kExtent, -20, {36, 12, 0}},
      {"indent stops 72 before the right", RulerMarker::kIndent, {36, 12, 36}, kExtent, 580, {36, 12, 500}},
      {"right", RulerMarker::kRightMargin, {36, 12, 36}, kExtent, 300, {36, 287, 36}},
      {"right 72 after the left", RulerMarker::kRightMargin, {36, 12, 36}, kExtent, 50, {36, 476, 36}},
      {"right 72 after the indent", RulerMarker::kRightMargin, {36, 12, 144}, kExtent, 150, {36, 368, 144}},
      {"right not past the scroll bar", RulerMarker::kRightMargin, {36, 12, 36}, kExtent, 700, {36, 0, 36}},
      {"narrow ruler: left up to its limit", RulerMarker::kLeftMargin, {36, 12, 36}, {100, 16, 16}, 27, {0, 12, 0}},
      {"too narrow: left stays", RulerMarker::kLeftMargin, {36, 12, 36}, {90, 16, 16}, 9, {36, 12, 36}},
      {"too narrow: indent stays", RulerMarker::kIndent, {36, 12, 36}, {90, 16, 16}, 9, {36, 12, 36}},
      {"too narrow: right stays", RulerMarker::kRightMargin, {36, 12, 36}, {120, 16, 16}, 90, {36, 12, 36}},
      {"no marker", RulerMarker::kNone, {36, 12, 36}, kExtent, 300, {36, 12, 36}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(dump(drag_marker(row.marker, row.from, row.extent, row.x)), dump(row.expected)) << row.name;
  }
}

// With the margin and the indent both at 36 the two markers lie one above the other, the indent in
// the upper half. At y 8 both are under the pointer, so the order of the checks decides. A marker
// does not fill its box: at x 37 the indent is hit at y 5 but not at y 2. The x values 41 and 577
// lie just past the 4-pixel width.
TEST(RulerRules, APressHitsTheMarkerUnderItLeftMarginFirst) {
  const RulerMargins margins{36, 12, 36};
  struct Row {
    int x, y;
    RulerMarker expected;
  };
  const Row rows[] = {
      {37, 5, RulerMarker::kIndent},       {40, 4, RulerMarker::kIndent},
      {37, 12, RulerMarker::kLeftMargin},  {37, 8, RulerMarker::kLeftMargin},  // the halves meet: left wins
      {36, 15, RulerMarker::kLeftMargin},  {574, 10, RulerMarker::kRightMargin},
      {572, 2, RulerMarker::kRightMargin}, {41, 12, RulerMarker::kNone},
      {37, 2, RulerMarker::kNone},         {200, 10, RulerMarker::kNone},
      {577, 10, RulerMarker::kNone},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(marker_at(margins, kExtent, row.x, row.y), row.expected) << row.x << "," << row.y;
  }
}

// k counts steps of 9 pixels, so a tick stands at 9 * k. When k is a multiple of 8 the tick
// carries the number k / 8 and its second value is 4 instead of 8: k = 16 gives 144, 4 and 2. The
// other ticks carry 0.
TEST(RulerRules, TheScaleHasANumberedTickEvery72Pixels) {
  struct Row {
    int k;
    RulerTick expected;
  };
  const Row rows[] = {{1, {9, 8, 0}}, {7, {63, 8, 0}}, {8, {72, 4, 1}}, {9, {81, 8, 0}}, {16, {144, 4, 2}}};
  for (const Row& row : rows) EXPECT_EQ(ruler_tick(row.k, kExtent), row.expected) << row.k;
}

TEST(RulerRules, LeadingsAreShownSigned) {
  EXPECT_EQ(leading_text(-2), "-2");
  EXPECT_EQ(leading_text(0), "+0");
  EXPECT_EQ(leading_text(7), "+7");
}

// The values are compared whole and not as bits: 48, which is 16 and 32 together, gives no
// justification.
TEST(RulerRules, OnlyTheThreeFormatValuesSetTheJustification) {
  EXPECT_EQ(justification_of_value(0), Justification::Left);
  EXPECT_EQ(justification_of_value(16), Justification::Centre);
  EXPECT_EQ(justification_of_value(32), Justification::Right);
  for (int other : {1, 8, 48, -16}) EXPECT_EQ(justification_of_value(other), std::nullopt) << other;
}

// The numbers have to be matched singly, not by range: 421 has a text while its neighbour 422
// gives an empty one.
TEST(RulerRules, EveryRibbonControlHasItsStatusTextAndTheLabelsNone) {
  struct Row {
    int control;
    std::string_view text;
  };
  const Row rows[] = {
      {419, "Left justify text"}, {420, "Center text"},       {421, "Right justify text"},
      {424, "Select line spacing"}, {252, "Text size"},       {253, "Select text font"},
      {254, "Bold text"},         {255, "Italic text"},       {251, "Underline text"},
      {142, "Hide the ruler"},    {269, "Select text color"},
      // The backing and the labels share numbers with other controls' texts but show none.
      {422, ""}, {425, ""}, {241, ""}, {244, ""},
  };
  for (const Row& row : rows) EXPECT_EQ(ribbon_status_text(row.control), row.text) << row.control;
}

}  // namespace
}  // namespace qm
