// Writing spaces and the containment tree: the 148-byte records, their run-time tree nodes,
// the identity index, new identities, titles, root and cover, the insertion primitives with
// the map positions they give, view rectangle slots and the view registry, and removal with
// renumbering.
//
// Invariants (checked by check_invariants in tests):
//  - node i has index i; parent, first child and next sibling hold -1 or a valid index;
//  - following next sibling from a parent's first child visits exactly child count nodes;
//  - the identity index holds one entry per record, sorted by id as signed 32-bit;
//  - previous_[i] and last_child_[i] mirror the sibling lists, so that finding a previous
//    sibling or appending a last child never walks a long child list (a flat root may hold
//    32,767 children). Only the primitives here change the lists; a set_node that changes a
//    node's links makes the mirrors be rebuilt before their next use.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/counted_string.h"
#include "store/large_page_allocator.h"
#include "store/space_identity.h"
#include "store/store_context.h"

namespace qm {

struct Rect16 {
  int16_t left = 0;
  int16_t top = 0;
  int16_t right = 0;
  int16_t bottom = 0;
  bool operator==(const Rect16&) const = default;
};

// Format flags of a writing space.
inline constexpr uint32_t kFlagCentred = 0x10;
inline constexpr uint32_t kFlagRightJustified = 0x20;

enum class Justification { Left, Centre, Right };

// One map unit in 16.16 fixed point, and the spacing between placed siblings (2.5 units).
inline constexpr int32_t kMapUnit = 0x10000;
inline constexpr int32_t kMapSpacing = 0x28000;

// The persistent record of a writing space, fields in record order. In memory the contents
// fields hold pool block numbers (0 = none); in the file they hold offsets.
struct WritingSpace {
  uint32_t id = 0;
  Creator creator;
  CountedString<26> title;
  CountedString<22> entry_script;
  CountedString<12> reserved_text;
  uint32_t modified = 0;
  uint32_t text = 0;
  int32_t text_length = 0;
  uint32_t styles = 0;
  int32_t styles_length = 0;
  uint32_t picture_data = 0;
  int32_t picture_data_length = 0;
  uint32_t picture_table = 0;
  int32_t picture_table_length = 0;
  int32_t map_x = 0;
  int32_t map_y = 0;
  uint32_t reserved116 = 0;
  uint32_t reserved120 = 0;
  int16_t reserved124 = 0;
  int16_t selection_start = 0;
  int16_t selection_end = 0;
  Rect16 window_rect{-1, -1, 500, 360};  // left and top -1: no rectangle
  int16_t reserved138 = 0;
  uint32_t format_flags = 0;
  uint32_t reserved144 = 0;

  SpaceIdentity identity() const { return {id, creator}; }
  bool operator==(const WritingSpace&) const = default;
};

inline constexpr int kViewSlots = 16;
using ViewWindow = uint32_t;  // a structure view's window; 0 marks a free slot

// The view rectangle slots of a node: each open structure view keeps the space's box in one
// of 16 slots. Few nodes ever hold one, so the slots are kept apart from the node and shared
// between copies until one of them changes; a node without them has every slot free.
class ViewSlots {
 public:
  std::optional<Rect16> rect_for(ViewWindow view) const;
  // The view's own slot, else the first free one; false when all 16 hold other views.
  bool set(ViewWindow view, const Rect16& rect);
  // Frees the slot that holds the view, if any.
  void forget(ViewWindow view);
  bool operator==(const ViewSlots& other) const;

 private:
  struct Slots {
    std::array<Rect16, kViewSlots> rects{};
    std::array<ViewWindow, kViewSlots> windows{};
  };
  std::shared_ptr<const Slots> slots_;
};

struct TreeNode {
  int16_t index = 0;
  int16_t parent = -1;
  int16_t first_child = -1;
  int16_t next_sibling = -1;
  int16_t child_count = 0;
  int16_t view_mark = 1;
  int16_t outline_state = 1;
  ViewSlots view_slots;

  bool operator==(const TreeNode&) const = default;
};

// A space's stored text window rectangle fitted into a workspace of the given size: a
// negative top or left becomes 0; a rectangle reaching past the bottom or right edge moves up
// or left until it ends there, its top or left then kept at 0 or more. Nothing when the
// stored rectangle is none (left and top -1). Usable only when wider and taller than 71.
struct FittedRect {
  Rect16 rect;
  bool usable = false;
};
std::optional<FittedRect> fit_window_rect(const Rect16& stored, int workspace_width, int workspace_height);

// A found space: its index, record and node.
struct FoundSpace {
  int16_t index = -1;
  WritingSpace record;
  TreeNode node;
};

class SpaceStore {
 public:
  explicit SpaceStore(StoreContext& context);

  int16_t count() const { return static_cast<int16_t>(records_.size()); }
  bool valid(int16_t index) const { return index >= 0 && index < count(); }

  // Copies of a record or node; nothing for an index out of range.
  std::optional<WritingSpace> space(int16_t index) const;
  std::optional<TreeNode> node(int16_t index) const;
  // Read access without a copy, for loops over the whole store; the index must be valid.
  const WritingSpace& record_at(int16_t index) const { return records_[index]; }
  const TreeNode& node_at(int16_t index) const { return nodes_[index]; }

  // Stores a record; sets the document changed flag. Out of range: nothing.
  void put_space(int16_t index, const WritingSpace& record);
  // Stores only the contents fields of a record (text, style table, picture table and data,
  // with their lengths), as loading fills them in; the identity stays. Out of range: nothing.
  void put_contents(int16_t index, const WritingSpace& contents);
  // Stores a node; a node whose index field differs from the index shows the "Set Tree Node"
  // alert and is stored anyway. Sets the document changed flag.
  void set_node(int16_t index, const TreeNode& node);

  // Finds a space by identity; with no creator the id alone matches (the first such space in
  // the identity index).
  std::optional<FoundSpace> find(uint32_t id, const Creator* creator) const;
  int16_t index_of(uint32_t id, const Creator* creator) const;
  int16_t index_of(const SpaceIdentity& identity) const { return index_of(identity.id, &identity.creator); }
  // Index of the space with the record's identity, or -1.
  int16_t index_of(const WritingSpace& record) const { return index_of(record.id, &record.creator); }

  // The smallest id from now upwards that no space has.
  uint32_t new_identity(uint32_t now);
  // A new record: unique id, creator, the title (display set) stored cut to 25 characters,
  // modified = id, the given justification, window rectangle (-1, -1, 500, 360).
  WritingSpace make_space_record(std::string_view display_title, std::string_view creator, uint32_t now,
                                 Justification justification);
  // The node for the index the next added space will get.
  TreeNode make_node() const;
  // The node of a loaded space: outside the tree until the structure links it.
  static TreeNode loaded_node(int16_t index);
  // Adds a space, not yet placed in the tree. Returns its index, or -1 when the store cannot
  // grow or already holds 32,767 spaces (reported with an alert).
  int16_t add_space(const TreeNode& node, const WritingSpace& record);
  // While loading many spaces: add_space appends to the identity index and sorts it once at
  // the end_bulk_add. expected is how many will come, so the tables grow once.
  void begin_bulk_add(std::size_t expected = 0);
  void end_bulk_add();
  // Loading many spaces at once, in bulk: room for the records of count more spaces, as many
  // as count calls of add_space would add (the growth gate is asked once for each, and a store
  // that reaches 32,767 spaces stops there with add_space's alert). The caller writes every
  // record of the span, from as many threads as it likes, then add_loaded adds them, each with
  // a node outside the tree, before anything else uses the store. None, with nothing asked of
  // the gate, when the tables cannot grow that much at once.
  std::optional<std::span<WritingSpace>> room_for_loaded(std::size_t count);
  void add_loaded();

  // The root's title is the document's title; set by the options (TITLE) or the file name.
  void set_document_title(std::string_view display_title) { document_title_ = display_title; }
  const std::string& document_title() const { return document_title_; }
  // Display title of a space (the document's title, cut to 25, for the root).
  std::string title_of(const WritingSpace& record) const;
  std::string title_of(int16_t index) const;
  // Display title of an identity, or empty when no such space.
  std::string title_of(uint32_t id, const Creator& creator) const;
  // Sets the title (display set; the caller keeps it to 25 characters) of the space with the
  // record's identity. Returns the index changed, or -1.
  int16_t set_title(const WritingSpace& record, std::string_view display_title);

  // Root: from node 0 along parent links to a node whose parent is -1 or itself. -1 when empty.
  int16_t root_index() const;
  bool is_root(const WritingSpace& record) const;
  bool is_root(int16_t index) const { return index >= 0 && index == root_index(); }
  // The cover: the root's first child, or the root itself when it has none.
  int16_t cover_index() const;
  SpaceIdentity root_identity() const;
  SpaceIdentity cover_identity() const;

  // Tree primitives. Each stores the nodes it changes and gives the placed space its map
  // position (the record is stored back).
  int16_t previous_sibling(int16_t index) const;
  int16_t last_child(int16_t parent) const;
  void insert_first_child(int16_t parent, int16_t index);
  // After a sibling; after the root it becomes the root's first child.
  void insert_after(int16_t sibling, int16_t index);
  void insert_before(int16_t sibling, int16_t index);
  void append_last_child(int16_t parent, int16_t index);
  // Takes a node out of its parent's child list; its own parent and next sibling fields stay.
  void unlink(int16_t index);
  // While loading the structure: the root's record makes a space its own parent when it has
  // no parent yet; a child's record appends the child after the parent's last child, without
  // placing it on the map. False (nothing changed) when the child already has a parent other
  // than itself (a space that is its own parent and not the root lies outside the tree).
  bool make_own_parent(int16_t index);
  bool attach_loaded_child(int16_t parent, int16_t child);

  // True when ancestor is index itself or one of its ancestors (walk bounded by the count).
  bool is_within(int16_t index, int16_t ancestor) const;
  // The children of a parent in order.
  std::vector<int16_t> children(int16_t parent) const;

  // View rectangle slots of a node (the caller stores the node).
  std::optional<Rect16> view_rect(ViewWindow view, const TreeNode& node) const;
  bool set_view_rect(ViewWindow view, TreeNode& node, const Rect16& rect) const;
  // Registers a structure view. With all 16 slots taken, the oldest view is returned: the
  // caller must close it; the registry has already shifted it out.
  std::optional<ViewWindow> register_view(ViewWindow view);
  // Forgets a view: its registry slot and every node slot that holds it are freed.
  void forget_view(ViewWindow view);
  const std::array<ViewWindow, kViewSlots>& view_registry() const { return registry_; }

  // Removes spaces (indexes of the current numbering) and renumbers the rest. Returns, for
  // every old index, its new index or -1 when removed. The caller has unlinked the spaces
  // and freed their contents.
  std::vector<int16_t> remove_spaces(std::vector<int16_t> indexes);
  std::vector<int16_t> remove_space(int16_t index) { return remove_spaces({index}); }

  // Frees every table; the store is empty.
  void clear();

  // "index parent first next count" per node, then the tree as indented titles.
  std::string dump() const;
  // Empty when every invariant holds, else what is wrong.
  std::string check_invariants() const;

 private:
  struct IndexEntry {
    int32_t id;
    int16_t index;
  };

  void place(int16_t index);
  void tree_changed() { root_cache_valid_ = false; }
  void ensure_mirrors() const;
  void rebuild_identity_index();
  // Room in every table for more spaces; false when the memory cannot be had.
  bool reserve_for(std::size_t more);
  void report_full() const;  // the alert of a store that holds 32,767 spaces
  bool id_taken(uint32_t id) const;
  void changed() { context_.notifier.mark_changed(); }

  StoreContext& context_;
  std::vector<WritingSpace, FilledLaterAllocator<WritingSpace>> records_;
  std::size_t loaded_from_ = 0;  // the first record room_for_loaded made, until add_loaded
  std::vector<TreeNode, LargePageAllocator<TreeNode>> nodes_;
  std::vector<IndexEntry> identity_index_;
  bool bulk_ = false;
  std::string document_title_ = "Untitled";
  std::array<ViewWindow, kViewSlots> registry_{};

  // Mirrors of the sibling lists (see the invariants above).
  mutable std::vector<int16_t> previous_;
  mutable std::vector<int16_t> last_child_;
  mutable bool mirrors_valid_ = true;
  mutable int16_t root_cache_ = -1;
  mutable bool root_cache_valid_ = false;

  // Every id in [taken_from_, taken_to_) belongs to some space: new_identity starts past them
  // when now falls inside, so making thousands of spaces in one second stays linear.
  uint32_t taken_from_ = 0;
  uint32_t taken_to_ = 0;
};

// The spaces of a store by identity, built once for many lookups (loading's structure and
// window records, Find's margin notes): one hashed probe each instead of a
// search of the identity index. Of two spaces with the same identity the first is found, as
// index_of finds it. Valid while the store's spaces and identities stay as they are.
class IdentityLookup {
 public:
  explicit IdentityLookup(const SpaceStore& spaces);
  int16_t find(const SpaceIdentity& identity) const;

 private:
  std::size_t hash(uint32_t id) const;

  const SpaceStore& spaces_;
  std::size_t mask_ = 0;
  int shift_ = 60;
  std::vector<int16_t> slots_;
};

}  // namespace qm
