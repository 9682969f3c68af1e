// The chart of the containment tree, decided without a window: the four chart sizes, the tree
// measures, the layout of the boxes below the focus with its scroll ranges, the connector
// lines, hit tests, drop zones and the place a drop gives, the selection steps of the arrow
// keys, the two restructuring commands, scroll steps, drag scrolling and the print plan.
//
// Invariants of a ChartLayout:
//  - it belongs to one chart: nothing of it is kept in the tree's nodes or the space records,
//    so laying a chart out or scrolling it never marks the document changed and never moves
//    another chart's boxes;
//  - the shown spaces are exactly the focus and its descendants, each once, kept in paint
//    order (a space, then its children's subtrees in child order);
//  - coordinates are logical and 32-bit: no range is capped, so a chart of 32,767 leaves at
//    "Large" still reaches its last box;
//  - every walk over the tree is iterative and visits each space at most once, so a damaged
//    tree can neither recurse deeply nor loop.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/spaces.h"
#include "store/structure_edits.h"
#include "views/map_geometry.h"
#include "views/map_scroll.h"

namespace qm {

// Box width W, box height H, horizontal gap G and vertical gap V, in pixels.
struct ChartMetrics {
  int32_t box_width;
  int32_t box_height;
  int32_t horizontal_gap;
  int32_t vertical_gap;
  bool operator==(const ChartMetrics&) const = default;
};

// The size list's entries: "Tiny" 207, "Small" 208, "Normal" 209, "Large" 210. The frame keeps
// the value less 207 as the size code.
inline constexpr int kChartSizeListFirst = 207;
inline constexpr int kNormalChartSize = 2;
inline constexpr std::array<std::string_view, 4> kChartSizeNames{"Tiny", "Small", "Normal", "Large"};
// The size code of a stored value: below 0 counts as 0, above 3 as 3.
int chart_size_code(int stored);
ChartMetrics chart_metrics(int size_code);

// A line from one point to another (horizontal or vertical), one pixel wide.
struct ChartLine {
  MapPoint from;
  MapPoint to;
  bool operator==(const ChartLine&) const = default;
};

// The tree measures over the tree below a space: leaf count (1 without children, else the
// sum of the children's) and depth (1 without children, else 1 + the deepest child's). Both
// 0 for a bad index.
struct TreeMeasures {
  int32_t leaves = 0;
  int32_t depth = 0;
};
TreeMeasures tree_measures(const SpaceStore& spaces, int16_t top);

class ChartLayout {
 public:
  // Lays out the tree below the focus for a pane of the client size. The vertical half range
  // hh = focus leaves x (V + H) / 2; the vertical scroll range is -hh .. hh and the horizontal
  // one 0 .. hmax, hmax = (W + G) x depth - client width, or 0 when that is negative.
  void lay_out(const SpaceStore& spaces, int16_t focus, int size_code, MapSize client);
  // Forgets every box (a focus outside the document).
  void clear();

  int16_t focus() const { return focus_; }
  const ChartMetrics& metrics() const { return metrics_; }
  int32_t half_range() const { return half_range_; }
  int32_t horizontal_max() const { return horizontal_max_; }
  MapScrollRanges ranges() const;

  bool shown(int16_t space) const;
  // The box of a shown space in logical coordinates; empty when not shown.
  MapRect box(int16_t space) const;
  // Shown spaces in paint order.
  const std::vector<int16_t>& order() const { return order_; }
  // The union of the shown boxes; empty without any.
  MapRect area() const;

  // The shown space with the smallest index whose box contains the logical point; -1 none.
  int16_t space_at(MapPoint logical) const;

  // The connector lines of a shown space: when its box is drawn, a stub from G / 2 left of
  // the box to its left edge, and when it has children a stub from its right edge G / 2 to
  // the right, both at its vertical middle; whether drawn or not, when it has more than one
  // child and the first and last child's middles differ, the vertical line at box right +
  // G / 2 between them.
  std::vector<ChartLine> connectors(const SpaceStore& spaces, int16_t space, bool box_drawn) const;
  // The same lines appended to `out`, for painting without an allocation per box.
  void connectors(const SpaceStore& spaces, int16_t space, bool box_drawn, std::vector<ChartLine>& out) const;

  // "index: left,top,right,bottom" per shown space in paint order, then "hh=… hmax=…".
  std::string dump() const;

 private:
  ChartMetrics metrics_{};
  int16_t focus_ = -1;
  int32_t half_range_ = 0;
  int32_t horizontal_max_ = 0;
  std::vector<int16_t> order_;
  std::vector<MapRect> boxes_;   // by space index; meaningful where shown_ is set
  std::vector<uint8_t> shown_;
  std::vector<int16_t> by_index_;  // shown spaces in index order, for the hit test
};

// The drop zone of a box under a pointer (logical): 1 when the pointer is more than W / 4
// right of the box's centre (first child), else 3 above the centre (previous sibling), else
// 2 (next sibling).
enum class ChartDropZone : int8_t { FirstChild = 1, NextSibling = 2, PreviousSibling = 3 };
ChartDropZone chart_drop_zone(const MapRect& box, MapPoint pointer, const ChartMetrics& metrics);

// The box under a dragged pointer that can take the dragged space: -1 when there is none, or
// it is the dragged space itself or lies inside it.
int16_t chart_drop_candidate(const SpaceStore& spaces, const ChartLayout& layout, int16_t dragged, MapPoint pointer);
// Where a drop at the pointer puts the dragged space (first child, after or before the box
// under it); nothing when there is no candidate.
std::optional<Place> chart_drop_place(const SpaceStore& spaces, const ChartLayout& layout, int16_t dragged,
                                      MapPoint pointer);

// The arrow keys and the bar's four buttons: 201 previous sibling, 202 parent (the focus
// becomes that parent first when the selected space is the focus; the root is its own
// parent), 203 first child, 204 next sibling. The new focus and selected space, or nothing
// when the step has no target.
struct ChartStep {
  int16_t focus = -1;
  int16_t selected = -1;
  bool operator==(const ChartStep&) const = default;
};
std::optional<ChartStep> chart_step(const SpaceStore& spaces, int16_t focus, int16_t selected, int command);

// 211: the spaces that follow the selected space among its siblings become, in order, its
// last children. 212: the children of the selected space move, in order, after its parent's
// last child. Nothing for the root or a bad index. Returns how many spaces moved.
int chart_restructure(Document& document, int16_t selected, int command);

// Scroll steps: horizontally the line is W + G, or (client width - 10) / 2 when that is
// smaller, and the page client width - 10; vertically the line is H and the page client
// height - H.
struct ChartScrollSteps {
  int32_t horizontal_line;
  int32_t horizontal_page;
  int32_t vertical_line;
  int32_t vertical_page;
};
ChartScrollSteps chart_scroll_steps(const ChartMetrics& metrics, MapSize client);

// Where the scroll position goes while a dragged box's pointer (client coordinates) is
// outside the client area: W to the right or left, a third of the client height down or up,
// within the ranges.
MapPoint chart_drag_scroll(MapPoint scroll, MapPoint pointer, MapSize client, const ChartMetrics& metrics,
                           const MapScrollRanges& ranges);

// Locating a shown box: the target scroll position (its centre in the middle of the pane,
// clamped to the ranges), and whether the chart scrolls at all (only when the box is not
// entirely inside the client area).
struct ChartLocate {
  MapPoint target;
  bool scrolls = false;
};
ChartLocate chart_locate(const MapRect& box, MapPoint scroll, MapSize client, const MapScrollRanges& ranges);
// The most steps of the chart's animated scroll.
inline constexpr int kChartMostScrollSteps = 40;

// The print plan. The area A is the union of the shown boxes widened by 20 pixels; the page
// P is the printable rectangle less a margin on every side. One factor scales both axes: one
// screen pixel prints as one point (dots per inch / 72), less when A is wider than P. Pages
// n = A height x factor / P height + 1 (one more while a slice would not fit), each printing
// a slice of A of height A height / n rounded up (the last takes what is left). No pages when
// A or P is empty.
struct ChartPrintPage {
  MapRect source;   // the slice of A, logical
  MapRect target;   // where it goes on the page, device pixels
};
struct ChartPrintPlan {
  double factor = 0;
  std::vector<ChartPrintPage> pages;
};
ChartPrintPlan chart_print_plan(const MapRect& area, const MapRect& printable, int margin, int dots_per_inch);
inline constexpr int kChartPrintWidening = 20;

}  // namespace qm
