// The note tool over the structure edits.
#include "commands/note_tool.h"

#include <string>

#include "store/structure_edits.h"

namespace qm::commands {

// Makes a note space and ties it to the current space with a link in each direction. The steps
// depend on each other: the "Notes" container must exist before the note, and the note before its
// links. A failure returns the result as filled so far, so `notes` can be set while `note` is
// still -1.
NoteResult make_note(Document& document, const NoteRequest& request) {
  NoteResult result;
  SpaceStore& spaces = document.spaces;
  const int16_t current = request.current;
  if (!spaces.valid(current) || current == spaces.root_index()) return result;

  const int16_t container = spaces.node_at(current).parent;
  for (int16_t sibling : spaces.children(container)) {
    if (spaces.title_of(sibling) == "Notes") {
      result.notes = sibling;
      break;
    }
  }
  if (result.notes < 0) {
    result.notes = make_space(document, "Notes", {PlaceKind::After, current});
    if (result.notes < 0) return result;
  }

  std::string title = request.selection.empty() ? std::string("Note")
                                                : std::string(request.selection.substr(0, 25));
  result.note = make_space(document, title, {PlaceKind::LastChild, result.notes},
                           Rect16{100, 100, 400, 300});
  if (result.note < 0) return result;

  // An empty selection, such as 10 to 10, does not count as an anchor, and both ends are then
  // passed as -1.
  const bool anchored = request.anchor_start >= 0 && request.anchor_end > request.anchor_start;
  make_link(document, current, result.note, "", "", anchored ? request.anchor_start : -1,
            anchored ? request.anchor_end : -1, 0, std::nullopt);
  make_link(document, result.note, current, "", "", -1, -1, 0, std::nullopt);
  return result;
}

}  // namespace qm::commands
