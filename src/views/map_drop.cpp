// Dropping a space on the map: the image's centre becomes the map position in the new
// parent's map, and the space takes its place in that parent's reading order.
#include "views/map_drop.h"

#include "store/structure_edits.h"

namespace qm {

int16_t drop_parent(const SpaceStore& spaces, int16_t focus, const DropRequest& request) {
  if (request.target < 0) return focus;
  if (request.target == request.space) {
    const std::optional<TreeNode> node = spaces.node(request.space);
    return node ? node->parent : -1;
  }
  return request.target;
}

std::optional<MapPosition> drop_position(const MapLayout& layout, const SpaceStore& spaces,
                                         const DropRequest& request) {
  const int unit = layout.unit();
  const int16_t parent = drop_parent(spaces, layout.focus(), request);
  // The image's place is taken relative to the layout origin when it lands in this map, and
  // as it is when it lands in a box: a space dropped on itself falls back into its own
  // parent's map, the focus's, like a drop with no target.
  int64_t left, top;
  if (parent == layout.focus()) {
    left = int64_t{request.pointer.x} + request.grab.x - request.client.width / 2;
    top = int64_t{request.pointer.y} + request.grab.y - request.client.height / 2;
  } else {
    left = int64_t{request.pointer.x} + request.grab.x / 6;
    top = int64_t{request.pointer.y} + request.grab.y / 6;
  }
  int64_t ox = 0, oy = 0, k = 1, e = unit;
  if (parent != layout.focus()) {
    if (layout.box_of(parent) < 0) return std::nullopt;
    const MapRect box = layout.view_rect(parent);
    ox = (box.left + box.right) / 2;
    oy = (title_strip_height(box.height(), unit) + box.top + box.bottom) / 2;
    k = 6;
    e = unit / 6;
  }
  if (e <= 0 || unit <= 0) return std::nullopt;
  const int64_t y = k * (e / 2 + top - oy) * 65536 / unit;
  const int64_t x = (left + e - ox) * k * 65536 / unit;
  return MapPosition{static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

int16_t reading_order_anchor(const SpaceStore& spaces, int16_t parent, int16_t space, MapPosition position) {
  if (!spaces.valid(parent)) return -1;
  const int32_t r = position.y >> 15;
  int16_t anchor = -1;
  int guard = spaces.count();
  for (int16_t s = spaces.node_at(parent).first_child; spaces.valid(s) && guard-- > 0; s = spaces.node_at(s).next_sibling) {
    if (s == space) continue;
    const WritingSpace& record = spaces.record_at(s);
    const int32_t rs = record.map_y >> 15;
    const bool before = rs + 1 < r || (r >= rs - 1 && record.map_x < position.x);
    if (!before) break;
    anchor = s;
  }
  return anchor;
}

DropResult drop_space(Document& document, const MapLayout& layout, const DropRequest& request) {
  const SpaceStore& spaces = document.spaces;
  DropResult result;
  if (!spaces.valid(request.space)) return result;
  const std::optional<MapPosition> position = drop_position(layout, spaces, request);
  if (!position) return result;
  if (request.space != layout.focus()) {
    const int16_t parent = drop_parent(spaces, layout.focus(), request);
    const int16_t anchor = reading_order_anchor(spaces, parent, request.space, *position);
    const Place place = anchor < 0 ? Place{PlaceKind::FirstChild, parent} : Place{PlaceKind::After, anchor};
    if (!move_space(document, request.space, place)) return result;
  }
  set_map_position(document, request.space, position->x, position->y);
  result.done = true;
  result.parent = spaces.node_at(request.space).parent;
  result.position = *position;
  return result;
}

MapPoint centring_grab(int unit) { return {-unit, -(unit / 2)}; }

int16_t create_space_at(Document& document, const MapLayout& layout, MapPoint pointer, MapPoint grab, MapSize client) {
  if (!document.spaces.valid(layout.focus())) return -1;
  const int16_t space = make_space(document, "Untitled", Place{PlaceKind::LastChild, layout.focus()});
  if (space < 0) return -1;
  drop_space(document, layout, DropRequest{space, -1, pointer, grab, client});
  return space;
}

}  // namespace qm
