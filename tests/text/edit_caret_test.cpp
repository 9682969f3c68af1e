// The caret's moves over a laid-out text in the narrow fake pane (14 characters a line).
#include "text/edit_caret.h"

#include <gtest/gtest.h>

#include <functional>

#include "fake_text_metrics.h"

namespace qm {
namespace {

using testing::LaidOutText;
using testing::narrow_pane;

TEST(EditCaret, MovesByWordsLinesAndLineEnds) {
  struct Row {
    const char* name;
    std::string text;
    // One signature serves all the moves. line_down gives an optional, so the row where nothing
    // happens turns it into -1, and the paragraph row packs start 3 and end 8 into 3 * 100 + 8 =
    // 308, the end being the carriage return itself.
    std::function<int32_t(const LaidOutText&)> move;
    int32_t expected;
  };
  // "aaaaaa bbbbbbbb" breaks after the space: line 0 is [0, 7), line 1 [7, 15).
  const std::string two_lines = "aaaaaa bbbbbbbb";
  const Row rows[] = {
      {"Ctrl+Left from inside a word goes to its start", "one two three",
       [](const LaidOutText& t) { return word_left(t.bytes(), 6); }, 4},
      {"Ctrl+Left goes back over blanks first", "one \r  two",
       [](const LaidOutText& t) { return word_left(t.bytes(), 7); }, 0},
      {"Ctrl+Left at 0 stays", "one", [](const LaidOutText& t) { return word_left(t.bytes(), 0); }, 0},
      {"Ctrl+Right goes over the word and the blanks after it", "one   two",
       [](const LaidOutText& t) { return word_right(t.bytes(), 1); }, 6},
      {"Ctrl+Right at the end stays", "one", [](const LaidOutText& t) { return word_right(t.bytes(), 3); }, 3},
      {"Up keeps the offset from the line's start", two_lines,
       [](const LaidOutText& t) { return line_up(t.layout, 9); }, 2},
      {"Up is cut to the line above's last character", two_lines,
       [](const LaidOutText& t) { return line_up(t.layout, 14); }, 6},
      {"Up from the first line goes to 0", two_lines, [](const LaidOutText& t) { return line_up(t.layout, 4); }, 0},
      {"Down keeps the offset", two_lines, [](const LaidOutText& t) { return *line_down(t.layout, 3); }, 10},
      {"Down from the last line does nothing", two_lines,
       [](const LaidOutText& t) { return line_down(t.layout, 9).value_or(-1); }, -1},
      {"End goes before the next line's first character", two_lines,
       [](const LaidOutText& t) { return line_end_position(t.layout, 2); }, 6},
      {"End on the last line goes to the text's end", two_lines,
       [](const LaidOutText& t) { return line_end_position(t.layout, 8); }, 15},
      {"a paragraph runs between carriage returns", "ab\rcd ef\rgh",
       [](const LaidOutText& t) { return paragraph_at(t.bytes(), 5).start * 100 + paragraph_at(t.bytes(), 5).end; },
       308},
  };
  for (const Row& row : rows) {
    // The layout is made from the text, so the text has to be set before lay_out. A new object for
    // each row keeps the lines of the row before out.
    LaidOutText text;
    text.text = row.text;
    text.lay_out(narrow_pane());
    EXPECT_EQ(row.move(text), row.expected) << row.name << "\n" << text.dump();
  }
}

}  // namespace
}  // namespace qm
