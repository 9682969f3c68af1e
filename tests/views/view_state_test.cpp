/*
 * Checks the decisions behind the views without opening a window: where a view opens, which
 * commands and menus it offers, how boxes are drawn, how a jump is planned and how links are
 * followed. Tests build a small tree in an in-memory document and compare the answers with literal
 * values or rows of a table. Spaces and links are passed as int16_t indexes, with -1 standing for
 * none, so the order in which a test creates them matters. The follow and history tests also share
 * one started reading, whose history changes from step to step.
 */
#include "views/view_state.h"

#include <gtest/gtest.h>

#include "views/map_fixture.h"

namespace qm {
namespace {

class ViewStateTest : public MapDocumentTest {
 protected:
  Reading reading;
  void SetUp() override {
    // The base set-up has to run first, because the lines below already use the document and its
    // services.
    MapDocumentTest::SetUp();
    document.spaces.set_document_title("Story");
    // A fatal failure inside SetUp makes GoogleTest skip the test body, so no test runs on a
    // reading that did not start.
    ASSERT_TRUE(reading.start(services));
  }
  // Gives a space a keyword, creating the keyword on first use and otherwise adding the space to
  // the existing one. The keyword is tied to the space's identity, not to its index. A failed
  // ASSERT here leaves only this helper; the calling test goes on.
  void give(const char* keyword, int16_t space) {
    const SpaceIdentity id = document.spaces.record_at(space).identity();
    const int16_t found = document.keywords.find(keyword);
    if (found < 0) {
      ASSERT_GE(document.keywords.create(keyword, id), 0);
    } else {
      ASSERT_TRUE(document.keywords.assign(found, id));
    }
  }
  // Flattens a menu into one string so that order, commands and texts are compared at once. An
  // entry reads "274 Open;", one without text is just its number, as in "0;", and a leading "|"
  // marks a column break.
  std::string menu_dump(const std::vector<ViewMenuItem>& menu) {
    std::string out;
    for (const ViewMenuItem& item : menu) {
      out += (item.column_break ? "|" : "") + std::to_string(item.command) + (item.text.empty() ? "" : " " + item.text) + ";";
    }
    return out;
  }
};

TEST_F(ViewStateTest, CaptionsAndWhereAViewOpens) {
  const int16_t a = child("A", root());
  const int16_t a1 = child("A1", a);
  EXPECT_EQ(initial_view_caption(ViewKind::kMap, "Story"), "Quillmarch Map");
  EXPECT_EQ(initial_view_caption(ViewKind::kChart, "Story"), "Chart: Story");
  EXPECT_EQ(initial_view_caption(ViewKind::kOutline, "Story"), "Outline: Story");
  EXPECT_EQ(initial_view_caption(ViewKind::kTreemap, "Story"), "Treemap of Story");
  EXPECT_EQ(view_caption(ViewKind::kMap, document.spaces, root()), "Quillmarch Map: Story");
  EXPECT_EQ(view_caption(ViewKind::kTreemap, document.spaces, a1), "Treemap: A1");
  EXPECT_EQ(view_caption(ViewKind::kChart, document.spaces, 99), std::nullopt);

  struct Row {
    ViewKind kind;
    int16_t given, current;
    int16_t focus, selected;
  };
  // The given space beats the current one, and with neither the view falls back to a default. A
  // map selects the chosen space and focuses on its parent: given a1 while the root is current, it
  // selects a1 and focuses a. The treemap focuses on the chosen space itself.
  const Row rows[] = {
      {ViewKind::kMap, a, -1, root(), a},
      {ViewKind::kMap, a1, root(), a, a1},
      {ViewKind::kMap, -1, a1, a, a1},
      {ViewKind::kMap, -1, -1, root(), root()},    // the root is its own parent
      {ViewKind::kChart, -1, -1, 0, 0},            // space 0
      {ViewKind::kOutline, 77, a, root(), a},      // a bad index counts as none
      {ViewKind::kTreemap, a, -1, a, a},
  };
  for (const Row& row : rows) {
    const ViewSpaces spaces = opening_spaces(row.kind, document.spaces, row.given, row.current);
    EXPECT_EQ(spaces.focus, row.focus) << static_cast<int>(row.kind) << " " << row.given;
    EXPECT_EQ(spaces.selected, row.selected) << static_cast<int>(row.kind) << " " << row.given;
  }
}

TEST_F(ViewStateTest, OpenCommandsWhileViewsIsOffAndTextWindows) {
  struct Row {
    ViewKind in;
    int command;
    bool allowed;
  };
  // The answer depends on the pair of view and command, not on the command alone: 501 passes in a
  // map but not in a chart or outline, while 303 passes in a chart but not in a map.
  const Row rows[] = {
      {ViewKind::kMap, 220, false},     {ViewKind::kTreemap, 220, false}, {ViewKind::kChart, 501, false},
      {ViewKind::kOutline, 501, false}, {ViewKind::kMap, 501, true},      {ViewKind::kMap, 303, false},
      {ViewKind::kChart, 303, true},    {ViewKind::kMap, 302, true},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(open_command_allowed(row.in, row.command, false), row.allowed) << row.command;
    // With the flag on, the same pairs are all allowed, so the refusals above come from the flag
    // being off.
    EXPECT_TRUE(open_command_allowed(row.in, row.command, true));
  }

  // This has to run before the first child is made: while the root stands alone, even selecting it
  // asks for a space to be created.
  EXPECT_EQ(text_window_opening(document.spaces, root()).alert, "Please create a writing space.");
  const int16_t a = child("A", root());
  EXPECT_EQ(text_window_opening(document.spaces, -1).alert, "Please select a writing space.");
  const TextWindowOpening on_root = text_window_opening(document.spaces, root());
  // Once another space exists, the root gives neither a space nor an alert, so a caller has to
  // handle -1 without a message.
  EXPECT_EQ(on_root.space, -1);
  EXPECT_EQ(on_root.alert, std::nullopt);
  EXPECT_EQ(text_window_opening(document.spaces, a).space, a);
}

TEST_F(ViewStateTest, SpaceColoursAndColourCommands) {
  const int16_t a = child("A", root());
  const int16_t b = child("B", root());
  // Without a colour keyword a space falls back to the title colour in the document's options.
  EXPECT_EQ(space_colour(document, a), document.options.colours[ColourRole::Title]);
  give("red", b);
  give("blue", b);
  EXPECT_EQ(space_colour(document, b), (Colour{0, 0, 255}));  // table order, not assignment order
  // Selection wins over the space's own colour: b is blue, yet its strip takes the selected-title
  // colour.
  EXPECT_EQ(title_strip_fill(document, b, true), document.options.colours[ColourRole::SelectedTitle]);

  struct Row {
    int command;
    bool applied;
    std::optional<int> colour;
  };
  // The rows run in order on the same space, so each expectation includes what the earlier rows
  // left behind. The colour number is the command minus 261: 266 gives 5 and 262 gives 1. Commands
  // 259 and 269 are refused and leave 7 in place, while 260 is accepted and clears the colour.
  const Row rows[] = {
      {266, true, 5},           // red: the keyword is created
      {262, true, 1},           // blue replaces it
      {268, true, 7},           // grey
      {259, false, 7},          {269, false, 7},
      {260, true, std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(apply_colour_command(document, a, row.command), row.applied) << row.command;
    EXPECT_EQ(space_colour_number(document, a), row.colour) << row.command;
  }
  // The root takes no colour, even from a command inside the accepted range.
  EXPECT_FALSE(apply_colour_command(document, root(), 263));
  EXPECT_EQ(space_colour_number(document, root()), std::nullopt);
  // Taking blue off a again left b's blue alone, because a colour command changes one space's
  // assignment and not the keyword for others.
  EXPECT_EQ(space_colour_number(document, b), 1);
}

TEST_F(ViewStateTest, TitleStripsFontsTextColoursAndShadows) {
  // The pairs sit on both sides of each step: 36 and up gives 36, 35 drops to 24, 23 to 12, 11 to
  // 10 and 7 to 6. A strip of 0 still gets the smallest size.
  const std::pair<int, int> fonts[] = {{40, 36}, {36, 36}, {35, 24}, {24, 24}, {23, 12}, {12, 12},
                                       {11, 10}, {8, 10},  {7, 6},   {0, 6}};
  for (auto [strip, height] : fonts) EXPECT_EQ(label_font_height(strip), height) << strip;

  // Capitals are used at 10 but no longer at 11. The titles are single bytes: 0xE9 becomes 0xC9,
  // while the division sign 0xF7 has no capital and must stay, although it lies among the small
  // letters.
  EXPECT_EQ(strip_title("Caf\xE9 \xF7 x", 10), "CAF\xC9 \xF7 X");
  EXPECT_EQ(strip_title("Caf\xE9", 11), "Caf\xE9");
  EXPECT_FALSE(title_fits_strip(100, 7));  // 7 pixels high: no title inside the box
  EXPECT_TRUE(title_fits_strip(33, 8));
  EXPECT_FALSE(title_fits_strip(32, 8));

  // The two tests have different cut-offs, 127 for titles and 160 for other text, and a colour
  // exactly on the cut-off no longer gets white.
  EXPECT_TRUE(title_text_white({126, 127, 127}));
  EXPECT_FALSE(title_text_white({127, 127, 127}));
  EXPECT_TRUE(text_white_on({159, 160, 160}));
  EXPECT_FALSE(text_white_on({160, 160, 160}));

  struct Shadow {
    int width, height, limit, depth;
  };
  // The depths fit a quarter of the width, capped by the limit: 84 / 4 = 21 stays under 30, 14 / 4
  // = 3 is cut to 2, and 3 / 4 rounds down to no shadow.
  const Shadow shadows[] = {{84, 42, 1, 1}, {84, 42, 30, 21}, {3, 2, 2, 0}, {14, 6, 2, 2}};
  for (const Shadow& s : shadows) EXPECT_EQ(shadow_depth(s.width, s.height, s.limit), s.depth);
  // The limit grows by one for each full 512 of length: 511 gives 1, 512 gives 2, and 2000 / 512 =
  // 3 gives 4. A strip of only 3 holds the same length down to 1.
  const std::tuple<int32_t, int, int> limits[] = {{0, 14, 1}, {511, 14, 1}, {512, 14, 2}, {2000, 14, 4}, {2000, 3, 1}};
  for (auto [length, strip, limit] : limits) EXPECT_EQ(map_shadow_limit(length, strip), limit) << length;
  // The points go round the L that stays visible when a 10 by 5 box casts a shadow 2 right and 2
  // down. The last one, (10, 5), is the box's own corner, which keeps the shadow from covering the
  // box.
  EXPECT_EQ(shadow_figure({0, 0, 10, 5}, 2),
            (std::array<MapPoint, 6>{{{2, 5}, {2, 7}, {12, 7}, {12, 2}, {10, 2}, {10, 5}}}));

  EXPECT_TRUE(empty_slot({0, 0, 84, 42}).cross_line);
  // The line lies d below the top, and d fits a quarter of the height: 42 / 4 = 10.
  EXPECT_EQ(empty_slot({0, 0, 84, 42}).cross_y, 10);
  EXPECT_FALSE(empty_slot({0, 0, 14, 6}).cross_line);   // d = 1
  EXPECT_FALSE(empty_slot({0, 0, 200, 42}).cross_line);  // more than three times as wide
  EXPECT_EQ(empty_slot({0, 100, 200, 200}).cross_y, 116);  // d at most 16
}

TEST_F(ViewStateTest, MenusAsData) {
  const int16_t a = child("A", root());
  EXPECT_EQ(menu_dump(space_context_menu(ViewKind::kMap, document.spaces, a)),
            "274 Open;275 Focus;143 Rename;106 Links;1003 Roadmap;");
  EXPECT_EQ(menu_dump(space_context_menu(ViewKind::kChart, document.spaces, a)),
            "274 Open;275 Focus;143 Rename;106 Links;1003 Roadmap;0;750 Create Sibling;751 Create Child;");
  EXPECT_TRUE(space_context_menu(ViewKind::kOutline, document.spaces, root()).empty());

  const int16_t focus = child("F", root());
  // Mixed case and a byte above 127 make the sorting visible: bytes compare as unsigned, so
  // capitals come before small letters and 0xE9 comes last.
  const char* titles[] = {"b", "B", "a", "\xE9t\xE9", "Z"};
  for (const char* t : titles) child(t, focus);
  const int16_t first = document.spaces.children(focus).front();
  const std::string base = std::to_string(kChildrenMenuBase + first);
  // A command number is the base plus the space's index, not its place in the menu, so sorting
  // does not change which space a command means. The sums rely on the five children having
  // consecutive indexes.
  EXPECT_EQ(menu_dump(children_menu(document.spaces, focus)),
            std::to_string(kChildrenMenuBase + first + 1) + " B;" + std::to_string(kChildrenMenuBase + first + 4) +
                " Z;" + std::to_string(kChildrenMenuBase + first + 2) + " a;" + base + " b;" +
                std::to_string(kChildrenMenuBase + first + 3) + " \xE9t\xE9;");
  for (int i = 0; i < 12; ++i) child("m" + std::to_string(10 + i), focus);
  const std::vector<ViewMenuItem> long_menu = children_menu(document.spaces, focus);
  ASSERT_EQ(long_menu.size(), 17u);
  // Fifteen entries fill the first column, so of the 17 only the sixteenth starts a new one.
  for (std::size_t i = 0; i < long_menu.size(); ++i) EXPECT_EQ(long_menu[i].column_break, i == 15) << i;
  EXPECT_TRUE(children_menu(document.spaces, a).empty());

  link(a, focus, "walk");
  link(a, focus);
  // The command is 7000 plus the link's index, and a link without a name shows "---" so that the
  // entry still reads as a link.
  EXPECT_EQ(menu_dump({link_menu_item(document, 0), link_menu_item(document, 1)}), "7000 walk -> F;7001 --- -> F;");
}

TEST_F(ViewStateTest, CreateSiblingAndChild) {
  const int16_t a = child("A", root());
  child("B", root());
  child("A1", a);
  const int16_t sibling = create_from_menu(document, 750, a);
  const int16_t first_child = create_from_menu(document, 751, a);
  EXPECT_EQ(title(sibling), "Untitled");
  // The sibling goes directly behind the space it was made from, not to the end, and the new child
  // goes in front of the existing ones.
  EXPECT_EQ(children(root()), "A Untitled B");
  EXPECT_EQ(children(a), "Untitled A1");
  EXPECT_EQ(document.spaces.node_at(first_child).parent, a);
  // A sibling of the root would lie outside the tree, so the request gives -1, as does a command
  // that is not one of the two.
  EXPECT_EQ(create_from_menu(document, 750, root()), -1);
  EXPECT_EQ(create_from_menu(document, 752, a), -1);
}

TEST_F(ViewStateTest, ShowLinksUnlessMoreThan75JoinChildren) {
  const int16_t focus = child("F", root());
  const int16_t a = child("A", focus);
  const int16_t b = child("B", focus);
  const int16_t outside = child("X", root());
  for (int i = 0; i < 75; ++i) link(a, b);
  // These links leave the focus's children, so they do not count: 85 links exist, but the figure
  // stays 75.
  for (int i = 0; i < 10; ++i) link(a, outside);
  EXPECT_EQ(links_between_children(document, focus), 75);
  EXPECT_TRUE(show_links_for_focus(document, focus));
  // Direction does not matter; the 76th link runs the other way and still tips the count over the
  // limit.
  link(b, a);
  EXPECT_FALSE(show_links_for_focus(document, focus));
  EXPECT_TRUE(show_links_for_focus(document, root()));  // in the root's map none joins two of its children
}

TEST_F(ViewStateTest, LocateBroadenAndGoToPlans) {
  const int16_t f = child("F", root());
  const int16_t a = child("A", f);
  const int16_t a1 = child("A1", a);
  const int16_t a11 = child("A11", a1);
  const int16_t a2 = child("A2", a);
  const int16_t a21 = child("A21", a2);
  const int16_t g = child("G", root());
  const int16_t g1 = child("G1", g);

  EXPECT_EQ(map_locate_target(document.spaces, f, a), a);
  EXPECT_EQ(map_locate_target(document.spaces, f, -1), a);
  EXPECT_EQ(map_locate_target(document.spaces, root(), a1), f);   // not a child: the first child
  EXPECT_EQ(map_locate_target(document.spaces, a11, a11), -1);   // no children
  EXPECT_EQ(link_tool_source(ViewKind::kMap, document.spaces, a), a);
  EXPECT_EQ(link_tool_source(ViewKind::kMap, document.spaces, root()), -1);
  EXPECT_EQ(link_tool_source(ViewKind::kChart, document.spaces, 0), -1);
  EXPECT_EQ(link_tool_source(ViewKind::kOutline, document.spaces, -1), -1);
  EXPECT_EQ(broadened_focus(document.spaces, root()), -1);
  EXPECT_EQ(broadened_focus(document.spaces, a), f);

  struct Row {
    const char* name;
    int16_t focus, target;
    GoToPlan::End end;
    std::vector<int16_t> broaden_to;
    int16_t final_focus;
  };
  // broaden_to lists each focus passed on the way up, ending at the first one that has the target
  // below it, and final_focus is the target's parent. From a11 to a1 the climb reaches a1 itself,
  // which cannot show itself as a child, so it goes one further to a. From a11 to g1 only the root
  // contains both, and that climb ends in a jump.
  const Row rows[] = {
      {"a child of the focus", f, a, GoToPlan::End::Locate, {}, f},
      {"deeper inside: zoom at once", f, a11, GoToPlan::End::Zoom, {}, a1},
      {"broaden until the focus is its parent", a1, a, GoToPlan::End::Locate, {a, f}, f},
      {"broaden until it lies deeper inside", a11, g1, GoToPlan::End::Jump, {a1, a, f, root()}, g},
      {"broadening past the target itself", a11, a1, GoToPlan::End::Locate, {a1, a}, a},
      {"broaden until it lies deeper inside, then zoom", a11, a21, GoToPlan::End::Zoom, {a1, a}, a2},
      {"no focus: jump", -1, g1, GoToPlan::End::Jump, {}, g},
      {"bad target", f, 99, GoToPlan::End::None, {}, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const GoToPlan plan = go_to_plan(document.spaces, row.focus, row.target);
    EXPECT_EQ(plan.end, row.end);
    EXPECT_EQ(plan.broaden_to, row.broaden_to);
    EXPECT_EQ(plan.final_focus, row.final_focus);
  }
}

TEST_F(ViewStateTest, FollowFromTheSelection) {
  const int16_t a = child("A", root());
  const int16_t b = child("B", root());
  const int16_t c = child("C", root());
  const int16_t d = child("D", root());
  const int16_t d1 = child("D1", d);
  const int16_t d2 = child("D2", d);
  const int16_t lone = child("Lone", root());
  EXPECT_EQ(follow_from_selection(document, reading, lone).kind, SelectionFollow::Kind::None);
  EXPECT_EQ(follow_from_selection(document, reading, -1).kind, SelectionFollow::Kind::None);

  link(a, b);                    // 0 unguarded
  link(a, c);                    // 1 unguarded
  SelectionFollow two = follow_from_selection(document, reading, a);
  EXPECT_EQ(two.kind, SelectionFollow::Kind::Choose);
  // With no guard to decide, both links are offered, by link index and in the order they were
  // made.
  EXPECT_EQ(two.candidates, (std::vector<int16_t>{0, 1}));
  link(a, d, "", "yes");         // 2 false without a response
  link(a, c, "", "~yes");        // 3 true: taken at once
  link(a, b, "", "Textlink");    // 4 true, but the collection has stopped
  SelectionFollow guarded = follow_from_selection(document, reading, a);
  EXPECT_EQ(guarded.kind, SelectionFollow::Kind::Destination);
  EXPECT_EQ(guarded.destination, c);

  link(b, d);                    // one candidate, destination with ">next"
  give(">next", d);
  // The visit to d1 must be in the history before the follow below, because ">next" on d chooses
  // the child after the one visited: d2 instead of d itself.
  ASSERT_TRUE(record_selection(document, reading, d1));
  SelectionFollow next = follow_from_selection(document, reading, b);
  EXPECT_EQ(next.kind, SelectionFollow::Kind::Destination);
  EXPECT_EQ(next.destination, d2);
  EXPECT_EQ(follow_link_destination(document, reading, 99), -1);
}

TEST_F(ViewStateTest, SelectingRecordsAVisitUnlessRootOrNewest) {
  const int16_t a = child("A", root());
  const int16_t b = child("B", root());
  EXPECT_FALSE(record_selection(document, reading, root()));
  EXPECT_TRUE(record_selection(document, reading, a));
  EXPECT_FALSE(record_selection(document, reading, a));
  EXPECT_TRUE(record_selection(document, reading, b));
  EXPECT_TRUE(record_selection(document, reading, a));
  // Only the newest entry is compared, so returning to a after b counts again: a, b, a.
  EXPECT_EQ(reading.history.count(), 3);

  // Back: the newest entry goes, the one before it is selected.
  EXPECT_EQ(view_back(document, reading), b);
  EXPECT_EQ(reading.history.count(), 2);
  // The space that Back selects is already the newest entry, so selecting it adds nothing.
  // Otherwise each step back would lengthen the history again.
  EXPECT_FALSE(record_selection(document, reading, b));  // already the newest
  EXPECT_EQ(view_back(document, reading), a);
  EXPECT_EQ(view_back(document, reading), -1);            // one entry: nothing
  EXPECT_EQ(reading.history.count(), 1);
}

}  // namespace
}  // namespace qm
