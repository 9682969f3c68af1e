// Dropping a dragged space: into another space (it becomes a miniature where it was released)
// or within the map, in both cases placed among the new parent's children in reading order,
// and creating a space at a point, which is a drop of the new space.
#pragma once

#include <cstdint>
#include <optional>

#include "store/document.h"
#include "views/map_geometry.h"

namespace qm {

struct MapSize {
  int32_t width = 0;
  int32_t height = 0;
};

// What a drop needs of the pointer operation.
struct DropRequest {
  int16_t space = -1;   // the dragged space
  int16_t target = -1;  // the drop target's space, -1 none
  MapPoint pointer;     // logical coordinates, already clamped to the client area
  MapPoint grab;        // grab offset
  MapSize client;
};

struct MapPosition {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const MapPosition&) const = default;
};

// The new parent: the target, the space's own parent when dropped on itself, the focus when
// there is no target.
int16_t drop_parent(const SpaceStore& spaces, int16_t focus, const DropRequest& request);
// The map position the drop gives (the image's centre in the new parent's map); nothing when
// the half size e (u, or u / 6 inside a box) is 0 or less, or the target is not shown. A space
// dropped on itself whose parent is the focus is placed like a drop with no target.
std::optional<MapPosition> drop_position(const MapLayout& layout, const SpaceStore& spaces,
                                         const DropRequest& request);
// The child the space goes after in the parent's reading order, -1 for first: walking the
// children (the space itself skipped), s comes before when r(s) + 1 < r, or r >= r(s) - 1 and
// s.x < x, with r = y >> 15 (half units); the walk stops at the first that does not.
int16_t reading_order_anchor(const SpaceStore& spaces, int16_t parent, int16_t space, MapPosition position);

struct DropResult {
  bool done = false;
  int16_t parent = -1;  // the space's parent after the drop
  MapPosition position;
};
// Carries a drop out: moves the space (unless it is the focus) to its reading-order place
// among the new parent's children and stores its map position. The caller lays out again,
// recomputes the scroll ranges and selects the space. Nothing when the position cannot be
// computed or the move is refused (a space dropped into itself).
DropResult drop_space(Document& document, const MapLayout& layout, const DropRequest& request);

// The grab offset that centres a new box on the pointer: (-u, -u / 2).
MapPoint centring_grab(int unit);
// Creates "Untitled" inside the focus and drops it at the pointer with no target. Returns the
// new space (-1 when the store refused it). The caller opens its Title dialog, selects it and
// recomputes the scroll ranges.
int16_t create_space_at(Document& document, const MapLayout& layout, MapPoint pointer, MapPoint grab, MapSize client);

}  // namespace qm
