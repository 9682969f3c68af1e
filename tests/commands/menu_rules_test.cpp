// The menus' enabled states and texts over document and view states, the popups that gray
// with the document, and the commands that stay grayed until their work lands.
#include "commands/menu_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "commands/command_numbers.h"

namespace qm::commands {
namespace {

// Builds menu states, asks for the items of one popup and compares the enabled commands or the
// texts with those expected. The builders give the base states, and a test alters its own copy
// before putting it in a row. popup_rules answers by document, view and text window, while
// update_popup also grays commands whose work is still to come, so a command enabled by the first
// can be missing from the second. popup_enabled is a separate question: whether the popup itself
// can be opened.
MenuState no_document() {
  MenuState state;
  state.document_title = "Untitled";
  return state;
}

// A loaded document of five spaces with a map view whose selection is space 2 "Chapter".
MenuState map_view(int16_t selection = 2) {
  MenuState state;
  state.target.document_loaded = true;
  state.target.space_count = 5;
  state.target.top_space = 0;
  state.target.current_view = ViewKind::kMap;
  state.target.view_selection = selection;
  state.document_title = "Story";
  state.current_space_title = "Chapter";
  return state;
}

// No view is set, so the text window becomes the target. Index 3 is a real space below the top;
// pass -1 for a window that shows no space.
MenuState text_window(bool editing, int16_t space = 3) {
  MenuState state;
  state.target.document_loaded = true;
  state.target.space_count = 5;
  state.target.has_text_window = true;
  state.target.text_window_space = space;
  state.target.text_window_editing = editing;
  state.current_space_title = "A page";
  return state;
}

// A grayed item and an item that is not listed both end up outside the set, so the rows cannot
// tell them apart. An enabled item that a row does not expect does fail the comparison.
std::set<int> enabled_of(const std::vector<ItemUpdate>& items) {
  std::set<int> enabled;
  for (const ItemUpdate& item : items) {
    if (item.enabled) enabled.insert(item.command);
  }
  return enabled;
}

std::string text_of(const std::vector<ItemUpdate>& items, int command) {
  for (const ItemUpdate& item : items) {
    if (item.command == command) return item.text;
  }
  // No row expects this text, so a missing item fails visibly and is not mistaken for an item with
  // an empty text.
  return "<absent>";
}

TEST(MenuRules, EnabledItemsOfEachPopupFollowTheState) {
  struct Row {
    const char* name;
    MenuState state;
    Popup popup;
    std::set<int> enabled;
  };
  MenuState with_clipboard = map_view();
  // For a view this flag is what adds kPaste. An editing text window offers kPaste without it.
  with_clipboard.clipboard_has_spaces = true;
  MenuState chart = map_view();
  chart.target.current_view = ViewKind::kChart;
  MenuState views_refused = map_view();
  // Refusing views takes away the four new-view items and also kToolPalette and kStatusBar,
  // leaving kCascade, kTile and kNewTextWindow.
  views_refused.views_allowed = false;
  // Space 0 is the top here and counts as no current space: the Quillmarch popup has nothing
  // enabled and kNewTextWindow is missing, while the new-view items stay.
  MenuState top_selected = map_view(0);
  // Five spaces end at index 4, so 5 is one past the last and is treated like no selection.
  MenuState selection_out_of_range = map_view(5);
  // A loaded file may put its top space at another record than 0.
  MenuState top_elsewhere = map_view(0);
  top_elsewhere.target.top_space = 3;
  MenuState top_elsewhere_selected = map_view(3);
  // The reverse of the state before: 3 is now the top, so kSpaceStatus goes although the index is
  // above 0.
  top_elsewhere_selected.target.top_space = 3;
  MenuState view_over_text = map_view();
  view_over_text.target.has_text_window = true;
  // If the editing text window won over the view, kPaste and kSelectAll would show up in this
  // row's result.
  view_over_text.target.text_window_editing = true;
  const Row rows[] = {
      {"file, no document", no_document(), Popup::kFile,
       {kNew, kOpen, kImportTwine, kOpenReading, kSaveReading, kPrint, kPrintSetup, kExit}},
      {"file, loaded", map_view(), Popup::kFile,
       {kNew, kOpen, kSave, kSaveAs, kClose, kImport, kExport, kImportTwine, kExportTwee, kOpenReading,
        kSaveReading, kPrint, kPrintSetup, kDocumentOptions, kExit}},
      {"edit, view, no spaces on the clipboard", map_view(), Popup::kEdit,
       {kCut, kCopy, kClear, kPreferences}},
      {"edit, view, spaces on the clipboard", with_clipboard, Popup::kEdit,
       {kCut, kCopy, kPaste, kClear, kPreferences}},
      {"edit, view takes the commands before an editing text window", view_over_text,
       Popup::kEdit, {kCut, kCopy, kClear, kPreferences}},
      {"edit, text window reading", text_window(false), Popup::kEdit, {kCopy, kPreferences}},
      {"edit, text window editing", text_window(true), Popup::kEdit,
       {kCut, kCopy, kPaste, kClear, kSelectAll, kPreferences}},
      {"edit, no window at all", no_document(), Popup::kEdit, {kPreferences}},
      {"quillmarch, map selection", map_view(), Popup::kQuillmarch,
       {kBrowseLinks, kRoadmap, kKeywords, kExplode}},
      {"quillmarch, chart selection", chart, Popup::kQuillmarch,
       {kBrowseLinks, kRoadmap, kKeywords, kExplode}},
      {"quillmarch, text window: no explode", text_window(false), Popup::kQuillmarch,
       {kBrowseLinks, kRoadmap, kKeywords}},
      {"quillmarch, the top space counts as none", top_selected, Popup::kQuillmarch, {}},
      {"quillmarch, a selection past the last space", selection_out_of_range,
       Popup::kQuillmarch, {}},
      {"quillmarch, text window on no space", text_window(false, -1), Popup::kQuillmarch, {}},
      {"bookmark, view: mark grayed", map_view(), Popup::kBookmark, {}},
      {"bookmark, text window", text_window(false), Popup::kBookmark, {kMarkPage}},
      {"windows, views allowed", map_view(), Popup::kWindows,
       {kCascade, kTile, kToolPalette, kStatusBar, kNewTextWindow, kNewMapView, kNewChartView,
        kNewOutlineView, kNewTreemapView}},
      {"windows, views refused", views_refused, Popup::kWindows,
       {kCascade, kTile, kNewTextWindow}},
      {"windows, top space: no text window item", top_selected, Popup::kWindows,
       {kCascade, kTile, kToolPalette, kStatusBar, kNewMapView, kNewChartView,
        kNewOutlineView, kNewTreemapView}},
      {"help, space above 0", map_view(), Popup::kHelp, {kDocumentStatus, kSpaceStatus, kAbout}},
      {"help, top space", top_selected, Popup::kHelp, {kDocumentStatus, kAbout}},
      {"help, record 0 below a top space elsewhere", top_elsewhere, Popup::kHelp,
       {kDocumentStatus, kSpaceStatus, kAbout}},
      {"help, a top space elsewhere", top_elsewhere_selected, Popup::kHelp, {kDocumentStatus, kAbout}},
      {"help, no document", no_document(), Popup::kHelp, {kDocumentStatus, kAbout}},
      {"navigate, unchanged", no_document(), Popup::kNavigate,
       {kHistory, kPreviousPage, kCoverPage, kLocate, kFindText}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(enabled_of(popup_rules(row.popup, row.state)), row.enabled) << row.name;
  }
}

TEST(MenuRules, ItemsAreRelabelledByTheState) {
  struct Row {
    const char* name;
    MenuState state;
    Popup popup;
    int command;
    std::string text;
  };
  MenuState palette = map_view();
  // The label names the action that a click would take, so an existing palette gives "Hide" and an
  // absent one "Show".
  palette.palette_exists = true;
  MenuState status_hidden = map_view();
  status_hidden.status_bar_shown = false;
  MenuState long_title = map_view();
  // One character over the limit: the final "s" is dropped with no mark of the cut, and the blank
  // before the tab is still added.
  long_title.current_space_title = "A title of exactly 26 chrs";
  MenuState marked = text_window(false);
  marked.page_marked = true;
  MenuState strips_hidden = text_window(false);
  strips_hidden.control_strips_shown = false;
  const Row rows[] = {
      {"palette absent", map_view(), Popup::kWindows, kToolPalette, "Show Tool&bar\t^T"},
      {"palette shown", palette, Popup::kWindows, kToolPalette, "Hide Tool&bar\t^T"},
      {"status bar shown", map_view(), Popup::kWindows, kStatusBar, "Hide &status bar"},
      {"status bar hidden", status_hidden, Popup::kWindows, kStatusBar, "Show &status bar"},
      {"text window item names the space", map_view(), Popup::kWindows, kNewTextWindow,
       "Te&xt space:Chapter \tF12"},
      {"a long title is cut to 25", long_title, Popup::kWindows, kNewTextWindow,
       "Te&xt space:A title of exactly 26 chr \tF12"},
      {"no current space", no_document(), Popup::kWindows, kNewTextWindow,
       "Te&xt space...\tF12"},
      {"top space", map_view(0), Popup::kWindows, kNewTextWindow, "Te&xt space...\tF12"},
      {"page not marked", text_window(false), Popup::kBookmark, kMarkPage, "&Mark this page"},
      {"page marked", marked, Popup::kBookmark, kMarkPage, "Un&mark this page"},
      {"control strips shown", text_window(false), Popup::kText, kControlStrip,
       "Hide &control strip\t^L"},
      {"control strips hidden", strips_hidden, Popup::kText, kControlStrip,
       "Show &control strip\t^L"},
  };
  for (const Row& row : rows) {
    // The whole string is compared, including the ampersand before the mnemonic letter and the
    // shortcut after the tab.
    EXPECT_EQ(text_of(popup_rules(row.popup, row.state), row.command), row.text) << row.name;
  }
}

TEST(MenuRules, BookmarkPopupIsRebuiltFromTheBookmarks) {
  MenuState state = text_window(false);
  // The gap between 120 and 123 matters: the items must keep each bookmark's own command number
  // and not be numbered through.
  state.bookmarks = {{120, "First"}, {123, "Fourth"}};
  std::vector<ItemUpdate> items = popup_rules(Popup::kBookmark, state);
  std::vector<ItemUpdate> expected{
      {kMarkPage, true, "&Mark this page"}, {120, true, "First"}, {123, true, "Fourth"}};
  // Comparing whole vectors also checks the order, with kMarkPage ahead of the bookmarks, and
  // would catch a leftover or doubled item.
  EXPECT_EQ(items, expected);
}

TEST(MenuRules, DocumentPopupsGrayWithoutADocument) {
  std::map<Popup, bool> without, with;
  for (Popup popup : {Popup::kFile, Popup::kEdit, Popup::kQuillmarch, Popup::kNavigate,
                      Popup::kBookmark, Popup::kWindows, Popup::kHelp}) {
    // A popup can be gray while its items are not: without a document kNavigate is refused here,
    // yet popup_rules still enables its five items for the same state.
    without[popup] = popup_enabled(popup, no_document());
    with[popup] = popup_enabled(popup, map_view());
  }
  std::map<Popup, bool> expected_without{
      {Popup::kFile, true},      {Popup::kEdit, true},     {Popup::kQuillmarch, false},
      {Popup::kNavigate, false}, {Popup::kBookmark, false}, {Popup::kWindows, false},
      {Popup::kHelp, true}};
  EXPECT_EQ(without, expected_without);
  for (auto& [popup, enabled] : with) EXPECT_TRUE(enabled) << static_cast<int>(popup);
}

// The state is chosen so that the rules alone would enable more than the rows list. With spaces on
// the clipboard popup_rules offers kCut and kPaste, but update_popup leaves only kClear and
// kPreferences in the Edit popup; kKeywords drops out of the Quillmarch popup in the same way.
TEST(MenuRules, LaterCommandsStayGrayedWhateverTheRulesSay) {
  MenuState state = map_view();
  state.clipboard_has_spaces = true;
  state.palette_exists = true;
  struct Row {
    Popup popup;
    std::set<int> enabled;
  };
  const Row rows[] = {
      {Popup::kFile,
       {kNew, kOpen, kSave, kSaveAs, kClose, kImport, kExport, kImportTwine, kExportTwee, kOpenReading, kSaveReading,
        kPrint, kPrintSetup, kDocumentOptions, kExit}},
      {Popup::kEdit, {kClear, kPreferences}},
      {Popup::kQuillmarch, {kBrowseLinks, kExplode, kRoadmap}},
      {Popup::kNavigate, {kPreviousPage, kCoverPage, kHistory, kLocate, kFindText}},
      {Popup::kWindows,
       {kCascade, kTile, kToolPalette, kStatusBar, kNewMapView, kNewChartView, kNewTreemapView, kNewOutlineView,
        kNewTextWindow}},
      {Popup::kHelp, {kDocumentStatus, kSpaceStatus, kAbout}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(enabled_of(update_popup(row.popup, state)), row.enabled)
        << menu_popup(row.popup).title;
  }
  // The commands of this work that have no menu item are live.
  for (int command : {kRename, kCreateTool, kNoteTool, kNavigateTool, kSelectionTool, kLinkTool,
                      kTunnelTool, kColourless, kFirstColour + 7, kMapCleanUp, kHistory, kOpenReading,
                      kSaveReading, kMarkPage, kFirstBookmark, kLastBookmark, kMarginNote, kDocumentOptions,
                      kPreferences, kPrint, kPrintSetup, kClear, kLocate, kFindText, kRoadmap,
                      kChartRestructureFirst, kChartRestructureSecond, kNewChartView, kNewTreemapView,
                      kNewOutlineView, kOutlineExpandAll, kOutlineRestructureFirst, kOutlineRestructureSecond}) {
    EXPECT_FALSE(lands_later(command)) << command;
  }
  // A command that goes live has to move from this list to the one above, and into the enabled set
  // of its popup's row.
  for (int command : {kCut, kPaste, kKeywords}) {
    EXPECT_TRUE(lands_later(command)) << command;
  }
}

}  // namespace
}  // namespace qm::commands
