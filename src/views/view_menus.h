// The menus of the structure views as data, decided without a window: the context menu of a
// space, the map's menu of the focus's children and its link menu, and the Create Sibling and
// Create Child commands of the context menu.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/command_target.h"
#include "store/document.h"

namespace qm {

using commands::ViewKind;

struct ViewMenuItem {
  int command = 0;  // 0 for a separator
  std::string text;
  bool column_break = false;  // starts a new column
  bool operator==(const ViewMenuItem&) const = default;
};
// The context menu of a space: "Open", "Focus", "Rename", "Links", "Roadmap", and in chart,
// outline and treemap a separator, "Create Sibling" and "Create Child". Empty for the root or
// a bad index (the map then beeps).
std::vector<ViewMenuItem> space_context_menu(ViewKind kind, const SpaceStore& spaces, int16_t space);
// The map's background menu: the focus's children (at most 1024) sorted by display title
// (byte comparison, ascending), command kChildrenMenuBase + index, a new column after every
// 15 items. Empty when the focus has no children.
std::vector<ViewMenuItem> children_menu(const SpaceStore& spaces, int16_t focus);
// A link menu item: "%s -> %s" with the path name (display set; "---" when empty) and the
// destination's title; command kLinkMenuBase + link.
ViewMenuItem link_menu_item(const Document& document, int16_t link);

// Create Sibling and Create Child of the clicked space: makes "Untitled" right after it or as
// its first child. Returns the new space, or -1 (another command, a bad index, the root asked
// for a sibling, or the store refused).
int16_t create_from_menu(Document& document, int command, int16_t clicked);

}  // namespace qm
