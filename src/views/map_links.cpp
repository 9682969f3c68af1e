// Link cache of a map: routing, curves, samples, arrow heads and colour roles.
#include "views/map_links.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "store/character_sets.h"

namespace qm {
namespace {

// Gives the middle of an edge, halved as in MapRect::centre. Right and Bottom return the
// rectangle's exclusive edge, one pixel past the last one inside.
MapPoint side_point(const MapRect& box, BoxSide side) {
  switch (side) {
    case BoxSide::Left: return {box.left, (box.top + box.bottom) / 2};
    case BoxSide::Top: return {(box.left + box.right) / 2, box.top};
    case BoxSide::Right: return {box.right, (box.top + box.bottom) / 2};
    case BoxSide::Bottom: return {(box.left + box.right) / 2, box.bottom};
  }
  return {};
}

bool vertical(BoxSide side) { return side == BoxSide::Top || side == BoxSide::Bottom; }

CurvePoint lerp(CurvePoint a, CurvePoint b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

}  // namespace

// Both inner points use the same spot a third of the way from start to end. From (0, 0) to (300,
// 90) it is (100, 30): two vertical ends give (0, 30) and (300, 30), two horizontal ones (100, 0)
// and (100, 90). An inner point shares x or y with its end, so the curve leaves and arrives square
// to the box edge.
std::array<CurvePoint, 4> control_points(const LinkRoute& route) {
  const int32_t x0 = route.start.x, y0 = route.start.y, x3 = route.end.x, y3 = route.end.y;
  const int32_t third_x = (2 * x0 + x3) / 3;
  const int32_t third_y = (2 * y0 + y3) / 3;
  std::array<CurvePoint, 4> p{};
  p[0] = {double(x0), double(y0)};
  p[3] = {double(x3), double(y3)};
  p[1] = route.start_vertical ? CurvePoint{double(x0), double(third_y)} : CurvePoint{double(third_x), double(y0)};
  p[2] = route.end_vertical ? CurvePoint{double(x3), double(third_y)} : CurvePoint{double(third_x), double(y3)};
  return p;
}

// The two end samples are copied from the control points, not computed, so the polyline starts and
// stops exactly on the route. The label's sample 12 lies at t = 12 / 25 = 0.48.
std::array<MapPoint, kLinkSamples> curve_samples(const std::array<CurvePoint, 4>& control) {
  std::array<MapPoint, kLinkSamples> samples{};
  samples[0] = {static_cast<int32_t>(control[0].x), static_cast<int32_t>(control[0].y)};
  for (int k = 1; k < kLinkSamples - 1; ++k) {
    const double t = k / 25.0;
    // Repeated interpolation: three points on the control polygon, then two between those, then
    // one, which lies on the cubic at t.
    const CurvePoint a = lerp(control[0], control[1], t);
    const CurvePoint b = lerp(control[1], control[2], t);
    const CurvePoint c = lerp(control[2], control[3], t);
    const CurvePoint d = lerp(a, b, t);
    const CurvePoint e = lerp(b, c, t);
    const CurvePoint f = lerp(d, e, t);
    samples[static_cast<std::size_t>(k)] = {static_cast<int32_t>(f.x), static_cast<int32_t>(f.y)};
  }
  samples[kLinkSamples - 1] = {static_cast<int32_t>(control[3].x), static_cast<int32_t>(control[3].y)};
  return samples;
}

// At u = 48 m is 5 and f is 10; at u = 24 integer division gives 2 and 5. The early returns leave
// control, samples and label at their defaults, so a reader must check ends_shown before using
// them.
LinkRoute route_link(int16_t ends_shown, const MapRect& source, const MapRect& destination, int unit) {
  const int32_t m = 5 * unit / 48;
  const int32_t f = 10 * unit / 48;
  LinkRoute route;
  route.ends_shown = ends_shown;
  if (ends_shown == 1) {
    route.start = side_point(source, BoxSide::Bottom);
    route.start_vertical = kVerticalEnd;
    route.end = {route.start.x, route.start.y + f};
    route.end_side = BoxSide::Top;
    return route;
  }
  if (ends_shown == 2) {
    route.end = side_point(destination, BoxSide::Top);
    route.end_vertical = kVerticalEnd;
    route.start = {route.end.x, route.end.y - f};
    route.end_side = BoxSide::Top;
    return route;
  }
  // An unknown value keeps its ends_shown with a default route, for which CachedLink::line returns
  // no points.
  if (ends_shown != 3) return route;

  const MapPoint from = source.centre();
  const MapPoint to = destination.centre();
  const int32_t dx = to.x - from.x, dy = to.y - from.y;
  const int32_t ax = std::abs(dx), ay = std::abs(dy);
  BoxSide leave, enter;
  // Leaves through top or bottom when the vertical distance exceeds half the horizontal one: dx =
  // 100, dy = 60 gives 50 < 60, so Bottom. Here dy cannot be 0, so dy < 1 means upwards.
  if (ax / 2 < ay) {
    leave = dy < 1 ? BoxSide::Top : BoxSide::Bottom;
    // Nearly stacked or far apart boxes are joined through facing edges, others round a corner. At
    // u = 48 the limits are ax < 58 and ay > 96, so dx = 100, dy = 60 enters through Left.
    if (ax < unit + 2 * m || ay > 2 * unit) {
      enter = leave == BoxSide::Top ? BoxSide::Bottom : BoxSide::Top;
    } else {
      enter = dx > 0 ? BoxSide::Left : BoxSide::Right;
    }
  } else {
    // Boxes with the same centre also come here: dx = 0 picks Left and ay = 0 then picks Right.
    leave = dx < 1 ? BoxSide::Left : BoxSide::Right;
    // The same choice turned sideways. At u = 48 the limits are ay < 34 and ax > 144, so dx = 120,
    // dy = 40 leaves through Right and enters through Top.
    if (ay < unit / 2 + 2 * m || ax > 3 * unit) {
      enter = leave == BoxSide::Left ? BoxSide::Right : BoxSide::Left;
    } else {
      enter = dy > 0 ? BoxSide::Top : BoxSide::Bottom;
    }
  }
  route.start = side_point(source, leave);
  route.start_vertical = vertical(leave) ? kVerticalEnd : 0;
  route.end = side_point(destination, enter);
  route.end_vertical = vertical(enter) ? kVerticalEnd : 0;
  route.end_side = enter;
  // The end must be pulled back before the control points are computed, or the curve would run on
  // under the arrow head. The distance m equals the head's length in arrow_head.
  switch (enter) {
    case BoxSide::Left: route.end.x -= m; break;
    case BoxSide::Top: route.end.y -= m; break;
    case BoxSide::Right: route.end.x += m; break;
    case BoxSide::Bottom: route.end.y += m; break;
  }
  route.control = control_points(route);
  route.samples = curve_samples(route.control);
  route.label = route.samples[kLabelSample];
  return route;
}

// The first corner is the notch at the line's end; the tip lies l ahead of it and the two barbs a
// behind and a to the side. Down from (100, 100) at u = 48 gives (103, 97), (100, 105) and (97,
// 97). Below u = 16 the half width truncates to 0 and there is no head.
std::optional<std::array<MapPoint, 4>> arrow_head(MapPoint at, ArrowDirection direction, int unit) {
  const int32_t a = 3 * unit / 48;
  const int32_t l = 5 * unit / 48;
  if (a <= 0) return std::nullopt;
  const int32_t x = at.x, y = at.y;
  switch (direction) {
    case ArrowDirection::Down: return std::array<MapPoint, 4>{{{x, y}, {x + a, y - a}, {x, y + l}, {x - a, y - a}}};
    case ArrowDirection::Up: return std::array<MapPoint, 4>{{{x, y}, {x + a, y + a}, {x, y - l}, {x - a, y + a}}};
    case ArrowDirection::Right: return std::array<MapPoint, 4>{{{x, y}, {x - a, y - a}, {x + l, y}, {x - a, y + a}}};
    case ArrowDirection::Left: return std::array<MapPoint, 4>{{{x, y}, {x + a, y - a}, {x - l, y}, {x + a, y + a}}};
  }
  return std::nullopt;
}

ArrowDirection arrow_into(BoxSide side) {
  switch (side) {
    case BoxSide::Left: return ArrowDirection::Right;
    case BoxSide::Top: return ArrowDirection::Down;
    case BoxSide::Right: return ArrowDirection::Left;
    case BoxSide::Bottom: return ArrowDirection::Up;
  }
  return ArrowDirection::Down;
}

// The guard test comes first, so a guarded link gets the guard colour even when it has a text
// anchor.
ColourRole link_colour_role(const LinkRecord& record, bool has_guard) {
  if (has_guard) return ColourRole::GuardLink;
  if (record.anchor_start < 0 || record.anchor_length <= 0) return ColourRole::Link;
  return ColourRole::TextLink;
}

std::vector<MapPoint> CachedLink::line() const {
  if (route.ends_shown == 3) return {route.samples.begin(), route.samples.end()};
  if (route.ends_shown == 1 || route.ends_shown == 2) return {route.start, route.end};
  return {};
}

// With just the destination shown, route_link ends the stub on the box's top edge, so the head is
// moved up by its length here. With both ends shown the route already stops short. A source stub
// carries its head at its free end.
MapPoint CachedLink::head_point(int unit) const {
  if (route.ends_shown == 2) return {route.end.x, route.end.y - 5 * unit / 48};
  return route.end;
}

ArrowDirection CachedLink::head_direction() const {
  return route.ends_shown == 3 ? arrow_into(route.end_side) : ArrowDirection::Down;
}

// Collects link numbers box by box, sorts them, then reads and routes one link at a time. Without
// a focus or links it succeeds with an empty cache before the memory gate is asked.
bool MapLinkCache::rebuild(Document& document, const MapLayout& layout) {
  links_.clear();
  const SpaceStore& spaces = document.spaces;
  const LinkTable& table = document.links;
  const int16_t link_count = table.count();
  if (layout.focus() < 0 || link_count == 0) return true;

  // The links touching a shown box, each once, in link order.
  std::vector<int16_t> numbers;
  // A link between two shown boxes turns up once from each of them; its flag lets it into the list
  // once.
  std::vector<uint8_t> taken;
  bool refused = !document.context.gate.allow();
  if (!refused) {
    try {
      taken.assign(static_cast<std::size_t>(link_count), 0);
      for (const MapBox& box : layout.boxes()) {
        const SpaceIdentity identity = spaces.record_at(box.space).identity();
        for (const std::vector<int16_t>& found : {table.indexes_from(identity), table.indexes_to(identity)}) {
          for (int16_t l : found) {
            if (l >= 0 && l < link_count && !taken[static_cast<std::size_t>(l)]) {
              taken[static_cast<std::size_t>(l)] = 1;
              numbers.push_back(l);
            }
          }
        }
      }
      // Numbers were gathered in box order, so sorting is what restores link order for links() and
      // links_near.
      std::sort(numbers.begin(), numbers.end());
      // At most one entry is added per number, so the vector itself does not grow in the loop
      // below.
      links_.reserve(numbers.size());
    } catch (const std::bad_alloc&) {
      refused = true;
    }
  }
  if (refused) {
    links_.clear();
    document.services().show_alert(AlertLevel::Warning, "Map view",
                                   "Memory is very short; part of the map cannot be drawn.");
    return false;
  }

  const int unit = layout.unit();
  for (int16_t l : numbers) {
    LinkRecord record;
    std::string path, guard;
    // A link that cannot be read is left out and the rebuild still succeeds.
    if (table.read(l, &record, &path, &guard) != LinkReadStatus::Done) continue;
    CachedLink cached;
    cached.link = l;
    cached.source = spaces.index_of(record.source());
    cached.destination = spaces.index_of(record.destination());
    // Adds 1 for a source box and 2 for a destination box, the values route_link expects. A
    // miniature has mark 2 and so counts as not shown.
    const int16_t ends = static_cast<int16_t>((layout.view_mark(cached.source) == 1 ? 1 : 0) +
                                              (layout.view_mark(cached.destination) == 1 ? 2 : 0));
    if (ends == 0) continue;
    // A link from a space to itself stays in the cache with drawn false, and links_near still
    // finds it, as it does not look at that flag.
    cached.drawn = cached.source >= 0 && cached.destination >= 0 && cached.source != cached.destination;
    cached.role = link_colour_role(record, !guard.empty());
    cached.path = CharacterSets::standard().to_display(path);
    // For a single shown end route_link does not read the other rectangle, so that one may be
    // empty.
    cached.route = route_link(ends, layout.view_rect(cached.source), layout.view_rect(cached.destination), unit);
    links_.push_back(std::move(cached));
  }
  return true;
}

// At u = 48 s is 8; at u = 24 it would be 4 and is raised to 5. With both ends shown, the end
// tested is the pulled-back one, not the box edge.
std::vector<int16_t> MapLinkCache::links_near(MapPoint point, int unit) const {
  const int32_t s = std::max(5, unit * 8 / 48);
  const MapRect square{point.x - s, point.y - s, point.x + s, point.y + s};
  std::vector<int16_t> near;
  for (const CachedLink& cached : links_) {
    if (square.contains(cached.route.start) || square.contains(cached.route.end)) near.push_back(cached.link);
  }
  return near;
}

int link_label_height(int unit) { return unit / 4; }

}  // namespace qm
