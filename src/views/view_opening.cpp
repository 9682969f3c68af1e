// Opening a view: focus and selection, captions, the open commands and "Show links".
#include "views/view_opening.h"

#include "commands/command_numbers.h"
#include "views/view_selection.h"

namespace qm {

// Decides what a view shows when it opens and which open commands go ahead, as functions that read
// the store and change nothing. Each index is checked before use, and a bad one falls through to
// the next choice or to an empty answer. A view's focus and selection are picked first; its
// caption and the initial state of its links then depend on that focus.
int16_t valid_space_or_none(const SpaceStore& spaces, int16_t index) { return spaces.valid(index) ? index : -1; }

std::string_view view_name(ViewKind kind) {
  switch (kind) {
    case ViewKind::kMap: return "Quillmarch Map";
    case ViewKind::kChart: return "Chart";
    case ViewKind::kOutline: return "Outline";
    case ViewKind::kTreemap: return "Treemap";
    default: return {};
  }
}

std::string initial_view_caption(ViewKind kind, std::string_view document_title) {
  switch (kind) {
    case ViewKind::kMap: return "Quillmarch Map";
    case ViewKind::kChart: return "Chart: " + std::string(document_title);
    case ViewKind::kOutline: return "Outline: " + std::string(document_title);
    case ViewKind::kTreemap: return "Treemap of " + std::string(document_title);
    default: return {};
  }
}

// Uses a colon for each kind, so a treemap made as "Treemap of Garden" becomes "Treemap: Garden"
// once captioned from a focus of that title.
std::optional<std::string> view_caption(ViewKind kind, const SpaceStore& spaces, int16_t focus) {
  if (!spaces.valid(focus)) return std::nullopt;
  return std::string(view_name(kind)) + ": " + spaces.title_of(focus);
}

ViewSpaces opening_spaces(ViewKind kind, const SpaceStore& spaces, int16_t given, int16_t current) {
  int16_t space = spaces.valid(given) ? given : spaces.valid(current) ? current : -1;
  // The map falls back to the root, the other kinds to index 0, which need not be valid: in an
  // empty store the next check returns -1 for both.
  if (space < 0) space = kind == ViewKind::kMap ? spaces.root_index() : int16_t{0};
  if (!spaces.valid(space)) return {};
  if (kind == ViewKind::kTreemap) return {space, space};
  return {showing_parent(spaces, space), space};
}

// With the option off, a map may still open a chart but not another map, and an outline is refused
// everywhere. Commands not named here, New Treemap view among them, go ahead.
bool open_command_allowed(ViewKind in_view, int command, bool views_option) {
  if (views_option) return true;
  if (command == commands::kNewOutlineView) return false;
  if (command == commands::kNewChartView) return in_view != ViewKind::kChart && in_view != ViewKind::kOutline;
  if (command == commands::kNewMapView) return in_view != ViewKind::kMap;
  return true;
}

TextWindowOpening text_window_opening(const SpaceStore& spaces, int16_t current) {
  // The count is tested first, so a document holding just its root asks for a space to be created
  // even when nothing is selected.
  if (spaces.count() <= 1) return {-1, "Please create a writing space."};
  if (!spaces.valid(current)) return {-1, "Please select a writing space."};
  if (spaces.is_root(current)) return {};
  return {current, std::nullopt};
}

int links_between_children(const Document& document, int16_t focus) {
  const SpaceStore& spaces = document.spaces;
  if (!spaces.valid(focus)) return 0;
  int count = 0;
  int guard = spaces.count();
  // The guard stops a looped sibling chain after as many steps as there are spaces.
  for (int16_t child = spaces.node_at(focus).first_child; spaces.valid(child) && guard-- > 0;
       child = spaces.node_at(child).next_sibling) {
    for (int16_t l : document.links.indexes_from(spaces.record_at(child).identity())) {
      LinkRecord record;
      if (document.links.read(l, &record, nullptr, nullptr) != LinkReadStatus::Done) continue;
      const int16_t destination = spaces.index_of(record.destination());
      // Counts links, not pairs: two links from one child to the same sibling add 2, and a child's
      // link to itself adds 1. Links that leave the focus's children are passed over.
      if (destination >= 0 && destination != focus && parent_of(spaces, destination) == focus) ++count;
    }
  }
  return count;
}

// 75 links still show and 76 do not; an invalid focus counts 0 links and so gives true.
bool show_links_for_focus(const Document& document, int16_t focus) {
  return links_between_children(document, focus) <= kMostLinksShownAtOpening;
}

}  // namespace qm
