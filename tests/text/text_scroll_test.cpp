// Scrolling by lines over a text of 40 short paragraphs (41 lines of 17 pixels) in a pane
// whose text area is 94 pixels high: 5 lines fit, the range is 0 .. 38.
#include "text/text_scroll.h"

#include <gtest/gtest.h>

#include "fake_text_metrics.h"

namespace qm {
namespace {

using testing::LaidOutText;
using testing::narrow_pane;

// Each "\r" ends a paragraph and leaves an empty line after the last one, so a text has count + 1
// lines. Every paragraph takes five characters, which fixes the text positions used below.
LaidOutText paragraphs(int count, int pane_height = 100) {
  LaidOutText laid_out;
  for (int i = 0; i < count; ++i) laid_out.text += "line\r";
  laid_out.lay_out(narrow_pane(pane_height));
  return laid_out;
}

TEST(TextScroll, RangeFollowsTheLinesThatFit) {
  const LaidOutText forty = paragraphs(40);
  EXPECT_EQ(lines_that_fit(forty.layout, 0), 5);
  // The maximum agrees with 41 lines less the 5 that fit, plus 2, so the last lines can scroll
  // above the bottom of the pane.
  EXPECT_EQ(scroll_range(forty.layout, 0), (ScrollRange{true, 38}));
  // A repaint draws the lines that fit and the one cut by the area's bottom.
  EXPECT_EQ(last_drawn_line(forty.layout, 0), 6);
  EXPECT_EQ(last_drawn_line(forty.layout, 38), 41);

  const LaidOutText short_text = paragraphs(1);
  EXPECT_EQ(scroll_range(short_text.layout, 0), (ScrollRange{false, 0}));
  EXPECT_EQ(scroll_range(short_text.layout, 1), (ScrollRange{true, 3}));
}

TEST(TextScroll, RequestsMoveTheFirstVisibleLine) {
  struct Row {
    int first_visible;
    ScrollRequest request;
    int thumb;
    int target;
  };
  // Targets are held within 0 .. 38, so 36 + 5 and a thumb at 90 both give 38. Paging down from 10
  // moves five lines, but paging up from 10 moves only four, to 6.
  const Row rows[] = {
      {0, ScrollRequest::LineUp, 0, 0},     {3, ScrollRequest::LineUp, 0, 2},
      {3, ScrollRequest::LineDown, 0, 4},   {38, ScrollRequest::LineDown, 0, 38},
      {10, ScrollRequest::PageDown, 0, 15}, {36, ScrollRequest::PageDown, 0, 38},
      {10, ScrollRequest::PageUp, 0, 6},    {3, ScrollRequest::PageUp, 0, 0},
      {0, ScrollRequest::Thumb, 20, 20},    {0, ScrollRequest::Thumb, 90, 38},
      {12, ScrollRequest::Top, 0, 0},       {12, ScrollRequest::Bottom, 0, 38},
  };
  const LaidOutText forty = paragraphs(40);
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.first_visible << " " << static_cast<int>(row.request));
    EXPECT_EQ(scroll_target(forty.layout, row.first_visible, row.request, 5, row.thumb, 38), row.target);
  }
}

TEST(TextScroll, KeysReadingPagesAndShownPositions) {
  const LaidOutText forty = paragraphs(40);
  EXPECT_EQ(page_key_target(forty.layout, 36, true, 5, 38), 38);
  EXPECT_EQ(page_key_target(forty.layout, 3, false, 5, 38), 0);
  // Paging down in reading mode from the last page returns to the top.
  EXPECT_EQ(reading_page_target(forty.layout, 10, 5, 38), 15);
  EXPECT_EQ(reading_page_target(forty.layout, 38, 5, 38), 0);

  // The distance is positive when the target lies further down: three lines of 17 pixels are 51.
  EXPECT_EQ(scroll_distance(forty.layout, 0, 3), 51);
  EXPECT_EQ(scroll_distance(forty.layout, 3, 0), -51);

  EXPECT_EQ(show_position_target(forty.layout, 0, 15, 38), 0);
  EXPECT_EQ(show_position_target(forty.layout, 0, 100, 38), 19);
  EXPECT_EQ(show_position_target(forty.layout, 0, 200, 38), 38);
  EXPECT_EQ(show_position_target(forty.layout, 30, 15, 38), 2);
}

TEST(TextScroll, ATextTallerThan32767PixelsScrollsToItsEnd) {
  // The 3001 lines take 51017 pixels, and the distance of 50966 checked below would not fit in a
  // signed 16-bit number.
  const LaidOutText tall = paragraphs(3000);
  const ScrollRange range = scroll_range(tall.layout, 0);
  EXPECT_EQ(range.maximum, 2998);
  const int bottom = scroll_target(tall.layout, 0, ScrollRequest::Bottom, 5, 0, range.maximum);
  EXPECT_EQ(scroll_distance(tall.layout, 0, bottom), 2998 * 17);
  EXPECT_EQ(last_drawn_line(tall.layout, bottom), 3001);
}

}  // namespace
}  // namespace qm
