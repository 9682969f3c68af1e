// Map geometry: the quarter-unit grid, box, strip, miniature and focus frame sizes, and the
// per-view layout of boxes and miniatures (see the invariants in the header).
#include "views/map_geometry.h"

#include <algorithm>

namespace qm {

MapRect intersect(const MapRect& a, const MapRect& b) {
  // Rectangles that do not overlap come out of this with crossed or touching edges, which the
  // return below replaces by a default MapRect.
  MapRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
  return r.empty() ? MapRect{} : r;
}

MapRect unite(const MapRect& a, const MapRect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

int chosen_map_scale(int requested) {
  for (const MapScaleEntry& entry : kMapScaleList) {
    // The first entry that is not below the request wins, so rounding up to the nearest scale
    // depends on the list ascending.
    if (entry.value >= requested) return entry.value;
  }
  return kLargestMapScale;
}

int map_scale_position(int value) {
  for (std::size_t i = 0; i < kMapScaleList.size(); ++i) {
    if (kMapScaleList[i].value == value) return static_cast<int>(i);
  }
  return -1;
}

int map_scale_unit(int scale_value, int vertical_dpi) {
  // Negative inputs become 0 before the conversion to unsigned, where they would otherwise turn
  // into huge values; 40 at 120 dpi gives a unit of 50.
  const unsigned value = static_cast<unsigned>(std::max(scale_value, 0));
  const unsigned dpi = static_cast<unsigned>(std::max(vertical_dpi, 0));
  return static_cast<int>(value * dpi / 96u);
}

// The product is taken in 64 bits: the same as 32-bit arithmetic wherever that does not
// overflow, and far-away positions at large scales stay where they are instead of wrapping.
int32_t map_pixel_offset(int32_t position, int unit) {
  // Clearing the low 14 bits snaps down to a quarter unit, for negative positions too: at unit 40,
  // 0x9000 becomes 0x8000 and gives 20 pixels, while -1 becomes -0x4000 and gives -10.
  const int64_t gridded = int64_t{position} & ~int64_t{0x3FFF};
  return static_cast<int32_t>((gridded * unit) >> 16);
}

int32_t miniature_offset(int32_t position, int unit) {
  // No grid is applied here, and the divisions round towards zero, so a position of -1 gives 0
  // rather than a step to the left.
  return static_cast<int32_t>(int64_t{position} * unit / 65536 / 6);
}

int box_half_width(int unit) { return std::max(1, unit * 7 / 8); }

// Halving before doubling keeps the height even and equal to what box_rect spans with b / 2 on
// each side: unit 40 gives b = 35 and a height of 34.
int box_height(int unit) { return 2 * (box_half_width(unit) / 2); }

int title_strip_height(int box_height, int unit) {
  int base = unit;
  int t = unit / 4 + 2;
  if (box_height < t) {
    t = box_height / 2;
    base = box_height;
  }
  // A strip under 8 pixels is enlarged from the base: unit 20 with a box height of 16 starts at 7,
  // tries 6 and ends at 10.
  if (t < 8) {
    t = base / 3;
    if (t < 8) t = base / 2;
  }
  return t;
}

int base_title_strip_height(int unit) {
  int t = unit / 4 + 2;
  if (t < 8) {
    t = unit / 3;
    if (t < 8) t = unit / 2;
  }
  return t;
}

MapRect box_rect(MapPoint origin, int32_t map_x, int32_t map_y, int unit) {
  const int32_t b = box_half_width(unit);
  const int32_t x = origin.x + map_pixel_offset(map_x, unit);
  const int32_t y = origin.y + map_pixel_offset(map_y, unit);
  return {x - b, y - b / 2, x + b, y + b / 2};
}

// The vertical half size decides: unit 24 gives halves of 4 and 2 and passes, while unit 23 gives
// 3 and 1 and fails.
bool miniatures_shown(int unit) { return unit / 6 >= 2 && (unit / 2) / 6 >= 2; }

MapRect miniature_rect(const MapRect& box, int32_t map_x, int32_t map_y, int unit) {
  const int32_t half_width = unit / 6;
  const int32_t half_height = (unit / 2) / 6;
  const int t = title_strip_height(box.height(), unit);
  const int32_t x = (box.left + box.right) / 2 + miniature_offset(map_x, unit);
  // The centre lies midway between the strip's lower edge and 2 pixels above the box bottom, the
  // same span miniature_clip leaves visible.
  const int32_t y = (box.top + t + box.bottom - 2) / 2 + miniature_offset(map_y, unit);
  return {x - half_width, y - half_height, x + half_width, y + half_height};
}

MapRect miniature_clip(const MapRect& box, int unit) {
  const int t = title_strip_height(box.height(), unit);
  return {box.left, box.top + t, box.right, box.bottom - 2};
}

MapRect focus_frame(MapPoint origin, int unit) {
  const int32_t b = box_half_width(unit);
  // At unit 40, b is 35, so the frame is 420 wide and 192 high before its top moves down by the
  // 12-pixel strip.
  MapRect frame{origin.x - 6 * b, origin.y - 3 * (b - 3), origin.x + 6 * b, origin.y + 3 * (b - 3)};
  frame.top += base_title_strip_height(unit);
  return frame;
}

void MapLayout::lay_out(const SpaceStore& spaces, int16_t focus, int unit, MapPoint origin) {
  // Only the entries set by the previous layout are zeroed, which avoids clearing the whole table.
  // This must come before marked_ is emptied, or old places would survive and point into the
  // rebuilt vectors.
  for (int16_t s : marked_) {
    if (static_cast<std::size_t>(s) < place_of_space_.size()) place_of_space_[static_cast<std::size_t>(s)] = 0;
  }
  marked_.clear();
  place_of_space_.resize(static_cast<std::size_t>(spaces.count()), 0);
  boxes_.clear();
  miniatures_.clear();
  focus_ = spaces.valid(focus) ? focus : -1;
  unit_ = unit;
  origin_ = origin;
  frame_ = focus_frame(origin, unit);
  if (focus_ < 0) return;

  const bool with_miniatures = miniatures_shown(unit);
  const int t = title_strip_height(box_height(unit), unit);
  // The walk takes at most as many steps as there are spaces, so a sibling chain that loops still
  // ends.
  int guard = spaces.count();
  for (int16_t child = spaces.node_at(focus_).first_child; spaces.valid(child) && guard-- > 0;
       child = spaces.node_at(child).next_sibling) {
    const WritingSpace& record = spaces.record_at(child);
    MapBox box;
    box.space = child;
    box.rect = box_rect(origin, record.map_x, record.map_y, unit);
    box.title_strip = t;
    box.first_miniature = static_cast<int>(miniatures_.size());
    const int box_position = static_cast<int>(boxes_.size());
    // One signed number holds both kinds of place: box position + 1 when positive, -(miniature
    // position) - 1 when negative, and 0 for not laid out.
    place_of_space_[static_cast<std::size_t>(child)] = box_position + 1;
    marked_.push_back(child);
    if (with_miniatures) {
      const MapRect clip = miniature_clip(box.rect, unit);
      int inner_guard = spaces.count();
      for (int16_t inner = spaces.node_at(child).first_child; spaces.valid(inner) && inner_guard-- > 0;
           inner = spaces.node_at(inner).next_sibling) {
        const WritingSpace& inner_record = spaces.record_at(inner);
        MapMiniature miniature;
        miniature.space = inner;
        miniature.box = box_position;
        miniature.full = miniature_rect(box.rect, inner_record.map_x, inner_record.map_y, unit);
        // A miniature clipped away entirely stays in the list with an empty rect; view_mark then
        // reports 0 for it, although miniature_of still finds it.
        miniature.rect = intersect(miniature.full, clip);
        place_of_space_[static_cast<std::size_t>(inner)] = -static_cast<int32_t>(miniatures_.size()) - 1;
        marked_.push_back(inner);
        miniatures_.push_back(miniature);
      }
    }
    // A box's miniatures are appended together before the next box starts, so a first index and a
    // count are enough to find them.
    box.miniature_count = static_cast<int>(miniatures_.size()) - box.first_miniature;
    boxes_.push_back(box);
  }
}

int MapLayout::box_of(int16_t space) const {
  if (space < 0 || static_cast<std::size_t>(space) >= place_of_space_.size()) return -1;
  const int32_t place = place_of_space_[static_cast<std::size_t>(space)];
  return place > 0 ? place - 1 : -1;
}

int MapLayout::miniature_of(int16_t space) const {
  if (space < 0 || static_cast<std::size_t>(space) >= place_of_space_.size()) return -1;
  const int32_t place = place_of_space_[static_cast<std::size_t>(space)];
  return place < 0 ? -place - 1 : -1;
}

int MapLayout::view_mark(int16_t space) const {
  if (box_of(space) >= 0) return 1;
  const int m = miniature_of(space);
  if (m >= 0 && !miniatures_[static_cast<std::size_t>(m)].rect.empty()) return 2;
  return 0;
}

MapRect MapLayout::view_rect(int16_t space) const {
  const int b = box_of(space);
  if (b >= 0) return boxes_[static_cast<std::size_t>(b)].rect;
  const int m = miniature_of(space);
  if (m >= 0) return miniatures_[static_cast<std::size_t>(m)].rect;
  return {};
}

}  // namespace qm
