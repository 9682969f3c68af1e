/*
 * Checks the view menus as lists of commands and texts, without any widgets, and then the create
 * commands those menus offer. The menus are built from the document's spaces and links, and
 * menu_dump flattens them to one string for comparison. The create commands change the document,
 * and the result is read back from its tree.
 */
#include "views/view_menus.h"

#include <gtest/gtest.h>

#include "commands/command_numbers.h"
#include "views/map_fixture.h"

namespace qm {
namespace {

class ViewMenusTest : public ViewDocumentTest {
 protected:
  // Every item ends in a semicolon, with "|" in front where a new column starts. An item without
  // text leaves only its number, so the one with command 0 prints as "0;".
  std::string menu_dump(const std::vector<ViewMenuItem>& menu) {
    std::string out;
    for (const ViewMenuItem& item : menu) {
      out += (item.column_break ? "|" : "") + std::to_string(item.command) + (item.text.empty() ? "" : " " + item.text) + ";";
    }
    return out;
  }
};

TEST_F(ViewMenusTest, MenusAsData) {
  const int16_t a = child("A", root());
  EXPECT_EQ(menu_dump(space_context_menu(ViewKind::kMap, document.spaces, a)),
            "274 Open;275 Focus;143 Rename;106 Links;1003 Roadmap;");
  EXPECT_EQ(menu_dump(space_context_menu(ViewKind::kChart, document.spaces, a)),
            "274 Open;275 Focus;143 Rename;106 Links;1003 Roadmap;0;750 Create Sibling;751 Create Child;");
  EXPECT_TRUE(space_context_menu(ViewKind::kOutline, document.spaces, root()).empty());

  const int16_t focus = child("F", root());
  const char* titles[] = {"b", "B", "a", "\xE9t\xE9", "Z"};
  for (const char* t : titles) child(t, focus);
  // The five children get consecutive indices from here on, so "Z", made fifth, is first + 4. The
  // menu sorts by byte value: capitals, then small letters, then \xE9.
  const int16_t first = document.spaces.children(focus).front();
  const std::string base = std::to_string(commands::kChildrenMenuBase + first);
  EXPECT_EQ(menu_dump(children_menu(document.spaces, focus)),
            std::to_string(commands::kChildrenMenuBase + first + 1) + " B;" + std::to_string(commands::kChildrenMenuBase + first + 4) +
                " Z;" + std::to_string(commands::kChildrenMenuBase + first + 2) + " a;" + base + " b;" +
                std::to_string(commands::kChildrenMenuBase + first + 3) + " \xE9t\xE9;");
  // Five and twelve children make 17 items, and the only column break is at index 15, the
  // sixteenth item.
  for (int i = 0; i < 12; ++i) child("m" + std::to_string(10 + i), focus);
  const std::vector<ViewMenuItem> long_menu = children_menu(document.spaces, focus);
  ASSERT_EQ(long_menu.size(), 17u);
  for (std::size_t i = 0; i < long_menu.size(); ++i) EXPECT_EQ(long_menu[i].column_break, i == 15) << i;
  EXPECT_TRUE(children_menu(document.spaces, a).empty());

  link(a, focus, "walk");
  link(a, focus);
  // The command is 7000 plus the link's index, and a link without a name shows "---".
  EXPECT_EQ(menu_dump({link_menu_item(document, 0), link_menu_item(document, 1)}), "7000 walk -> F;7001 --- -> F;");
}

TEST_F(ViewMenusTest, CreateSiblingAndChild) {
  const int16_t a = child("A", root());
  child("B", root());
  child("A1", a);
  // The sibling goes directly behind A, not to the end, and the child goes in front of A1. The
  // root can have no sibling, so that request gives -1, as does a command other than these two.
  const int16_t sibling = create_from_menu(document, 750, a);
  const int16_t first_child = create_from_menu(document, 751, a);
  EXPECT_EQ(title(sibling), "Untitled");
  EXPECT_EQ(children(root()), "A Untitled B");
  EXPECT_EQ(children(a), "Untitled A1");
  EXPECT_EQ(document.spaces.node_at(first_child).parent, a);
  EXPECT_EQ(create_from_menu(document, 750, root()), -1);
  EXPECT_EQ(create_from_menu(document, 752, a), -1);
}

}  // namespace
}  // namespace qm
