// Moving a view's focus and selected space, decided without a window: the visit a selection
// records and Back, the map's locate target, broadening the focus, the link tool's source,
// and the plan of going to a space anywhere in the document.
#pragma once

#include <cstdint>
#include <vector>

#include "commands/command_target.h"
#include "navigation/reading.h"
#include "store/document.h"

namespace qm {

using commands::ViewKind;

// A space's parent, -1 for a bad index.
int16_t parent_of(const SpaceStore& spaces, int16_t space);
// The parent a view focuses on to show a space: the root (its own parent) shows itself.
int16_t showing_parent(const SpaceStore& spaces, int16_t space);

// Setting the selected space adds a visit to the reading history unless it is the root or
// already the newest entry; returns whether a visit was added.
bool record_selection(Document& document, Reading& reading, int16_t selected);

// Back (Backspace in every view): the newest history entry is dropped and the space of the
// entry before it is returned, to be selected and located; -1 with one entry or none (nothing
// happens) or when that space no longer exists.
int16_t view_back(const Document& document, Reading& reading);

// The map's locate command: the selected space, unless there is none, it is the focus or not
// a child of it; then the focus's first child (-1 when it has none).
int16_t map_locate_target(const SpaceStore& spaces, int16_t focus, int16_t selected);

// Broadening the focus: the new focus (its parent), or -1 when the focus is the root, has no
// parent or is not valid (nothing happens).
int16_t broadened_focus(const SpaceStore& spaces, int16_t focus);

// The link tool's source in a view: the selected space, or -1 (the tool is released without
// effect) when there is none or it is the root in a map, space 0 in a chart, outline or
// treemap.
int16_t link_tool_source(ViewKind kind, const SpaceStore& spaces, int16_t selected);

// Going to a space anywhere with "Use Animation" on: the focuses the map passes through, one
// animated broadening each, and how it ends: the target selected and located in the last
// focus (its parent), the focus jumping to the target's parent (the broadening reached the
// root or none), or an animated zoom into the target's parent. With animation off the focus
// simply becomes final_focus. A bad target gives End::None.
struct GoToPlan {
  enum class End { None, Locate, Jump, Zoom } end = End::None;
  std::vector<int16_t> broaden_to;  // successive focuses after each broadening
  int16_t final_focus = -1;         // the target's parent (the root for the root)
};
GoToPlan go_to_plan(const SpaceStore& spaces, int16_t focus, int16_t target);

}  // namespace qm
