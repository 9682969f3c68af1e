// Title strips, shadows and the empty slot of a drawn box.
#include "views/box_parts.h"

#include <algorithm>

#include "store/character_sets.h"

namespace qm {

// Plain integer arithmetic on rectangles and heights, with no state kept between calls, so the
// helpers can be called in any order. The height thresholds are separate in each function: a strip
// 8 to 11 high gets the 10-pixel font, and 8 is also the least height at which a title may go
// inside.
int label_font_height(int strip_height) {
  if (strip_height > 35) return 36;
  if (strip_height > 23) return 24;
  if (strip_height > 11) return 12;
  if (strip_height > 7) return 10;
  return 6;
}

std::string strip_title(std::string_view display_title, int strip_height) {
  return strip_height <= 10 ? display_upper(display_title) : std::string(display_title);
}

bool title_fits_strip(int strip_width, int strip_height) { return strip_height >= 8 && strip_width > 4 * strip_height; }

MapRect title_text_rect(const MapRect& strip, bool centred) {
  return {centred ? strip.left : strip.left + 5, strip.top, strip.right - 1, strip.bottom - 1};
}

MapRect beside_title_rect(const MapRect& box, const MapRect& strip, int horizontal_dpi) {
  const int32_t left = box.right + 2;
  // The bottom works out as the strip's bottom plus two more strip heights, giving room for
  // wrapped lines: a strip from 10 to 20 yields 10 to 40.
  return {left, strip.top, left + horizontal_dpi * 3 / 4, 3 * strip.bottom - 2 * strip.top};
}

int shadow_depth(int width, int height, int limit) { return std::min(std::max(width, height) / 4, limit); }

std::array<MapPoint, 6> shadow_figure(const MapRect& box, int d) {
  return {{{box.left + d, box.bottom},
           {box.left + d, box.bottom + d},
           {box.right + d, box.bottom + d},
           {box.right + d, box.top + d},
           {box.right, box.top + d},
           {box.right, box.bottom}}};
}

int map_shadow_limit(int32_t text_length, int title_strip) {
  if (text_length <= 0 || title_strip <= 3) return 1;
  return 1 + text_length / 512;
}

EmptySlot empty_slot(const MapRect& rect) {
  EmptySlot slot;
  slot.rect = rect;
  const int32_t w = rect.width(), h = rect.height();
  if (h > 3 && w > 3 && w <= 3 * h) {
    const int32_t d = std::min(h / 4, 16);
    // Whole-number division makes this true only from a height of 16; from 64 on the line stays 16
    // below the top.
    if (d > 3) {
      slot.cross_line = true;
      slot.cross_y = rect.top + d;
    }
  }
  return slot;
}

}  // namespace qm
