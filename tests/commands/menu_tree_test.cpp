// The menu bar's shape as the frame relies on it, and the agreement between the accelerators
// the items show after their tab and the table "Shortcuts".
#include "commands/menu_tree.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "commands/accelerators.h"
#include "commands/command_numbers.h"

namespace qm::commands {
namespace {

TEST(MenuTree, EightPopupsWithTextThirdAndWindowsSecondFromTheEnd) {
  std::string titles;
  for (const MenuPopup& popup : menu_bar()) titles += std::string(popup.title) + " ";
  EXPECT_EQ(titles, "&File &Edit &Quillmarch &Navigate &Bookmark &Text &Windows &Help ");
  auto bar = menu_bar();
  EXPECT_EQ(bar[bar.size() - 3].popup, Popup::kText);
  EXPECT_EQ(bar[bar.size() - 2].popup, Popup::kWindows);
}

TEST(MenuTree, EveryCommandHasOneItemAndItsPopupIsFound) {
  std::set<int> seen;
  for (const MenuPopup& popup : menu_bar()) {
    for (const MenuItem& item : popup.items) {
      if (item.command == 0) continue;
      EXPECT_TRUE(seen.insert(item.command).second) << item.command << " appears twice";
      Popup found;
      ASSERT_TRUE(popup_of(item.command, found)) << item.command;
      EXPECT_EQ(found, popup.popup) << item.command;
      EXPECT_EQ(find_menu_item(item.command), &item);
    }
  }
  Popup found;
  EXPECT_TRUE(popup_of(kFirstBookmark + 4, found));
  EXPECT_EQ(found, Popup::kBookmark);
  EXPECT_FALSE(popup_of(kColourless, found));
  EXPECT_FALSE(popup_of(0, found));
  EXPECT_EQ(find_menu_item(0), nullptr);
}

// "&Open\t^O" promises Ctrl+O. The keys after the tab that the text pane handles itself
// (Backspace, Home, Del) and Undo's ^Z, which does nothing, have no row.
TEST(MenuTree, AcceleratorsShownInItemsAreInTheTable) {
  std::multimap<int, std::string> table;
  for (const Accelerator& row : shortcuts()) table.emplace(row.command, std::string(row.keys));
  const std::set<std::string> pane_keys{"Backspace", "Home", "Del", "^Z"};
  int checked = 0;
  for (const MenuPopup& popup : menu_bar()) {
    for (const MenuItem& item : popup.items) {
      std::string text(item.text);
      size_t tab = text.find('\t');
      if (tab == std::string::npos) continue;
      std::string shown = text.substr(tab + 1);
      if (pane_keys.count(shown)) continue;
      std::string keys = shown;
      if (shown.size() == 2 && shown[0] == '^') keys = std::string("Ctrl+") + shown[1];
      if (shown.rfind("Shift ", 0) == 0) keys = "Shift+" + shown.substr(6);
      bool found = false;
      auto [first, last] = table.equal_range(item.command);
      for (auto it = first; it != last; ++it) found = found || it->second == keys;
      EXPECT_TRUE(found) << text << " wants " << keys;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace qm::commands
