// Clicks to characters and words, positions to points, the caret and pictures on the screen,
// over the fixed-width fake in the 200-pixel pane (text area 48 .. 152 from y 6; lines 17
// pixels high with a descent of 3).
#include "text/text_hit_test.h"

#include <gtest/gtest.h>

#include "fake_text_metrics.h"

namespace qm {
namespace {

using testing::LaidOutText;
using testing::narrow_pane;
using testing::picture_at;

// Maps between the screen and the text in both directions: clicks to characters, words and
// pictures, and positions to points and carets. Each test lays out a LaidOutText first and then
// queries its layout together with the first visible line, which shifts the screen coordinates by
// the lines scrolled away. Characters are 7 pixels wide, so the expected numbers can be worked out
// by hand. The helper here cuts the word out of the text by the hit's two offsets, which must lie
// in order within the text; equal offsets give an empty word.
std::string word_of(const LaidOutText& laid_out, const TextHit& hit) {
  return laid_out.text.substr(static_cast<std::size_t>(hit.word_start),
                              static_cast<std::size_t>(hit.word_end - hit.word_start));
}

// The character is the distance from the area's left divided by 7: x 92 gives (92 - 48) / 7 = 6.
// Its word starts at position 5, hence the box from 48 + 5 * 7 = 83 to 83 + 28 = 111. Right of the
// first line of "ab\rcd" the position is 2, the carriage return, because 3 would already belong to
// the next line. Below the text the line equals the line count, so it must not be used as an
// index.
TEST(TextHitTest, PointGivesCharacterAndWord) {
  struct Row {
    const char* name;
    std::string text;
    bool editing;
    int32_t x, y;
    int line;
    int32_t position;
    std::string word;
    // The boxes of neighbouring lines do not overlap: the first line's ends at 26 and the second's
    // begins at 27.
    PaneRect rect;
  };
  const Row rows[] = {
      {"digits belong to words: a click on the first 9 of 1993 gives 1993", "Call 1993 now.", false, 92, 15, 0, 6,
       "1993", {83, 6, 111, 26}},
      {"a delimiter ends the word before it", "a.b", false, 65, 15, 0, 2, "b", {62, 6, 69, 26}},
      {"a click on a delimiter gives the word before it", "a.b", false, 57, 15, 0, 1, "a", {48, 6, 55, 26}},
      {"typographic quotes are delimiters", "\x93word\x94", false, 60, 15, 0, 1, "word", {55, 6, 83, 26}},
      {"right of a line's text: the character before the next line", "ab\rcd", false, 140, 15, 0, 2, "ab",
       {48, 6, 62, 26}},
      {"right of the last line: the text's length", "ab\rcd", false, 140, 30, 1, 5, "cd", {48, 27, 62, 43}},
      {"below the last line: the line count and the text's length", "ab\rcd", false, 60, 200, 2, 5, "",
       {0, 0, 0, 0}},
      {"left of a line in reading mode: its first character", "ab\rcd", false, 10, 30, 1, 3, "cd",
       {48, 27, 62, 43}},
      {"left of a line in editing mode: the whole line", "ab\rcd", true, 10, 15, 0, 0, "ab\r", {48, 6, 152, 26}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LaidOutText laid_out;
    laid_out.text = row.text;
    laid_out.lay_out(narrow_pane());
    const TextHit hit = point_to_position(laid_out.layout, laid_out.bytes(), {}, 0, row.editing, row.x, row.y);
    EXPECT_EQ(hit.line, row.line);
    EXPECT_EQ(hit.position, row.position);
    EXPECT_EQ(word_of(laid_out, hit), row.word);
    EXPECT_EQ(hit.word_rect, row.rect);
  }
}

TEST(TextHitTest, LinesScrolledAboveTheAreaAreNotHit) {
  LaidOutText laid_out;
  for (int i = 0; i < 40; ++i) laid_out.text += "line\r";
  laid_out.lay_out(narrow_pane(100));
  // With line 30 at the top, its band begins below the descent of line 29 (3 pixels).
  const TextHit hit = point_to_position(laid_out.layout, laid_out.bytes(), {}, 30, false, 50, 12);
  EXPECT_EQ(hit.line, 30);
  EXPECT_EQ(hit.position, 150);
  EXPECT_EQ(word_of(laid_out, hit), "line");
  EXPECT_EQ(hit.word_rect, (PaneRect{48, 10, 76, 26}));
}

// A 30-pixel picture leaves 104 - 30 = 74 pixels of the area free, so it starts at 48 + 37 = 85
// when centred and at 48 + 74 = 122 on the right. Its top is 26, where the descent of the line
// "ab" ends. A picture that is too wide loses width but keeps its height of 40.
TEST(TextHitTest, PicturesArePlacedByJustificationAndHit) {
  struct Row {
    const char* name;
    Justification justification;
    Rect16 display;
    PaneRect rect;
  };
  const Row rows[] = {
      {"left", Justification::Left, {0, 0, 30, 40}, {48, 26, 78, 66}},
      {"centred", Justification::Centre, {0, 0, 30, 40}, {85, 26, 115, 66}},
      {"right", Justification::Right, {0, 0, 30, 40}, {122, 26, 152, 66}},
      {"offsets move it", Justification::Left, {5, 3, 35, 43}, {53, 29, 83, 69}},
      {"wider than the area: squeezed to its width", Justification::Left, {0, 0, 200, 40}, {48, 26, 152, 66}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LaidOutText laid_out;
    laid_out.text = "ab  cd";
    laid_out.pictures = {picture_at(2, 0, 0)};
    laid_out.pictures[0].display = row.display;
    laid_out.justification = row.justification;
    laid_out.lay_out(narrow_pane());
    EXPECT_EQ(picture_rect(laid_out.layout, laid_out.pictures, 0, 0), row.rect);
    const int32_t x = (row.rect.left + row.rect.right) / 2;
    const int32_t y = (row.rect.top + row.rect.bottom) / 2;
    EXPECT_EQ(picture_at_point(laid_out.layout, laid_out.pictures, 0, x, y), 0);
    // The right edge itself lies outside the picture. A miss is -1, because 0 is a valid index.
    EXPECT_EQ(picture_at_point(laid_out.layout, laid_out.pictures, 0, row.rect.right, y), -1);
    // A click on the picture takes its anchor and unites the picture into the word's box.
    const TextHit hit = point_to_position(laid_out.layout, laid_out.bytes(), laid_out.pictures, 0, false, x, y);
    EXPECT_EQ(hit.position, 2);
    EXPECT_TRUE(hit.word_rect.contains(x, y));
  }
}

// The index names the entry in the table, while the place on the screen follows the anchor. Entry
// 1, anchored at 1, ends at 36; the line " b" takes the space down to 56, and entry 0 starts
// there.
TEST(TextHitTest, PictureOfALaterAnchorIsFoundWhateverTheTableOrder) {
  LaidOutText laid_out;
  laid_out.text = "a  b  c";
  laid_out.pictures = {picture_at(4, 10, 20), picture_at(1, 10, 10)};
  laid_out.lay_out(narrow_pane());
  EXPECT_EQ(picture_rect(laid_out.layout, laid_out.pictures, 0, 0), (PaneRect{48, 56, 58, 76}));
  EXPECT_EQ(picture_rect(laid_out.layout, laid_out.pictures, 0, 1), (PaneRect{48, 26, 58, 36}));
}

TEST(TextHitTest, PositionToPoint) {
  struct Row {
    int32_t position;
    CharacterSide side;
    int first_visible;
    int32_t x, bottom, height;
  };
  const Row rows[] = {
      {0, CharacterSide::Before, 0, 48, 20, 20},  {2, CharacterSide::After, 0, 69, 20, 20},
      {7, CharacterSide::Before, 0, 55, 37, 17},  {7, CharacterSide::After, 0, 62, 37, 17},
      {7, CharacterSide::Before, 1, 55, 20, 17},  {6, CharacterSide::Before, 0, 48, 37, 17},
      {-3, CharacterSide::Before, 0, 48, 20, 20}, {8, CharacterSide::Before, 0, 62, 37, 17},
  };
  LaidOutText laid_out;
  laid_out.text = "hello\rab";
  laid_out.lay_out(narrow_pane());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.position);
    const TextPoint point = position_to_point(laid_out.layout, row.first_visible, row.position, row.side);
    EXPECT_EQ(point.x, row.x);
    EXPECT_EQ(point.bottom, row.bottom);
    EXPECT_EQ(point.height, row.height);
  }
}

TEST(TextHitTest, CaretOnlyInEditingModeWithAnEmptySelection) {
  struct Row {
    const char* name;
    std::string text;
    int32_t start, end;
    bool editing;
    int first_visible;
    std::optional<PaneRect> caret;
  };
  const Row rows[] = {
      {"after a character", "hello\rab", 7, 7, true, 0, PaneRect{55, 26, 57, 43}},
      {"reading mode has no caret", "hello\rab", 7, 7, false, 0, std::nullopt},
      {"a selection has no caret", "hello\rab", 6, 7, true, 0, std::nullopt},
      {"a line scrolled away has no caret", "hello\rab", 0, 0, true, 2, std::nullopt},
      {"an empty text: at the area's left, as high as the first run's font", "", 0, 0, true, 0,
       PaneRect{48, 6, 50, 26}},
      {"after a final carriage return: on the empty last line", "ab\r", 3, 3, true, 0, PaneRect{48, 26, 50, 43}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LaidOutText laid_out;
    laid_out.text = row.text;
    laid_out.lay_out(narrow_pane());
    // The caret is the point's box moved down by the 6-pixel title band: position 7 has bottom 37
    // and height 17, which gives 43 and 26. The last argument is the caret's width, here 55 to 57.
    EXPECT_EQ(caret_rect(laid_out.layout, row.first_visible, row.start, row.end, row.editing, 2), row.caret);
  }
}

}  // namespace
}  // namespace qm
