/*
 * Works out the corners of an anchor's outline from the layout positions of its first and last
 * character. Ranges outside the text and anchors wholly above the view give no points; the others
 * become a rectangle or a stepped outline.
 */
#include "text/text_link_boxes.h"

#include "text/text_hit_test.h"

namespace qm {

std::vector<PanePoint> anchor_outline(const TextLayout& layout, int first_visible, int32_t start, int32_t end) {
  if (start < 0 || end <= start || end > layout.text_length()) return {};
  const int first_line = layout.line_of_position(start);
  // The end is exclusive, so the last character is at end - 1; asking for end itself could pick
  // the line after the anchor.
  const int last_line = layout.line_of_position(end - 1);
  if (last_line < first_visible) return {};
  const int32_t area_top = layout.area().rect.top;
  const TextPoint first = position_to_point(layout, first_visible, start, CharacterSide::Before);
  const TextPoint last = position_to_point(layout, first_visible, end - 1, CharacterSide::After);
  const int32_t left = first.x - 1;
  const int32_t right = last.x + 1;
  // Bottoms are counted from the area's top, so y needs shifting; x is used as it comes.
  const int32_t first_bottom = area_top + first.bottom;
  const int32_t first_top = first_bottom - first.height;
  const int32_t last_bottom = area_top + last.bottom;
  const int32_t last_top = last_bottom - last.height;
  if (first_line == last_line) {
    return {{left, first_top}, {right, first_top}, {right, first_bottom}, {left, first_bottom}, {left, first_top}};
  }
  const PaneRect& area = layout.area().rect;
  return {{left, first_top},         {area.right, first_top}, {area.right, last_top},
          {right, last_top},         {right, last_bottom},    {area.left, last_bottom},
          {area.left, first_bottom}, {left, first_bottom},    {left, first_top}};
}

}  // namespace qm
