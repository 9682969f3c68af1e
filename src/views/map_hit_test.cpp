// Hit testing of boxes and miniatures: the last hit in drawing order wins, as the boxes drawn
// later lie on top.
#include "views/map_hit_test.h"

namespace qm {

// Walks the boxes without stopping early, so a later overlapping box overwrites all that `take`
// stored before, a miniature included.
MapHit hit_test_map(const MapLayout& layout, MapPoint point, bool with_miniatures) {
  MapHit hit;
  const int unit = layout.unit();
  auto take = [&](int16_t space, const MapRect& rect, bool miniature) {
    hit.space = space;
    hit.rect = rect;
    hit.miniature = miniature;
    // The strip is measured on the rectangle passed in. For a miniature that is the clipped one,
    // so its height and top after clipping decide.
    hit.part = point.y - rect.top < title_strip_height(rect.height(), unit) ? BoxPart::TitleStrip : BoxPart::Body;
  };
  const std::vector<MapMiniature>& miniatures = layout.miniatures();
  for (const MapBox& box : layout.boxes()) {
    // A miniature's rectangle is clipped to its box, so skipping the box loses none of its
    // miniatures.
    if (!box.rect.contains(point)) continue;
    take(box.space, box.rect, false);
    if (!with_miniatures) continue;
    for (int k = 0; k < box.miniature_count; ++k) {
      const MapMiniature& miniature = miniatures[static_cast<std::size_t>(box.first_miniature + k)];
      if (!miniature.rect.empty() && miniature.rect.contains(point)) take(miniature.space, miniature.rect, true);
    }
  }
  return hit;
}

// Any hit space outranks a nearby link end.
std::string map_status_text(const MapHit& hit, bool near_link_end, std::string_view title) {
  if (hit.space >= 0 && hit.part == BoxPart::TitleStrip) return std::string(title) + ": Double-click to open text window";
  if (hit.space >= 0) return std::string(title) + ": Double-click to focus inside this space";
  if (near_link_end) return ": Click to view links";
  return std::string(title);
}

}  // namespace qm
