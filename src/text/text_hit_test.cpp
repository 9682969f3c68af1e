/*
 * Converts between pane points and text positions using a finished TextLayout. point_to_position
 * finds the line by y, the character by x, then widens to a word and its box, adding picture boxes
 * from picture_rect. position_to_point goes the other way, and caret_rect builds on it. The
 * results hold only while the layout, text, picture table and first visible line passed in belong
 * together.
 */
#include "text/text_hit_test.h"

#include <algorithm>
#include <array>

namespace qm {

bool is_word_delimiter(uint8_t c) {
  static constexpr std::array<uint8_t, 19> kDelimiters = {' ', '\t', '.', ',', ';', ':', '"', '(', ')', '{',
                                                          '}', '<',  '>', 13,  145, 146, 147, 148, '*'};
  return std::find(kDelimiters.begin(), kDelimiters.end(), c) != kDelimiters.end();
}

int32_t pane_y(const TextLayout& layout, int first_visible, int32_t laid_out_y) {
  // For first_visible 0 the index is -1, whose baseline is 0, so nothing is scrolled off. With a
  // top of 22 and 40 as the baseline before the first visible line, a laid-out y of 55 lands at
  // 37.
  return layout.area().rect.top + laid_out_y - layout.baseline(first_visible - 1);
}

namespace {

int32_t line_bottom(const TextLayout& layout, int first_visible, int line) {
  return pane_y(layout, first_visible, layout.bottom(line));
}

// The top of a line's box: just below the line above and its leading.
int32_t line_top(const TextLayout& layout, int first_visible, int line) {
  if (line == 0) return layout.area().rect.top;
  return line_bottom(layout, first_visible, line - 1) + layout.area().leading + 1;
}

}  // namespace

TextHit point_to_position(const TextLayout& layout, std::span<const uint8_t> text,
                          std::span<const PictureEntry> pictures, int first_visible, bool editing, int32_t x,
                          int32_t y) {
  TextHit hit;
  const int count = layout.line_count();
  // The shorter of the two lengths keeps every index into the text in range when layout and text
  // differ.
  const int32_t length = std::min<int32_t>(layout.text_length(), static_cast<int32_t>(text.size()));
  int line = 0;
  while (line < count && line_bottom(layout, first_visible, line) < y) ++line;
  if (line == count) {
    hit.line = count;
    hit.position = hit.word_start = hit.word_end = length;
    return hit;
  }
  const LayoutLine& entry = layout.line(line);
  const int32_t next = std::min(layout.line_end(line), length);
  const PaneRect& area = layout.area().rect;
  hit.line = line;
  const int32_t top = line_top(layout, first_visible, line);
  const int32_t bottom = line_bottom(layout, first_visible, line);

  if (editing && x < entry.left) {
    hit.position = hit.word_start = entry.start;
    hit.word_end = next;
    // A hanging first line starts left of the area, so the box takes the smaller left.
    hit.word_rect = {std::min(area.left, entry.left), top, area.right, bottom};
    return hit;
  }

  // A line whose baseline is scrolled above the area gives its first character, whatever x is.
  if (pane_y(layout, first_visible, entry.baseline) < area.top) {
    hit.position = entry.start;
  } else {
    // Finds the first character whose right edge is beyond x: with left 50 and edges 8, 15 and 24,
    // x = 60 passes 58 and stops at the second character, which ends at 65.
    int32_t p = entry.start;
    while (p < next && entry.left + layout.edge(p) <= x) ++p;
    // Right of the text, the last line gives the position after the text; other lines give their
    // last character, so the hit stays on the line.
    if (p == next) p = line == count - 1 ? length : std::max(entry.start, next - 1);
    hit.position = std::min(p, length);
  }

  const auto delimiter_at = [&](int32_t p) { return is_word_delimiter(text[static_cast<std::size_t>(p)]); };
  // The start may walk back onto earlier lines, while the end stops at this line's end. On a
  // delimiter only the start moves: in "ab cd" a hit on the space gives [0, 2), the word before
  // it.
  int32_t word_start = hit.position;
  while (word_start > 0 && !delimiter_at(word_start - 1)) --word_start;
  int32_t word_end = hit.position;
  while (word_end < next && !delimiter_at(word_end)) ++word_end;
  hit.word_start = word_start;
  hit.word_end = word_end;

  // The box of a word that began on the line above starts at this line's left.
  const auto x_after = [&](int32_t p) { return p > entry.start ? entry.left + layout.edge(p - 1) : entry.left; };
  int32_t right = x_after(word_end);
  // An empty word, such as a delimiter after another delimiter, takes the box of the character at
  // the hit.
  if (word_start == word_end && word_start < length) right = entry.left + layout.edge(word_start);
  const int32_t left = x_after(word_start);
  hit.word_rect = {left, top, std::max(left, right), bottom};
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const int32_t anchor = pictures[i].anchor;
    // Counts anchors from the word's start to the line's end, so pictures before the word do not
    // widen its box.
    if (anchor < word_start || anchor >= next) continue;
    if (auto rect = picture_rect(layout, pictures, first_visible, static_cast<int>(i))) hit.word_rect.unite(*rect);
  }
  return hit;
}

TextPoint position_to_point(const TextLayout& layout, int first_visible, int32_t position, CharacterSide side) {
  // A position at the text's length resolves to the last line, not to the extra entry after it.
  const int line = layout.line_of_position(std::max(position, 0));
  const LayoutLine& entry = layout.line(line);
  TextPoint point;
  point.bottom = entry.baseline + entry.descent - layout.baseline(first_visible - 1);
  point.height = line == 0 ? point.bottom : entry.baseline - layout.baseline(line - 1) - layout.area().leading;
  if (side == CharacterSide::Before) {
    // At a line's start the previous character's edge belongs to the line above, so the offset
    // must be 0.
    point.x = entry.left + (position > entry.start ? layout.edge(position - 1) : 0);
  } else {
    point.x = entry.left + layout.edge(position);
  }
  return point;
}

std::optional<PaneRect> caret_rect(const TextLayout& layout, int first_visible, int32_t selection_start,
                                   int32_t selection_end, bool editing, int32_t width) {
  if (!editing || selection_start != selection_end) return std::nullopt;
  const TextPoint point = position_to_point(layout, first_visible, selection_start, CharacterSide::Before);
  // Only the upper side is tested; a caret below the pane still gets a box.
  if (point.bottom <= 0) return std::nullopt;
  const int32_t bottom = layout.area().rect.top + point.bottom;
  return PaneRect{point.x, bottom - point.height, point.x + width, bottom};
}

std::optional<PaneRect> picture_rect(const TextLayout& layout, std::span<const PictureEntry> pictures,
                                     int first_visible, int picture) {
  if (picture < 0 || static_cast<std::size_t>(picture) >= pictures.size()) return std::nullopt;
  const PictureEntry& entry = pictures[static_cast<std::size_t>(picture)];
  const int line = layout.line_of_position(entry.anchor);
  // Rejects anchors outside the text, which resolve to the first or last line, and later entries
  // sharing an anchor, since the layout shows only the first.
  if (layout.line(line).picture != picture || layout.line(line).start != entry.anchor) return std::nullopt;
  const PaneRect& area = layout.area().rect;
  // A picture wider than the text area is squeezed to its width.
  const int32_t width = std::min(picture_width(entry), std::max(area.width(), 0));
  int32_t left = area.left;
  // The layout gives picture lines the area's left, so justification is applied here: a 100 pixel
  // picture centred in 300 pixels moves right by 100.
  if (layout.justification() == Justification::Centre) left = area.left + (area.width() - width) / 2;
  if (layout.justification() == Justification::Right) left = area.right - width;
  left += entry.display.left;
  // The display rectangle's top shifts the picture's bottom away from the line's baseline; its
  // height is then measured upwards.
  const int32_t bottom = pane_y(layout, first_visible, layout.baseline(line)) + entry.display.top;
  return PaneRect{left, bottom - picture_height(entry), left + width, bottom};
}

int picture_at_point(const TextLayout& layout, std::span<const PictureEntry> pictures, int first_visible,
                     int32_t x, int32_t y) {
  // Where pictures overlap, the earliest table entry wins.
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const auto rect = picture_rect(layout, pictures, first_visible, static_cast<int>(i));
    if (rect && rect->contains(x, y)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace qm
