// The Qt menu bar over the menu rules: the popups on the bar, the rules applied when a popup
// opens, the accelerators reaching the command sink, the bookmark and window lists.
#include "shell/menu_bar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include "commands/accelerators.h"
#include "commands/command_numbers.h"
#include "support/qt_application.h"

namespace qm {
namespace {

using commands::Popup;

// A window with the menu bar whose state the test sets and whose commands it records.
struct MenuFixture {
  // The menu bar gets two functions instead of a frame: one gives the present state, the other
  // takes command numbers. As the state is fetched by a call, a test can change it after
  // construction and the next update sees it. Both functions hold this object's address, so the
  // fixture must stay where it was built.
  MenuFixture() {
    window.resize(500, 300);
    menus = new MenuBar(
        window.menuBar(), &window, [this] { return state; },
        [this](int number) { sent.push_back(number); }, &window);
  }
  QAction* item(int command) { return menus->item(command); }
  // Emits the signal that Qt sends just before a popup shows. The rules run as on a real opening,
  // but nothing appears on the screen or grabs the mouse.
  void open(Popup popup) { emit menus->popup(popup)->aboutToShow(); }

  QApplication& application = testing::qt_application();  // before any widget
  QMainWindow window;
  commands::MenuState state;
  std::vector<int> sent;
  MenuBar* menus = nullptr;
};

// A document of three spaces with a map as current view. The selection is 1, not the top space 0,
// so commands that are refused for the top space are live here.
commands::MenuState map_view_state() {
  commands::MenuState state;
  state.target.document_loaded = true;
  state.target.space_count = 3;
  state.target.current_view = commands::ViewKind::kMap;
  state.target.view_selection = 1;
  state.current_space_title = "Chapter";
  state.palette_exists = true;
  return state;
}

TEST(MenuBar, SevenPopupsOnTheBarAndTheTextPopupHeldAside) {
  MenuFixture fixture;
  QStringList titles;
  for (QAction* action : fixture.window.menuBar()->actions()) titles << action->text();
  EXPECT_EQ(titles.join(' '), "&File &Edit &Quillmarch &Navigate &Bookmark &Windows &Help");
  // The Text popup exists and its items can be found by number, although it is missing from the
  // bar checked above.
  QMenu* text = fixture.menus->popup(Popup::kText);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->title(), "&Text");
  EXPECT_TRUE(fixture.item(commands::kEditMode) != nullptr);
  // Qt shows what follows the tab as the key at the right edge of the item, so the text holds both
  // label and key.
  EXPECT_EQ(fixture.item(commands::kOpen)->text(), "&Open\t^O");
  fixture.window.show();
  testing::save_grab(fixture.window, "menu_bar");
}

TEST(MenuBar, OpeningAPopupAppliesTheRules) {
  struct Row {
    const char* name;
    commands::MenuState state;
    Popup popup;
    int command;
    bool enabled;
    const char* text;
  };
  // A state left at its defaults stands for a frame without a document.
  commands::MenuState none;
  commands::MenuState views_refused = map_view_state();
  views_refused.views_allowed = false;
  const Row rows[] = {
      {"save without document", none, Popup::kFile, commands::kSave, false, "&Save\t^S"},
      {"save with document", map_view_state(), Popup::kFile, commands::kSave, true, "&Save\t^S"},
      {"close with document", map_view_state(), Popup::kFile, commands::kClose, true, "&Close"},
      {"print without document", none, Popup::kFile, commands::kPrint, true, "&Print..."},
      {"text window item names the space", map_view_state(), Popup::kWindows,
       commands::kNewTextWindow, true, "Te&xt space:Chapter \tF12"},
      {"palette shown", map_view_state(), Popup::kWindows, commands::kToolPalette, true,
       "Hide Tool&bar\t^T"},
      {"views refused gray the palette item", views_refused, Popup::kWindows,
       commands::kToolPalette, false, "Hide Tool&bar\t^T"},
      {"new map view", map_view_state(), Popup::kWindows, commands::kNewMapView, true,
       "New &Map view\tF10"},
      {"browse links", map_view_state(), Popup::kQuillmarch, commands::kBrowseLinks, true,
       "Browse &links...\tF2"},
      {"clear with a view", map_view_state(), Popup::kEdit, commands::kClear, true, "Clear\tDel"},
      {"undo never", map_view_state(), Popup::kEdit, commands::kUndo, false, "&Undo\t^Z"},
  };
  for (const Row& row : rows) {
    // A new fixture for every row, so that texts and states set by one row cannot make the next
    // one pass.
    MenuFixture fixture;
    // Set before the popup opens, because opening is the moment at which the rules read the state.
    fixture.state = row.state;
    fixture.open(row.popup);
    QAction* action = fixture.item(row.command);
    ASSERT_NE(action, nullptr) << row.name;
    EXPECT_EQ(action->isEnabled(), row.enabled) << row.name;
    EXPECT_EQ(action->text(), QString::fromLatin1(row.text)) << row.name;
  }
}

TEST(MenuBar, DocumentPopupsFollowTheDocumentState) {
  MenuFixture fixture;
  // A popup's menuAction is its entry on the bar, so this asks whether the popup itself is grayed,
  // not one of its items.
  auto enabled = [&fixture](Popup popup) {
    return fixture.menus->popup(popup)->menuAction()->isEnabled();
  };
  EXPECT_TRUE(enabled(Popup::kFile));
  EXPECT_FALSE(enabled(Popup::kQuillmarch));
  EXPECT_FALSE(enabled(Popup::kWindows));
  EXPECT_TRUE(enabled(Popup::kHelp));
  fixture.state = map_view_state();
  // The entries on the bar are visible without any popup being opened, so they have an update of
  // their own that is called after the state changes.
  fixture.menus->update_popups_enabled();
  EXPECT_TRUE(enabled(Popup::kQuillmarch));
  EXPECT_TRUE(enabled(Popup::kNavigate));
  EXPECT_TRUE(enabled(Popup::kWindows));
}

TEST(MenuBar, ItemsAndAcceleratorsSendTheirCommands) {
  MenuFixture fixture;
  fixture.state = map_view_state();
  fixture.window.show();
  fixture.window.activateWindow();
  // Shortcuts work only in an active window. Stopping here keeps a window that was not activated
  // from looking like failures of the single keys.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&fixture.window));
  commands::MenuState views_refused = map_view_state();
  views_refused.views_allowed = false;
  // Space 0 is the top space. With it selected, both F2 and Shift+F2 are expected to send nothing.
  commands::MenuState top_space = map_view_state();
  top_space.target.view_selection = 0;
  const commands::MenuState none;
  struct Row {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::vector<int> sent;
    // Rows that name no state run with the map view; only the rows about grayed items, or about a
    // frame without a document, give another one.
    commands::MenuState state = map_view_state();
  };
  const Row rows[] = {
      {Qt::Key_O, Qt::ControlModifier, {commands::kOpen}},
      {Qt::Key_S, Qt::ControlModifier, {commands::kSave}},
      {Qt::Key_T, Qt::ControlModifier, {commands::kToolPalette}},
      {Qt::Key_F10, Qt::NoModifier, {commands::kNewMapView}},
      {Qt::Key_F2, Qt::NoModifier, {commands::kBrowseLinks}},
      {Qt::Key_F1, Qt::NoModifier, {commands::kAbout}},
      {Qt::Key_F12, Qt::NoModifier, {commands::kNewTextWindow}},
      // Work that lands later is never sent, whichever of its keys is used.
      {Qt::Key_C, Qt::ControlModifier, {}},
      {Qt::Key_Insert, Qt::ControlModifier, {}},
      {Qt::Key_F2, Qt::ShiftModifier, {commands::kRoadmap}},
      {Qt::Key_F9, Qt::NoModifier, {commands::kLocate}},
      {Qt::Key_F, Qt::ControlModifier, {commands::kFindText}},
      {Qt::Key_F2, Qt::ShiftModifier, {}, top_space},
      // A key whose item the rules gray sends nothing, as the grayed item would not.
      {Qt::Key_T, Qt::ControlModifier, {}, views_refused},
      {Qt::Key_F10, Qt::NoModifier, {}, views_refused},
      {Qt::Key_F2, Qt::NoModifier, {}, top_space},
      {Qt::Key_S, Qt::ControlModifier, {}, none},
      {Qt::Key_O, Qt::ControlModifier, {commands::kOpen}, none},
      {Qt::Key_F1, Qt::NoModifier, {commands::kAbout}, none},
  };
  for (const Row& row : rows) {
    fixture.sent.clear();
    // The state changes between rows without a popup being opened, so a key has to be judged by
    // the state at the press and not by what the items last showed.
    fixture.state = row.state;
    QTest::keyClick(&fixture.window, row.key, row.modifiers);
    // Compares the whole list, so a key that reached the sink twice, by the menu item and by the
    // accelerator, would fail as well as one that sent nothing.
    EXPECT_EQ(fixture.sent, row.sent) << QKeySequence(row.key | row.modifiers).toString().toStdString();
  }
  fixture.sent.clear();
  fixture.item(commands::kNew)->trigger();
  EXPECT_EQ(fixture.sent, std::vector<int>{commands::kNew});
  // Every row of the table is one real key combination.
  ASSERT_EQ(fixture.menus->accelerators().size(), commands::shortcuts().size());
  for (QAction* action : fixture.menus->accelerators()) {
    // A key sequence can hold several key presses in a row. Exactly one is wanted, and the next
    // check rules out a key name that Qt could not read.
    EXPECT_EQ(action->shortcut().count(), 1) << action->data().toInt();
    EXPECT_NE(action->shortcut()[0].key(), Qt::Key_unknown) << action->data().toInt();
  }
}

TEST(MenuBar, BookmarkPopupIsRebuiltEachTimeItOpens) {
  MenuFixture fixture;
  fixture.state = map_view_state();
  // Each bookmark brings its own command number, by which its item is looked up at the end of this
  // test.
  fixture.state.bookmarks = {{120, "First"}, {121, "Second"}};
  fixture.open(Popup::kBookmark);
  // The second opening shows that the list is replaced: items that were only added would appear
  // twice.
  fixture.open(Popup::kBookmark);
  auto texts = [&fixture] {
    QStringList texts;
    for (QAction* action : fixture.menus->popup(Popup::kBookmark)->actions()) {
      texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
    }
    return texts.join('|');
  };
  EXPECT_EQ(texts(), "&Mark this page|--|First|Second");
  fixture.state.bookmarks = {{122, "Third"}};
  fixture.open(Popup::kBookmark);
  EXPECT_EQ(texts(), "&Mark this page|--|Third");
  // The number of a bookmark that is gone must find nothing, not a pointer to an item that was
  // removed with the old list.
  EXPECT_EQ(fixture.item(120), nullptr);
}

TEST(MenuBar, WindowsPopupListsTheWorkspaceWindows) {
  MenuFixture fixture;
  fixture.state = map_view_state();
  auto* workspace = new QMdiArea(&fixture.window);
  fixture.window.setCentralWidget(workspace);
  QMdiSubWindow* first = workspace->addSubWindow(new QLabel("one"));
  first->setWindowTitle("Quillmarch Map: Story");
  QMdiSubWindow* second = workspace->addSubWindow(new QLabel("two"));
  second->setWindowTitle("Quillmarch Map: Chapter");
  fixture.window.show();
  // The second window is made active so that the check mark has to follow the active window and
  // not simply the first in the list.
  workspace->setActiveSubWindow(second);
  fixture.menus->set_workspace(workspace);
  fixture.open(Popup::kWindows);
  // Opened twice for the same reason as the bookmark popup: the window items must not pile up.
  fixture.open(Popup::kWindows);
  QStringList listed;
  QAction* first_item = nullptr;
  for (QAction* action : fixture.menus->popup(Popup::kWindows)->actions()) {
    // The window items carry numbers from kFirstWorkspaceWindow upwards, which separates them from
    // the fixed commands in the same popup.
    if (action->data().toInt() >= commands::kFirstWorkspaceWindow) {
      // The star stands for the check mark, so that one string shows order, numbering and active
      // window together.
      listed << action->text() + (action->isChecked() ? "*" : "");
      if (!first_item) first_item = action;
    }
  }
  EXPECT_EQ(listed.join('|'), "&1 Quillmarch Map: Story|&2 Quillmarch Map: Chapter*");
  ASSERT_NE(first_item, nullptr);
  QMenu* windows = fixture.menus->popup(Popup::kWindows);
  // popup() returns at once, unlike exec(), so the open menu can be grabbed and then hidden from
  // the same function.
  windows->popup(fixture.window.mapToGlobal(QPoint(10, 10)));
  testing::save_grab(*windows, "menu_windows_popup");
  windows->hide();
  // The second window is active until here, so the item has to bring about a real change.
  first_item->trigger();
  EXPECT_EQ(workspace->activeSubWindow(), first);
}

TEST(MenuBar, AboutBoxShowsTheVersionLine) {
  testing::qt_application();
  QString version;
  // Queued before the box is opened, since show_about_box returns only when the box is closed.
  QTimer::singleShot(0, [&version] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Without a box the version stays empty and the last check fails, instead of a null pointer
    // being used.
    if (!box) return;
    if (auto* line = box->findChild<QLabel*>("version")) version = line->text();
    testing::save_grab(*box, "about_box");
    box->accept();
  });
  show_about_box(nullptr);
  // The blank at the end belongs to the expected line, because the comparison is exact.
  EXPECT_EQ(version, "Quillmarch 2.0.0 ");
}

}  // namespace
}  // namespace qm
