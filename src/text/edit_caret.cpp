// The caret's moves over a laid-out text. Lines are the layout's; a line's last character is
// the one before the next line's start.
#include "text/edit_caret.h"

#include <algorithm>

namespace qm {

namespace {

// A tab or a punctuation mark is not blank here, so both word moves pass over it as part of a
// word.
bool blank(uint8_t c) { return c == ' ' || c == '\r'; }

}  // namespace

int32_t word_left(std::span<const uint8_t> text, int32_t position) {
  // The clamp lets a position outside the text start from the nearer end. In "ab cd", position 5
  // goes back over "cd" to 3, and position 3 passes the space first and ends at 0.
  int32_t p = std::clamp<int32_t>(position, 0, static_cast<int32_t>(text.size()));
  while (p > 0 && blank(text[static_cast<std::size_t>(p - 1)])) --p;
  while (p > 0 && !blank(text[static_cast<std::size_t>(p - 1)])) --p;
  return p;
}

int32_t word_right(std::span<const uint8_t> text, int32_t position) {
  const auto length = static_cast<int32_t>(text.size());
  int32_t p = std::clamp<int32_t>(position, 0, length);
  while (p < length && !blank(text[static_cast<std::size_t>(p)])) ++p;
  while (p < length && blank(text[static_cast<std::size_t>(p)])) ++p;
  return p;
}

int32_t line_up(const TextLayout& layout, int32_t position) {
  const int line = layout.line_of_position(position);
  if (line <= 0) return 0;
  const int32_t offset = position - layout.line(line).start;
  const int32_t start = layout.line(line - 1).start;
  // With lines starting at 0 and 10, position 25 has offset 15 and would land past the line above,
  // so it is cut to 9; the max keeps an empty line from giving a place before its own start.
  const int32_t last = std::max(start, layout.line_end(line - 1) - 1);
  return std::min({start + offset, last, layout.text_length()});
}

std::optional<int32_t> line_down(const TextLayout& layout, int32_t position) {
  const int line = layout.line_of_position(position);
  if (line + 1 >= layout.line_count()) return std::nullopt;
  const int32_t offset = position - layout.line(line).start;
  const int32_t start = layout.line(line + 1).start;
  return std::min({start + offset, layout.line_end(line + 1), layout.text_length()});
}

int32_t line_end_position(const TextLayout& layout, int32_t position) {
  const int line = layout.line_of_position(position);
  if (line + 1 >= layout.line_count()) return layout.text_length();
  return std::max(layout.line(line).start, layout.line_end(line) - 1);
}

TextSpan paragraph_at(std::span<const uint8_t> text, int32_t position) {
  const auto length = static_cast<int32_t>(text.size());
  int32_t start = std::clamp<int32_t>(position, 0, length);
  // A position on a carriage return belongs to the paragraph that return ends: in "ab\rcd",
  // position 2 gives 0 to 2 and position 3 gives 3 to 5.
  int32_t end = start;
  while (start > 0 && text[static_cast<std::size_t>(start - 1)] != '\r') --start;
  while (end < length && text[static_cast<std::size_t>(end)] != '\r') ++end;
  return {start, end};
}

TextSpan line_at(const TextLayout& layout, int32_t position) {
  const int line = layout.line_of_position(position);
  if (layout.line_count() == 0) return {0, 0};
  return {layout.line(line).start, layout.line_end(line)};
}

}  // namespace qm
