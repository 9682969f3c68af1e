// The views' menus as data, and the create items of the context menu.
#include "views/view_menus.h"

#include <algorithm>

#include "commands/command_numbers.h"
#include "store/character_sets.h"
#include "store/structure_edits.h"

namespace qm {

// Builds menus as plain lists of command numbers and texts, and carries out the two create
// commands those lists can offer. Where a menu names particular spaces or links, the command
// number is a base plus the index, so the receiver can recover the index by subtracting the base.
// Bad indexes give an empty list, a default item or -1 instead of an error.
std::vector<ViewMenuItem> space_context_menu(ViewKind kind, const SpaceStore& spaces, int16_t space) {
  if (!spaces.valid(space) || spaces.is_root(space)) return {};
  std::vector<ViewMenuItem> menu = {{commands::kOpenSpace, "Open"},
                                    {commands::kFocusSpace, "Focus"},
                                    {commands::kRename, "Rename"},
                                    {commands::kBrowseLinks, "Links"},
                                    {commands::kRoadmap, "Roadmap"}};
  if (kind == ViewKind::kChart || kind == ViewKind::kOutline || kind == ViewKind::kTreemap) {
    menu.push_back({0, ""});
    menu.push_back({commands::kCreateSibling, "Create Sibling"});
    menu.push_back({commands::kCreateChild, "Create Child"});
  }
  return menu;
}

std::vector<ViewMenuItem> children_menu(const SpaceStore& spaces, int16_t focus) {
  if (!spaces.valid(focus)) return {};
  struct Entry {
    std::string title;
    int16_t space;
  };
  std::vector<Entry> entries;
  // Bounds the walk by the number of spaces, so a sibling chain that loops back on itself still
  // ends.
  int guard = spaces.count();
  for (int16_t child = spaces.node_at(focus).first_child; spaces.valid(child) && guard-- > 0 && entries.size() < 1024;
       child = spaces.node_at(child).next_sibling) {
    entries.push_back({spaces.title_of(child), child});
  }
  // std::string compares its bytes as unsigned characters.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.title < b.title; });
  std::vector<ViewMenuItem> menu;
  menu.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The command carries the space's index, not its place in the sorted menu. With 40 children,
    // items 15 and 30 start new columns, giving columns of 15, 15 and 10.
    menu.push_back({commands::kChildrenMenuBase + entries[i].space, entries[i].title, i > 0 && i % 15 == 0});
  }
  return menu;
}

ViewMenuItem link_menu_item(const Document& document, int16_t link) {
  LinkRecord record;
  std::string path;
  // An unreadable link gives a default item, whose command 0 is the same as a separator's.
  if (document.links.read(link, &record, &path, nullptr) != LinkReadStatus::Done) return {};
  std::string name = CharacterSets::standard().to_display(path);
  if (name.empty()) name = "---";
  return {commands::kLinkMenuBase + link, name + " -> " + document.spaces.title_of(record.destination_id, record.destination_creator)};
}

int16_t create_from_menu(Document& document, int command, int16_t clicked) {
  const SpaceStore& spaces = document.spaces;
  if (!spaces.valid(clicked)) return -1;
  if (command == commands::kCreateSibling) {
    // A sibling of the root would lie outside the tree, so this is refused before the store is
    // asked.
    if (spaces.is_root(clicked)) return -1;
    return make_space(document, "Untitled", Place{PlaceKind::After, clicked});
  }
  if (command == commands::kCreateChild) return make_space(document, "Untitled", Place{PlaceKind::FirstChild, clicked});
  return -1;
}

}  // namespace qm
