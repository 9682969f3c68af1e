// The export list for the four scopes and the export dialog's state. The containment walk is
// an explicit stack bounded by the document's count, so a loop in a damaged tree ends the
// walk instead of the program.
#include "export/export_list.h"

#include <algorithm>
#include <new>

namespace qm {

namespace {

// Turns an export scope into an ordered list of space indexes, and prepares and stores the state
// of the dialog that chooses the scope. Growth of the list is first asked of the document's gate
// and then guarded against bad_alloc, and both refusals end in the same alert. The tree walk is
// kept apart from the alerts, so it reports damage through its result and build_export_list
// decides what to show.
constexpr std::string_view kExportTitle = "Export";

// The gate is asked just when the vector is full, since a push with spare capacity allocates
// nothing. On false the list is unchanged.
bool push_back_gated(GrowthGate& gate, std::vector<int16_t>& list, int16_t index) {
  if (list.size() == list.capacity() && !gate.allow()) return false;
  try {
    list.push_back(index);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

bool append_containment_order(const SpaceStore& spaces, int16_t start, std::vector<int16_t>& list) {
  if (!spaces.valid(start)) return true;
  const int limit = spaces.count();
  int met = 0;
  // The next space to visit at each depth: a child list is followed by its siblings.
  std::vector<int16_t> stack{start};
  bool at_start = true;
  while (!stack.empty()) {
    const int16_t at = stack.back();
    stack.pop_back();
    if (!spaces.valid(at)) continue;
    // With 3 spaces in the document, a fourth visit can only be a repeat, so the walk returns
    // false with 3 indexes appended.
    if (++met > limit) return false;
    list.push_back(at);
    const TreeNode& node = spaces.node_at(at);
    // The start's own siblings are not part of the walk.
    if (!at_start && spaces.valid(node.next_sibling)) stack.push_back(node.next_sibling);
    at_start = false;
    // The child goes on the stack after the sibling and so comes off first: a space A with child B
    // and next sibling C inside the walk gives A, B, C.
    if (spaces.valid(node.first_child)) stack.push_back(node.first_child);
  }
  return true;
}

std::optional<std::vector<int16_t>> build_export_list(Document& document, int16_t scope, int16_t space,
                                                      std::string_view path_name) {
  Services& services = document.services();
  SpaceStore& spaces = document.spaces;
  std::vector<int16_t> list;
  auto out_of_memory = [&services]() -> std::optional<std::vector<int16_t>> {
    services.show_alert(AlertLevel::Advice, kExportTitle, "Out of memory.");
    return std::nullopt;
  };

  auto walk_from = [&](int16_t start) -> std::optional<std::vector<int16_t>> {
    // The list is had whole before the walk, as one allocation that can fail.
    if (!document.context.gate.allow()) return out_of_memory();
    try {
      // The walk appends at most count() indexes, so after this reservation its push_back calls
      // never reallocate.
      list.reserve(static_cast<std::size_t>(spaces.count()));
    } catch (const std::bad_alloc&) {
      return out_of_memory();
    }
    if (!append_containment_order(spaces, start, list)) {
      services.show_alert(AlertLevel::Warning, kExportTitle,
                          "The structure of this files seems to be inconsistent; export data may not be correct.");
    }
    return list;
  };

  switch (scope) {
    case kScopeEntireDocument:
      return walk_from(spaces.root_index());
    case kScopeSpaceAndWithin:
      return walk_from(space);
    case kScopeThisSpace:
      if (spaces.valid(space) && !push_back_gated(document.context.gate, list, space)) return out_of_memory();
      return list;
    case kScopePath: {
      if (!document.context.gate.allow()) return out_of_memory();
      try {
        return path_order(document, stored_path_name(path_name));
      } catch (const std::bad_alloc&) {
        return out_of_memory();
      }
    }
    default:
      return list;
  }
}

ExportDialogState export_dialog_state(const Document& document, int16_t current_space) {
  const SpaceStore& spaces = document.spaces;
  ExportDialogState state;
  const int16_t top = spaces.valid(current_space) ? current_space : spaces.root_index();
  // Set before the early return below, because the top space too can contain spaces.
  state.within_enabled = spaces.valid(top) && spaces.node_at(top).first_child != -1;
  if (!spaces.valid(top) || spaces.is_root(top)) {
    state.scope = kScopeEntireDocument;
    return state;
  }
  state.scope = kScopeThisSpace;
  state.this_space_enabled = true;
  for (const std::string& name : path_names_touching(document.links, spaces.record_at(top).identity())) {
    state.path_names.push_back(displayed_path_name(name));
  }
  state.path_enabled = !state.path_names.empty();
  return state;
}

std::string proposed_export_name(std::string_view document_path, std::string_view extension) {
  if (document_path.empty()) return {};
  const std::size_t name_start = document_path.find_last_of("/\\") + 1;  // 0 when there is no directory
  const std::string_view directory = document_path.substr(0, name_start);
  std::string_view name = document_path.substr(name_start);
  // Just the last full stop starts the extension: "story.v2.qm" with "txt" gives "story.v2.txt",
  // while "longfilename" gives "longfile.txt".
  const std::size_t stop = name.rfind('.');
  name = stop == std::string_view::npos ? name.substr(0, 8) : name.substr(0, stop);
  return std::string(directory) + std::string(name) + "." + std::string(extension);
}

int16_t accept_export_dialog(Document& document, const ExportDialogState& state, std::string_view combo_text) {
  ExportOptions& record = state.kind == kExportHtml ? document.html_export : document.text_export;
  record.scope = state.scope;
  // For the other scopes the record keeps the path name stored earlier.
  if (state.scope == kScopePath) record.path_name = std::string(combo_text.substr(0, ExportOptions::kPathNameWidth));
  return state.kind;
}

}  // namespace qm
