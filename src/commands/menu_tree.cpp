// The items of "TextWindowMenu", popup by popup, with the texts of the resource. Items whose
// text the rules change when a popup opens keep their resource text here.
#include "commands/menu_tree.h"

#include <array>

#include "commands/command_numbers.h"

namespace qm::commands {

namespace {

// Keeps the menu bar as tables built at compile time and answers lookups on them by popup and by
// command. Each popup's items are one array, kMenuBar points at those arrays through spans, and
// both command searches walk kMenuBar from left to right. The spans, references and pointers
// handed out refer to static constant data, so a caller may keep them but not change what they
// show. Command 0 marks a separator in the tables, so no real command may use that number.
constexpr MenuItem kSeparator{0, ""};

// The array length is deduced from the initialiser, so items can be added without keeping a count.
// Text after a tab is just what the menu displays; these tables bind no key.
constexpr std::array kFileItems{
    MenuItem{kNew, "&New"},
    MenuItem{kOpen, "&Open\t^O"},
    MenuItem{kSave, "&Save\t^S"},
    MenuItem{kSaveAs, "Save &As..."},
    MenuItem{kClose, "&Close"},
    kSeparator,
    MenuItem{kImport, "&Import..."},
    MenuItem{kExport, "&Export..."},
    MenuItem{kImportTwine, "Import &Twine story..."},
    MenuItem{kExportTwee, "Export as T&wee..."},
    kSeparator,
    MenuItem{kOpenReading, "&Open a saved reading..."},
    MenuItem{kSaveReading, "&Save this reading..."},
    kSeparator,
    MenuItem{kPrint, "&Print..."},
    MenuItem{kPrintSetup, "P&rint Setup..."},
    kSeparator,
    MenuItem{kDocumentOptions, "Document &options..."},
    kSeparator,
    MenuItem{kExit, "E&xit"},
};

constexpr std::array kEditItems{
    MenuItem{kUndo, "&Undo\t^Z"},
    MenuItem{kRedo, "&Redo"},
    kSeparator,
    MenuItem{kCut, "Cu&t\t^X"},
    MenuItem{kCopy, "&Copy\t^C"},
    MenuItem{kPaste, "&Paste\t^V"},
    MenuItem{kClear, "Clear\tDel"},
    kSeparator,
    MenuItem{kSelectAll, "Select &All\t^A"},
    kSeparator,
    MenuItem{kPreferences, "Pre&ferences..."},
};

constexpr std::array kQuillmarchItems{
    MenuItem{kBrowseLinks, "Browse &links...\tF2"},
    MenuItem{kRoadmap, "&Roadmap\tShift F2"},
    MenuItem{kKeywords, "&Keywords..."},
    kSeparator,
    MenuItem{kExplode, "E&xplode..."},
};

constexpr std::array kNavigateItems{
    MenuItem{kHistory, "&History...\tF3"},
    MenuItem{kPreviousPage, "&Previous page...\tBackspace"},
    MenuItem{kCoverPage, "&Cover page...\tHome"},
    kSeparator,
    MenuItem{kLocate, "&Locate writing space...\tF9"},
    MenuItem{kFindText, "&Find text...\t^F"},
};

// The bookmarks (120 to 129) are added below the separator when the popup opens.
constexpr std::array kBookmarkItems{
    MenuItem{kMarkPage, "&Mark this page"},
    kSeparator,
};

constexpr std::array kTextItems{
    MenuItem{kEditMode, "&Edit\t^E"},
    MenuItem{kRename, "Rename..."},
    MenuItem{kMarginNote, "&Margin note..."},
    kSeparator,
    MenuItem{kPathBrowser, "Show &path browser"},
    MenuItem{kControlStrip, "Hide &controls\t^L"},
};

// The workspace's window list (9000 and up) follows the last item.
constexpr std::array kWindowsItems{
    MenuItem{kCascade, "&Cascade"},
    MenuItem{kTile, "&Tile"},
    kSeparator,
    MenuItem{kToolPalette, "Hide Tool&bar\t^T"},
    MenuItem{kStatusBar, "Hide &status bar"},
    kSeparator,
    MenuItem{kNewTextWindow, "&New text window...\tF12"},
    MenuItem{kNewMapView, "New &Map view\tF10"},
    MenuItem{kNewChartView, "New &Chart view\tF11"},
    MenuItem{kNewOutlineView, "New &Outline view"},
    MenuItem{kNewTreemapView, "New &Treemap view"},
};

constexpr std::array kHelpItems{
    MenuItem{kDocumentStatus, "About this &document..."},
    MenuItem{kSpaceStatus, "About this &writing space..."},
    kSeparator,
    MenuItem{kAbout, "&About Quillmarch...\tF1"},
};

// The order must match the Popup enumerators, because menu_popup uses the enumerator's value as an
// index: Popup::kText is 5 and must find its entry at position 5. Moving an entry here without
// moving its enumerator returns the wrong popup, and nothing checks this at compile time.
constexpr std::array kMenuBar{
    MenuPopup{Popup::kFile, "&File", kFileItems},
    MenuPopup{Popup::kEdit, "&Edit", kEditItems},
    MenuPopup{Popup::kQuillmarch, "&Quillmarch", kQuillmarchItems},
    MenuPopup{Popup::kNavigate, "&Navigate", kNavigateItems},
    MenuPopup{Popup::kBookmark, "&Bookmark", kBookmarkItems},
    MenuPopup{Popup::kText, "&Text", kTextItems},
    MenuPopup{Popup::kWindows, "&Windows", kWindowsItems},
    MenuPopup{Popup::kHelp, "&Help", kHelpItems},
};

}  // namespace

std::span<const MenuPopup> menu_bar() { return kMenuBar; }

const MenuPopup& menu_popup(Popup popup) { return kMenuBar[static_cast<size_t>(popup)]; }

// Separators share command 0, so 0 is refused before the search; otherwise the first separator
// would be returned as an item. If two popups held the same command, the leftmost one would win.
const MenuItem* find_menu_item(int command) {
  if (command == 0) return nullptr;
  for (const MenuPopup& popup : kMenuBar) {
    for (const MenuItem& item : popup.items) {
      if (item.command == command) return &item;
    }
  }
  return nullptr;
}

bool popup_of(int command, Popup& popup) {
  if (command == 0) return false;
  // Bookmark items are added at run time and are not in kBookmarkItems, so their range has to be
  // tested here; the scan below would not find them. `popup` is written just before a true return
  // and keeps the caller's value on false.
  if (command >= kFirstBookmark && command <= kLastBookmark) {
    popup = Popup::kBookmark;
    return true;
  }
  for (const MenuPopup& candidate : kMenuBar) {
    for (const MenuItem& item : candidate.items) {
      if (item.command == command) {
        popup = candidate.popup;
        return true;
      }
    }
  }
  return false;
}

}  // namespace qm::commands
