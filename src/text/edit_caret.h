// Where the caret goes for the keys of an editing pane: by characters, by words (Ctrl), to the
// line above or below at the same offset from the line's start, to a line's end; and the
// spans a double click and a click left of the text take. The pane keeps the selection's
// fixed end itself; these give the moving end's new place.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "text/text_layout.h"

namespace qm {

// Ctrl+Left: back over carriage returns and spaces, then to the start of the word (just after
// a space, or at a carriage return); 0 at the text's start.
int32_t word_left(std::span<const uint8_t> text, int32_t position);
// Ctrl+Right: on to the next space or carriage return, then over spaces and carriage returns.
int32_t word_right(std::span<const uint8_t> text, int32_t position);
// Up: the line above at the same offset from its start, cut to that line's last character;
// 0 from the first line.
int32_t line_up(const TextLayout& layout, int32_t position);
// Down: the line below likewise (cut to its end); none from the last line.
std::optional<int32_t> line_down(const TextLayout& layout, int32_t position);
// End: the end of the line holding the position (before the next line's first character, or
// the text's length on the last line).
int32_t line_end_position(const TextLayout& layout, int32_t position);

struct TextSpan {
  int32_t start = 0;
  int32_t end = 0;
  bool operator==(const TextSpan&) const = default;
};
// A double click left of the text: the paragraph, from after the carriage return that ends
// the one before (or the start) up to, not including, the one that ends it (or the end).
TextSpan paragraph_at(std::span<const uint8_t> text, int32_t position);
// A click left of the text: the whole line.
TextSpan line_at(const TextLayout& layout, int32_t position);

}  // namespace qm
