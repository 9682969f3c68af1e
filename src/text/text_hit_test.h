// From a point of the pane to the text and back: the character and word under a click, the
// picture under it, where a position stands on the screen, and the caret. Everything reads
// the line and edge tables of a laid-out text; nothing is measured again.
//
// Coordinates are pane pixels. Lines are placed from the text area's top, scrolled so that
// the first visible line's top (the bottom of the line before it) is at the area's top.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "store/text_storage.h"
#include "text/text_area.h"
#include "text/text_layout.h"

namespace qm {

// The characters that end a word: space, tab, . , ; : " ( ) { } < > carriage return, the four
// typographic quotes and *. Digits belong to words, so "1993" is one word.
bool is_word_delimiter(uint8_t c);

// The y in the pane of a laid-out y (from the top of the laid-out text).
int32_t pane_y(const TextLayout& layout, int first_visible, int32_t laid_out_y);

struct TextHit {
  int line = 0;
  int32_t position = 0;      // the character under the point
  int32_t word_start = 0;    // the word around it: [word_start, word_end)
  int32_t word_end = 0;
  PaneRect word_rect;        // the word's box, with the pictures on its line that follow it
};

// The hit of a point. Below the last line: the line count and the text's length, an empty
// word. In editing mode a point left of a line's left takes the whole line as the word.
TextHit point_to_position(const TextLayout& layout, std::span<const uint8_t> text,
                          std::span<const PictureEntry> pictures, int first_visible, bool editing, int32_t x,
                          int32_t y);

enum class CharacterSide { Before, After };

struct TextPoint {
  int32_t x = 0;
  int32_t bottom = 0;  // the bottom of the line box, from the text area's top
  int32_t height = 0;  // the line's height less the leading
};

// Where a position stands: side Before gives the left edge of its character, After the right.
TextPoint position_to_point(const TextLayout& layout, int first_visible, int32_t position, CharacterSide side);

// The caret's box for an empty selection in editing mode, when its line is not above the
// text area; none otherwise. The caret is `width` pixels wide.
std::optional<PaneRect> caret_rect(const TextLayout& layout, int first_visible, int32_t selection_start,
                                   int32_t selection_end, bool editing, int32_t width);

// The screen rectangle of the picture table's entry `picture`, placed by the pane's
// justification on the line that shows it; none when no line shows it.
std::optional<PaneRect> picture_rect(const TextLayout& layout, std::span<const PictureEntry> pictures,
                                     int first_visible, int picture);

// The picture whose rectangle holds the point, or -1.
int picture_at_point(const TextLayout& layout, std::span<const PictureEntry> pictures, int first_visible,
                     int32_t x, int32_t y);

}  // namespace qm
