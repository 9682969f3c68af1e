// The enabling and relabelling rules of each popup. Every popup starts from its resource items;
// the rules below decide each item's state, and a command whose work has not landed yet is
// grayed whatever the rules say.
#include "commands/menu_rules.h"

#include <algorithm>
#include <array>

#include "commands/command_numbers.h"

namespace qm::commands {

namespace {

// Commands whose dialogs or windows come with later work, sorted.
constexpr std::array kLandsLater{
    kCut,             // 196 writing spaces and text through the clipboard
    kCopy,            // 197
    kPaste,           // 198
    kKeywords,        // 237
};
static_assert(std::is_sorted(kLandsLater.begin(), kLandsLater.end()));

// The space title as the text window item shows it: at most 25 characters.
std::string cut_title(const std::string& title) { return title.substr(0, 25); }

struct Rules {
  const MenuState& state;
  bool loaded() const { return state.target.document_loaded; }

  // Sets enabled and text of the items this popup's rules touch; the others keep their
  // resource text and stay enabled.
  void apply(Popup popup, ItemUpdate& item) const {
    const TargetState& target = state.target;
    const CommandTarget to = command_target(target);
    switch (popup) {
      case Popup::kFile:
        switch (item.command) {
          case kSave: case kSaveAs: case kImport: case kExport: case kExportTwee: case kDocumentOptions:
          case kClose:
            item.enabled = loaded();
            break;
          // Printing needs no document: the set-up works on the printer alone, and a print
          // with nothing to print prints nothing.
          case kPrint: case kPrintSetup: item.enabled = true; break;
          default: break;
        }
        break;
      case Popup::kEdit:
        switch (item.command) {
          case kUndo:
          case kRedo: {
            // An editing text window's history names what the item takes back or brings again.
            const std::string& name = item.command == kUndo ? state.undo_name : state.redo_name;
            const bool editing = to == CommandTarget::kTextWindow && target.text_window_editing;
            item.enabled = editing && !name.empty();
            const char* word = item.command == kUndo ? "&Undo" : "&Redo";
            // The pane takes Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z itself; only Undo shows its key.
            const char* key = item.command == kUndo ? "\t^Z" : "";
            item.text = std::string(word) + (item.enabled ? " " + name : std::string()) + key;
            break;
          }
          case kCopy: item.enabled = to != CommandTarget::kNone; break;
          case kCut: case kClear:
            item.enabled = to == CommandTarget::kCurrentView ||
                           (to == CommandTarget::kTextWindow && target.text_window_editing);
            break;
          case kPaste:
            item.enabled = to == CommandTarget::kCurrentView
                               ? state.clipboard_has_spaces
                               : to == CommandTarget::kTextWindow && target.text_window_editing;
            break;
          case kSelectAll:
            item.enabled = to == CommandTarget::kTextWindow && target.text_window_editing;
            break;
          default: break;
        }
        break;
      case Popup::kQuillmarch: {
        const bool space = has_current_space_below_top(target);
        if (item.command == kExplode) {
          item.enabled = space && is_structure_view(target.current_view);
        } else {
          item.enabled = space;
        }
        break;
      }
      case Popup::kBookmark:
        if (item.command == kMarkPage) {
          item.text = state.page_marked ? "Un&mark this page" : "&Mark this page";
          item.enabled = to == CommandTarget::kTextWindow;
        }
        break;
      case Popup::kText:
        if (item.command == kControlStrip) {
          item.text = control_strip_item_text(state.control_strips_shown);
        }
        break;
      case Popup::kWindows:
        switch (item.command) {
          case kToolPalette:
            item.text = state.palette_exists ? "Hide Tool&bar\t^T" : "Show Tool&bar\t^T";
            item.enabled = state.views_allowed;
            break;
          case kStatusBar:
            item.text = state.status_bar_shown ? "Hide &status bar" : "Show &status bar";
            item.enabled = state.views_allowed;
            break;
          case kNewMapView: case kNewChartView: case kNewOutlineView: case kNewTreemapView:
            item.enabled = state.views_allowed;
            break;
          case kNewTextWindow:
            if (has_current_space_below_top(target)) {
              item.text = "Te&xt space:" + cut_title(state.current_space_title) + " \tF12";
              item.enabled = true;
            } else {
              item.text = "Te&xt space...\tF12";
              item.enabled = false;
            }
            break;
          default: break;
        }
        break;
      case Popup::kHelp:
        if (item.command == kSpaceStatus) {
          item.enabled = has_current_space_below_top(target);
        }
        break;
      case Popup::kNavigate:
        break;
    }
  }
};

}  // namespace

bool lands_later(int command) {
  return std::binary_search(kLandsLater.begin(), kLandsLater.end(), command);
}

std::string control_strip_item_text(bool control_strips_shown) {
  return control_strips_shown ? "Hide &control strip\t^L" : "Show &control strip\t^L";
}

bool popup_enabled(Popup popup, const MenuState& state) {
  switch (popup) {
    case Popup::kFile: case Popup::kEdit: case Popup::kHelp: return true;
    default: return state.target.document_loaded;
  }
}

std::vector<ItemUpdate> popup_rules(Popup popup, const MenuState& state) {
  std::vector<ItemUpdate> items;
  const Rules rules{state};
  for (const MenuItem& resource : menu_popup(popup).items) {
    if (resource.command == 0) continue;
    ItemUpdate item{resource.command, true, std::string(resource.text)};
    rules.apply(popup, item);
    items.push_back(std::move(item));
  }
  if (popup == Popup::kBookmark) {
    for (const BookmarkItem& bookmark : state.bookmarks) {
      items.push_back({bookmark.command, true, bookmark.text});
    }
  }
  return items;
}

std::vector<ItemUpdate> update_popup(Popup popup, const MenuState& state) {
  std::vector<ItemUpdate> items = popup_rules(popup, state);
  for (ItemUpdate& item : items) {
    if (lands_later(item.command)) item.enabled = false;
  }
  return items;
}

}  // namespace qm::commands
