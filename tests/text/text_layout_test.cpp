// Line breaking over the fixed-width fake: every row gives a text, its runs and pictures and
// the pane, and the line table the layout must build.
#include "text/text_layout.h"

#include <gtest/gtest.h>

#include "fake_text_metrics.h"

namespace qm {
namespace {

using testing::LaidOutText;
using testing::narrow_pane;
using testing::picture_at;
using testing::plain_run;

// Checks how a text is broken into lines and what the resulting tables say about line starts,
// baselines and character edges. LaidOutText holds both the input and the layout: its fields are
// set first, lay_out then builds the tables, and dump writes them out, a row for each line and an
// end row. Laying out the same object again starts from the tables of the earlier call, which the
// test of the too narrow area relies on. In the pane made here the indent is a position counted
// from the pane's left, not a distance from the margin of 36.
PaneGeometry ruled_pane(int indent) {
  PaneGeometry pane = narrow_pane();
  pane.ruler = RulerMargins{36, 12, indent};
  return pane;
}

// In the 104-pixel area 14 characters of 7 pixels take 98 and a fifteenth would reach 105, so
// "aaaaaa bbbbbbbb" breaks after its space. Spaces at a break stay on the ending line even where
// they overflow, but a picture anchored among them ends that line. A picture's line begins below
// the descent of the text before it: 17 + 3 + 40 = 60, with a descent of 0, and the next baseline
// is 60 + 17 = 77.
TEST(TextLayout, BreaksLinesAsTheRulesSay) {
  struct Row {
    const char* name;
    std::string text;
    // A run applies from its offset up to the next run's. Characters of size 24 are 14 wide, so
    // six of them take 84 and two small ones bring the line to 98. The larger font alone sets that
    // line's baseline of 34, and the next line, all small, adds 17 again.
    std::vector<StyleRun> runs;
    std::vector<PictureEntry> pictures;
    // Justification moves a line by the room it leaves free. "hello" and its carriage return take
    // 5 * 7 + 1 = 36 of 104 pixels, so the line starts at 48 + 68 = 116 on the right and at 48 +
    // 34 = 82 when centred. The end row stays at the area's left whatever the justification.
    Justification justification;
    // A pane 100 wide leaves 100 - 2 * 48 = 4 pixels, less than one character. A line still takes
    // one, since otherwise the breaking would not move forward through the text.
    PaneGeometry pane;
    // The end row tells where a line after the last one would stand: its start is the text's
    // length and its baseline goes on from the last line. It is there for an empty text too, which
    // is what gives the caret a height.
    std::string dump;
  };
  const std::vector<StyleRun> plain = {plain_run(0)};
  const Row rows[] = {
      {"an empty text has no lines, and a line for the caret", "", plain, {}, Justification::Left, narrow_pane(),
       "end: start 0 left 48 baseline 17 descent 3\n"},
      {"one line", "hello", plain, {}, Justification::Left, narrow_pane(),
       "0: start 0 left 48 baseline 17 descent 3 \"hello\"\n"
       "end: start 5 left 48 baseline 34 descent 3\n"},
      {"a text ending in a carriage return has one more, empty line", "ab\r", plain, {}, Justification::Left,
       narrow_pane(),
       "0: start 0 left 48 baseline 17 descent 3 \"ab\\r\"\n"
       "1: start 3 left 48 baseline 34 descent 3 \"\"\n"
       "end: start 3 left 48 baseline 51 descent 3\n"},
      {"a line breaks after the last space that fits", "aaaaaa bbbbbbbb", plain, {}, Justification::Left,
       narrow_pane(),
       "0: start 0 left 48 baseline 17 descent 3 \"aaaaaa \"\n"
       "1: start 7 left 48 baseline 34 descent 3 \"bbbbbbbb\"\n"
       "end: start 15 left 48 baseline 51 descent 3\n"},
      {"the spaces at a break stay on the ending line", "aaaaaaaaaaaaa    bbb", plain, {}, Justification::Left,
       narrow_pane(),
       "0: start 0 left 48 baseline 17 descent 3 \"aaaaaaaaaaaaa    \"\n"
       "1: start 17 left 48 baseline 34 descent 3 \"bbb\"\n"
       "end: start 20 left 48 baseline 51 descent 3\n"},
      {"a word longer than the line is cut where it overflows", std::string(20, 'x'), plain, {},
       Justification::Left, narrow_pane(),
       "0: start 0 left 48 baseline 17 descent 3 \"xxxxxxxxxxxxxx\"\n"
       "1: start 14 left 48 baseline 34 descent 3 \"xxxxxx\"\n"
       "end: start 20 left 48 baseline 51 descent 3\n"},
      {"right justification ends lines at the area's right, a carriage return 1 pixel short", "hello\rab", plain,
       {}, Justification::Right, narrow_pane(),
       "0: start 0 left 116 baseline 17 descent 3 \"hello\\r\"\n"
       "1: start 6 left 138 baseline 34 descent 3 \"ab\"\n"
       "end: start 8 left 48 baseline 51 descent 3\n"},
      {"centred lines", "hello\rab", plain, {}, Justification::Centre, narrow_pane(),
       "0: start 0 left 82 baseline 17 descent 3 \"hello\\r\"\n"
       "1: start 6 left 93 baseline 34 descent 3 \"ab\"\n"
       "end: start 8 left 48 baseline 51 descent 3\n"},
      {"a picture has a line of its own, as high as the picture", "ab  cd", plain, {picture_at(2, 30, 40)},
       Justification::Left, narrow_pane(),
       "0: start 0 left 48 baseline 17 descent 3 \"ab\"\n"
       "1: start 2 left 48 baseline 60 descent 0 picture 0\n"
       "2: start 3 left 48 baseline 77 descent 3 \" cd\"\n"
       "end: start 6 left 48 baseline 94 descent 3\n"},
      {"pictures stored out of anchor order are all found", "a  b  c", plain,
       {picture_at(4, 10, 20), picture_at(1, 10, 10)}, Justification::Left, narrow_pane(),
       "0: start 0 left 48 baseline 17 descent 3 \"a\"\n"
       "1: start 1 left 48 baseline 30 descent 0 picture 1\n"
       "2: start 2 left 48 baseline 47 descent 3 \" b\"\n"
       "3: start 4 left 48 baseline 70 descent 0 picture 0\n"
       "4: start 5 left 48 baseline 87 descent 3 \" c\"\n"
       "end: start 7 left 48 baseline 104 descent 3\n"},
      {"a picture after the spaces of a break is not taken in with them", std::string(14, 'a') + "   b", plain,
       {picture_at(15, 10, 20)}, Justification::Left, narrow_pane(),
       "0: start 0 left 48 baseline 17 descent 3 \"aaaaaaaaaaaaaa \"\n"
       "1: start 15 left 48 baseline 40 descent 0 picture 0\n"
       "2: start 16 left 48 baseline 57 descent 3 \" b\"\n"
       "end: start 18 left 48 baseline 74 descent 3\n"},
      {"a zero byte that ends the text still ends its line", std::string("ab\0", 3), plain, {},
       Justification::Left, narrow_pane(),
       "0: start 0 left 48 baseline 17 descent 3 \"ab\\0\"\n"
       "end: start 3 left 48 baseline 34 descent 3\n"},
      {"a line in two fonts is measured run by run and is as high as its largest", "BBBBBBssss",
       {plain_run(0, 24), plain_run(6)}, {}, Justification::Left, narrow_pane(),
       "0: start 0 left 48 baseline 34 descent 6 \"BBBBBBss\"\n"
       "1: start 8 left 48 baseline 51 descent 3 \"ss\"\n"
       "end: start 10 left 48 baseline 68 descent 3\n"},
      {"bold characters are wider", "bbbbbbbbbbbbbb", {plain_run(0, 12, kFaceBold)}, {}, Justification::Left,
       narrow_pane(),
       "0: start 0 left 48 baseline 17 descent 3 \"bbbbbbbbbbbb\"\n"
       "1: start 12 left 48 baseline 34 descent 3 \"bb\"\n"
       "end: start 14 left 48 baseline 51 descent 3\n"},
      {"the first line of a paragraph is indented and has less room", std::string(25, 'x') + "\ryy", plain, {},
       Justification::Left, ruled_pane(54),
       "0: start 0 left 54 baseline 17 descent 3 \"xxxxxxxxxxxxxxxxxx\"\n"
       "1: start 18 left 36 baseline 34 descent 3 \"xxxxxxx\\r\"\n"
       "2: start 26 left 54 baseline 51 descent 3 \"yy\"\n"
       "end: start 28 left 36 baseline 68 descent 3\n"},
      {"a text area narrower than a character sets one character on each line", "abc", plain, {},
       Justification::Left, PaneGeometry{100, 100, 0, std::nullopt, 0},
       "0: start 0 left 48 baseline 17 descent 3 \"a\"\n"
       "1: start 1 left 48 baseline 34 descent 3 \"b\"\n"
       "2: start 2 left 48 baseline 51 descent 3 \"c\"\n"
       "end: start 3 left 48 baseline 68 descent 3\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LaidOutText laid_out;
    laid_out.text = row.text;
    laid_out.runs = row.runs;
    laid_out.pictures = row.pictures;
    laid_out.justification = row.justification;
    laid_out.lay_out(row.pane);
    EXPECT_EQ(laid_out.dump(), row.dump);
  }
}

// The leading is added to the height of each line, the empty last one and the end row included: 17
// + 7 gives baselines of 24, 48 and 72, and 17 - 2 gives 15, 30 and 45. The descent stays 3.
TEST(TextLayout, LeadingSpacesEveryLine) {
  struct Row {
    int leading;
    std::string dump;
  };
  const Row rows[] = {
      {7,
       "0: start 0 left 48 baseline 24 descent 3 \"a\\r\"\n"
       "1: start 2 left 48 baseline 48 descent 3 \"\"\n"
       "end: start 2 left 48 baseline 72 descent 3\n"},
      {-2,
       "0: start 0 left 48 baseline 15 descent 3 \"a\\r\"\n"
       "1: start 2 left 48 baseline 30 descent 3 \"\"\n"
       "end: start 2 left 48 baseline 45 descent 3\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.leading);
    LaidOutText laid_out;
    laid_out.text = "a\r";
    PaneGeometry pane = narrow_pane();
    pane.leading = row.leading;
    laid_out.lay_out(pane);
    EXPECT_EQ(laid_out.dump(), row.dump);
  }
}

// Edges count from the start of their own line, not from the pane's left, so they begin again at 7
// on a new line. In the first line the carriage return at position 5 has 35 + 1 = 36. In the
// second, thirteen letters and one space make 14 * 7 = 98, and the three spaces that no longer fit
// repeat it.
TEST(TextLayout, EdgeTableGivesEachCharacterItsRightEdge) {
  LaidOutText laid_out;
  laid_out.text = "ab cd\raaaaaaaaaaaaa    bb";
  laid_out.lay_out(narrow_pane());
  std::vector<int32_t> edges;
  for (int32_t p = 0; p < static_cast<int32_t>(laid_out.text.size()); ++p) edges.push_back(laid_out.layout.edge(p));
  // The carriage return counts 1; the spaces taken in at the break share the break's value.
  const std::vector<int32_t> expected = {7,  14, 21, 28, 35, 36, 7,  14, 21, 28, 35, 42, 49,
                                         56, 63, 70, 77, 84, 91, 98, 98, 98, 98, 7,  14};
  EXPECT_EQ(edges, expected);
}

TEST(TextLayout, EveryLineOfALongTextIsLaidOut) {
  // 3,000 lines of 17 pixels: far more than 1,022 lines and taller than 32,767 pixels.
  LaidOutText laid_out;
  for (int i = 0; i < 3000; ++i) laid_out.text += "line\r";
  laid_out.lay_out(narrow_pane());
  // The last carriage return opens one more, empty line, hence 3001 and not 3000.
  EXPECT_EQ(laid_out.layout.line_count(), 3001);
  EXPECT_EQ(laid_out.layout.line(2999).start, 2999 * 5);
  // Baselines add up from the top of the whole text, so line n has (n + 1) * 17, here 51,000. A
  // signed 16-bit value could not hold it.
  EXPECT_EQ(laid_out.layout.baseline(2999), 3000 * 17);
  // Position 14999 is the last carriage return and still belongs to the line it ends; 15000 is the
  // text's length and belongs to the empty line after it.
  EXPECT_EQ(laid_out.layout.line_of_position(14999), 2999);
  EXPECT_EQ(laid_out.layout.line_of_position(15000), 3000);
}

TEST(TextLayout, LineOfPosition) {
  LaidOutText laid_out;
  laid_out.text = "aaaaaa bbbbbbbb\rc";
  laid_out.lay_out(narrow_pane());
  const std::pair<int32_t, int> rows[] = {{-5, 0}, {0, 0}, {6, 0}, {7, 1}, {15, 1}, {16, 2}, {17, 2}, {400, 2}};
  for (const auto& [position, line] : rows) {
    SCOPED_TRACE(position);
    EXPECT_EQ(laid_out.layout.line_of_position(position), line);
  }
}

TEST(TextLayout, TooNarrowAreaKeepsTablesThatFitTheText) {
  LaidOutText laid_out;
  laid_out.text = "aaaaaa bbbbbbbb\rcccc\rdddd";
  laid_out.lay_out(narrow_pane());
  ASSERT_EQ(laid_out.layout.line_count(), 4);

  // The text shrinks while the pane is too narrow to lay it out: the lines past it go.
  laid_out.text = "aaaaaa bbb";
  laid_out.lay_out(PaneGeometry{97, 100, 0, std::nullopt, 0});
  EXPECT_EQ(laid_out.dump(),
            "0: start 0 left 48 baseline 17 descent 3 \"aaaaaa \"\n"
            "1: start 7 left 48 baseline 34 descent 3 \"bbb\"\n"
            "end: start 10 left 48 baseline 51 descent 3\n");
  // Position 12 had an edge in the earlier text; past the new length it reads as 0 and not as the
  // old value.
  EXPECT_EQ(laid_out.layout.edge(12), 0);
  EXPECT_EQ(laid_out.layout.line_end(1), 10);
}

// What counts is the font, not the run: a hundred runs of one character each alternate between
// sizes 24 and 12, so the fake is asked to measure twice. Measuring run by run would give 100
// here.
TEST(TextLayout, RunsOfTheSameFontAreMeasuredOnce) {
  LaidOutText laid_out;
  laid_out.text = std::string(100, 'a');
  laid_out.runs.clear();
  for (uint32_t i = 0; i < 100; ++i) laid_out.runs.push_back(plain_run(i, i % 2 ? 12 : 24));
  laid_out.lay_out(narrow_pane());
  EXPECT_EQ(laid_out.metrics.measured, 2);
}

}  // namespace
}  // namespace qm
