// The rules that enable, gray and relabel menu items when a popup opens, as a function of the
// shell's state, so that they can be tested without a window. The Qt menu bar asks
// update_popup on aboutToShow and applies what comes back.
#pragma once

#include <string>
#include <vector>

#include "commands/command_target.h"
#include "commands/menu_tree.h"

namespace qm::commands {

// A bookmark as the "&Bookmark" popup lists it (navigation's BookmarkMenuItem, copied so that
// Qt code can include these rules without the bookmark store).
struct BookmarkItem {
  int command = 0;   // 120 + slot
  std::string text;  // the slot's name, display set
};

struct MenuState {
  TargetState target;
  bool document_has_path = false;
  std::string document_title;          // "Untitled" for a new document, display set
  std::string current_space_title;     // title of the current writing space, display set
  bool clipboard_has_spaces = false;   // the "_WritingSpace" format is on the clipboard
  bool page_marked = false;            // the active text window's space has a bookmark
  std::vector<BookmarkItem> bookmarks;  // in slot order, as the reading gives them
  bool palette_exists = false;
  bool status_bar_shown = true;
  bool views_allowed = true;           // the document option that allows views
  bool control_strips_shown = true;
  // What Undo and Redo of the active editing text window would take back or bring again
  // ("Typing", "Style", ...); empty when its history holds nothing that way.
  std::string undo_name;
  std::string redo_name;
};

// One item as it must look after the popup's rules ran. Separators never appear here.
struct ItemUpdate {
  int command = 0;
  bool enabled = false;
  std::string text;  // full menu text with "&" mnemonic and "\t" accelerator, display set
  bool operator==(const ItemUpdate&) const = default;
};

// The items of a popup in menu order with their enabled state and text. For "&Bookmark" the
// list is rebuilt: "&Mark this page" (or "Un&mark this page") followed by one item per
// bookmark (120 + slot); the Qt side puts a separator between them.
std::vector<ItemUpdate> update_popup(Popup popup, const MenuState& state);

// The same without graying the commands that land later: the popup's own rules alone.
std::vector<ItemUpdate> popup_rules(Popup popup, const MenuState& state);

// Whether a popup title of the bar is enabled: "&Quillmarch" to "&Windows" only with a
// document loaded; "&File", "&Edit", "&Help" always.
bool popup_enabled(Popup popup, const MenuState& state);

// True for commands whose work lands in a later issue (text windows, chart, outline and
// treemap, printing, find, export and import, options dialogs, keywords, margin notes,
// roadmap, locate, ...): their items stay in the menus, grayed, and the frame ignores them.
bool lands_later(int command);

// The "&Text" popup's control strip item: "Hide &control strip\t^L" while strips are shown,
// else "Show &control strip\t^L".
std::string control_strip_item_text(bool control_strips_shown);

}  // namespace qm::commands
