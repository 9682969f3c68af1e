// Find text over every writing space of a document: the query over each space's text, and
// optionally its title and its margin note in the reading, narrowed to the spaces that carry
// one keyword. Query and texts are compared in one set, the display set, upper-cased in that
// set when case is ignored; the texts are read from the pool in place through a 256-entry map,
// so a search copies no text.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/document.h"
#include "text/margin_notes.h"
#include "text/text_area.h"
#include "text/text_layout.h"

namespace qm {

struct FindOptions {
  std::string query;          // display set, as typed (at most 255 characters)
  int16_t keyword = -1;       // keyword index, or -1 for "--any keyword--"
  bool ignore_case = false;
  bool search_titles = false;
  bool search_margin_notes = false;
};

// A matching space: its index and its title in the display set.
struct FindMatch {
  int16_t index = -1;
  std::string title;
  bool operator==(const FindMatch&) const = default;
};

// The meter of the find dialog: told the range (the number of spaces) once, then the index of
// every sixteenth space before it is searched (0, 16, 32 ...), then 0 at the end.
struct FindMeter {
  std::function<void(int)> range;
  std::function<void(int)> position;
};

// Runs Find. Nothing (the dialog's list is left as it is) when the query is empty and no
// keyword is chosen. A space with an empty text is matched on its title and its note only. Otherwise the matching spaces in index order. A keyword index outside the
// table matches no space. `notes` may be null when there is no reading; margin notes are then
// not searched.
std::optional<std::vector<FindMatch>> find_text(const Document& document, const MarginNoteTable* notes,
                                                const FindOptions& options, const FindMeter* meter = nullptr);

// The first hit of a query in one space's text: start is the position of the last term found,
// end is start plus that term's length (within the text). Nothing when the index is outside the
// document, the text is empty, the query is false over it, or it is true without a found term.
struct FindHit {
  int32_t start = 0;
  int32_t end = 0;
  bool operator==(const FindHit&) const = default;
};
std::optional<FindHit> find_in_space(const Document& document, int16_t index, std::string_view query,
                                     bool ignore_case);

// Where the frame around a hit goes in a pane laid out from first_visible: from the x before
// the hit's first character to the x before its end, over its first line's height; a hit that
// runs onto later lines is framed to the end of its first line. None for an empty hit.
std::optional<PaneRect> hit_frame_rect(const TextLayout& layout, int first_visible, const FindHit& hit);

}  // namespace qm
