// The colours of the structure views, decided without a window: a space's colour from its
// colour keywords, the colour roles of the document options, the title strip's fill and the
// text colours on it, and the colour commands a view receives.
#pragma once

#include <cstdint>
#include <optional>

#include "store/document.h"

namespace qm {

// The colour number (0 black .. 7 grey, the first colour keyword in table order) of a space;
// nothing when it has none or the index is bad.
std::optional<int> space_colour_number(const Document& document, int16_t space);
// The colour a space is drawn in: its colour keyword's, else the "Frame" role.
Colour space_colour(const Document& document, int16_t space);
Colour role_colour(const Document& document, ColourRole role);
// (red + green + blue) / 3.
int brightness(Colour colour);
// The title strip fill: the "Highlight" role when dragged or selected, else the space's colour.
Colour title_strip_fill(const Document& document, int16_t space, bool highlighted);
// Title text on a strip fill: white when the fill's brightness is below 127.
bool title_text_white(Colour fill);
// A title beside the box, or link labels, on a background: white below brightness 160.
bool text_white_on(Colour background);

// The colour commands: colourless and the eight named colours (0 .. 7) on the selected
// space, through the store's recolouring. False, changing nothing, for the root, a bad index
// or another command.
bool apply_colour_command(Document& document, int16_t selected, int command);

}  // namespace qm
