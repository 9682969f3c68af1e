// The export list: which writing spaces an export writes, and in what order, for the four
// scopes of the export dialog; with the dialog's own state (which scopes it offers, which it
// selects at start, the path names of its combo). Text and HTML export both take the list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "navigation/path_order.h"
#include "store/document.h"

namespace qm {

// Appends `start` and everything inside it to `list` in containment order: depth first, each
// space before the spaces it contains, contained spaces in their order. When the walk meets
// more spaces than the document holds (a damaged tree: a loop in the child lists), it stops
// there and returns false without showing anything. An invalid start appends nothing.
bool append_containment_order(const SpaceStore& spaces, int16_t start, std::vector<int16_t>& list);

// Builds the export list for a scope (kScopeEntireDocument, kScopeThisSpace,
// kScopeSpaceAndWithin, kScopePath):
//  - entire document: the top space, then every space in containment order;
//  - this space: `space` alone;
//  - this space and within: `space` and everything inside it;
//  - path: the spaces along the path `path_name` in path order. The name is in the display
//    set as the dialog shows it; "(---)" stands for the empty name.
// A damaged tree shows the "Export" Warning and gives the list so far. When the list cannot
// grow, "Export" / "Out of memory." is shown and nothing is returned. An unknown scope, or an
// invalid `space` for the two space scopes, gives an empty list.
std::optional<std::vector<int16_t>> build_export_list(Document& document, int16_t scope, int16_t space,
                                                      std::string_view path_name);

// The export dialog's state for the current writing space (-1 or the top space: none).
struct ExportDialogState {
  int16_t scope = kScopeEntireDocument;  // the selected scope button
  bool this_space_enabled = false;
  bool within_enabled = false;           // the space contains spaces
  bool path_enabled = false;             // some link leaves or reaches the space
  // The paths of every link from or to the space, each once, in link order, display set,
  // the empty name shown as "(---)".
  std::vector<std::string> path_names;
  int16_t kind = kExportText;            // the format buttons: "Text" at start
};
ExportDialogState export_dialog_state(const Document& document, int16_t current_space);

// The name the export file dialog proposes: the document's path with the extension given
// ("txt" or "htm") in place of its own; a file name without a full stop is first cut to 8
// characters. Empty for a document without a path.
std::string proposed_export_name(std::string_view document_path, std::string_view extension);

// OK of the export dialog: stores the scope and, for the path scope, the combo's text (cut to
// 64 characters) in the chosen format's record (text or HTML by state.kind). Returns the kind.
int16_t accept_export_dialog(Document& document, const ExportDialogState& state, std::string_view combo_text);

}  // namespace qm
