// Geometry of the map view: the scale list, map positions on the quarter-unit grid, box and
// title strip sizes, miniatures, the focus frame, and the layout of one map (the boxes of the
// focus's children and their miniatures) kept per view in arrays indexed by child position.
//
// Invariants of a MapLayout after lay_out:
//  - boxes() holds the focus's children in sibling order, each with its unclipped rectangle;
//  - miniatures() holds, box after box, the children of each box's space in sibling order;
//    box k's miniatures are miniatures()[first_miniature .. first_miniature + miniature_count);
//  - view_mark(s) is 1 for a box, 2 for a miniature whose clipped rectangle is not empty and 0
//    for every other space; box_of(s) and miniature_of(s) give the positions in the arrays.
//    The marks are the layout's own: the store's nodes are not written, so laying out a map
//    never marks the document changed.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "store/spaces.h"

namespace qm {

// Pixel coordinates of a pane: logical coordinates are client coordinates plus the scroll
// position. 32-bit, so that far-away boxes at large scales do not wrap.
struct MapPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const MapPoint&) const = default;
};

// A rectangle with its right and bottom edges outside it, as the desktop's rectangles are.
struct MapRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
  // left <= x < right and top <= y < bottom.
  bool contains(MapPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  // Centre with integer halving (truncating toward zero, as the routing expects).
  MapPoint centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
  bool operator==(const MapRect&) const = default;
};

// The intersection; an empty rectangle (all 0) when they do not overlap.
MapRect intersect(const MapRect& a, const MapRect& b);
// The union of two rectangles; an empty one does not count.
MapRect unite(const MapRect& a, const MapRect& b);

// The scale list of the bar (control 402): name shown and scale value.
struct MapScaleEntry {
  std::string_view name;
  int value;
};
inline constexpr std::array<MapScaleEntry, 10> kMapScaleList = {{{"12%", 8},
                                                                 {"25%", 12},
                                                                 {"50%", 24},
                                                                 {"75%", 36},
                                                                 {"Normal", 48},
                                                                 {"125%", 60},
                                                                 {"150%", 72},
                                                                 {"200%", 96},
                                                                 {"400%", 192},
                                                                 {"600%", 288}}};
inline constexpr int kNormalMapScale = 48;
inline constexpr int kLargestMapScale = 288;

// The first table value at least as large as the request; 288 for anything larger.
int chosen_map_scale(int requested);
// Position of a scale value in the list, or -1 when it is not one of the ten.
int map_scale_position(int value);
// The scale unit u: scale value x vertical pixels per inch / 96 (unsigned arithmetic; a
// negative input counts as 0). At 96 pixels per inch u is the scale value.
int map_scale_unit(int scale_value, int vertical_dpi);

// Pixel offset of a map position coordinate (16.16 fixed point, in units): the 14 low bits
// cleared, so positions fall on a quarter-unit grid rounded toward minus infinity.
int32_t map_pixel_offset(int32_t position, int unit);
// Pixel offset of a miniature: the position unrounded, (position x u / 65536) / 6.
int32_t miniature_offset(int32_t position, int unit);

// Half width b of a box: u x 7 / 8, at least 1. A box is 2b wide and 2 x (b / 2) high.
int box_half_width(int unit);
int box_height(int unit);
// Title strip height of a box or miniature of height h at unit u (84 x 42 at "Normal" has 14;
// 14 x 6 at "12%" has 4).
int title_strip_height(int box_height, int unit);
// The title strip height computed with base u alone (the focus frame's band).
int base_title_strip_height(int unit);

// A box's rectangle centred at origin + the pixel offsets of its map position.
MapRect box_rect(MapPoint origin, int32_t map_x, int32_t map_y, int unit);
// False when u / 6 or (u / 2) / 6 is below 2: no miniatures are drawn (scales below 24).
bool miniatures_shown(int unit);
// A miniature of a child with map position (x, y) inside the box `box` (unclipped), and the
// area of the box it is clipped to: (left, top + t, right, bottom - 2).
MapRect miniature_rect(const MapRect& box, int32_t map_x, int32_t map_y, int unit);
MapRect miniature_clip(const MapRect& box, int unit);
// The focus frame centred on the origin: half width 6b, half height 3 x (b - 3), its top
// moved down by the base title strip height.
MapRect focus_frame(MapPoint origin, int unit);

struct MapBox {
  int16_t space = -1;
  MapRect rect;            // the box, logical coordinates
  int title_strip = 0;     // t for this box
  int first_miniature = 0;
  int miniature_count = 0;
};

struct MapMiniature {
  int16_t space = -1;
  int box = -1;     // position of the box it lies in
  MapRect rect;     // clipped to the box's body; empty when not shown (mark 0)
  MapRect full;     // before clipping, for drawing under the clip
};

// The layout of one map view.
class MapLayout {
 public:
  // Lays out the children of `focus` (an invalid focus gives an empty map) at scale unit u
  // around origin, the centre of the client area (W / 2, H / 2). Linear in the children and
  // grandchildren shown, plus one pass over the store's count for the marks.
  void lay_out(const SpaceStore& spaces, int16_t focus, int unit, MapPoint origin);

  int16_t focus() const { return focus_; }
  int unit() const { return unit_; }
  MapPoint origin() const { return origin_; }
  const std::vector<MapBox>& boxes() const { return boxes_; }
  const std::vector<MapMiniature>& miniatures() const { return miniatures_; }
  // 0 not shown, 1 box, 2 miniature (at least partly visible).
  int view_mark(int16_t space) const;
  // Position in boxes() or miniatures(), -1 when not there.
  int box_of(int16_t space) const;
  int miniature_of(int16_t space) const;
  // The rectangle shown for a space: its box, its clipped miniature, or empty.
  MapRect view_rect(int16_t space) const;
  // The focus frame of the last layout.
  const MapRect& frame() const { return frame_; }

 private:
  int16_t focus_ = -1;
  int unit_ = kNormalMapScale;
  MapPoint origin_;
  MapRect frame_;
  std::vector<MapBox> boxes_;
  std::vector<MapMiniature> miniatures_;
  // Indexed by space index: box position + 1, or -(miniature position + 1), or 0.
  std::vector<int32_t> place_of_space_;
  std::vector<int16_t> marked_;  // the spaces whose place_of_space_ entry is set
};

}  // namespace qm
