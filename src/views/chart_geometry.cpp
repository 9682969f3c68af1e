// The chart's layout and rules. Walks over the tree keep their own stacks and a visited mark
// per space (see the invariants in the header), and every length is 32-bit.
#include "views/chart_geometry.h"

#include <algorithm>
#include <cmath>

#include "commands/command_numbers.h"

namespace qm {

namespace {

// Lays a tree of spaces out as a chart growing to the right, one column per level and one row per
// leaf, with each parent centred on the band its children share. Spaces are collected in paint
// order, measured from the leaves back, then placed from the focus outward. ChartLayout keeps the
// result of lay_out, and hit tests, connectors and drops read it, so it has to be laid out again
// after the tree changes. The free functions turn pointer positions and commands into places,
// steps, moves, scroll positions and print pages.
constexpr std::array<ChartMetrics, 4> kChartMetrics{{
    {5, 5, 10, 4},
    {75, 10, 10, 4},
    {110, 13, 12, 4},
    {150, 16, 15, 4},
}};

// The children of a node in order, at most `limit` of them (a damaged sibling list cannot run
// on for ever).
template <typename Visit>
void for_each_child(const SpaceStore& spaces, int16_t parent, Visit visit) {
  int16_t child = spaces.node_at(parent).first_child;
  for (int16_t n = 0; spaces.valid(child) && n < spaces.count(); ++n) {
    visit(child);
    // The link is read after the visit, so a visitor must not move the child it is given; the ones
    // here only read the store.
    child = spaces.node_at(child).next_sibling;
  }
}

// The spaces below `top` (itself first) in paint order, each once.
std::vector<int16_t> subtree_in_paint_order(const SpaceStore& spaces, int16_t top) {
  std::vector<int16_t> order;
  if (!spaces.valid(top)) return order;
  std::vector<uint8_t> seen(static_cast<std::size_t>(spaces.count()), 0);
  std::vector<int16_t> stack{top};
  std::vector<int16_t> children;
  while (!stack.empty()) {
    const int16_t space = stack.back();
    stack.pop_back();
    // Children are tested before they are pushed as well, but a space can be on the stack twice
    // when damaged links name it twice, so it is tested again here. This also ends the walk on a
    // cycle.
    if (seen[static_cast<std::size_t>(space)]) continue;
    seen[static_cast<std::size_t>(space)] = 1;
    order.push_back(space);
    children.clear();
    for_each_child(spaces, space, [&](int16_t child) {
      if (!seen[static_cast<std::size_t>(child)]) children.push_back(child);
    });
    // Pushed in reverse so that the first child is popped first: children 2, 5, 7 go on as 7, 5,
    // 2, and the whole branch of 2 is listed before 5.
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
  return order;
}

// Leaf counts and depths of every space in `order` (paint order), by index, from the last
// space back to the first, so that children are measured before their parents.
void measure(const SpaceStore& spaces, const std::vector<int16_t>& order, std::vector<int32_t>& leaves,
             std::vector<int32_t>* depths, const std::vector<uint8_t>& in_order) {
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const int16_t space = *it;
    int32_t leaf_sum = 0;
    int32_t deepest = 0;
    for_each_child(spaces, space, [&](int16_t child) {
      if (!in_order[static_cast<std::size_t>(child)]) return;
      leaf_sum += leaves[static_cast<std::size_t>(child)];
      if (depths) deepest = std::max(deepest, (*depths)[static_cast<std::size_t>(child)]);
    });
    // A space without children takes one row itself; otherwise it takes the rows of its children.
    // With one childless child and one that has three leaves, the parent counts 4.
    leaves[static_cast<std::size_t>(space)] = leaf_sum > 0 ? leaf_sum : 1;
    if (depths) (*depths)[static_cast<std::size_t>(space)] = 1 + deepest;
  }
}

}  // namespace

// Brings a stored number outside 0 to 3 to the nearest size, so 7 becomes 3 and -1 becomes 0.
// chart_metrics passes its argument through here, which keeps the table index in range.
int chart_size_code(int stored) { return std::clamp(stored, 0, 3); }

ChartMetrics chart_metrics(int size_code) { return kChartMetrics[static_cast<std::size_t>(chart_size_code(size_code))]; }

TreeMeasures tree_measures(const SpaceStore& spaces, int16_t top) {
  if (!spaces.valid(top)) return {};
  const std::vector<int16_t> order = subtree_in_paint_order(spaces, top);
  const auto count = static_cast<std::size_t>(spaces.count());
  std::vector<uint8_t> in_order(count, 0);
  for (int16_t space : order) in_order[static_cast<std::size_t>(space)] = 1;
  // Indexed by space number, not by position in the order, so they need room for the whole store
  // even when the branch is small.
  std::vector<int32_t> leaves(count, 0), depths(count, 0);
  measure(spaces, order, leaves, &depths, in_order);
  return {leaves[static_cast<std::size_t>(top)], depths[static_cast<std::size_t>(top)]};
}

void ChartLayout::clear() {
  focus_ = -1;
  half_range_ = 0;
  horizontal_max_ = 0;
  order_.clear();
  by_index_.clear();
  // The marks are zeroed but keep their number, and old rectangles stay in boxes_. That does no
  // harm because box() answers with an empty rectangle for a space that is not marked.
  std::fill(shown_.begin(), shown_.end(), 0);
}

void ChartLayout::lay_out(const SpaceStore& spaces, int16_t focus, int size_code, MapSize client) {
  metrics_ = chart_metrics(size_code);
  const auto count = static_cast<std::size_t>(std::max<int16_t>(spaces.count(), 0));
  shown_.assign(count, 0);
  boxes_.resize(count);
  clear();
  if (!spaces.valid(focus)) return;
  focus_ = focus;
  order_ = subtree_in_paint_order(spaces, focus);
  for (int16_t space : order_) shown_[static_cast<std::size_t>(space)] = 1;
  std::vector<int32_t> leaves(count, 0), depths(count, 0);
  measure(spaces, order_, leaves, &depths, shown_);

  const int32_t W = metrics_.box_width, H = metrics_.box_height;
  const int32_t G = metrics_.horizontal_gap, V = metrics_.vertical_gap;
  // Half the height of all rows. Three leaves with H + V = 14 make 42, so the half is 21.
  half_range_ = leaves[static_cast<std::size_t>(focus)] * (V + H) / 2;
  // The width of all columns beyond what the window shows, or 0 when they fit: W + G = 85 and
  // depth 4 in a window 300 wide leave 40 to scroll.
  horizontal_max_ = std::max(0, (W + G) * depths[static_cast<std::size_t>(focus)] - client.width);

  // The bands of the spaces still to place; a band's children are placed when it is.
  std::vector<MapRect> bands(count);
  // The focus band is centred on the middle of the window, so at vertical scroll 0 the focus box
  // is at mid-height. With a window 300 high and a half of 21 the band runs from 129 to 171.
  bands[static_cast<std::size_t>(focus)] = {0, client.height / 2 - half_range_, horizontal_max_,
                                            client.height / 2 + half_range_};
  // Paint order places every parent before its children.
  for (int16_t space : order_) {
    const MapRect band = bands[static_cast<std::size_t>(space)];
    MapRect box;
    box.left = band.left;
    box.right = box.left + W;
    // Centres the box in its band: for 129 to 171 and H = 10 the middle is 150 and the box runs
    // from 145 to 155.
    box.top = (band.top + band.bottom) / 2 - H / 2;
    box.bottom = box.top + H;
    boxes_[static_cast<std::size_t>(space)] = box;
    int32_t f = band.top;
    for_each_child(spaces, space, [&](int16_t child) {
      if (!shown_[static_cast<std::size_t>(child)]) return;
      // Children share out the parent's band from the top down, each by its leaf count. In the
      // band from 129 to 171, a child with one leaf gets 129 to 143 and one with two leaves gets
      // 143 to 171, so branches do not overlap.
      const int32_t height = leaves[static_cast<std::size_t>(child)] * (V + H);
      bands[static_cast<std::size_t>(child)] = {box.right + G, f, band.right, f + height};
      f += height;
    });
  }
  by_index_ = order_;
  std::sort(by_index_.begin(), by_index_.end());
}

MapScrollRanges ChartLayout::ranges() const { return {{0, horizontal_max_}, {-half_range_, half_range_}}; }

// The bounds are tested before the mark is read, so the call also works before the first layout
// and for a space added to the store since the last one.
bool ChartLayout::shown(int16_t space) const {
  return space >= 0 && static_cast<std::size_t>(space) < shown_.size() && shown_[static_cast<std::size_t>(space)];
}

MapRect ChartLayout::box(int16_t space) const { return shown(space) ? boxes_[static_cast<std::size_t>(space)] : MapRect{}; }

MapRect ChartLayout::area() const {
  if (order_.empty()) return {};
  MapRect all = boxes_[static_cast<std::size_t>(order_.front())];
  for (int16_t space : order_) {
    const MapRect& b = boxes_[static_cast<std::size_t>(space)];
    all.left = std::min(all.left, b.left);
    all.top = std::min(all.top, b.top);
    all.right = std::max(all.right, b.right);
    all.bottom = std::max(all.bottom, b.bottom);
  }
  return all;
}

// Takes a point in chart coordinates, that is, with the scroll position already added. The search
// goes by ascending number, so if two boxes hold the point the lower number wins.
int16_t ChartLayout::space_at(MapPoint logical) const {
  for (int16_t space : by_index_) {
    if (boxes_[static_cast<std::size_t>(space)].contains(logical)) return space;
  }
  return -1;
}

std::vector<ChartLine> ChartLayout::connectors(const SpaceStore& spaces, int16_t space, bool box_drawn) const {
  std::vector<ChartLine> lines;
  connectors(spaces, space, box_drawn, lines);
  return lines;
}

// Appends to the list without clearing it, so one list can collect the lines of many spaces. The
// line joining the children is added even when the box is not drawn, since it can reach far above
// and below that box.
void ChartLayout::connectors(const SpaceStore& spaces, int16_t space, bool box_drawn, std::vector<ChartLine>& out) const {
  if (!shown(space) || !spaces.valid(space)) return;
  const MapRect b = box(space);
  const int32_t middle = (b.top + b.bottom) / 2;
  // The vertical line runs half a gap right of the parent, where the children's own left stubs
  // begin: with a gap of 10 both are 5 from the parent's right edge.
  const int32_t half_gap = metrics_.horizontal_gap / 2;
  const TreeNode& node = spaces.node_at(space);
  if (box_drawn) {
    out.push_back({{b.left - half_gap, middle}, {b.left, middle}});
    if (node.child_count > 0) out.push_back({{b.right, middle}, {b.right + half_gap, middle}});
  }
  // A single child needs no vertical line, because its stub meets the parent's at the same height.
  if (node.child_count <= 1) return;
  const int16_t first = node.first_child, last = spaces.last_child(space);
  if (!shown(first) || !shown(last)) return;
  const MapRect f = box(first), l = box(last);
  const int32_t first_middle = (f.top + f.bottom) / 2, last_middle = (l.top + l.bottom) / 2;
  if (first_middle != last_middle) out.push_back({{b.right + half_gap, first_middle}, {b.right + half_gap, last_middle}});
}

std::string ChartLayout::dump() const {
  std::string out;
  for (int16_t space : order_) {
    const MapRect& b = boxes_[static_cast<std::size_t>(space)];
    out += std::to_string(space) + ": " + std::to_string(b.left) + "," + std::to_string(b.top) + "," +
           std::to_string(b.right) + "," + std::to_string(b.bottom) + "\n";
  }
  out += "hh=" + std::to_string(half_range_) + " hmax=" + std::to_string(horizontal_max_) + "\n";
  return out;
}

ChartDropZone chart_drop_zone(const MapRect& box, MapPoint pointer, const ChartMetrics& metrics) {
  const MapPoint centre = box.centre();
  // Measured from the centre, so only the right-hand quarter of the box means a first child: in a
  // box 100 wide, more than 25 right of the middle. Elsewhere the upper half means before and the
  // lower half, centre line included, after.
  if (pointer.x - centre.x > metrics.box_width / 4) return ChartDropZone::FirstChild;
  if (pointer.y < centre.y) return ChartDropZone::PreviousSibling;
  return ChartDropZone::NextSibling;
}

int16_t chart_drop_candidate(const SpaceStore& spaces, const ChartLayout& layout, int16_t dragged, MapPoint pointer) {
  const int16_t target = layout.space_at(pointer);
  // A target inside the dragged branch is refused, because the move would hang the branch below
  // itself.
  if (target < 0 || !spaces.valid(dragged) || spaces.is_within(target, dragged)) return -1;
  return target;
}

std::optional<Place> chart_drop_place(const SpaceStore& spaces, const ChartLayout& layout, int16_t dragged,
                                      MapPoint pointer) {
  const int16_t target = chart_drop_candidate(spaces, layout, dragged, pointer);
  if (target < 0) return std::nullopt;
  switch (chart_drop_zone(layout.box(target), pointer, layout.metrics())) {
    case ChartDropZone::FirstChild: return Place{PlaceKind::FirstChild, target};
    case ChartDropZone::PreviousSibling: return Place{PlaceKind::Before, target};
    case ChartDropZone::NextSibling: return Place{PlaceKind::After, target};
  }
  return std::nullopt;
}

std::optional<ChartStep> chart_step(const SpaceStore& spaces, int16_t focus, int16_t selected, int command) {
  if (!spaces.valid(selected)) return std::nullopt;
  const TreeNode& node = spaces.node_at(selected);
  int16_t next = -1;
  switch (command) {
    case commands::kSelectPrevious: next = spaces.previous_sibling(selected); break;
    case commands::kSelectParent:
      next = node.parent;
      // Stepping up from the focus takes the focus along, so that the new selection is still part
      // of the chart. At the top there is no valid parent, and the focus is left alone.
      if (spaces.valid(next) && selected == focus) focus = next;
      break;
    case commands::kSelectFirstChild: next = node.first_child; break;
    case commands::kSelectNext: next = node.next_sibling; break;
    default: return std::nullopt;
  }
  if (!spaces.valid(next)) return std::nullopt;
  return ChartStep{focus, next};
}

// The first command takes the siblings after the selected space as its last children; the second
// gives its children to its parent, at the end of the list. Both take from the front and append,
// so order is kept: with A selected among A, B, C, first B and then C go below A. It stops at the
// first move that fails and returns how many succeeded.
int chart_restructure(Document& document, int16_t selected, int command) {
  SpaceStore& spaces = document.spaces;
  if (!spaces.valid(selected) || spaces.is_root(selected)) return 0;
  int moved = 0;
  // Each move takes one space away from the list the loop walks, so the count bounds it.
  for (int16_t n = 0; n < spaces.count(); ++n) {
    // Looked up on every turn, as the move before it changes which sibling or child comes next.
    const TreeNode& node = spaces.node_at(selected);
    bool done = false;
    if (command == commands::kChartRestructureFirst) {
      done = !spaces.valid(node.next_sibling) ||
             !move_space(document, node.next_sibling, Place{PlaceKind::LastChild, selected});
    } else if (command == commands::kChartRestructureSecond) {
      done = !spaces.valid(node.first_child) || !spaces.valid(node.parent) ||
             !move_space(document, node.first_child, Place{PlaceKind::LastChild, node.parent});
    } else {
      done = true;
    }
    if (done) break;
    ++moved;
  }
  return moved;
}

ChartScrollSteps chart_scroll_steps(const ChartMetrics& metrics, MapSize client) {
  ChartScrollSteps steps{};
  steps.horizontal_line = metrics.box_width + metrics.horizontal_gap;
  const int32_t half = (client.width - 10) / 2;
  // A line step is one column, but at most half the usable width: in a window 110 wide a column of
  // 85 is cut to 50. Page steps leave 10 pixels across, or one box height down, of the old view
  // visible.
  if (half < steps.horizontal_line) steps.horizontal_line = half;
  steps.horizontal_page = client.width - 10;
  steps.vertical_line = metrics.box_height;
  steps.vertical_page = client.height - metrics.box_height;
  return steps;
}

MapPoint chart_drag_scroll(MapPoint scroll, MapPoint pointer, MapSize client, const ChartMetrics& metrics,
                           const MapScrollRanges& ranges) {
  MapPoint to = scroll;
  // The pointer is in window coordinates here, unlike in the drop functions. A position equal to
  // the width is already outside, since the last pixel is width - 1. Both axes can move at once,
  // and the result is held within the ranges.
  if (pointer.x >= client.width) to.x += metrics.box_width;
  else if (pointer.x < 0) to.x -= metrics.box_width;
  if (pointer.y >= client.height) to.y += client.height / 3;
  else if (pointer.y < 0) to.y -= client.height / 3;
  return {ranges.horizontal.clamp(to.x), ranges.vertical.clamp(to.y)};
}

ChartLocate chart_locate(const MapRect& box, MapPoint scroll, MapSize client, const MapScrollRanges& ranges) {
  const MapPoint centre = box.centre();
  ChartLocate locate;
  // The target centres the box as far as the ranges allow and is filled in even when the box is
  // wholly visible and no scrolling is called for.
  locate.target = {ranges.horizontal.clamp(centre.x - client.width / 2),
                   ranges.vertical.clamp(centre.y - client.height / 2)};
  const bool inside = box.left >= scroll.x && box.top >= scroll.y && box.right <= scroll.x + client.width &&
                      box.bottom <= scroll.y + client.height;
  locate.scrolls = !inside;
  return locate;
}

ChartPrintPlan chart_print_plan(const MapRect& area, const MapRect& printable, int margin, int dots_per_inch) {
  ChartPrintPlan plan;
  const MapRect page{printable.left + margin, printable.top + margin, printable.right - margin,
                     printable.bottom - margin};
  if (area.empty() || page.empty() || dots_per_inch <= 0) return plan;
  // One chart unit prints as at most 1/72 inch, and smaller when the chart would be wider than the
  // page: 1000 units on a page 4800 dots wide give 4.8 dots each, even at 600 dots per inch.
  plan.factor = std::min(dots_per_inch / 72.0, double(page.width()) / area.width());
  // Height 1000 at factor 5 on a page 2500 high gives 2 + 1 = 3 pages, with slices of 334, 334 and
  // 332. The loop below stops at the latest when a slice is one unit high.
  int64_t count = static_cast<int64_t>(area.height() * plan.factor / page.height()) + 1;
  // Slices are rounded up, the last taking what is left; one more page when a rounded slice
  // would not fit.
  auto slice_of = [&](int64_t n) { return (area.height() + n - 1) / n; };
  while (count < area.height() && std::lround(slice_of(count) * plan.factor) > page.height()) ++count;
  const auto slice = static_cast<int32_t>(slice_of(count));
  // Goes by slice height and not by count, because rounding up can use the area up sooner: height
  // 10 in 6 parts has slices of 2 and fills only 5 pages.
  for (int32_t top = area.top; top < area.bottom; top += slice) {
    ChartPrintPage p;
    p.source = {area.left, top, area.right, std::min(area.bottom, top + slice)};
    p.target = {page.left, page.top, page.left + static_cast<int32_t>(std::lround(area.width() * plan.factor)),
                page.top + static_cast<int32_t>(std::lround(p.source.height() * plan.factor))};
    plan.pages.push_back(p);
  }
  return plan;
}

}  // namespace qm
