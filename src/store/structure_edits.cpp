/*
 * Carries out edits of the containment tree and the tables that depend on it, as sequences of
 * calls on the space store, links, keywords and pool. Edits check their indexes before changing
 * anything, and a move or an insertion ends in one shared dispatch to the store's primitives.
 * Links and keywords refer to spaces by identity, while tree calls use indexes that a deletion
 * renumbers. Deletion therefore gathers identities first, removes records last and hands back the
 * renumbering, which the window helpers then translate.
 */
#include "store/structure_edits.h"

#include <algorithm>

#include "store/character_sets.h"

namespace qm {

namespace {

// The space must be in no child list when this is called: it is either newly added or just
// unlinked.
void insert_at(SpaceStore& spaces, int16_t index, Place place) {
  switch (place.kind) {
    case PlaceKind::FirstChild: spaces.insert_first_child(place.anchor, index); break;
    case PlaceKind::After: spaces.insert_after(place.anchor, index); break;
    case PlaceKind::Before: spaces.insert_before(place.anchor, index); break;
    case PlaceKind::LastChild: spaces.append_last_child(place.anchor, index); break;
  }
}

// The parent a place puts a space under (after or before the root means inside it).
int16_t parent_of_place(const SpaceStore& spaces, Place place) {
  if (place.kind == PlaceKind::FirstChild || place.kind == PlaceKind::LastChild) return place.anchor;
  if (spaces.is_root(place.anchor)) return place.anchor;
  // An anchor without a parent gives -1 here, which move_space refuses.
  return spaces.node_at(place.anchor).parent;
}

// The space and every space inside it, depth first, each once; the walk never goes into the
// root and is bounded by the count.
std::vector<int16_t> subtree_of(const SpaceStore& spaces, int16_t top) {
  std::vector<int16_t> out;
  std::vector<bool> seen(spaces.count(), false);
  std::vector<int16_t> stack{top};
  const int16_t root = spaces.root_index();
  while (!stack.empty()) {
    int16_t at = stack.back();
    stack.pop_back();
    // Checked again on popping, because a damaged tree can push the same space twice before its
    // first visit. The top comes out first, and later children before earlier ones.
    if (seen[at]) continue;
    seen[at] = true;
    out.push_back(at);
    for (int16_t child : spaces.children(at)) {
      if (child != root && !seen[child]) stack.push_back(child);
    }
  }
  return out;
}

}  // namespace

int16_t make_space(Document& document, std::string_view title, Place place, std::optional<Rect16> window_rect) {
  SpaceStore& spaces = document.spaces;
  if (!spaces.valid(place.anchor)) return -1;
  // The node is made for the index the next added space will get, so no other space may be added
  // before add_space below.
  TreeNode node = spaces.make_node();
  WritingSpace record =
      spaces.make_space_record(title, document.creator(), document.now(), document.default_justification());
  if (window_rect) record.window_rect = *window_rect;
  const int16_t index = spaces.add_space(node, record);
  if (index < 0) {
    // A full store has already shown its own alert, so this one covers just the failure to grow
    // below the limit.
    if (spaces.count() < kMaxRecords) document.services().alert("creating text space", "Out of memory.");
    return -1;
  }
  insert_at(spaces, index, place);
  return index;
}

bool move_space(Document& document, int16_t index, Place place) {
  SpaceStore& spaces = document.spaces;
  if (!spaces.valid(index) || !spaces.valid(place.anchor) || spaces.is_root(index)) return false;
  // A space cannot be its own neighbour: once unlinked, it would be no position to insert beside.
  // Naming it as its own parent is caught by is_within below, which counts a space as within
  // itself.
  if (place.anchor == index && (place.kind == PlaceKind::After || place.kind == PlaceKind::Before)) return false;
  const int16_t new_parent = parent_of_place(spaces, place);
  if (!spaces.valid(new_parent) || spaces.is_within(new_parent, index)) return false;
  // Every refusal comes before this step, as nothing puts the space back once it is unlinked.
  // Observers are told after the insertion, so they find the finished tree.
  spaces.unlink(index);
  insert_at(spaces, index, place);
  document.context.notifier.notify([index](DocumentObserver& o) { o.space_moved(index); });
  return true;
}

bool rename_space(Document& document, int16_t index, std::string_view title) {
  std::optional<WritingSpace> record = document.spaces.space(index);
  if (!record) return false;
  // The cut is made here because set_title leaves the length to its caller.
  return document.spaces.set_title(*record, title.substr(0, 25)) >= 0;
}

bool set_map_position(Document& document, int16_t index, int32_t x, int32_t y) {
  std::optional<WritingSpace> record = document.spaces.space(index);
  if (!record) return false;
  record->map_x = x;
  record->map_y = y;
  document.spaces.put_space(index, *record);
  document.context.notifier.notify([index](DocumentObserver& o) { o.space_moved(index); });
  return true;
}

bool recolour_space(Document& document, int16_t index, std::optional<int> colour) {
  if (!document.spaces.valid(index)) return false;
  if (colour && (*colour < 0 || *colour >= static_cast<int>(kColourKeywords.size()))) return false;
  document.keywords.set_colour_of(document.spaces.record_at(index).identity(), colour);
  // No record is stored on this path, so the changed flag is set here and not by put_space.
  document.context.notifier.mark_changed();
  document.context.notifier.notify([index](DocumentObserver& o) { o.space_recoloured(index); });
  return true;
}

bool delete_asks_question(const Document& document, int16_t index) {
  std::optional<TreeNode> node = document.spaces.node(index);
  return node && node->first_child != -1;
}

DeleteResult delete_space(Document& document, int16_t index, bool with_contents) {
  SpaceStore& spaces = document.spaces;
  DeleteResult result;
  if (!spaces.valid(index)) return result;
  if (spaces.is_root(index)) {
    document.services().show_alert(AlertLevel::Advice, "Delete",
                                   "The top writing space holds the whole document and cannot be deleted.");
    return result;
  }
  std::vector<int16_t> doomed = with_contents ? subtree_of(spaces, index) : std::vector<int16_t>{index};
  std::vector<SpaceIdentity> identities;
  identities.reserve(doomed.size());
  // Taken while the records still exist; the tunnel, link and keyword steps below all match by
  // identity.
  for (int16_t i : doomed) identities.push_back(spaces.record_at(i).identity());
  if (document.tunnel &&
      std::find(identities.begin(), identities.end(), document.tunnel->source) != identities.end()) {
    document.tunnel.reset();
  }

  // Links whose source or destination goes, all removed in one pass.
  std::vector<int16_t> links;
  for (const SpaceIdentity& who : identities) {
    std::vector<int16_t> touching = document.links.indexes_touching(who);
    links.insert(links.end(), touching.begin(), touching.end());
  }
  std::sort(links.begin(), links.end());
  // A link between two doomed spaces is found once from each end: {4, 7} and {2, 7} become 2, 4,
  // 7. Gathering all indexes before removing any keeps them in one numbering.
  links.erase(std::unique(links.begin(), links.end()), links.end());
  if (!links.empty()) document.links.remove_many(links);

  const int16_t parent = spaces.node_at(index).parent;
  if (!with_contents) {
    // children() returns a separate vector, so relinking does not disturb the loop. With parent
    // list A, X, B and X holding c, d, deleting X gives A, X, B, c, d here, and A, B, c, d after
    // the unlink below.
    for (int16_t child : spaces.children(index)) {
      spaces.unlink(child);
      spaces.append_last_child(parent, child);
    }
  }

  for (int16_t i : doomed) {
    WritingSpace record = spaces.record_at(i);
    free_contents(document.pool, record);
    spaces.put_space(i, record);
  }
  if (identities.size() == 1) {
    document.keywords.remove_space(identities.front());
  } else {
    document.keywords.remove_spaces(identities);
  }
  // Only the top needs unlinking, since the spaces inside hang from it and leave with it. From
  // remove_spaces on, the indexes held here are old numbers.
  spaces.unlink(index);
  result.renumbering = spaces.remove_spaces(doomed);
  result.done = true;
  return result;
}

int16_t renumbered(int16_t index, const std::vector<int16_t>& renumbering) {
  // An index outside the table, such as -1 for no selection, comes back unchanged, as does any
  // index when a refused deletion left the table empty.
  if (index < 0 || static_cast<std::size_t>(index) >= renumbering.size()) return index;
  return renumbering[index];
}

WindowRepair reroot_after_delete(int16_t shown, const std::vector<int16_t>& renumbering) {
  const int16_t now = renumbered(shown, renumbering);
  // Tested before the negative case, so a window already at -1 is kept. With renumbering {0, 1,
  // -1, 2}, shown 1 is kept, 2 closes and 3 shows index 2.
  if (now == shown) return {};
  if (now < 0) return {WindowRepair::Action::Close, -1};
  return {WindowRepair::Action::ShowIndex, now};
}

bool make_link(Document& document, int16_t source, int16_t destination, std::string_view path,
               std::string_view guard, int16_t anchor_start, int16_t anchor_end, int16_t arrival,
               std::optional<Rect16> hot_rect) {
  SpaceStore& spaces = document.spaces;
  if (!spaces.valid(source) || !spaces.valid(destination)) return false;
  if (spaces.is_root(source) || spaces.is_root(destination)) return false;
  const WritingSpace& from = spaces.record_at(source);
  const WritingSpace& to = spaces.record_at(destination);
  LinkRecord record;
  record.link_id = document.now();
  record.creator.set(document.creator());
  // Both ends are stored as id and creator, so the link still names its spaces after a
  // renumbering.
  record.source_id = from.id;
  record.source_creator = from.creator;
  record.destination_id = to.id;
  record.destination_creator = to.creator;
  if (anchor_start >= 0) {
    record.anchor_start = anchor_start;
    // The end is exclusive: an anchor from 10 to 14 has length 4.
    record.anchor_length = static_cast<int16_t>(anchor_end - anchor_start);
  } else {
    record.anchor_start = -1;
    record.anchor_length = 0;
  }
  record.arrival = arrival;
  if (hot_rect) {
    record.hot = {hot_rect->left, hot_rect->top, hot_rect->right, hot_rect->bottom};
  }
  const auto& sets = CharacterSets::standard();
  // append takes the guard before the path, the reverse of this function's parameters.
  return document.links.append(record, sets.to_stored(guard), sets.to_stored(path));
}

}  // namespace qm
