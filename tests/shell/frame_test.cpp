// The frame: the workspace over the 16-pixel status bar, the walks over the workspace's
// windows, the text window list, the click-activation rule and the command target.
#include "shell/frame.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "commands/command_numbers.h"
#include "shell/file_commands.h"
#include "shell/menu_bar.h"
#include "shell/tool_palette.h"
#include "shell/window_walks.h"
#include "shell_fixture.h"
#include "store/structure_edits.h"

namespace qm::testing {
namespace {

namespace c = commands;

TEST(Frame, StatusBarTakesSixteenPixelsUnderTheWorkspace) {
  for (bool shown : {true, false}) {
    SCOPED_TRACE(shown);
    ShellTest t;
    // isVisible is true only when the parents are shown too, so the frame has to be shown before
    // the bar is checked.
    t.frame.show();
    t.frame.set_status_bar_shown(shown);
    const QRect client = t.frame.centralWidget()->rect();
    EXPECT_EQ(t.frame.workspace()->geometry().height(), shown ? client.height() - 16 : client.height());
    EXPECT_EQ(t.frame.workspace()->geometry().width(), client.width());
    EXPECT_EQ(t.frame.status_bar()->isVisible(), shown);
    if (shown) {
      EXPECT_EQ(t.frame.status_bar()->geometry(), QRect(0, client.height() - 16, client.width(), 16));
    }
    // The command reverses whatever state was set directly above, so both directions are covered
    // by the two passes.
    t.frame.command(c::kStatusBar);
    EXPECT_EQ(t.frame.status_bar_shown(), !shown);
  }
}

// root > A > B, root > C; windows on B (map), C (chart), root (map), A (do not record) and
// the palette.
struct WalkTest : ShellTest {
  // Opens the windows in a fixed order, B, C, root, A, on which the expected strings and records
  // of the walk tests depend.
  WalkTest() {
    make_new_document(frame);
    // Removes the map that make_new_document opened, so that only the windows opened below are
    // walked. subWindowList returns its own list, so deleting windows while looping over it does
    // not disturb the loop.
    for (QMdiSubWindow* window : frame.workspace()->subWindowList()) delete window;
    a = make_space(document, "A", Place{PlaceKind::LastChild, 0});
    b = make_space(document, "B", Place{PlaceKind::LastChild, a});
    c = make_space(document, "C", Place{PlaceKind::LastChild, 0});
    on_b = open_fake(frame, c::ViewKind::kMap, b);
    // The member c and the namespace alias c meet here: a name before :: is looked up only among
    // namespaces and types, so c::ViewKind is still the alias while the last argument is the
    // space.
    on_c = open_fake(frame, c::ViewKind::kChart, c);
    on_root = open_fake(frame, c::ViewKind::kMap, 0);
    // The last argument marks the window as one that is not to be recorded.
    unrecorded = open_fake(frame, c::ViewKind::kMap, a, true);
    auto* palette = new QLabel("palette");
    frame.add_workspace_window(palette);
    // Adding the label makes it an ordinary workspace window; this call is what lets the walks
    // recognise it as the palette and pass over it.
    frame.set_tool_palette(palette);
    // A known geometry, which the recorder test expects to find in B's record.
    on_b->setGeometry(40, 30, 250, 150);
    // Activating C's chart brings it to the front, ahead of the windows opened after it, and so
    // makes it the first record.
    frame.workspace()->setActiveSubWindow(on_c);
  }
  int16_t a, b, c;
  QMdiSubWindow *on_b, *on_c, *on_root, *unrecorded;
};

TEST(WindowWalks, CountAndRecordSkipThePaletteAndUnrecordedWindows) {
  WalkTest t;
  // The four are B, C, root and A: a window that is not to be recorded is still counted, and only
  // the palette is left out. The count therefore also gives the number of records, including the
  // empty one.
  EXPECT_EQ(WINCOUNTER(t.frame), 4);
  const std::vector<WindowRecord> records = WINRECORDER(t.frame);
  ASSERT_EQ(records.size(), 4u);
  // Front to back: C's chart (active), then the root's map and B's map; A's is not recorded.
  const WritingSpace& b = t.document.spaces.record_at(t.b);
  EXPECT_EQ(records[0].view_type, static_cast<int16_t>(ViewType::Chart));
  EXPECT_EQ(records[0].window_class, kWindowClassView);
  EXPECT_TRUE(records[0].is_active());
  EXPECT_EQ(records[1].space_id, t.document.spaces.record_at(0).id);
  EXPECT_FALSE(records[1].is_active());
  EXPECT_EQ(records[2].view_type, static_cast<int16_t>(ViewType::Map));
  // A space is identified by its id together with its creator, not by its index, so a record can
  // be matched after indexes have changed.
  EXPECT_EQ(records[2].space(), (SpaceIdentity{b.id, b.creator}));
  EXPECT_EQ(records[2].map_scale, 48);
  EXPECT_EQ(std::vector<int>({records[2].left, records[2].top, records[2].width, records[2].height}),
            std::vector<int>({40, 30, 250, 150}));
  // The unrecorded window leaves its record zero-filled, at the end.
  WindowRecord zero;
  // Set explicitly, so that the expected record is zero here whatever class a new WindowRecord
  // starts with.
  zero.window_class = 0;
  EXPECT_EQ(records[3], zero);
}

// Each row runs one walk on a fresh set of windows and then reads the panes left open and their
// retitle counts into two short strings.
TEST(WindowWalks, CloserAndNamerReachOnlyTheirWindows) {
  struct Row {
    const char* name;
    bool closer;  // WINCLOSER, else WINNAMER
    char space;   // 'A', 'B', 'C' or 'r' (root)
    const char* open_after;  // spaces of the windows still open, in order
    const char* retitled;
  };
  // The full set reads "BCrA". Deleting A also takes the window on B, which lies inside A, and
  // leaves "Cr"; C has nothing inside it, so only its own letter goes. Renaming closes nothing and
  // reaches one window, not those on spaces inside the renamed one.
  const Row rows[] = {
      {"deleting A closes the windows inside it", true, 'A', "Cr", ""},
      {"deleting C closes only C's", true, 'C', "BrA", ""},
      {"renaming B retitles B's window", false, 'B', "BCrA", "B"},
      {"renaming the root retitles the root's window", false, 'r', "BCrA", "r"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WalkTest t;
    // Any letter other than A, B or C gives index 0, the root; the next function is its inverse.
    const auto index = [&](char s) -> int16_t { return s == 'A' ? t.a : s == 'B' ? t.b : s == 'C' ? t.c : 0; };
    const auto letter = [&](int16_t i) { return i == t.a ? 'A' : i == t.b ? 'B' : i == t.c ? 'C' : 'r'; };
    if (row.closer) {
      WINCLOSER(t.frame, index(row.space));
    } else {
      WINNAMER(t.frame, index(row.space));
    }
    std::string open, retitled;
    for (FakePane* pane : t.open_panes()) {
      open += letter(pane->shown_space());
      if (pane->retitles > 0) retitled += letter(pane->shown_space());
    }
    EXPECT_EQ(open, row.open_after);
    EXPECT_EQ(retitled, row.retitled);
  }
}

TEST(Frame, TwentyFirstTextWindowClosesTheOldest) {
  ShellTest t;
  make_new_document(t.frame);
  std::vector<QMdiSubWindow*> windows;
  for (int i = 0; i < 21; ++i) {
    QMdiSubWindow* window = t.open_fake(t.frame, c::ViewKind::kTextWindow, 0);
    // Adding succeeds for the twenty-first window as well: the list makes room by dropping its
    // oldest entry and does not refuse the new one.
    EXPECT_TRUE(t.frame.add_text_window(window));
    windows.push_back(window);
  }
  const std::vector<QMdiSubWindow*> listed = t.frame.text_windows();
  // 21 windows were added and one was dropped, so the list runs from windows[1] to windows[20].
  ASSERT_EQ(listed.size(), 20u);
  EXPECT_EQ(listed.front(), windows[1]);
  EXPECT_EQ(listed.back(), windows[20]);
  // The pointer is still used here, so closing the oldest window must hide it without deleting it
  // at once.
  EXPECT_TRUE(windows[0]->isHidden());
  // All the windows show space 0, so the search returns the oldest one still listed, and no longer
  // windows[0].
  EXPECT_EQ(t.frame.text_window_for(0), windows[1]);
}

TEST(Frame, CommandsAboutTheSelectionGoToTheCurrentView) {
  ShellTest t;
  make_new_document(t.frame);
  // make_new_document opened exactly this one map, so the front of the list is the view under
  // test.
  QMdiSubWindow* map = t.frame.workspace()->subWindowList().front();
  t.frame.workspace()->setActiveSubWindow(map);
  EXPECT_EQ(t.frame.current_view(), map);
  t.frame.command(682);
  t.frame.command(262);
  // The pane keeps the numbers in the order they arrived, so this checks both the target and the
  // order.
  EXPECT_EQ(dynamic_cast<FakePane*>(map->widget())->commands_received, (std::vector<int>{682, 262}));
  // A text window activated clears the current view and takes the commands.
  QMdiSubWindow* text = t.open_fake(t.frame, c::ViewKind::kTextWindow, 0);
  EXPECT_EQ(t.frame.current_view(), nullptr);
  EXPECT_EQ(t.frame.active_text_window(), text);
  t.frame.command(143);
  EXPECT_EQ(dynamic_cast<FakePane*>(text->widget())->commands_received, (std::vector<int>{143}));
}

// root > Quay > Harbour linked Quay -> Harbour, the workspace empty, and the link browser
// replaced by one that records its source and gives a scripted answer.
struct LinkListTest : ShellTest {
  LinkListTest() {
    make_new_document(frame);
    for (QMdiSubWindow* window : frame.workspace()->subWindowList()) delete window;
    // Both spaces are made directly below the root, Quay first. The note test relies on this order
    // in its outline.
    quay = make_space(document, "Quay", Place{PlaceKind::LastChild, 0});
    harbour = make_space(document, "Harbour", Place{PlaceKind::LastChild, 0});
    // This is the document's only link and so has index 0, the number the rows use as a choice.
    // EXPECT is used because an ASSERT contains a return that a constructor does not allow.
    EXPECT_TRUE(make_link(document, quay, harbour, "Walk", "", -1, 0, 0, std::nullopt));
    // The function holds a pointer to this fixture and reads answer only when it is called, so a
    // test can set the answer after construction.
    frame.browse_links = [this](QuillmarchMDIFrame&, int16_t source) {
      browsed.push_back(source);
      return answer;
    };
    // Records the request and reports success, so the tests need no real view that can scroll to a
    // space.
    frame.locate_in_view = [this](QMdiSubWindow* window, int16_t space) {
      located.emplace_back(window, space);
      return true;
    };
  }
  int16_t quay = -1, harbour = -1;
  // -1 stands for a list closed without a choice.
  int16_t answer = -1;
  std::vector<int16_t> browsed;
  std::vector<std::pair<QMdiSubWindow*, int16_t>> located;
};

TEST(Frame, BrowseLinksListsTheCurrentSpacesLinksAndShowsTheChosenDestination) {
  struct Row {
    const char* name;
    c::ViewKind kind;
    bool on_quay;  // else on the top space
    int16_t answer;
    bool browsed;
    bool located;
  };
  // Only link 0 exists, so the answer 7 must be dropped without a lookup. On the top space the
  // list is not even shown, so the answer 0 queued there has no effect. The text window does list
  // the links, but there is no view in which to show Harbour.
  const Row rows[] = {
      {"top space: nothing", c::ViewKind::kMap, false, 0, false, false},
      {"closed without choosing", c::ViewKind::kMap, true, -1, true, false},
      {"chosen link in a view", c::ViewKind::kMap, true, 0, true, true},
      {"a link beyond the table", c::ViewKind::kMap, true, 7, true, false},
      {"text window: no view to show it", c::ViewKind::kTextWindow, true, 0, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LinkListTest t;
    t.answer = row.answer;
    QMdiSubWindow* window = t.open_fake(t.frame, row.kind, row.on_quay ? t.quay : 0);
    t.frame.command(c::kBrowseLinks);
    EXPECT_EQ(t.browsed, row.browsed ? std::vector<int16_t>{t.quay} : std::vector<int16_t>{});
    using Located = std::vector<std::pair<QMdiSubWindow*, int16_t>>;
    // The chosen link is resolved to its destination: the browser was given Quay, and the view is
    // asked for Harbour.
    const Located expected = row.located ? Located{{window, t.harbour}} : Located{};
    EXPECT_EQ(t.located, expected);
  }
}

TEST(Frame, NavigateToolGoesBackListsLinksOrFollowsByTheKeysHeld) {
  struct Row {
    const char* name;
    Qt::KeyboardModifiers keys;
    std::vector<int> pane_commands;
    bool browsed;
  };
  // Shift is tested first, so with both keys held the pane gets the command for the previous page
  // and no list opens. Without a key the tool's own command is passed on, and following the link
  // is left to the pane.
  const Row rows[] = {
      {"shift: back", Qt::ShiftModifier, {c::kPreviousPage}, false},
      {"control: the link list", Qt::ControlModifier, {}, true},
      {"shift wins over control", Qt::ShiftModifier | Qt::ControlModifier, {c::kPreviousPage}, false},
      {"no key: follow", Qt::NoModifier, {c::kNavigateTool}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LinkListTest t;
    // Replaces the reading of the real keyboard. The row is captured by reference, which holds
    // because the fixture ends within the same pass of the loop.
    t.frame.modifier_keys = [&row] { return row.keys; };
    QMdiSubWindow* window = t.open_fake(t.frame, c::ViewKind::kMap, t.quay);
    t.frame.command(c::kNavigateTool);
    EXPECT_EQ(dynamic_cast<FakePane*>(window->widget())->commands_received, row.pane_commands);
    EXPECT_EQ(t.browsed.size(), row.browsed ? 1u : 0u);
  }
}

TEST(Frame, NoteToolPutsNotesOfOneContainerInOneNotesSpace) {
  LinkListTest t;
  QMdiSubWindow* on_root = t.open_fake(t.frame, c::ViewKind::kMap, 0);
  t.frame.command(c::kNoteTool);
  // Root, Quay and Harbour only.
  EXPECT_EQ(t.document.spaces.count(), 3);  // refused for the top space
  // Takes the root's window out of the workspace, so the next notes are made from the windows on
  // Quay and Harbour.
  on_root->close();
  t.open_fake(t.frame, c::ViewKind::kMap, t.quay);
  t.frame.command(c::kNoteTool);
  t.open_fake(t.frame, c::ViewKind::kMap, t.harbour);
  t.frame.command(c::kNoteTool);
  // The first note creates Notes just after Quay, the space it was made for. Harbour has the same
  // container, the root, so its note goes into that same Notes and no second one appears.
  EXPECT_EQ(t.document.spaces.dump(), "Untitled\n  Quay\n  Notes\n    Note\n    Note\n  Harbour\n");
  // Each note is linked to and from its space: the first link was Quay -> Harbour.
  EXPECT_EQ(t.document.links.count(), 5);
}

TEST(Frame, MenuStateListsTheReadingsBookmarksAndMarksTheShownPage) {
  LinkListTest t;
  // An ASSERT, because toggling could also clear a mark, and without the bookmark on Quay the rows
  // would have nothing to list.
  ASSERT_EQ(t.reading.bookmarks.toggle(t.services, t.document.spaces, t.reading.history, t.quay),
            BookmarkToggle::Set);
  struct Row {
    const char* name;
    c::ViewKind kind;
    int16_t space;
    bool marked;
  };
  // The bookmark is listed in every row, since it belongs to the reading and not to a window. Only
  // the mark for the shown page depends on the window: it needs a text window and a space that is
  // bookmarked, so a map on Quay does not count.
  const Row rows[] = {
      {"text window on the marked page", c::ViewKind::kTextWindow, t.quay, true},
      {"text window on another page", c::ViewKind::kTextWindow, t.harbour, false},
      {"a view is no page", c::ViewKind::kMap, t.quay, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The fixture is shared by the rows, so the previous row's window must go before the next one
    // becomes the active window.
    for (QMdiSubWindow* window : t.frame.workspace()->subWindowList()) delete window;
    t.open_fake(t.frame, row.kind, row.space);
    const c::MenuState state = menu_state_of(t.frame);
    ASSERT_EQ(state.bookmarks.size(), 1u);
    // The first listed bookmark takes the first command number of the bookmark range.
    EXPECT_EQ(state.bookmarks[0].command, c::kFirstBookmark);
    EXPECT_EQ(state.bookmarks[0].text, "Quay");
    EXPECT_EQ(state.page_marked, row.marked);
  }
}

TEST(Frame, ToolCommandsCheckTheirToolOnThePalette) {
  ShellTest t;
  // The palette has to exist before the tool commands are sent, since the checked tool is read
  // back from it.
  install_tool_palette(t.frame);
  make_new_document(t.frame);
  ASSERT_NE(tool_palette_of(t.frame), nullptr);
  t.frame.command(c::kCreateTool);
  EXPECT_EQ(tool_mode_of(t.frame), 1);
  // The earlier mode was 1, so 0 here shows that choosing a tool also releases the one before it.
  t.frame.command(c::kSelectionTool);
  EXPECT_EQ(tool_mode_of(t.frame), 0);
}

TEST(ClickActivation, AClickOnlyActivatesUnlessTheFrameWasLastSeen) {
  // Only the addresses are used, to tell two frames apart; the values do not matter.
  int a = 0, b = 0;
  struct Row {
    const char* name;
    std::function<void(ClickActivation&)> before;
    bool inside_client;
    bool discarded;  // for a click on frame a
  };
  // The rule remembers one frame, and a click inside its client area goes through. Setting the
  // cursor remembers that frame. An activation remembers the frame that lost it, or, when none
  // did, the frame that gained it: activated(&b, &a) leaves a remembered, as does activated(&a,
  // nullptr). A deactivation forgets the frame, so the next click is discarded again. Clicks
  // outside the client area are let through whatever is remembered.
  const Row rows[] = {
      {"nothing seen", [](ClickActivation&) {}, true, true},
      {"outside the client area", [](ClickActivation&) {}, false, false},
      {"the cursor was set over it", [&](ClickActivation& r) { r.cursor_set(&a); }, true, false},
      {"another frame was seen", [&](ClickActivation& r) { r.cursor_set(&b); }, true, true},
      {"it lost the activation to b", [&](ClickActivation& r) { r.activated(&b, &a); }, true, false},
      {"it was activated with none losing", [&](ClickActivation& r) { r.activated(&a, nullptr); }, true, false},
      {"a frame was deactivated", [&](ClickActivation& r) { r.cursor_set(&a); r.deactivated(); }, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClickActivation rule;
    row.before(rule);
    EXPECT_EQ(rule.discard_click(&a, row.inside_client), row.discarded);
  }
}

TEST(ClickActivation, AClickInAnInactiveWindowOnlyBringsItForward) {
  ShellTest t;
  make_new_document(t.frame);
  // The windows need to be shown so that activation and the simulated clicks work on them as they
  // do for a user.
  t.frame.show();
  QMdiSubWindow* first = t.frame.workspace()->subWindowList().front();
  QMdiSubWindow* second = t.open_fake(t.frame, c::ViewKind::kMap, 0);
  QMdiSubWindow* third = t.open_fake(t.frame, c::ViewKind::kMap, 0);
  ASSERT_EQ(t.frame.workspace()->activeSubWindow(), third);
  // Nothing recorded the first window: the click brings it forward and is discarded.
  bool pressed = false;
  // Notes whether a press is delivered to the pane itself; returning false lets the event
  // continue, so watching does not change the outcome.
  struct PressWatch : QObject {
    bool* pressed;
    explicit PressWatch(bool* p) : pressed(p) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::MouseButtonPress) *pressed = true;
      return false;
    }
  } watch(&pressed);
  first->widget()->installEventFilter(&watch);
  QTest::mouseClick(first->widget(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(t.frame.workspace()->activeSubWindow(), first);
  EXPECT_FALSE(pressed);
  // The second window lost the activation to the third: a click on it goes through.
  second->widget()->installEventFilter(&watch);
  // Activating the second and then the third makes the second the last window to lose the
  // activation, replacing whatever the click above left remembered.
  t.frame.workspace()->setActiveSubWindow(second);
  t.frame.workspace()->setActiveSubWindow(third);
  // Cleared again so that the check below can only be met by the second click.
  pressed = false;
  QTest::mouseClick(second->widget(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(pressed);
  // The click that goes through still activates the window: passing it on is an addition to
  // bringing the window forward, not a replacement for it.
  EXPECT_EQ(t.frame.workspace()->activeSubWindow(), second);
}

}  // namespace
}  // namespace qm::testing
