// Hit testing of a map: which box or miniature lies under a point and whether the point is on
// its title strip or its body. Link ends are tested by the link cache (map_links.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "views/map_geometry.h"

namespace qm {

enum class BoxPart { None = 0, TitleStrip = 1, Body = 2 };

struct MapHit {
  int16_t space = -1;  // -1 nothing hit
  BoxPart part = BoxPart::None;
  bool miniature = false;
  MapRect rect;  // the hit rectangle (clipped for a miniature)
  bool operator==(const MapHit&) const = default;
};

// Walks the boxes in order: a box containing the point is a hit, and with miniatures counted
// a miniature of it containing the point replaces it; the last hit wins. The part is the title
// strip when the point lies less than the strip height of the hit rectangle below its top.
MapHit hit_test_map(const MapLayout& layout, MapPoint point, bool with_miniatures);

// The status bar text while the pointer moves over the map, with the display title of the
// space under it: "%s: Double-click to open text window" over a title strip, "%s: Double-click
// to focus inside this space" over a body, ": Click to view links" close to a link end (and
// over no box), else the title alone (empty over the background).
std::string map_status_text(const MapHit& hit, bool near_link_end, std::string_view title);

}  // namespace qm
