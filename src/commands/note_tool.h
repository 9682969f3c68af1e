// The note tool: a new writing space linked to and from the current one, kept inside a space
// titled "Notes" beside it. Opening the note's text window is the caller's.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/document.h"

namespace qm::commands {

struct NoteRequest {
  int16_t current = -1;        // the current writing space
  std::string_view selection;  // selected text of an editing text window (display set); empty
                               // for none
  int16_t anchor_start = -1;   // the selection in the current space's text; -1 for none, which
  int16_t anchor_end = -1;     // anchors the link on the whole space
};

struct NoteResult {
  int16_t note = -1;   // -1: no note was made
  int16_t notes = -1;  // the "Notes" space holding it
};

// Makes the note: finds the space titled exactly "Notes" among the spaces sharing the current
// space's container (making one right after the current space when there is none), makes the
// note titled "Note" or the selection (cut to 25 characters) as its last space, with the
// stored window rectangle (100, 100, 400, 300), then a link from the current space to the note
// (on the selection when there is one) and one back, both without path or guard field.
// Refused for no valid current space and for the top space; a store that cannot grow stops it
// where it failed (its alert already shown).
NoteResult make_note(Document& document, const NoteRequest& request);

}  // namespace qm::commands
