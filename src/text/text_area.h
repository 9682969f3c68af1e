// Where a text pane lays out its lines: the pane less the title band above and the margins
// at the sides. The band is kept even when no title is shown, so a text does not move when
// the title font changes between nothing and something.
#pragma once

#include <cstdint>
#include <optional>

namespace qm {

// A rectangle in pane pixels; right and bottom are outside it.
struct PaneRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  bool contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
  void unite(const PaneRect& other);
  bool operator==(const PaneRect&) const = default;
};

// The ruler's three markers: x of the left margin, distance of the right margin from the
// pane's right edge, x of the first-line indent.
struct RulerMargins {
  int left = 36;
  int right = 12;
  int indent = 36;
};
// A pane without a ruler keeps these margins and no first-line indent.
inline constexpr int kMarginWithoutRuler = 48;

struct PaneGeometry {
  int width = 0;   // the pane's client size
  int height = 0;
  int title_font_height = 0;         // the title font's character height; 0 or less: no title
  std::optional<RulerMargins> ruler;  // none: the pane has no ruler
  int leading = 0;                    // the ribbon's leading, -2 to 7; 0 without a ribbon
};

struct TextArea {
  PaneRect rect;
  int first_line_indent = 0;  // relative to the left margin; may be negative
  int leading = 0;
};

// The height of the strip above the text area: 4/3 of the title height, plus 6.
int title_band_height(int title_font_height);

TextArea text_area(const PaneGeometry& pane);

}  // namespace qm
