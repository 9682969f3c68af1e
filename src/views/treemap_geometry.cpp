// The treemap's weights, layout, hit test, drop rule and print layout.
#include "views/treemap_geometry.h"

#include <algorithm>
#include <cmath>

#include "views/view_selection.h"

namespace qm {

namespace {

// Pixels each child costs besides its share: a 5-pixel minimum width and the 2-pixel gap.
constexpr int32_t kPixelsPerChild = 7;
constexpr int32_t kChildExtra = 5;

// Both edges of neighbouring children come from the same running fraction through this truncation,
// so rounding never changes the 2-pixel gap between them.
int32_t share(double fraction, int32_t dimension) {
  return static_cast<int32_t>(std::trunc(fraction * static_cast<double>(dimension)));
}

// Fills `order` with the focus's subtree breadth first and adds each space's weight to
// `weights` (indexed by space, zero on entry for the spaces of the subtree).
void fill_weights(const SpaceStore& spaces, int16_t focus, std::vector<int16_t>& order,
                  std::vector<int32_t>& weights) {
  order.clear();
  if (!spaces.valid(focus)) return;
  const auto count = static_cast<std::size_t>(spaces.count());
  order.push_back(focus);
  // The vector is its own queue: children are appended while earlier entries are still being read,
  // hence the index instead of an iterator.
  for (std::size_t k = 0; k < order.size(); ++k) {
    // Bounds the sibling chain, so a chain that loops back on itself still ends.
    int guard = spaces.count();
    for (int16_t child = spaces.node_at(order[k]).first_child; spaces.valid(child) && guard-- > 0;
         child = spaces.node_at(child).next_sibling) {
      if (child == focus || order.size() >= count) break;
      order.push_back(child);
    }
  }
  // Breadth-first order puts every space after its parent: summing from the end adds each
  // finished weight to the parent's.
  for (std::size_t k = order.size(); k-- > 1;) {
    const int16_t parent = spaces.node_at(order[k]).parent;
    // A weight is thus the number of descendants: a leaf has 0, a parent of two leaves (0 + 1) +
    // (0 + 1) = 2. The loop stops before entry 0, so the focus adds nothing to its own parent
    // outside the subtree.
    if (spaces.valid(parent)) weights[static_cast<std::size_t>(parent)] += weights[static_cast<std::size_t>(order[k])] + 1;
  }
}

}  // namespace

int treemap_title_height(int title_size, int vertical_dpi) {
  return title_size * std::max(0, vertical_dpi) / 96;
}

// Must run while subtree_ still holds the previous layout's spaces, since fill_weights replaces
// that list. After a change in the store's count the old indexes may no longer fit, so everything
// is reassigned instead.
void TreemapLayout::compute_weights(const SpaceStore& spaces, int16_t focus) {
  const auto count = static_cast<std::size_t>(spaces.count());
  // Only the entries of the last subtree are non-zero; clearing them keeps a small layout
  // from paying for the whole store.
  if (weights_.size() != count) weights_.assign(count, 0);
  else {
    for (int16_t s : subtree_) weights_[static_cast<std::size_t>(s)] = 0;
  }
  fill_weights(spaces, focus, subtree_, weights_);
}

std::vector<int32_t> treemap_weights(const SpaceStore& spaces, int16_t focus) {
  if (!spaces.valid(focus)) return {};
  std::vector<int32_t> weights(static_cast<std::size_t>(spaces.count()), 0);
  std::vector<int16_t> order;
  fill_weights(spaces, focus, order, weights);
  return weights;
}

void TreemapLayout::lay_out(const SpaceStore& spaces, int16_t focus, const MapRect& area, int orientation,
                            int title_height) {
  // Each queued box is later taken up and marked, so clearing the marked spaces also removes every
  // reservation made below.
  for (int16_t s : marked_) {
    if (static_cast<std::size_t>(s) < box_of_space_.size()) box_of_space_[static_cast<std::size_t>(s)] = 0;
  }
  marked_.clear();
  box_of_space_.resize(static_cast<std::size_t>(spaces.count()), 0);
  boxes_.clear();
  focus_ = spaces.valid(focus) ? focus : -1;
  title_height_ = title_height;
  compute_weights(spaces, focus_);
  if (focus_ < 0 || area.empty()) return;

  boxes_.push_back({focus_, area, {}, false, -1, 0, 0});
  // The boxes vector is the queue: a box's children are appended when it is taken up.
  for (std::size_t k = 0; k < boxes_.size(); ++k) {
    // Space and rectangle are copied because appending children can reallocate boxes_; for the
    // same reason the box is reached by index each time.
    const int16_t space = boxes_[k].space;
    const MapRect r = boxes_[k].rect;
    box_of_space_[static_cast<std::size_t>(space)] = static_cast<int32_t>(k) + 1;
    marked_.push_back(space);

    MapRect inner{r.left + 3, r.top + 2, r.right - 3, r.bottom - 2};
    if (r.height() > 2) {
      // The strip takes at most half the box. With height 20 and title height 14 it is 10 high and
      // not full, and the children's area starts 14 below the top, leaving 4 pixels.
      const int32_t strip_height = std::min(r.height() / 2, title_height);
      const MapRect strip{r.left + 1, r.top + 1, r.right - 1, r.top + 1 + strip_height};
      boxes_[k].strip = strip;
      boxes_[k].full_strip = strip_height == title_height;
      inner.top = strip.bottom + 1 + 2;
    }
    if (inner.empty()) continue;
    const int32_t weight = weights_[static_cast<std::size_t>(space)];
    // A leaf stops here, which also keeps the division by weight below from meeting zero.
    if (weight <= 0) continue;

    const int32_t n = spaces.node_at(space).child_count;
    const int32_t w = inner.width() - kPixelsPerChild * n;
    const int32_t h = inner.height() - kPixelsPerChild * n;
    // Orientation weighs height against width: with w 100 and h 60, a value of 1 sets the children
    // side by side and 2 stacks them (120 > 100). The product is 64-bit so that it cannot
    // overflow.
    const bool stacked = static_cast<int64_t>(orientation) * h > w;
    const int32_t used = stacked ? h : w;
    // Zero is still enough, giving each child its 5-pixel minimum; below that the box shows no
    // children.
    if (used < 0) continue;

    // Children are appended in one run, so this index and shown_children describe them all.
    boxes_[k].first_child = static_cast<int>(boxes_.size());
    double before = 0.0;
    int32_t i = 0;
    int guard = spaces.count();
    for (int16_t child = spaces.node_at(space).first_child; spaces.valid(child) && guard-- > 0 && i < n;
         child = spaces.node_at(child).next_sibling, ++i) {
      // Rounding may carry the running sum a hair past 1; a child never reaches beyond the area.
      const double after =
          std::min(1.0, before + static_cast<double>(weights_[static_cast<std::size_t>(child)] + 1) / weight);
      // With 100 pixels to share and children of weights 2 and 0 under a weight of 4, the
      // fractions are 3/4 and 1/4: the first spans 0 to 80, the second 82 to 112.
      const int32_t from = share(before, used) + kPixelsPerChild * i;
      const int32_t to = share(after, used) + kPixelsPerChild * i + kChildExtra;
      before = after;
      const MapRect rect = stacked ? MapRect{inner.left, inner.top + from, inner.right, inner.top + to}
                                   : MapRect{inner.left + from, inner.top, inner.left + to, inner.bottom};
      // A skipped child still advances the running fraction and i, so its slot stays blank and
      // later siblings keep their positions.
      if (rect.empty() || box_of_space_[static_cast<std::size_t>(child)] != 0) continue;
      // Reserved at once so that a damaged tree cannot queue a space twice.
      box_of_space_[static_cast<std::size_t>(child)] = -1;
      boxes_.push_back({child, rect, {}, false, static_cast<int>(k), 0, 0});
    }
    boxes_[k].shown_children = static_cast<int>(boxes_.size()) - boxes_[k].first_child;
  }
}

int TreemapLayout::box_of(int16_t space) const {
  if (space < 0 || static_cast<std::size_t>(space) >= box_of_space_.size()) return -1;
  // Stored places are position + 1, so 0 means not shown and the negative reservation mark is
  // rejected too.
  const int32_t place = box_of_space_[static_cast<std::size_t>(space)];
  return place > 0 ? place - 1 : -1;
}

MapRect TreemapLayout::view_rect(int16_t space) const {
  const int b = box_of(space);
  return b >= 0 ? boxes_[static_cast<std::size_t>(b)].rect : MapRect{};
}

TreemapHit TreemapLayout::hit_test(MapPoint point) const {
  if (boxes_.empty() || !boxes_[0].rect.contains(point)) return {};
  std::size_t at = 0;
  // Goes down one level per pass and stops where no child contains the point, so borders and gaps
  // belong to the enclosing box.
  for (bool deeper = true; deeper;) {
    deeper = false;
    const TreemapBox& box = boxes_[at];
    for (int c = box.first_child; c < box.first_child + box.shown_children; ++c) {
      if (boxes_[static_cast<std::size_t>(c)].rect.contains(point)) {
        at = static_cast<std::size_t>(c);
        deeper = true;
        break;
      }
    }
  }
  const TreemapBox& hit = boxes_[at];
  // Measured from the box's top with the full title height, even where the strip was cut shorter:
  // with height 14, offset 13 gives 2 and offset 14 gives 1.
  return {hit.space, point.y - hit.rect.top < title_height_ ? 2 : 1};
}

std::string TreemapLayout::dump(const SpaceStore& spaces) const {
  std::string out;
  if (boxes_.empty()) return out;
  // Depth-first with an explicit stack of (box, depth), children pushed last to first.
  std::vector<std::pair<int, int>> stack{{0, 0}};
  while (!stack.empty()) {
    const auto [at, depth] = stack.back();
    stack.pop_back();
    const TreemapBox& box = boxes_[static_cast<std::size_t>(at)];
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + spaces.title_of(box.space) + " " +
           std::to_string(box.rect.left) + "," + std::to_string(box.rect.top) + "," + std::to_string(box.rect.right) +
           "," + std::to_string(box.rect.bottom) + "\n";
    for (int c = box.first_child + box.shown_children; c-- > box.first_child;) stack.push_back({c, depth + 1});
  }
  return out;
}

PlaceKind treemap_drop_kind(const MapRect& candidate, MapPoint release) {
  const MapPoint centre = candidate.centre();
  // Only the upper left quarter, centre lines included, gives the first child; right of or below
  // the centre gives the last.
  return release.x > centre.x || release.y > centre.y ? PlaceKind::LastChild : PlaceKind::FirstChild;
}

bool treemap_drop(Document& document, int16_t pressed, int16_t candidate, const MapRect& candidate_rect,
                  MapPoint release) {
  const SpaceStore& spaces = document.spaces;
  if (!spaces.valid(pressed) || !spaces.valid(candidate) || pressed == candidate) return false;
  return move_space(document, pressed, Place{treemap_drop_kind(candidate_rect, release), candidate});
}

int16_t treemap_broadened_focus(const SpaceStore& spaces, int16_t focus) {
  // A bad focus falls back to space 0, or to -1 in an empty store.
  if (!spaces.valid(focus)) return spaces.count() > 0 ? int16_t{0} : int16_t{-1};
  return broadened_focus(spaces, focus);
}

TreemapPrintLayout treemap_print_layout(const MapRect& printable, int horizontal_dpi, int vertical_dpi,
                                        int screen_title_height) {
  // A quarter inch of margin on each side: 150 pixels at 600 dpi.
  const int32_t mx = std::max(0, horizontal_dpi) / 4;
  const int32_t my = std::max(0, vertical_dpi) / 4;
  TreemapPrintLayout layout;
  layout.page_area = {printable.left + mx, printable.top + my, printable.right - mx, printable.bottom - my};
  // Margins that use up the page leave a default rectangle, for which lay_out makes no boxes.
  if (layout.page_area.empty()) layout.page_area = {};
  // Scales by 1/72 inch, unlike the screen's 96: a height of 14 at 600 dpi becomes 116.
  layout.title_height = screen_title_height * std::max(0, vertical_dpi) / 72;
  return layout;
}

}  // namespace qm
