/*
 * Keeps a document's writing spaces in parallel tables that share one index: records, tree nodes,
 * two mirrors of the tree's links and an id-sorted index for lookup by identity. A single space
 * enters through make_space_record and add_space, then joins the tree through an insert method
 * that also places it on the map. Loading instead runs begin_bulk_add, room_for_loaded, add_loaded
 * and attach_loaded_child, and lookup by identity can be relied on again after end_bulk_add.
 * Removal compacts the tables and returns the renumbering, so an index is good only until the next
 * removal, while an identity outlasts it.
 */
#include "store/spaces.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdio>

#include "store/character_sets.h"

namespace qm {

namespace {

// Ids are ordered as signed numbers throughout the index, so an id of 0x80000000 or more sorts
// before 0. Searching with an unsigned comparison would miss such entries.
bool id_less(const int32_t a, const int32_t b) { return a < b; }

}  // namespace

// Moves a stored window rectangle into the workspace, keeping its size where there is room. With a
// height of 600, top 300 and bottom 700 become 200 and 600; top 100 and bottom 900 become 0 and
// 600, because the shifted top of -200 is cut to 0.
std::optional<FittedRect> fit_window_rect(const Rect16& stored, int workspace_width, int workspace_height) {
  // Both values at -1 mean that no position was ever stored, as make_space_record leaves them; the
  // caller then has to choose one.
  if (stored.left == -1 && stored.top == -1) return std::nullopt;
  int left = stored.left, top = stored.top, right = stored.right, bottom = stored.bottom;
  if (top < 0) top = 0;
  if (bottom > workspace_height) {
    top -= bottom - workspace_height;
    bottom = workspace_height;
    if (top < 0) top = 0;
  }
  // A negative left edge is treated as the top is: it becomes 0 and the right edge stays.
  if (left < 0) left = 0;
  if (right > workspace_width) {
    left -= right - workspace_width;
    right = workspace_width;
    if (left < 0) left = 0;
  }
  FittedRect fitted;
  fitted.rect = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                 static_cast<int16_t>(bottom)};
  // Both sides must be at least 72 units after fitting. A workspace 60 wide therefore gives an
  // unusable rectangle whatever was stored.
  fitted.usable = right - left > 71 && bottom - top > 71;
  return fitted;
}

SpaceStore::SpaceStore(StoreContext& context) : context_(context) {}

// Hands out a copy, so edits to it reach the store only through put_space or put_contents.
std::optional<WritingSpace> SpaceStore::space(int16_t index) const {
  if (!valid(index)) return std::nullopt;
  return records_[index];
}

std::optional<TreeNode> SpaceStore::node(int16_t index) const {
  if (!valid(index)) return std::nullopt;
  return nodes_[index];
}

// Replaces only text, styles and pictures. Identity, title, map position and window rectangle stay
// as stored, so the identity index needs no update.
void SpaceStore::put_contents(int16_t index, const WritingSpace& contents) {
  if (!valid(index)) return;
  WritingSpace& record = records_[index];
  record.text = contents.text;
  record.text_length = contents.text_length;
  record.styles = contents.styles;
  record.styles_length = contents.styles_length;
  record.picture_table = contents.picture_table;
  record.picture_table_length = contents.picture_table_length;
  record.picture_data = contents.picture_data;
  record.picture_data_length = contents.picture_data_length;
  changed();
}

void SpaceStore::put_space(int16_t index, const WritingSpace& record) {
  if (!valid(index)) return;
  WritingSpace& old = records_[index];
  // Both comparisons must come before the assignment below, since old refers to the stored record
  // itself.
  const bool identity_changed = !(old.identity() == record.identity());
  const bool id_changed = old.id != record.id;
  old = record;
  // Index entries hold the id but not the creator, which is read from the record during lookup, so
  // a change of creator alone leaves the index correct.
  if (id_changed) {
    // The entry is found by its record index, not its id, because several spaces with different
    // creators may share an id.
    auto it = std::find_if(identity_index_.begin(), identity_index_.end(),
                           [index](const IndexEntry& e) { return e.index == index; });
    if (it != identity_index_.end()) identity_index_.erase(it);
    IndexEntry entry{static_cast<int32_t>(record.id), index};
    auto at = std::upper_bound(identity_index_.begin(), identity_index_.end(), entry,
                               [](const IndexEntry& a, const IndexEntry& b) { return a.id < b.id; });
    identity_index_.insert(at, entry);
  }
  // An identity given up may leave a gap in the run of ids that new_identity takes to be in use,
  // so the run is forgotten.
  if (identity_changed) taken_from_ = taken_to_ = 0;
  changed();
}

// Replaces the whole node, links and child count included. A copy read before other tree changes
// would undo them, so read the node, edit it and store it without tree calls in between.
void SpaceStore::set_node(int16_t index, const TreeNode& node) {
  if (!valid(index)) return;
  if (node.index != index) {
    context_.services.alert("Set Tree Node", "Quillmarch attempted to save some data which was invalid.");
  }
  TreeNode& old = nodes_[index];
  // Only these three links feed the mirrors; a change to view slots or outline state does not cost
  // a rebuild.
  if (old.parent != node.parent || old.first_child != node.first_child || old.next_sibling != node.next_sibling) {
    mirrors_valid_ = false;
    tree_changed();
  }
  old = node;
  changed();
}

std::optional<FoundSpace> SpaceStore::find(uint32_t id, const Creator* creator) const {
  int16_t index = index_of(id, creator);
  if (index < 0) return std::nullopt;
  return FoundSpace{index, records_[index], nodes_[index]};
}

// Finds the first entry with the id by binary search, then walks the entries of equal id until the
// creator matches. A null creator accepts the first of them. Returns -1 when nothing matches.
int16_t SpaceStore::index_of(uint32_t id, const Creator* creator) const {
  const int32_t key = static_cast<int32_t>(id);
  auto it = std::lower_bound(identity_index_.begin(), identity_index_.end(), key,
                             [](const IndexEntry& e, int32_t k) { return id_less(e.id, k); });
  for (; it != identity_index_.end() && it->id == key; ++it) {
    if (creator == nullptr || records_[it->index].creator.same_text(*creator)) return it->index;
  }
  return -1;
}

// Ignores the creator, so a new id differs from the ids of other creators' spaces too.
bool SpaceStore::id_taken(uint32_t id) const { return index_of(id, nullptr) >= 0; }

// Returns the first free id from now upwards. Ids from taken_from_ up to but not including
// taken_to_ are known to be in use, so many spaces made at the same moment don't probe the same
// run again. With now at 1000 the first call gives 1000; once that space is added, taken_to_ is
// 1001 and the next call starts there. Nothing is reserved: two calls without an add between them
// give the same id.
uint32_t SpaceStore::new_identity(uint32_t now) {
  uint32_t candidate = now;
  if (taken_from_ < taken_to_ && taken_from_ <= now && now <= taken_to_) {
    candidate = taken_to_;
  } else {
    taken_from_ = taken_to_ = now;
  }
  while (id_taken(candidate)) ++candidate;
  taken_to_ = candidate;
  return candidate;
}

// Only builds the record; the caller must still pass it to add_space. The modification stamp
// starts equal to the id.
WritingSpace SpaceStore::make_space_record(std::string_view display_title, std::string_view creator, uint32_t now,
                                           Justification justification) {
  WritingSpace record;
  record.id = new_identity(now);
  record.creator.set(creator);
  while (index_of(record.id, &record.creator) >= 0) ++record.id;
  record.title.set(CharacterSets::standard().to_stored(display_title));
  record.modified = record.id;
  // The -1, -1 corner makes fit_window_rect report that no position is stored.
  record.window_rect = {-1, -1, 500, 360};
  record.format_flags = justification == Justification::Centre  ? kFlagCentred
                        : justification == Justification::Right ? kFlagRightJustified
                                                                : 0;
  return record;
}

// The index is the one the next add_space will give; add_space sets it again in any case.
TreeNode SpaceStore::make_node() const {
  TreeNode node;
  node.index = count();
  return node;
}

TreeNode SpaceStore::loaded_node(int16_t index) {
  TreeNode node;
  node.index = index;
  node.view_mark = 0;
  node.outline_state = 0;
  return node;
}

// Returns the new index, or -1 with the tables' contents unchanged when the document is full, the
// gate refuses or memory runs out. The node's links are stored as given, without touching the
// neighbours they name; linking is left to the insert methods.
int16_t SpaceStore::add_space(const TreeNode& node, const WritingSpace& record) {
  if (records_.size() >= static_cast<std::size_t>(kMaxRecords)) {
    report_full();
    return -1;
  }
  const std::size_t n = records_.size() + 1;
  // Reserve everything first so that a failure leaves every table as it was.
  if (!context_.gate.allow()) return -1;
  auto room = [n](auto& table) {
    // Doubling keeps repeated adds cheap: at capacity 100 the 101st space reserves 200. Reserving
    // exactly n would reallocate on each later add.
    if (table.capacity() < n) table.reserve(std::max(n, table.capacity() * 2));
  };
  try {
    room(records_);
    room(nodes_);
    room(identity_index_);
    room(previous_);
    room(last_child_);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  const int16_t index = static_cast<int16_t>(records_.size());
  records_.push_back(record);
  nodes_.push_back(node);
  nodes_.back().index = index;
  previous_.push_back(-1);
  last_child_.push_back(-1);
  // The -1 entries just pushed are already right for a node without links, so the mirrors go stale
  // only when the node arrives with some.
  if (node.first_child != -1 || node.parent != -1) mirrors_valid_ = false;
  IndexEntry entry{static_cast<int32_t>(record.id), index};
  // An id no smaller than the last keeps the index sorted when appended. During a bulk add the
  // order doesn't matter, because end_bulk_add rebuilds the index.
  if (bulk_ || identity_index_.empty() || identity_index_.back().id <= entry.id) {
    identity_index_.push_back(entry);
  } else {
    // The upper bound puts the entry after those of equal id, so a lookup without a creator still
    // finds the earlier one.
    auto at = std::upper_bound(identity_index_.begin(), identity_index_.end(), entry,
                               [](const IndexEntry& a, const IndexEntry& b) { return a.id < b.id; });
    identity_index_.insert(at, entry);
  }
  // The id just used extends the known run, letting new_identity start past it.
  if (record.id == taken_to_) ++taken_to_;
  tree_changed();
  changed();
  context_.notifier.notify([index](DocumentObserver& o) { o.space_added(index); });
  return index;
}

// Makes room in every table for more spaces. A failure part way leaves some tables with spare
// capacity but changes no contents.
bool SpaceStore::reserve_for(std::size_t more) {
  // The cap keeps an absurd count from asking for more than a vector can hold, which would throw
  // length_error and not the bad_alloc caught here.
  const std::size_t total = records_.size() + std::min<std::size_t>(more, kMaxRecords);
  try {
    records_.reserve(total);
    nodes_.reserve(total);
    identity_index_.reserve(total);
    previous_.reserve(total);
    last_child_.reserve(total);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void SpaceStore::report_full() const {
  context_.services.show_alert(AlertLevel::Advice, "creating text space",
                               "This document already holds 32,767 writing spaces, the most a document can hold.");
}

// From here until end_bulk_add new index entries are appended unsorted, so lookups by identity may
// miss spaces.
void SpaceStore::begin_bulk_add(std::size_t expected) {
  bulk_ = true;
  static_cast<void>(reserve_for(expected));  // short of memory, growing one space at a time still works
}

// Extends the records and returns the new part for the caller to fill, after which add_loaded must
// run. The span can be shorter than asked for, or empty, when the document fills up or the gate
// refuses. It points into records_, so nothing may grow that table while the span is in use.
std::optional<std::span<WritingSpace>> SpaceStore::room_for_loaded(std::size_t count) {
  assert(bulk_);
  if (!reserve_for(count)) return std::nullopt;
  std::size_t allowed = 0;
  while (allowed < count) {
    if (records_.size() + allowed >= static_cast<std::size_t>(kMaxRecords)) {
      report_full();
      break;
    }
    if (!context_.gate.allow()) break;
    ++allowed;
  }
  loaded_from_ = records_.size();
  // The records are now longer than the node, mirror and index tables; add_loaded evens them out.
  records_.resize(loaded_from_ + allowed);  // left for the caller to write
  return std::span<WritingSpace>(records_.data() + loaded_from_, allowed);
}

// Completes the spaces written through room_for_loaded with nodes, mirrors and index entries. It
// must follow the filling, because the ids are read from the records here.
void SpaceStore::add_loaded() {
  for (std::size_t i = loaded_from_; i < records_.size(); ++i) {
    const auto index = static_cast<int16_t>(i);
    nodes_.push_back(loaded_node(index));
    previous_.push_back(-1);
    last_child_.push_back(-1);
    identity_index_.push_back({static_cast<int32_t>(records_[i].id), index});  // sorted at end_bulk_add
    if (records_[i].id == taken_to_) ++taken_to_;
    // Observers are told while later records of the batch have no node yet, so they should look no
    // further than the index they are given.
    context_.notifier.notify([index](DocumentObserver& o) { o.space_added(index); });
  }
  if (records_.size() > loaded_from_) {
    tree_changed();
    changed();
  }
  // Makes a second call without a new room_for_loaded do nothing.
  loaded_from_ = records_.size();
}

void SpaceStore::end_bulk_add() {
  bulk_ = false;
  rebuild_identity_index();
  taken_from_ = taken_to_ = 0;
}

// Ties keep record order through the stable sort, so a lookup without a creator finds the lowest
// index with that id.
void SpaceStore::rebuild_identity_index() {
  identity_index_.clear();
  identity_index_.reserve(records_.size());
  for (std::size_t i = 0; i < records_.size(); ++i) {
    identity_index_.push_back({static_cast<int32_t>(records_[i].id), static_cast<int16_t>(i)});
  }
  // Spaces are mostly made, and so stored, in the order of their ids.
  auto by_id = [](const IndexEntry& a, const IndexEntry& b) { return a.id < b.id; };
  if (!std::is_sorted(identity_index_.begin(), identity_index_.end(), by_id)) {
    std::stable_sort(identity_index_.begin(), identity_index_.end(), by_id);
  }
}

// The root is shown under the document title, cut to 25 bytes, and not under its own stored title.
// A record that isn't in the store gets the title it carries.
std::string SpaceStore::title_of(const WritingSpace& record) const {
  int16_t index = index_of(record);
  if (index >= 0 && index == root_index()) return document_title_.substr(0, 25);
  return CharacterSets::standard().to_display(record.title.view());
}

std::string SpaceStore::title_of(int16_t index) const {
  if (!valid(index)) return {};
  if (index == root_index()) return document_title_.substr(0, 25);
  return CharacterSets::standard().to_display(records_[index].title.view());
}

// An unknown identity gives index -1 and so an empty title.
std::string SpaceStore::title_of(uint32_t id, const Creator& creator) const {
  return title_of(index_of(id, &creator));
}

// Starts from the stored record, so other fields in the caller's possibly older copy are not
// written back. Renaming the root changes its stored title, though title_of goes on showing the
// document title.
int16_t SpaceStore::set_title(const WritingSpace& record, std::string_view display_title) {
  int16_t index = index_of(record);
  if (index < 0) return -1;
  WritingSpace updated = records_[index];
  updated.title.set(CharacterSets::standard().to_stored(display_title));
  put_space(index, updated);
  context_.notifier.notify([index](DocumentObserver& o) { o.space_renamed(index); });
  return index;
}

// Climbs from record 0 to the top of its tree and caches the answer. A root has parent -1 or is
// its own parent: if record 0 has parent 3 and 3 has parent 3, the result is 3.
int16_t SpaceStore::root_index() const {
  if (records_.empty()) return -1;
  if (root_cache_valid_) return root_cache_;
  int16_t at = 0;
  // Bounded by the count, so that a damaged tree with a cycle still gives an answer.
  for (int steps = 0; steps < count(); ++steps) {
    int16_t parent = nodes_[at].parent;
    if (parent == -1 || parent == at || !valid(parent)) break;
    at = parent;
  }
  root_cache_ = at;
  root_cache_valid_ = true;
  return at;
}

bool SpaceStore::is_root(const WritingSpace& record) const {
  int16_t index = index_of(record);
  return index >= 0 && index == root_index();
}

// The cover is the root's first child, or the root itself while it has no children.
int16_t SpaceStore::cover_index() const {
  int16_t root = root_index();
  if (root < 0) return -1;
  int16_t first = nodes_[root].first_child;
  return valid(first) ? first : root;
}

SpaceIdentity SpaceStore::root_identity() const {
  int16_t root = root_index();
  return root < 0 ? SpaceIdentity{} : records_[root].identity();
}

SpaceIdentity SpaceStore::cover_identity() const {
  int16_t cover = cover_index();
  return cover < 0 ? SpaceIdentity{} : records_[cover].identity();
}

// Rebuilds previous siblings and last children from the forward links in one pass over the tree.
// Code that changes a link must either update both mirrors or clear mirrors_valid_.
void SpaceStore::ensure_mirrors() const {
  if (mirrors_valid_) return;
  std::fill(previous_.begin(), previous_.end(), int16_t{-1});
  std::fill(last_child_.begin(), last_child_.end(), int16_t{-1});
  for (int16_t p = 0; p < count(); ++p) {
    int16_t before = -1;
    int16_t at = nodes_[p].first_child;
    // The step limit ends the walk if damaged sibling links form a loop.
    for (int steps = 0; valid(at) && steps < count(); ++steps) {
      previous_[at] = before;
      before = at;
      at = nodes_[at].next_sibling;
    }
    last_child_[p] = before;
  }
  mirrors_valid_ = true;
}

int16_t SpaceStore::previous_sibling(int16_t index) const {
  if (!valid(index)) return -1;
  ensure_mirrors();
  return previous_[index];
}

int16_t SpaceStore::last_child(int16_t parent) const {
  if (!valid(parent)) return -1;
  ensure_mirrors();
  return last_child_[parent];
}

// Map arithmetic is 32-bit and wraps, as the format's positions always have: a flat root of
// more than 13,107 children passes the largest 16.16 position.
static int32_t wrap32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

// Gives a space its map position from its siblings, so its links and previous_ must already be
// set. An only child goes to 0, 0. Between siblings at 100 and 300 it lands at 200.
void SpaceStore::place(int16_t index) {
  const int16_t before = previous_[index];
  const int16_t after = nodes_[index].next_sibling;
  WritingSpace& record = records_[index];
  const bool has_before = valid(before);
  const bool has_after = valid(after);
  if (!has_before && !has_after) {
    record.map_x = 0;
    // With no sibling before it, or with siblings whose positions aren't in rising order and so
    // leave no gap, the space goes one spacing to the left of the next one.
    record.map_y = 0;
  } else if (!has_before || (has_after && records_[before].map_x >= records_[after].map_x)) {
    record.map_x = wrap32(int64_t{records_[after].map_x} - kMapSpacing);
    record.map_y = records_[after].map_y;
  } else if (!has_after) {
    record.map_x = wrap32(int64_t{records_[before].map_x} + kMapSpacing);
    record.map_y = records_[before].map_y;
  } else {
    // The sum is formed in 64 bits because two large positions overflow 32; half of it fits again.
    const int64_t sum = int64_t{records_[before].map_x} + records_[after].map_x;
    record.map_x = static_cast<int32_t>(sum / 2);
    record.map_y = records_[before].map_y;
  }
  changed();
}

// The space must not be in another parent's list, since nothing here takes it out; unlink it first
// when moving it.
void SpaceStore::insert_first_child(int16_t parent, int16_t index) {
  if (!valid(parent) || !valid(index) || parent == index) return;
  ensure_mirrors();
  TreeNode& p = nodes_[parent];
  TreeNode& n = nodes_[index];
  n.parent = parent;
  n.next_sibling = p.first_child;
  previous_[index] = -1;
  // The old first child must be read before first_child is overwritten. An empty list makes the
  // new space the last child too.
  if (valid(p.first_child)) {
    previous_[p.first_child] = index;
  } else {
    last_child_[parent] = index;
  }
  p.first_child = index;
  ++p.child_count;
  tree_changed();
  changed();
  place(index);
}

void SpaceStore::insert_after(int16_t sibling, int16_t index) {
  if (!valid(sibling) || !valid(index) || sibling == index) return;
  const int16_t parent = nodes_[sibling].parent;
  // A root can have no siblings, so the space becomes its first child instead.
  if (parent == -1 || parent == sibling || !valid(parent)) {
    insert_first_child(sibling, index);
    return;
  }
  ensure_mirrors();
  TreeNode& s = nodes_[sibling];
  TreeNode& n = nodes_[index];
  n.next_sibling = s.next_sibling;
  s.next_sibling = index;
  n.parent = parent;
  previous_[index] = sibling;
  if (valid(n.next_sibling)) {
    previous_[n.next_sibling] = index;
  } else {
    last_child_[parent] = index;
  }
  ++nodes_[parent].child_count;
  tree_changed();
  changed();
  place(index);
}

// Reduces to the other two inserts: before the first child means first child of the parent, and
// elsewhere it means after the previous sibling.
void SpaceStore::insert_before(int16_t sibling, int16_t index) {
  if (!valid(sibling) || !valid(index)) return;
  const int16_t parent = nodes_[sibling].parent;
  if (parent == -1 || parent == sibling || !valid(parent)) {
    insert_first_child(sibling, index);
    return;
  }
  if (nodes_[parent].first_child == sibling) {
    insert_first_child(parent, index);
  } else {
    insert_after(previous_sibling(sibling), index);
  }
}

void SpaceStore::append_last_child(int16_t parent, int16_t index) {
  if (!valid(parent) || !valid(index)) return;
  int16_t last = last_child(parent);
  if (valid(last)) {
    insert_after(last, index);
  } else {
    insert_first_child(parent, index);
  }
}

// Takes a space, with its subtree, out of its parent's list. Its own parent and next_sibling keep
// their old values until an insert overwrites them. A root is left alone.
void SpaceStore::unlink(int16_t index) {
  if (!valid(index)) return;
  const int16_t parent = nodes_[index].parent;
  if (parent == -1 || parent == index || !valid(parent)) return;
  ensure_mirrors();
  TreeNode& p = nodes_[parent];
  // After an earlier unlink the previous sibling is -1 and the parent's first child is another
  // space, so a second call returns without lowering the count twice.
  const int16_t before = previous_[index];
  // A node already taken out of its list (its fields are stale) is left alone.
  if (p.first_child != index && !(valid(before) && nodes_[before].next_sibling == index)) return;
  const int16_t after = nodes_[index].next_sibling;
  if (p.first_child == index) {
    p.first_child = after;
  } else {
    nodes_[before].next_sibling = after;
  }
  if (valid(after)) {
    previous_[after] = before;
  } else {
    last_child_[parent] = before;
  }
  previous_[index] = -1;
  if (p.child_count > 0) --p.child_count;
  tree_changed();
  changed();
}

// Marks a parentless space as a root by the other convention, which the tree walks treat like
// parent -1.
bool SpaceStore::make_own_parent(int16_t index) {
  if (!valid(index) || nodes_[index].parent != -1) return false;
  nodes_[index].parent = index;
  tree_changed();
  changed();
  return true;
}

// Appends in constant time through the last-child mirror, so children end up in the order they are
// attached. Unlike the insert methods it doesn't call place, which would overwrite the map
// positions read with the records. A child that already has another parent is refused.
bool SpaceStore::attach_loaded_child(int16_t parent, int16_t child) {
  if (!valid(parent) || !valid(child) || parent == child) return false;
  if (nodes_[child].parent != -1 && nodes_[child].parent != child) return false;
  ensure_mirrors();
  TreeNode& p = nodes_[parent];
  TreeNode& c = nodes_[child];
  const int16_t last = last_child_[parent];
  c.parent = parent;
  c.next_sibling = -1;
  previous_[child] = last;
  if (valid(last)) {
    nodes_[last].next_sibling = child;
  } else {
    p.first_child = child;
  }
  last_child_[parent] = child;
  ++p.child_count;
  tree_changed();
  changed();
  return true;
}

// A space counts as within itself. Useful before a move, since putting a space under its own
// descendant would close a loop.
bool SpaceStore::is_within(int16_t index, int16_t ancestor) const {
  if (!valid(index) || !valid(ancestor)) return false;
  int16_t at = index;
  for (int steps = 0; steps <= count(); ++steps) {
    if (at == ancestor) return true;
    int16_t parent = nodes_[at].parent;
    if (parent == -1 || parent == at || !valid(parent)) return false;
    at = parent;
  }
  return false;
}

std::vector<int16_t> SpaceStore::children(int16_t parent) const {
  std::vector<int16_t> out;
  if (!valid(parent)) return out;
  int16_t at = nodes_[parent].first_child;
  for (int steps = 0; valid(at) && steps < count(); ++steps) {
    out.push_back(at);
    at = nodes_[at].next_sibling;
  }
  return out;
}

std::optional<Rect16> ViewSlots::rect_for(ViewWindow view) const {
  if (!slots_ || view == 0) return std::nullopt;
  for (int slot = 0; slot < kViewSlots; ++slot) {
    if (slots_->windows[slot] == view) return slots_->rects[slot];
  }
  return std::nullopt;
}

// The slot table is shared between copies of a node and never changed in place: the change is made
// on a copy that replaces this node's pointer. Returns false when all slots belong to other views.
bool ViewSlots::set(ViewWindow view, const Rect16& rect) {
  if (view == 0) return false;
  Slots changed = slots_ ? *slots_ : Slots{};
  int chosen = -1;
  // The view's own slot is sought across the whole table before a free one is taken; otherwise a
  // free slot in front of it would give the view two.
  for (int slot = 0; slot < kViewSlots && chosen < 0; ++slot) {
    if (changed.windows[slot] == view) chosen = slot;
  }
  for (int slot = 0; slot < kViewSlots && chosen < 0; ++slot) {
    if (changed.windows[slot] == 0) chosen = slot;
  }
  if (chosen < 0) return false;
  changed.windows[chosen] = view;
  changed.rects[chosen] = rect;
  slots_ = std::make_shared<const Slots>(changed);
  return true;
}

void ViewSlots::forget(ViewWindow view) {
  // Returning early spares nodes that never held this view an allocation, which matters as
  // forget_view visits every node.
  if (!slots_ || std::find(slots_->windows.begin(), slots_->windows.end(), view) == slots_->windows.end()) return;
  Slots changed = *slots_;
  for (auto& window : changed.windows) {
    if (window == view) window = 0;
  }
  slots_ = std::make_shared<const Slots>(changed);
}

bool ViewSlots::operator==(const ViewSlots& other) const {
  // Free slots compare equal whatever rectangle they last held.
  for (int slot = 0; slot < kViewSlots; ++slot) {
    const ViewWindow mine = slots_ ? slots_->windows[slot] : 0;
    const ViewWindow theirs = other.slots_ ? other.slots_->windows[slot] : 0;
    // A nonzero window on both sides proves that both tables exist, so the rectangles can be read
    // without a further check.
    if (mine != theirs || (mine != 0 && slots_->rects[slot] != other.slots_->rects[slot])) return false;
  }
  return true;
}

std::optional<Rect16> SpaceStore::view_rect(ViewWindow view, const TreeNode& node) const {
  return node.view_slots.rect_for(view);
}

// Writes to the caller's node only; a copy obtained from node() must go back through set_node.
bool SpaceStore::set_view_rect(ViewWindow view, TreeNode& node, const Rect16& rect) const {
  return node.view_slots.set(view, rect);
}

// Takes the first free slot, or when none is left drops the front entry and returns it. With three
// slots holding A, B, C, registering D leaves B, C, D and returns A. Rectangles stored for A stay
// in the nodes until forget_view.
std::optional<ViewWindow> SpaceStore::register_view(ViewWindow view) {
  for (auto& slot : registry_) {
    if (slot == 0) {
      slot = view;
      return std::nullopt;
    }
  }
  ViewWindow oldest = registry_[0];
  std::move(registry_.begin() + 1, registry_.end(), registry_.begin());
  registry_[kViewSlots - 1] = view;
  return oldest;
}

void SpaceStore::forget_view(ViewWindow view) {
  if (view == 0) return;
  for (auto& slot : registry_) {
    if (slot == view) slot = 0;
  }
  for (auto& node : nodes_) node.view_slots.forget(view);
}

// Returns the new index for each old one, -1 for removed spaces: removing 1 and 3 of five gives 0,
// -1, 1, -1, 2. Invalid and repeated indexes do no harm. Callers should unlink the spaces first,
// because a link to a removed space becomes -1, which cuts off the siblings behind it, and child
// counts aren't adjusted.
std::vector<int16_t> SpaceStore::remove_spaces(std::vector<int16_t> indexes) {
  const int16_t old_count = count();
  std::vector<int16_t> renumbering(old_count);
  std::vector<bool> removed(old_count, false);
  bool any = false;
  for (int16_t index : indexes) {
    if (valid(index)) removed[index] = any = true;
  }
  int16_t next = 0;
  for (int16_t i = 0; i < old_count; ++i) renumbering[i] = removed[i] ? -1 : next++;
  if (!any) return renumbering;

  auto renumber = [&renumbering, old_count](int16_t& field) {
    if (field >= 0 && field < old_count) field = renumbering[field];
  };
  std::size_t kept = 0;
  // Compacting in place is sound because kept never passes i, so no record is overwritten before
  // it is read.
  for (int16_t i = 0; i < old_count; ++i) {
    if (removed[i]) continue;
    records_[kept] = records_[i];
    nodes_[kept] = nodes_[i];
    TreeNode& node = nodes_[kept];
    node.index = static_cast<int16_t>(kept);
    renumber(node.parent);
    renumber(node.first_child);
    renumber(node.next_sibling);
    ++kept;
  }
  records_.resize(kept);
  nodes_.resize(kept);
  previous_.resize(kept);
  last_child_.resize(kept);
  mirrors_valid_ = false;

  std::size_t at = 0;
  // Dropping entries and renumbering the rest leaves the ids in order, so no new sort is needed.
  for (const IndexEntry& entry : identity_index_) {
    if (entry.index >= 0 && entry.index < old_count && !removed[entry.index]) {
      identity_index_[at++] = {entry.id, renumbering[entry.index]};
    }
  }
  identity_index_.resize(at);
  taken_from_ = taken_to_ = 0;
  tree_changed();
  changed();
  // Observers get the old indexes, highest first, so one that erases from its own table finds the
  // lower indexes still correct.
  for (int16_t i = old_count - 1; i >= 0; --i) {
    if (removed[i]) context_.notifier.notify([i](DocumentObserver& o) { o.space_removed(i); });
  }
  return renumbering;
}

void SpaceStore::clear() {
  records_.clear();
  nodes_.clear();
  identity_index_.clear();
  previous_.clear();
  last_child_.clear();
  registry_.fill(0);
  // Empty mirrors match an empty tree.
  mirrors_valid_ = true;
  bulk_ = false;
  taken_from_ = taken_to_ = 0;
  document_title_ = "Untitled";
  tree_changed();
}

std::string SpaceStore::dump() const {
  std::string out;
  const int16_t root = root_index();
  if (root < 0) return out;
  std::vector<bool> seen(count(), false);
  // Depth-first over the tree from the root, bounded by the count.
  struct Frame {
    int16_t index;
    int depth;
  };
  std::vector<Frame> stack{{root, 0}};
  while (!stack.empty()) {
    Frame frame = stack.back();
    stack.pop_back();
    // A space reached twice through damaged links is printed once, which also ends loops.
    if (seen[frame.index]) continue;
    seen[frame.index] = true;
    out.append(static_cast<std::size_t>(frame.depth) * 2, ' ');
    out += title_of(frame.index) + "\n";
    std::vector<int16_t> kids = children(frame.index);
    // Pushed in reverse so that the first child is popped, and printed, first.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({*it, frame.depth + 1});
  }
  for (int16_t i = 0; i < count(); ++i) {
    if (!seen[i]) out += "(outside the tree) " + title_of(i) + "\n";
  }
  return out;
}

// Returns one line for each broken rule, or an empty string when all hold. Mirrors already marked
// stale are rebuilt first, so they are reported only when they were wrongly thought current.
std::string SpaceStore::check_invariants() const {
  std::string problems;
  auto problem = [&problems](const std::string& text) { problems += text + "\n"; };
  for (int16_t i = 0; i < count(); ++i) {
    const TreeNode& n = nodes_[i];
    if (n.index != i) problem("node " + std::to_string(i) + " has index " + std::to_string(n.index));
    for (int16_t field : {n.parent, n.first_child, n.next_sibling}) {
      if (field != -1 && !valid(field)) problem("node " + std::to_string(i) + " refers to " + std::to_string(field));
    }
    int visited = 0;
    int16_t at = n.first_child;
    int16_t before = -1;
    ensure_mirrors();
    while (valid(at) && visited <= count()) {
      if (nodes_[at].parent != i) problem("child " + std::to_string(at) + " of " + std::to_string(i) + " has another parent");
      if (previous_[at] != before) problem("previous sibling of " + std::to_string(at) + " is stale");
      before = at;
      at = nodes_[at].next_sibling;
      ++visited;
    }
    if (last_child_[i] != before) problem("last child of " + std::to_string(i) + " is stale");
    if (visited != n.child_count) {
      problem("node " + std::to_string(i) + " counts " + std::to_string(n.child_count) + " children, has " +
              std::to_string(visited));
    }
  }
  if (identity_index_.size() != records_.size()) problem("identity index size differs from the count");
  for (std::size_t k = 0; k < identity_index_.size(); ++k) {
    const IndexEntry& e = identity_index_[k];
    if (!valid(e.index) || static_cast<int32_t>(records_[e.index].id) != e.id) problem("identity index entry is stale");
    if (k > 0 && identity_index_[k - 1].id > e.id) problem("identity index is not sorted");
  }
  for (int16_t i = 0; i < count(); ++i) {
    // A lookup stops at the first match, so of two spaces with the same identity one gets the
    // other's index back.
    if (index_of(records_[i].identity()) != i) problem("two spaces share an identity, or one cannot be found");
  }
  return problems;
}

// Builds a hash table of record indexes with linear probing, as a snapshot: adding or removing
// spaces or changing an identity calls for a new one, and the store must outlive it. For 100
// spaces the size is 256, the mask 255 and the shift 56.
IdentityLookup::IdentityLookup(const SpaceStore& spaces) : spaces_(spaces) {
  const std::size_t count = static_cast<std::size_t>(std::max<int16_t>(spaces.count(), 0));
  // At least half the slots stay empty, which guarantees that each probe reaches a -1 and stops.
  // The minimum of 16 also keeps the shift below 64, where shifting would be undefined.
  const std::size_t size = std::bit_ceil(std::max<std::size_t>(count * 2, 16));
  mask_ = size - 1;
  shift_ = 64 - std::countr_zero(size);
  slots_.assign(size, -1);
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t at = hash(spaces.record_at(static_cast<int16_t>(i)).id);
    while (slots_[at] != -1) at = (at + 1) & mask_;
    slots_[at] = static_cast<int16_t>(i);
  }
}

// Spaces sharing an id lie in the same probe run, so the creator is compared as well before a slot
// is accepted.
int16_t IdentityLookup::find(const SpaceIdentity& identity) const {
  for (std::size_t at = hash(identity.id); slots_[at] != -1; at = (at + 1) & mask_) {
    const WritingSpace& record = spaces_.record_at(slots_[at]);
    if (record.id == identity.id && record.creator.same_text(identity.creator)) return slots_[at];
  }
  return -1;
}

std::size_t IdentityLookup::hash(uint32_t id) const {
  // Takes the top bits of the 64-bit product, which scatters consecutive ids. The shift leaves a
  // value below the table size, so the first probe needs no mask.
  return static_cast<std::size_t>((id * 0x9E3779B97F4A7C15ull) >> shift_);
}

}  // namespace qm
