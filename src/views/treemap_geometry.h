// Geometry of the treemap view: the focus's subtree as nested rectangles that fill the pane,
// each space's area below its title strip shared among its children by weight, with the
// deepest hit, the drop rule and the print layout. Decided without a window.
//
// Invariants of a TreemapLayout after lay_out:
//  - boxes()[0] is the focus (when its area is not empty); the children shown of box k are
//    boxes()[first_child .. first_child + shown_children), in sibling order, so every box comes
//    after its parent and painting in array order draws parents under their children;
//  - a child's rectangle lies inside its parent's inner area, and siblings are 2 pixels apart,
//    so at most one child of a box contains a point;
//  - view_mark(s) is 1 for a space with a box and 0 for every other; the marks are the
//    layout's own, the store's nodes are not written, so laying out never marks the document
//    changed;
//  - the layout walks the tree with a queue, never by recursion, and each walk is bounded by
//    the store's count, so a deep chain of 32,767 spaces lays out like a flat one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/spaces.h"
#include "store/structure_edits.h"
#include "views/map_geometry.h"

namespace qm {

// Frame settings: title size (8 "Small", 14 "Large") and orientation (1 "Tall", 3 "Wide").
inline constexpr int kTreemapTitlesSmall = 8;
inline constexpr int kTreemapTitlesLarge = 14;
inline constexpr int kTreemapOrientationTall = 1;
inline constexpr int kTreemapOrientationWide = 3;

// The title strip height e: title size x vertical pixels per inch / 96.
int treemap_title_height(int title_size, int vertical_dpi);

// The weight of every space of the focus's subtree (the number of spaces inside it at any
// depth, 0 without children), indexed by space index; 0 outside the subtree. Empty for an
// invalid focus.
std::vector<int32_t> treemap_weights(const SpaceStore& spaces, int16_t focus);

struct TreemapBox {
  int16_t space = -1;
  MapRect rect;            // the space's area, right and bottom outside
  MapRect strip;           // its title strip; empty when the area is 2 pixels high or less
  bool full_strip = false; // the strip has its full height e (only then it carries the title)
  int parent = -1;         // position in boxes() of the parent's box, -1 for the focus
  int first_child = 0;     // position in boxes() of the first child shown
  int shown_children = 0;
};

// Where a point lies: the space, and 2 on its title strip (within e pixels below the top of
// its rectangle) or 1 elsewhere in it.
struct TreemapHit {
  int16_t space = -1;  // -1: outside the focus's area
  int part = 0;        // 0 with no space
  bool operator==(const TreemapHit&) const = default;
};

class TreemapLayout {
 public:
  // Lays the focus's subtree out in `area` (pane or page coordinates) with the orientation
  // (1 or 3) and the title strip height e. An invalid focus or an empty area gives no boxes.
  void lay_out(const SpaceStore& spaces, int16_t focus, const MapRect& area, int orientation, int title_height);

  int16_t focus() const { return focus_; }
  int title_height() const { return title_height_; }
  const std::vector<TreemapBox>& boxes() const { return boxes_; }
  int view_mark(int16_t space) const { return box_of(space) >= 0 ? 1 : 0; }
  // Position in boxes(), -1 when the space has no box.
  int box_of(int16_t space) const;
  // The space's rectangle, empty when it has no box.
  MapRect view_rect(int16_t space) const;
  // The deepest space whose rectangle contains the point, from the focus down.
  TreemapHit hit_test(MapPoint point) const;
  // One line per box, children indented under their parent: "title l,t,r,b" (titles from
  // the store), for tests to compare.
  std::string dump(const SpaceStore& spaces) const;

 private:
  int16_t focus_ = -1;
  int title_height_ = 0;
  std::vector<TreemapBox> boxes_;
  std::vector<int32_t> weights_;
  std::vector<int16_t> subtree_;      // the focus's subtree in breadth-first order
  std::vector<int32_t> box_of_space_; // box position + 1, or 0; indexed by space
  std::vector<int16_t> marked_;       // the spaces whose box_of_space_ entry is set
  void compute_weights(const SpaceStore& spaces, int16_t focus);
};

// Dropping a pressed space on a candidate: the last child when the release point lies right
// of the candidate rectangle's horizontal centre or below its vertical centre, else the first.
PlaceKind treemap_drop_kind(const MapRect& candidate, MapPoint release);
// Moves the pressed space into the candidate by that rule. False, changing nothing, when the
// candidate is the pressed space itself, either is not a space, or the move is refused (the
// root, or a candidate inside the pressed space).
bool treemap_drop(Document& document, int16_t pressed, int16_t candidate, const MapRect& candidate_rect,
                  MapPoint release);

// Broadening: the focus's parent; space 0 when there is no (valid) focus; -1 (nothing
// happens) when the focus has no parent.
int16_t treemap_broadened_focus(const SpaceStore& spaces, int16_t focus);

// The printout: the printable area shrunk by a quarter inch on every side, and the title
// strip height e x printer pixels per inch / 72 (one screen pixel per point).
struct TreemapPrintLayout {
  MapRect page_area;
  int title_height = 0;
};
TreemapPrintLayout treemap_print_layout(const MapRect& printable, int horizontal_dpi, int vertical_dpi,
                                        int screen_title_height);

}  // namespace qm
