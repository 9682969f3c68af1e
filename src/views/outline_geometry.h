// Geometry of the outline view: one row per writing space below the focus, children indented
// under their parent, the expanded and collapsed states of one view, the parts a point hits,
// where a dropped row goes, scrolling and locating, and the printed pages.
//
// Invariants:
//  - OutlineStates belong to one view and are kept by space identity, never in the tree's
//    nodes: expanding, collapsing or laying out never marks the document changed, and a
//    deletion that renumbers the spaces leaves every state with its own space.
//  - The depth rule (rows more than 20 levels below the focus start collapsed) is applied by
//    reset() alone, so a row the user expands stays expanded through every later layout.
//  - After lay_out, rows() lists the shown rows depth first from the focus, their tops
//    increasing; each row starts where the previous one ends. Coordinates are 32-bit, so an
//    outline of every space of the document scrolls and prints whole.
//  - Every walk over the tree is a loop with an explicit stack of bounded depth; nothing
//    recurses, and a damaged tree (a cycle) is walked at most once per space.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "store/space_identity.h"
#include "store/spaces.h"
#include "store/structure_edits.h"
#include "views/map_drop.h"
#include "views/map_geometry.h"

namespace qm {

// The row height b, in pixels (and, printed, in points).
inline constexpr int kOutlineRowHeight = 14;
inline constexpr int kOutlineIndent = 2 * kOutlineRowHeight;
// The extra height of a row whose space has text while "Show text" is checked.
inline constexpr int kOutlineTextHeight = 5 * kOutlineRowHeight;
// Levels below the focus that start expanded when the states are reset.
inline constexpr int kOutlineExpandedDepth = 20;

// 10 b, or 20 b while "Show text" is checked.
constexpr int outline_row_width(bool show_text) { return (show_text ? 20 : 10) * kOutlineRowHeight; }

// Which spaces of one outline view are collapsed.
class OutlineStates {
 public:
  // Every space expanded, then every space more than 20 levels below the focus collapsed
  // (opening, a change of focus, Expand all). Linear in the focus's subtree.
  void reset(const SpaceStore& spaces, int16_t focus);
  // False only for a collapsed space; a bad index counts as expanded.
  bool expanded(const SpaceStore& spaces, int16_t space) const;
  void set_expanded(const SpaceStore& spaces, int16_t space, bool expanded);
  std::size_t collapsed_count() const { return collapsed_.size(); }

 private:
  std::set<IdentityKey> collapsed_;
};

struct OutlineRow {
  int16_t space = -1;
  int16_t depth = 0;          // the focus is at depth 0
  bool has_children = false;
  bool expanded = true;       // what the triangle shows
  MapRect rect;               // logical coordinates; the title box is its top b pixels
};

class OutlineLayout {
 public:
  // Lays out the rows from the focus (an invalid focus gives no rows) with the focus's row at
  // the logical origin. Linear in the rows shown, plus one pass over the store's count.
  void lay_out(const SpaceStore& spaces, int16_t focus, const OutlineStates& states, bool show_text);

  int16_t focus() const { return focus_; }
  bool show_text() const { return show_text_; }
  int row_width() const { return outline_row_width(show_text_); }
  const std::vector<OutlineRow>& rows() const { return rows_; }
  // Position of a space's row in rows(), -1 when it is not shown.
  int row_of(int16_t space) const;
  bool shown(int16_t space) const { return row_of(space) >= 0; }
  // The row rectangle of a shown space, else empty.
  MapRect view_rect(int16_t space) const;
  // The largest right and bottom edges of the rows (0 without rows).
  int32_t content_right() const { return content_right_; }
  int32_t content_bottom() const { return content_bottom_; }
  // The rows [first, last) that reach into the band top <= y < bottom.
  std::pair<int, int> rows_in_band(int32_t top, int32_t bottom) const;
  // One line per row: indent by depth, "+" expanded / "-" collapsed / "." leaf, the title,
  // and the row's top and height.
  std::string dump(const SpaceStore& spaces) const;

 private:
  int16_t focus_ = -1;
  bool show_text_ = false;
  std::vector<OutlineRow> rows_;
  std::vector<int32_t> row_of_space_;  // by space index: row position + 1, or 0
  int32_t content_right_ = 0;
  int32_t content_bottom_ = 0;
};

// The parts of a row a point hits.
enum class OutlinePart : int8_t {
  None = 0,
  Inside = 1,    // right half of the title: becomes the first child (own row: indent)
  Before = 2,    // left half, upper: becomes the previous sibling
  After = 3,     // left half, lower: becomes the next sibling
  Triangle = 4,
  Outdent = 5,   // left of the dragged space's own row: becomes its parent's next sibling
  Beyond = 6,    // right of a row
};

// What a hit test knows of the row being dragged, as it was at the press.
struct OutlineDrag {
  int16_t dragged = -1;          // -1 outside a drag
  int16_t parent_at_press = -1;
  bool had_previous_sibling = false;
};

struct OutlineHit {
  int16_t space = -1;
  OutlinePart part = OutlinePart::None;
};

// The row whose vertical extent (top and bottom both included) holds the point's y, whatever
// the x; of two rows meeting at y, the one with the lower space index. Then the part by dx =
// x - row left and dy = y - row middle. No row: space -1.
OutlineHit hit_test_outline(const OutlineLayout& layout, const SpaceStore& spaces, MapPoint point,
                            const OutlineDrag& drag);

// A press on parts 0, 5 and 6 drags the background.
constexpr bool outline_press_on_row(OutlinePart part) {
  return part == OutlinePart::Inside || part == OutlinePart::Before || part == OutlinePart::After ||
         part == OutlinePart::Triangle;
}

// Whether a hit during a drag is a drop candidate: not parts 0, 4 and 6, and not a row inside
// the dragged space (the dragged space's own row is one with parts 1 and 5).
bool outline_drop_candidate(const SpaceStore& spaces, const OutlineHit& hit, int16_t dragged);

// Where a dropped title goes: part 1 on another row its first child, on its own row the last
// child of its previous sibling; 2 before the candidate; 3 after it; 5 after its parent.
// Nothing for the focus, for a bad candidate or part, for indenting a space without previous
// sibling, or for a place inside the dragged space.
std::optional<Place> outline_drop_place(const SpaceStore& spaces, int16_t focus, int16_t dragged,
                                        const OutlineHit& candidate);

// The cursor a drag shows over a candidate's part: "RightCursor", "UpCursor", "DownCursor",
// "LeftCursor"; empty for the arrow.
std::string_view outline_drag_cursor(OutlinePart part);

// The triangle's pictures: "Arrow" for an expanded space, "Arrow2" for a collapsed one, their
// highlighted forms while pressed or dragged; and the three frames of a flip, each held 25 ms.
std::string_view outline_triangle_picture(bool expanded, bool highlighted);
std::array<std::string_view, 3> outline_flip_frames(bool collapsing);
inline constexpr int kOutlineFlipFrameMs = 25;

// Scroll maxima: content edge minus client size, 0 when negative.
struct OutlineScrollMaxima {
  int32_t horizontal = 0;
  int32_t vertical = 0;
  bool operator==(const OutlineScrollMaxima&) const = default;
};
OutlineScrollMaxima outline_scroll_maxima(const OutlineLayout& layout, MapSize client);
// Horizontally 15, or half of (width - 10) when smaller; the page width - 10. Vertically b and
// height - b. Each at least 1.
int32_t outline_line_step_horizontal(MapSize client);
int32_t outline_page_step_horizontal(MapSize client);
int32_t outline_line_step_vertical();
int32_t outline_page_step_vertical(MapSize client);

// Locating a shown row: nothing when it is wholly visible at the scroll position; else the
// row's middle centred vertically, its centre horizontally (0 when the centre is left of the
// client's middle), each clamped to 0 .. maximum.
std::optional<MapPoint> outline_locate_scroll(const MapRect& row, MapPoint scroll, MapSize client,
                                              const OutlineScrollMaxima& maxima);

// Printing, in points (one logical unit = 1/72 inch).
struct OutlinePrintItem {
  int16_t space = -1;
  int page = 1;              // from 1
  MapPoint at;               // top left of the bullet square
  bool filled_bullet = false;  // collapsed (or a leaf under a collapsed rule: any state but expanded)
  int32_t text_height = 0;   // the preview below the strip ("Show text")
  MapRect bullet() const;    // the bullet circle's box: the b x b square inset by 2
  MapRect strip(bool show_text) const;  // x + b .. x + b + row width, b high
};

// The page area: the printable rectangle (device pixels) shrunk by 300 pixels on every side,
// in points, and by a further 72 points at top and bottom.
MapRect outline_page_area(const MapRect& printable, int dpi_x, int dpi_y);

// Lays out every printed page. Page 1 starts at (72, 72), every later page at the page area's
// top. A space whose strip and text would pass the page's bottom starts a new page (unless
// nothing is on the page yet). Indents stop growing where the strip would leave the page.
// text_height(space, width) measures a space's preview word-wrapped to the width (called only
// with "Show text").
std::vector<OutlinePrintItem> outline_print_items(const SpaceStore& spaces, int16_t focus, const OutlineStates& states,
                                                  const MapRect& page_area, bool show_text,
                                                  const std::function<int32_t(int16_t, int32_t)>& text_height);

// The restructuring commands. 229: the siblings that follow the space become its last
// children, in order. 230: its children move out, in order, to the end of its parent's
// children. Each returns how many spaces moved; nothing for the root.
int gather_following_siblings(Document& document, int16_t space);
int release_children(Document& document, int16_t space);

}  // namespace qm
