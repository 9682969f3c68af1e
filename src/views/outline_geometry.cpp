// The outline's rows, parts, drops, scrolling and printed pages; the invariants are listed in
// the header. Every walk goes through walk_below, which keeps the path from the focus on an
// explicit stack instead of recursing.
#include "views/outline_geometry.h"

#include <algorithm>

namespace qm {

namespace {

// Visits the focus and the spaces below it depth first, in sibling order, each at most once.
// visit(space, depth) returns whether to go into the space's children.
template <typename Visit>
void walk_below(const SpaceStore& spaces, int16_t focus, Visit&& visit) {
  // An invalid focus visits nothing, which is how callers get empty results without a check of
  // their own.
  if (!spaces.valid(focus)) return;
  // One flag per space, set on entry, bounds the walk by the store's count even if child or
  // sibling links formed a loop.
  std::vector<bool> seen(static_cast<std::size_t>(spaces.count()), false);
  std::vector<int16_t> path;  // the ancestors of `at` below the focus, the focus first
  int16_t at = focus;
  seen[static_cast<std::size_t>(focus)] = true;
  for (;;) {
    // The path's length is the depth: 0 for the focus, 1 for its children. For focus A with
    // children B and C, and D under B, the visits are A 0, B 1, D 2, C 1.
    const bool into = visit(at, static_cast<int>(path.size()));
    const int16_t first = spaces.node_at(at).first_child;
    if (into && spaces.valid(first) && !seen[static_cast<std::size_t>(first)]) {
      path.push_back(at);
      at = first;
      seen[static_cast<std::size_t>(at)] = true;
      continue;
    }
    // The next sibling, climbing out of finished child lists.
    for (;;) {
      // An empty path means `at` is the focus again. Returning before its next_sibling is read
      // keeps the walk from leaving the focus's subtree.
      if (path.empty()) return;
      const int16_t next = spaces.node_at(at).next_sibling;
      if (spaces.valid(next) && !seen[static_cast<std::size_t>(next)]) {
        at = next;
        seen[static_cast<std::size_t>(at)] = true;
        break;
      }
      // Back up to the parent, which was already visited; the inner loop then tries the parent's
      // next sibling.
      at = path.back();
      path.pop_back();
    }
  }
}

// States are stored under the record's identity, not the index, so they do not depend on a space's
// position in the store.
IdentityKey key_of(const SpaceStore& spaces, int16_t space) {
  return IdentityKey::of(spaces.record_at(space).identity());
}

bool has_children(const SpaceStore& spaces, int16_t space) {
  return spaces.valid(spaces.node_at(space).first_child);
}

}  // namespace

// The visitor returns true throughout, so spaces below collapsed ones get their state as well.
// States set earlier, also for spaces outside this focus, are dropped.
void OutlineStates::reset(const SpaceStore& spaces, int16_t focus) {
  collapsed_.clear();
  walk_below(spaces, focus, [&](int16_t space, int depth) {
    if (depth > kOutlineExpandedDepth) collapsed_.insert(key_of(spaces, space));
    return true;
  });
}

// The set holds collapsed spaces alone; whatever is missing from it counts as expanded, an invalid
// space included. The empty test saves building a key.
bool OutlineStates::expanded(const SpaceStore& spaces, int16_t space) const {
  if (!spaces.valid(space) || collapsed_.empty()) return true;
  return !collapsed_.contains(key_of(spaces, space));
}

void OutlineStates::set_expanded(const SpaceStore& spaces, int16_t space, bool expanded) {
  if (!spaces.valid(space)) return;
  if (expanded) collapsed_.erase(key_of(spaces, space));
  else collapsed_.insert(key_of(spaces, space));
}

// Stacks the visited spaces downwards in walk order, so rows are sorted by top and touch without
// gaps. The binary searches in rows_in_band and hit_test_outline depend on that order.
void OutlineLayout::lay_out(const SpaceStore& spaces, int16_t focus, const OutlineStates& states, bool show_text) {
  // Clears just the entries the previous layout set, and so must run before rows_ is emptied.
  // After this the whole index is 0 again, and resize adds further zeros.
  for (const OutlineRow& row : rows_) {
    if (static_cast<std::size_t>(row.space) < row_of_space_.size()) row_of_space_[static_cast<std::size_t>(row.space)] = 0;
  }
  rows_.clear();
  row_of_space_.resize(static_cast<std::size_t>(std::max<int16_t>(0, spaces.count())), 0);
  // With focus_ at -1 the walk visits nothing and the layout stays empty.
  focus_ = spaces.valid(focus) ? focus : -1;
  show_text_ = show_text;
  content_right_ = 0;
  content_bottom_ = 0;
  const int width = outline_row_width(show_text);
  int32_t y = 0;
  walk_below(spaces, focus_, [&](int16_t space, int depth) {
    OutlineRow row;
    row.space = space;
    row.depth = static_cast<int16_t>(depth);
    row.has_children = has_children(spaces, space);
    row.expanded = states.expanded(spaces, space);
    const int32_t x = static_cast<int32_t>(depth) * kOutlineIndent;
    // Text adds height only when it is switched on and the space has some; otherwise the row is
    // its strip alone.
    const int32_t text = show_text && spaces.record_at(space).text_length > 0 ? kOutlineTextHeight : 0;
    row.rect = {x, y, x + width, y + kOutlineRowHeight + text};
    y = row.rect.bottom;
    content_right_ = std::max(content_right_, row.rect.right);
    content_bottom_ = std::max(content_bottom_, row.rect.bottom);
    rows_.push_back(row);
    // Taken after the push, so the stored value is the row position plus 1 and 0 can mean no row.
    row_of_space_[static_cast<std::size_t>(space)] = static_cast<int32_t>(rows_.size());
    // Going below expanded rows alone is what keeps the contents of a collapsed space out of the
    // layout.
    return row.expanded;
  });
}

// Subtracting 1 turns the stored 0 into -1, so a space without a row and an index out of range
// give the same answer.
int OutlineLayout::row_of(int16_t space) const {
  if (space < 0 || static_cast<std::size_t>(space) >= row_of_space_.size()) return -1;
  return row_of_space_[static_cast<std::size_t>(space)] - 1;
}

MapRect OutlineLayout::view_rect(int16_t space) const {
  const int row = row_of(space);
  return row < 0 ? MapRect{} : rows_[static_cast<std::size_t>(row)].rect;
}

// Returns a half-open pair: the first row whose bottom lies below `top`, and the first one
// starting at or below `bottom`. With rows 0-20, 20-40 and 40-60, the band 20 to 40 gives {1, 2}.
// The second search starts at the first result, so with top <= bottom an empty band yields two
// equal positions.
std::pair<int, int> OutlineLayout::rows_in_band(int32_t top, int32_t bottom) const {
  auto first = std::upper_bound(rows_.begin(), rows_.end(), top,
                                [](int32_t y, const OutlineRow& row) { return y < row.rect.bottom; });
  auto last = std::lower_bound(first, rows_.end(), bottom,
                               [](const OutlineRow& row, int32_t y) { return row.rect.top < y; });
  return {static_cast<int>(first - rows_.begin()), static_cast<int>(last - rows_.begin())};
}

std::string OutlineLayout::dump(const SpaceStore& spaces) const {
  std::string out;
  for (const OutlineRow& row : rows_) {
    out.append(static_cast<std::size_t>(row.depth) * 2, ' ');
    // A dot marks a space without children, plus an expanded one and minus a collapsed one.
    out += !row.has_children ? '.' : row.expanded ? '+' : '-';
    out += ' ';
    out += spaces.title_of(row.space);
    out += " @" + std::to_string(row.rect.top) + " h" + std::to_string(row.rect.height()) + "\n";
  }
  return out;
}

// Finds the row from y, then the part from the distance to the row's left edge. The parts depend
// on the drag, so the same point can mean different things for different dragged spaces.
OutlineHit hit_test_outline(const OutlineLayout& layout, const SpaceStore& spaces, MapPoint point,
                            const OutlineDrag& drag) {
  const auto& rows = layout.rows();
  // The last row starting at or above y, and the one before it when both meet at y.
  auto after = std::upper_bound(rows.begin(), rows.end(), point.y,
                                [](int32_t y, const OutlineRow& row) { return y < row.rect.top; });
  const auto last = after - rows.begin();
  const OutlineRow* found = nullptr;
  // A row's bottom counts as inside here, so neighbours share a border. With rows 0-20 and 20-40,
  // y = 20 matches both, and the one with the smaller space index wins, whatever the row order.
  // Rows further up cannot reach y.
  for (auto at = last - 1; at >= 0 && at >= last - 2; --at) {
    const OutlineRow& row = rows[static_cast<std::size_t>(at)];
    if (point.y < row.rect.top || point.y > row.rect.bottom) continue;
    if (!found || row.space < found->space) found = &row;
  }
  if (!found || !spaces.valid(found->space)) return {};
  const OutlineRow& row = *found;
  OutlineHit hit{row.space, OutlinePart::None};
  const int32_t dx = point.x - row.rect.left;
  // Measured from the middle of the whole row, text included, so a row with text has its Before
  // and After border further down.
  const int32_t dy = point.y - (row.rect.top + row.rect.bottom) / 2;
  const int width = layout.row_width();
  const bool own_row = drag.dragged >= 0 && row.space == drag.dragged;
  if (dx < -5) {
    // Outdenting works on the dragged space's own row. A space that was directly under the focus
    // when pressed, and the focus itself, have no level to move out to within this outline.
    const bool outdent = own_row && drag.parent_at_press != row.space && drag.parent_at_press != layout.focus() &&
                         row.space != layout.focus();
    hit.part = outdent ? OutlinePart::Outdent : OutlinePart::None;
  } else if (dx < kOutlineRowHeight) {
    hit.part = OutlinePart::Triangle;
  } else if (dx < width) {
    // The left half places beside the row, and a point exactly on the middle line counts as After.
    // Rows within the dragged subtree are refused, as a space cannot be moved next to its own
    // descendant.
    if (dx <= width / 2) {
      const bool inside_dragged = drag.dragged >= 0 && spaces.is_within(row.space, drag.dragged);
      hit.part = inside_dragged ? OutlinePart::None : dy < 0 ? OutlinePart::Before : OutlinePart::After;
    } else {
      // On its own row Inside means moving into the previous sibling, as outline_drop_place does,
      // so without such a sibling there is no target.
      hit.part = own_row && !drag.had_previous_sibling ? OutlinePart::None : OutlinePart::Inside;
    }
  } else {
    // Unlike Outdent, this is not limited to the dragged space's own row.
    hit.part = drag.dragged >= 0 && drag.had_previous_sibling ? OutlinePart::Beyond : OutlinePart::None;
  }
  return hit;
}

// Sorts out hits that cannot be drops. On the dragged space itself only the indent and outdent
// parts count; elsewhere the target must lie outside the dragged subtree, or the space would end
// up inside itself.
bool outline_drop_candidate(const SpaceStore& spaces, const OutlineHit& hit, int16_t dragged) {
  if (!spaces.valid(hit.space)) return false;
  if (hit.part == OutlinePart::None || hit.part == OutlinePart::Triangle || hit.part == OutlinePart::Beyond) return false;
  if (hit.space == dragged) return hit.part == OutlinePart::Inside || hit.part == OutlinePart::Outdent;
  return !spaces.is_within(hit.space, dragged);
}

// Turns a hit into a place for move_space. It repeats the validity and subtree tests, so it does
// not rely on outline_drop_candidate having been called, and gives nothing where no move is
// possible.
std::optional<Place> outline_drop_place(const SpaceStore& spaces, int16_t focus, int16_t dragged,
                                        const OutlineHit& candidate) {
  if (!spaces.valid(dragged) || dragged == focus || !spaces.valid(candidate.space)) return std::nullopt;
  if (candidate.space != dragged && spaces.is_within(candidate.space, dragged)) return std::nullopt;
  Place place;
  switch (candidate.part) {
    case OutlinePart::Inside:
      // Dropped into another row, the space becomes its first child. On its own row it is indented
      // instead: with siblings A, B and B dragged, B becomes the last child of A.
      if (candidate.space != dragged) {
        place = {PlaceKind::FirstChild, candidate.space};
      } else {
        const int16_t previous = spaces.previous_sibling(dragged);
        if (!spaces.valid(previous)) return std::nullopt;
        place = {PlaceKind::LastChild, previous};
      }
      break;
    case OutlinePart::Before:
    case OutlinePart::After:
      // A space cannot be placed before or after itself.
      if (candidate.space == dragged) return std::nullopt;
      place = {candidate.part == OutlinePart::Before ? PlaceKind::Before : PlaceKind::After, candidate.space};
      break;
    case OutlinePart::Outdent: {
      // The place comes from the dragged space's parent, not from the candidate. A parent equal to
      // the focus is refused, because a place after the focus lies outside the outline shown; a
      // space that is its own parent has no level above.
      const int16_t parent = spaces.node_at(dragged).parent;
      if (!spaces.valid(parent) || parent == dragged || parent == focus) return std::nullopt;
      place = {PlaceKind::After, parent};
      break;
    }
    default:
      return std::nullopt;
  }
  return place;
}

// Parts that are no drop target give an empty name, which the caller must handle as no special
// cursor.
std::string_view outline_drag_cursor(OutlinePart part) {
  switch (part) {
    case OutlinePart::Inside: return "RightCursor";
    case OutlinePart::Before: return "UpCursor";
    case OutlinePart::After: return "DownCursor";
    case OutlinePart::Outdent: return "LeftCursor";
    default: return {};
  }
}

std::string_view outline_triangle_picture(bool expanded, bool highlighted) {
  if (expanded) return highlighted ? "Arrowh" : "Arrow";
  return highlighted ? "Arrowh2" : "Arrow2";
}

// The last frame is the picture outline_triangle_picture gives for the new state without
// highlight, so the triangle does not jump when the flip ends.
std::array<std::string_view, 3> outline_flip_frames(bool collapsing) {
  if (collapsing) return {"Arrowh3", "Arrowh2", "Arrow2"};
  return {"Arrowh2", "Arrowh3", "Arrow"};
}

// Content smaller than the client gives 0, which also keeps the bounds in outline_locate_scroll in
// order.
OutlineScrollMaxima outline_scroll_maxima(const OutlineLayout& layout, MapSize client) {
  return {std::max<int32_t>(0, layout.content_right() - client.width),
          std::max<int32_t>(0, layout.content_bottom() - client.height)};
}

int32_t outline_line_step_horizontal(MapSize client) {
  // Half a page step, between 1 and 15: a width of 100 gives 45, cut to 15; 20 gives 5; 10 gives
  // 0, raised to 1 so that scrolling still moves.
  return std::max<int32_t>(1, std::min<int32_t>(15, (client.width - 10) / 2));
}
int32_t outline_page_step_horizontal(MapSize client) { return std::max<int32_t>(1, client.width - 10); }
int32_t outline_line_step_vertical() { return kOutlineRowHeight; }
// One row height of the old view stays visible after a page step.
int32_t outline_page_step_vertical(MapSize client) { return std::max<int32_t>(1, client.height - kOutlineRowHeight); }

// A row already wholly in view needs no scrolling and gives nothing. Otherwise both axes are
// centred, even if one alone was out of view. A row from 400 to 420 in a client 200 high asks for
// 410 - 100 = 310, then clamped. The maxima must not be negative, as std::clamp needs ordered
// bounds.
std::optional<MapPoint> outline_locate_scroll(const MapRect& row, MapPoint scroll, MapSize client,
                                              const OutlineScrollMaxima& maxima) {
  const MapRect visible{scroll.x, scroll.y, scroll.x + client.width, scroll.y + client.height};
  if (row.left >= visible.left && row.right <= visible.right && row.top >= visible.top && row.bottom <= visible.bottom)
    return std::nullopt;
  const int32_t middle = (row.top + row.bottom) / 2;
  const int32_t centre = (row.left + row.right) / 2;
  MapPoint to;
  to.y = std::clamp<int32_t>(middle - client.height / 2, 0, maxima.vertical);
  to.x = std::clamp<int32_t>(centre - client.width / 2, 0, maxima.horizontal);
  return to;
}

// A square two points in from all sides of the row-height square at `at`; strip() begins where
// that outer square ends.
MapRect OutlinePrintItem::bullet() const {
  return {at.x + 2, at.y + 2, at.x + kOutlineRowHeight - 2, at.y + kOutlineRowHeight - 2};
}

MapRect OutlinePrintItem::strip(bool show_text) const {
  const int32_t left = at.x + kOutlineRowHeight;
  return {left, at.y, left + outline_row_width(show_text), at.y + kOutlineRowHeight};
}

// Takes 300 device pixels off all sides, converts to points, then takes 72 points more off top and
// bottom. A printable area of 2400 x 3000 from (0, 0) at 300 dpi gives left 72, top 144, right 504
// and bottom 576. Resolutions below 1 count as 1 to avoid dividing by zero.
MapRect outline_page_area(const MapRect& printable, int dpi_x, int dpi_y) {
  dpi_x = std::max(1, dpi_x);
  dpi_y = std::max(1, dpi_y);
  auto points = [](int64_t pixels, int dpi) { return static_cast<int32_t>(pixels * 72 / dpi); };
  const int64_t margin = 300;
  return {points(printable.left + margin, dpi_x), points(printable.top + margin, dpi_y) + 72,
          points(int64_t{printable.right} - margin, dpi_x), points(int64_t{printable.bottom} - margin, dpi_y) - 72};
}

// Places items in the order of the screen outline, but measures text through the callback instead
// of using a fixed text height. Positions are in page points, and the page number goes up as y
// starts again.
std::vector<OutlinePrintItem> outline_print_items(const SpaceStore& spaces, int16_t focus, const OutlineStates& states,
                                                  const MapRect& page_area, bool show_text,
                                                  const std::function<int32_t(int16_t, int32_t)>& text_height) {
  std::vector<OutlinePrintItem> items;
  constexpr int32_t kStart = 72;
  const int width = outline_row_width(show_text);
  // The deepest indent that keeps the bullet and the strip on the page.
  const int32_t last_x = std::max(kStart, page_area.right - kOutlineRowHeight - width);
  int page = 1;
  int32_t y = kStart;
  bool page_empty = true;
  walk_below(spaces, focus, [&](int16_t space, int depth) {
    OutlinePrintItem item;
    item.space = space;
    item.at.x = static_cast<int32_t>(std::min<int64_t>(kStart + int64_t{depth} * kOutlineIndent, last_x));
    // Without a callback text takes no height. The width handed over runs from the strip's left
    // edge to the page's right edge, so item.at.x must be set first. A negative answer counts as
    // 0.
    if (show_text && spaces.record_at(space).text_length > 0 && text_height)
      item.text_height = std::max<int32_t>(0, text_height(space, page_area.right - (item.at.x + kOutlineRowHeight)));
    // Strip and text are kept together on a page. The first item does not cause a break, which
    // would leave page 1 blank, and an item taller than a page moves on by one page at most. Page
    // 1 starts at kStart, later ones at the page area's top.
    if (!page_empty && int64_t{y} + item.text_height + kOutlineRowHeight > page_area.bottom) {
      ++page;
      y = page_area.top;
    }
    const bool expanded = states.expanded(spaces, space);
    item.page = page;
    item.at.y = y;
    // A filled bullet tells the reader that the space is collapsed; returning `expanded` below
    // leaves its children off the paper.
    item.filled_bullet = !expanded;
    items.push_back(item);
    page_empty = false;
    y += kOutlineRowHeight + item.text_height;
    return expanded;
  });
  return items;
}

// Takes the next sibling again and again and appends it as last child, which keeps the order. For
// siblings S, A, B, gathering on S moves A, then B, and returns 2.
int gather_following_siblings(Document& document, int16_t space) {
  SpaceStore& spaces = document.spaces;
  if (!spaces.valid(space) || spaces.is_root(space)) return 0;
  int moved = 0;
  // The link must be read anew on each pass, because the move changes it. The store's count caps
  // the passes, and a refused move ends the loop with the earlier moves kept and counted.
  for (int guard = spaces.count(); guard > 0; --guard) {
    const int16_t next = spaces.node_at(space).next_sibling;
    if (!spaces.valid(next) || !move_space(document, next, {PlaceKind::LastChild, space})) break;
    ++moved;
  }
  return moved;
}

int release_children(Document& document, int16_t space) {
  SpaceStore& spaces = document.spaces;
  // The root's children have nowhere to go: the root is its own parent.
  if (!spaces.valid(space) || spaces.is_root(space)) return 0;
  // Read once before the loop, as moving the children does not change where `space` itself hangs.
  const int16_t parent = spaces.node_at(space).parent;
  if (!spaces.valid(parent) || parent == space) return 0;
  int moved = 0;
  // Moves the first child to the end of the parent's list until none is left, so the children keep
  // their order but land behind all existing siblings: S with children a and b, followed by T,
  // becomes S, T, a, b. As in gather_following_siblings, a refused move stops the loop.
  for (int guard = spaces.count(); guard > 0; --guard) {
    const int16_t first = spaces.node_at(space).first_child;
    if (!spaces.valid(first) || !move_space(document, first, {PlaceKind::LastChild, parent})) break;
    ++moved;
  }
  return moved;
}

}  // namespace qm
