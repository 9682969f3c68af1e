// The menu bar "TextWindowMenu" as data: its eight popups in order with every item text and
// its command. The frame holds the "&Text" popup aside, so the bar shows seven.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace qm::commands {

enum class Popup : int8_t {
  kFile,
  kEdit,
  kQuillmarch,
  kNavigate,
  kBookmark,
  kText,
  kWindows,
  kHelp,
};

// command 0 is a separator.
struct MenuItem {
  int command = 0;
  std::string_view text;  // as in the resource: "&Open\t^O"
};

struct MenuPopup {
  Popup popup;
  std::string_view title;  // "&File"
  std::span<const MenuItem> items;
};

// The eight popups in resource order ("&Text" sixth).
std::span<const MenuPopup> menu_bar();

const MenuPopup& menu_popup(Popup popup);

// The item of a command, or nullptr when no popup holds it.
const MenuItem* find_menu_item(int command);

// The popup holding a command's item; false when none does.
bool popup_of(int command, Popup& popup);

}  // namespace qm::commands
