/*
 * Computes the rectangle, first-line indent and leading that a pane gives to its text.
 */
#include "text/text_area.h"

#include <algorithm>
#include <cstdlib>

namespace qm {

void PaneRect::unite(const PaneRect& other) {
  left = std::min(left, other.left);
  top = std::min(top, other.top);
  right = std::max(right, other.right);
  bottom = std::max(bottom, other.bottom);
}

// The sign of the height is dropped and the division rounds down: 13 and -13 both give 17 + 6 =
// 23.
int title_band_height(int title_font_height) { return (4 * std::abs(title_font_height)) / 3 + 6; }

TextArea text_area(const PaneGeometry& pane) {
  TextArea area;
  const int left = pane.ruler ? pane.ruler->left : kMarginWithoutRuler;
  const int right = pane.ruler ? pane.ruler->right : kMarginWithoutRuler;
  area.rect = {left, title_band_height(pane.title_font_height), pane.width - right, pane.height};
  // A left margin of 36 with an indent of 20 gives -16, a hanging first line.
  area.first_line_indent = pane.ruler ? pane.ruler->indent - pane.ruler->left : 0;
  area.leading = pane.leading;
  return area;
}

}  // namespace qm
