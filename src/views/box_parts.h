// The parts of a box as every structure view draws it, decided without a window: the title
// strip's text, font and text rectangle (or the place beside the box), the shadow, and the
// empty slot left where a grabbed box was.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "views/map_geometry.h"

namespace qm {

// Fonts and titles.
// The label font height for a title strip of height h: 36, 24, 12, 10 or 6 pixels.
int label_font_height(int strip_height);
inline constexpr int kTextPreviewFontHeight = 10;  // "Arial", normal weight
inline constexpr int kBesideTitleFontHeight = 10;
inline constexpr int kTextPreviewCharacters = 1024;
// The title as a strip of height h shows it: in upper case (the display set's letters,
// accented ones included) when h is 10 pixels or less.
std::string strip_title(std::string_view display_title, int strip_height);
// A title goes inside its strip when the strip is at least 8 high and wider than 4 x height.
bool title_fits_strip(int strip_width, int strip_height);
// The shrunken strip the title is drawn in: one pixel less at right and bottom, and 5 at the
// left for left-aligned titles.
MapRect title_text_rect(const MapRect& strip, bool centred);
// The area a title beside the box is wrapped into: from 2 pixels right of the box to three
// quarters of an inch further (at the given dots per inch), from the strip's top to
// 3 x bottom - 2 x top of the strip.
MapRect beside_title_rect(const MapRect& box, const MapRect& strip, int horizontal_dpi);

// Shadows.
// Depth d: the larger of width and height / 4, at most the limit; 0 or less: no shadow.
int shadow_depth(int width, int height, int limit);
// The six corners of the shadow figure of a box.
std::array<MapPoint, 6> shadow_figure(const MapRect& box, int depth);
// A map box's shadow limit: 1 + text length / 512; 1 when the text is empty or t <= 3.
int map_shadow_limit(int32_t text_length, int title_strip);

// The empty slot drawn where a grabbed box was (filled with "Map Background" inside a white
// outline, black lines along its left and top edges): the white line across it at
// d = min(height / 4, 16) below the top, drawn when the slot is more than 3 pixels high and
// wide, at most three times as wide as high, and d > 3.
struct EmptySlot {
  MapRect rect;
  bool cross_line = false;
  int32_t cross_y = 0;  // the line's y when cross_line
};
EmptySlot empty_slot(const MapRect& rect);

}  // namespace qm
