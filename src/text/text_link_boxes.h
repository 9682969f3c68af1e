// The outlines shown round text-link anchors while Ctrl is held: a rectangle round an anchor
// on one line, a nine-point outline round one that runs over several lines.
#pragma once

#include <cstdint>
#include <vector>

#include "text/text_layout.h"

namespace qm {

struct PanePoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const PanePoint&) const = default;
};

// The closed outline (first point repeated last) of the anchor [start, end): on one line the
// rectangle from a pixel left of its first character to a pixel right of its last, as tall
// as the line less the leading (5 points); over several lines the outline that runs from
// the first character's top to the area's right, down to the last line, round its last
// character, back to the area's left and up round the first line (9 points). Empty for an
// empty anchor, one that ends above the first visible line, or one that reaches past the text.
std::vector<PanePoint> anchor_outline(const TextLayout& layout, int first_visible, int32_t start, int32_t end);

}  // namespace qm
