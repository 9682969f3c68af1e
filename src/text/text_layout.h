// The layout of a text pane: its text broken into lines at the text area's width, the line
// table and the character edge table that drawing, hit testing, the caret and scrolling read.
//
// Invariants of a laid-out text:
//  - the line table holds line_count() + 1 entries; entry line_count() starts at the text's
//    length and carries the baseline and descent of a line the caret can stand on after the
//    text (the only entry of an empty text);
//  - line starts never decrease and every character of the text belongs to exactly one line;
//    a text that ends with a carriage return has one more, empty line;
//  - baselines are 32-bit and measured from the top of the laid-out text: a line's baseline is
//    the previous line's baseline plus the line's height, a picture line's the previous line's
//    bottom (baseline plus descent) plus the picture's height;
//  - a character's edge value is the width of its line from the line's first character through
//    it; spaces taken into a line at its break share the break's value (they have no width);
//    a carriage return counts 1 pixel;
//  - a picture stands on a line of its own that holds only its anchor character; pictures are
//    found by their anchor, whatever order the picture table keeps them in;
//  - the tables always fit the text they were last given, even when the text area is too
//    narrow to lay it out again.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "store/spaces.h"
#include "store/text_storage.h"
#include "text/run_font.h"
#include "text/text_area.h"

namespace qm {

struct LayoutLine {
  int32_t start = 0;     // the line's first character
  int32_t left = 0;      // x of its first character in the pane, justification applied
  int32_t baseline = 0;  // from the top of the laid-out text
  int32_t descent = 0;   // the largest descent among its fonts; 0 on a picture line
  int16_t picture = -1;  // the picture table entry the line shows, or -1
  bool operator==(const LayoutLine&) const = default;
};

// What is laid out. The text is exactly the text's characters (display set); runs holds at
// least one run (see style_runs) and fonts their measures.
struct LayoutText {
  std::span<const uint8_t> text;
  std::span<const StyleRun> runs;
  std::span<const PictureEntry> pictures;
  Justification justification = Justification::Left;
};

// The drawn size of a picture: its display rectangle's width and height, never negative.
int32_t picture_width(const PictureEntry& picture);
int32_t picture_height(const PictureEntry& picture);

class TextLayout {
 public:
  // Lays the whole text out in the area; fonts holds the measures of the text's runs. When
  // the area is less than 2 pixels wide (or there are no runs) nothing is laid out: the
  // tables stay as they were, cut to the text's length. A relayout after an edit is a full
  // layout: it takes well under a millisecond at the longest text.
  void lay_out(const LayoutText& text, const RunFonts& fonts, const TextArea& area);

  int line_count() const { return lines_.empty() ? 0 : static_cast<int>(lines_.size()) - 1; }
  // Entry i, 0 <= i <= line_count(); an empty line for any other index.
  const LayoutLine& line(int i) const;
  // The baseline of line i; 0 for a line before the first.
  int32_t baseline(int i) const { return line(i).baseline; }
  int32_t bottom(int i) const { return line(i).baseline + line(i).descent; }
  // The start of the line after line i (the text's length for the last).
  int32_t line_end(int i) const;
  // The last line whose start is not after the position; the last line for a position past
  // the text; 0 when there are no lines.
  int line_of_position(int32_t position) const;
  // The edge value of a character; 0 outside the text.
  int32_t edge(int32_t position) const;
  int32_t text_length() const { return text_length_; }

  const TextArea& area() const { return area_; }
  Justification justification() const { return justification_; }

  // One row per line: "<n>: start <s> left <x> baseline <y> descent <d>" and the line's text in
  // quotes (a carriage return shown as \r, a zero byte as \0) or "picture <i>"; then the entry
  // after the last line as "end: start ... baseline ... descent ...".
  std::string dump(std::span<const uint8_t> text) const;

 private:
  void fit_to(int32_t length, std::size_t picture_count);

  std::vector<LayoutLine> lines_;
  std::vector<int32_t> edges_;
  int32_t text_length_ = 0;
  TextArea area_;
  Justification justification_ = Justification::Left;
};

}  // namespace qm
