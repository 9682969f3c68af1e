// The link cache of a map view: for every link with an end among the shown boxes, where the
// line leaves and enters, its cubic curve and 25 samples, the label point, the colour role
// and the arrow heads, so that painting never recomputes a curve. One cache per view.
//
// Routing rules in brief (u the scale unit, m = 5u/48 the arrow length, f = 10u/48 the stub):
// a link with only its source shown leaves the bottom centre as a stub of f pixels; with only
// its destination shown it arrives at the top centre; with both it leaves and enters through
// the edges its direction favours, and ends m short of the destination box so that the arrow
// head's tip touches the box.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/document.h"
#include "views/map_geometry.h"

namespace qm {

enum class BoxSide : int16_t { Left = 0, Top = 1, Right = 2, Bottom = 3 };
enum class ArrowDirection { Down, Up, Right, Left };

inline constexpr int kLinkSamples = 25;
inline constexpr int kLabelSample = 12;
inline constexpr int16_t kVerticalEnd = 99;

struct CurvePoint {
  double x = 0;
  double y = 0;
  bool operator==(const CurvePoint&) const = default;
};

// The route of one link.
struct LinkRoute {
  int16_t ends_shown = 0;  // 1 only the source is a box, 2 only the destination, 3 both
  MapPoint start;
  MapPoint end;
  int16_t start_vertical = 0;  // 99 through a top or bottom edge, else 0
  int16_t end_vertical = 0;
  BoxSide end_side = BoxSide::Left;
  std::array<CurvePoint, 4> control{};  // both ends shown only
  MapPoint label;                       // sample 12
  std::array<MapPoint, kLinkSamples> samples{};
};

// Routes a link between two boxes (either may be absent for ends 1 and 2).
LinkRoute route_link(int16_t ends_shown, const MapRect& source, const MapRect& destination, int unit);
// The four control points of a route whose start, end and vertical flags are set.
std::array<CurvePoint, 4> control_points(const LinkRoute& route);
// Sample 0 = P0, samples 1..23 the curve at k / 25 (coordinates truncated toward zero),
// sample 24 = P3.
std::array<MapPoint, kLinkSamples> curve_samples(const std::array<CurvePoint, 4>& control);

// A filled four-corner arrow head at (x, y): half width 3u/48, length 5u/48; nothing when the
// half width is 0 or less.
std::optional<std::array<MapPoint, 4>> arrow_head(MapPoint at, ArrowDirection direction, int unit);
// The head that makes a line entering that side of a box touch it with its tip.
ArrowDirection arrow_into(BoxSide side);

// The colour role of a link: "Guard link" with a guard field, "Link" without a source text
// anchor (anchor start below 0 or length 0 or less), else "Text link".
ColourRole link_colour_role(const LinkRecord& record, bool has_guard);

// What a cached link draws.
struct CachedLink {
  int16_t link = -1;  // link number
  int16_t source = -1;
  int16_t destination = -1;
  bool drawn = false;  // both ends found and not the same space
  ColourRole role = ColourRole::Link;
  std::string path;  // display set; the label when both ends are shown and it is not empty
  LinkRoute route;
  // The polyline drawn: the 25 samples for ends 3; a vertical stub for 1 and 2.
  std::vector<MapPoint> line() const;
  // Where the arrow head goes and which way it points.
  MapPoint head_point(int unit) const;
  ArrowDirection head_direction() const;
};

class MapLinkCache {
 public:
  // Rebuilds the cache for a layout: the links with a box of this map at one end, in link
  // order. Linear in the links touching the focus's children (found through the link table's
  // source and destination index); lookups of the far ends through the identity index. False
  // when memory for the cache was refused while the document has links: the alert "Map view"
  // / "Memory is very short; part of the map cannot be drawn." has been shown and the cache is
  // empty.
  bool rebuild(Document& document, const MapLayout& layout);
  void clear() { links_.clear(); }

  const std::vector<CachedLink>& links() const { return links_; }
  // The cached links whose start or end lies within s = max(5, 8u/48) pixels of the point
  // (a square of side 2s, left and top edges included), in link order.
  std::vector<int16_t> links_near(MapPoint point, int unit) const;

 private:
  std::vector<CachedLink> links_;
};

// The label font's character height for links: u / 4.
int link_label_height(int unit);

}  // namespace qm
