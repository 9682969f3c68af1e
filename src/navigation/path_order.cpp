// Path names, path order, the locate list and the roadmap's lists. Links are found through the
// link table's indexes by identity and by path hash, so each list costs time in proportion to
// the links it names, plus one pass over the spaces for the path order's list.
#include "navigation/path_order.h"

#include <unordered_set>

#include "store/character_sets.h"

namespace qm {

std::string displayed_path_name(std::string_view stored_name) {
  if (stored_name.empty()) return std::string(kEmptyPathName);
  return CharacterSets::standard().to_display(stored_name);
}

// The placeholder is tested before the conversion because it is display text. Only an exact match
// gives the empty name, so "(---) " with a trailing space is converted like any other name.
std::string stored_path_name(std::string_view displayed_name) {
  if (displayed_name == kEmptyPathName) return {};
  return CharacterSets::standard().to_stored(displayed_name);
}

// The set only answers whether a name was met before, while the vector keeps the order of first
// meeting. A link that cannot be read is skipped and the rest still count.
std::vector<std::string> path_names_touching(const LinkTable& links, const SpaceIdentity& space) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (int16_t link : links.indexes_touching(space)) {
    std::string name;
    if (links.read(link, nullptr, &name, nullptr) != LinkReadStatus::Done) continue;
    // The insert copies the name into the set, so moving it into the list afterwards is sound.
    if (seen.insert(name).second) names.push_back(std::move(name));
  }
  return names;
}

namespace {

// The path order as a doubly linked list over space indexes (see the invariant in the header).
class OrderList {
 public:
  explicit OrderList(int16_t spaces)
      : next_(static_cast<std::size_t>(spaces), -1), previous_(static_cast<std::size_t>(spaces), -1),
        in_(static_cast<std::size_t>(spaces), false) {}

  // Membership needs its own flag: a space alone in the list has -1 for both neighbours, just like
  // a space that is not in it.
  bool contains(int16_t space) const { return in_[at(space)]; }
  std::size_t size() const { return size_; }

  void append(int16_t space) {
    take(space);
    previous_[at(space)] = tail_;
    if (tail_ >= 0) next_[at(tail_)] = space; else head_ = space;
    tail_ = space;
  }
  // Needs `after` in the list and `space` outside it. The old follower is read before the link to
  // it is overwritten. With 2, 5 in the list, inserting 7 after 2 gives 2, 7, 5; after 5, the new
  // space becomes the tail.
  void insert_after(int16_t after, int16_t space) {
    take(space);
    const int16_t following = next_[at(after)];
    previous_[at(space)] = after;
    next_[at(space)] = following;
    next_[at(after)] = space;
    if (following >= 0) previous_[at(following)] = space; else tail_ = space;
  }
  void insert_before(int16_t before, int16_t space) {
    take(space);
    const int16_t preceding = previous_[at(before)];
    next_[at(space)] = before;
    previous_[at(space)] = preceding;
    previous_[at(before)] = space;
    if (preceding >= 0) next_[at(preceding)] = space; else head_ = space;
  }

  std::vector<int16_t> sequence() const {
    std::vector<int16_t> out;
    out.reserve(size_);
    for (int16_t s = head_; s >= 0; s = next_[at(s)]) out.push_back(s);
    return out;
  }

 private:
  static std::size_t at(int16_t space) { return static_cast<std::size_t>(space); }
  // Does not check for a space already present. Adding one twice would count it twice and
  // overwrite its neighbours, so callers ask contains() first.
  void take(int16_t space) {
    in_[at(space)] = true;
    ++size_;
  }

  // Neighbours by space index, -1 at either end of the list. Both directions are kept so that an
  // insertion on either side touches only the places next to it.
  std::vector<int16_t> next_;
  std::vector<int16_t> previous_;
  std::vector<bool> in_;
  int16_t head_ = -1;
  int16_t tail_ = -1;
  std::size_t size_ = 0;
};

}  // namespace

// Each link is placed against the order built so far, so link order matters. Links 1 to 2, 2 to 3,
// 2 to 4 and 5 to 3 give 1, 2, then 1, 2, 3, then 1, 2, 4, 3, and finally 1, 2, 4, 5, 3.
std::vector<int16_t> path_order(const Document& document, std::string_view stored_name) {
  const int16_t count = document.spaces.count();
  if (count <= 0) return {};
  OrderList order(count);
  const std::size_t limit = static_cast<std::size_t>(count);
  for (int16_t link : document.links.links_of_path(stored_name)) {
    // Once every space is in the order no further link can add one, so the remaining links need
    // not be read.
    if (order.size() >= limit) break;
    LinkRecord record;
    std::string name;
    if (document.links.read(link, &record, &name, nullptr) != LinkReadStatus::Done) continue;
    if (name != stored_name) continue;  // the same path ignoring letter case is another path
    const int16_t s = document.spaces.index_of(record.source());
    const int16_t d = document.spaces.index_of(record.destination());
    // This must come before contains(), which uses the index as an array position without a range
    // check.
    if (s < 0 || d < 0) continue;
    const bool has_s = order.contains(s);
    const bool has_d = order.contains(d);
    // This also ends cycles: links 1 to 2, 2 to 3 and 3 to 1 leave 1, 2, 3. Two separate runs stay
    // where they are when a later link joins them.
    if (has_s && has_d) continue;
    if (!has_s && !has_d) {
      order.append(s);
      // A link from a space to itself puts the space in the order once.
      if (d != s && order.size() < limit) order.append(d);
    } else if (has_s) {
      // The newest destination goes directly after its source, ahead of those that earlier links
      // put there.
      order.insert_after(s, d);
    } else {
      order.insert_before(d, s);
    }
  }
  return order.sequence();
}

PathBrowserNames path_browser_names(const Document& document, int16_t shown_index, std::string_view current_path) {
  PathBrowserNames out;
  const std::optional<WritingSpace> shown = document.spaces.space(shown_index);
  if (!shown) return out;
  for (const std::string& name : path_names_touching(document.links, shown->identity())) {
    // The comparison uses the stored name, before conversion for display. The size is taken before
    // the push, so it is the position this name is about to get.
    if (out.selected < 0 && name == current_path) out.selected = static_cast<int>(out.names.size());
    out.names.push_back(displayed_path_name(name));
  }
  return out;
}

// The cut is made on the display text, before the placeholder test and the conversion.
PathList path_list(const Document& document, std::string_view combo_text, int16_t shown_index) {
  return stored_path_list(document, stored_path_name(combo_text.substr(0, kPathListNameLimit)), shown_index);
}

PathList stored_path_list(const Document& document, std::string_view stored_name, int16_t shown_index) {
  PathList out;
  for (int16_t space : path_order(document, stored_name)) {
    // A space occurs at most once in the order, so at most one item matches; a shown index of -1
    // matches none.
    if (space == shown_index) out.highlighted = static_cast<int>(out.items.size());
    out.items.push_back({space, document.spaces.title_of(space)});
  }
  return out;
}

std::vector<SpaceItem> locate_list(const Document& document) {
  std::vector<SpaceItem> out;
  const int16_t root = document.spaces.root_index();
  for (int16_t i = 0; i < document.spaces.count(); ++i) {
    // Leaving out the root shifts later items, so an item's position can differ from the space
    // index it carries.
    if (i != root) out.push_back({i, document.spaces.title_of(i)});
  }
  return out;
}

namespace {

// Items for the given links, naming the space at each link's far end.
std::vector<SpaceItem> roadmap_items(const Document& document, const std::vector<int16_t>& links, bool far_is_destination) {
  // There is one item per link, not per space: two links to the same space under different paths
  // give two items, told apart by the path name in brackets.
  std::vector<SpaceItem> items;
  for (int16_t link : links) {
    LinkRecord record;
    std::string name;
    if (document.links.read(link, &record, &name, nullptr) != LinkReadStatus::Done) continue;
    const int16_t far = document.spaces.index_of(far_is_destination ? record.destination() : record.source());
    if (far < 0) continue;
    std::string text = document.spaces.title_of(far);
    if (!name.empty()) text += " (" + CharacterSets::standard().to_display(name) + ")";
    items.push_back({far, std::move(text)});
  }
  return items;
}

}  // namespace

std::optional<Roadmap> roadmap(const Document& document, int16_t centre) {
  const std::optional<WritingSpace> record = document.spaces.space(centre);
  if (!record || document.spaces.is_root(centre)) return std::nullopt;
  Roadmap out;
  out.centre = centre;
  // A link from the centre to itself has the centre at both ends, so it appears in both lists.
  out.right = roadmap_items(document, document.links.indexes_from(record->identity()), true);
  out.left = roadmap_items(document, document.links.indexes_to(record->identity()), false);
  return out;
}

std::string dump_path_order(const Document& document, const std::vector<int16_t>& order) {
  std::string out;
  for (int16_t space : order) {
    out += std::to_string(space) + " " + document.spaces.title_of(space) + "\n";
  }
  return out;
}

}  // namespace qm
