// Space and role colours of the views, and the colour commands.
#include "views/space_colours.h"

#include "commands/command_numbers.h"
#include "store/structure_edits.h"

namespace qm {

std::optional<int> space_colour_number(const Document& document, int16_t space) {
  if (!document.spaces.valid(space)) return std::nullopt;
  return document.keywords.colour_of(document.spaces.record_at(space).identity());
}

Colour space_colour(const Document& document, int16_t space) {
  const std::optional<int> number = space_colour_number(document, space);
  // The test is for a missing number, not for zero: 0 is black, a real colour, and must not fall
  // back to the role.
  if (!number) return role_colour(document, ColourRole::Title);
  const Rgb rgb = colour_rgb(*number);
  return {rgb.r, rgb.g, rgb.b};
}

Colour role_colour(const Document& document, ColourRole role) { return document.options.colours[role]; }

// The division drops the remainder, which matters at the thresholds below: channels 127, 127 and
// 126 add up to 380 and give 126, so title text on that fill is white.
int brightness(Colour colour) { return (colour.r + colour.g + colour.b) / 3; }

Colour title_strip_fill(const Document& document, int16_t space, bool highlighted) {
  return highlighted ? role_colour(document, ColourRole::SelectedTitle) : space_colour(document, space);
}

bool title_text_white(Colour fill) { return brightness(fill) < 127; }
bool text_white_on(Colour background) { return brightness(background) < 160; }

bool apply_colour_command(Document& document, int16_t selected, int command) {
  // Relies on the colourless command and the named colours forming one unbroken number range.
  if (command < commands::kColourless || command > commands::kLastNamedColour) return false;
  if (!document.spaces.valid(selected) || document.spaces.is_root(selected)) return false;
  const std::optional<int> colour =
      command == commands::kColourless ? std::nullopt : std::optional<int>(commands::colour_index(command));
  // An empty colour stands for colourless; the result is whatever recolour_space reports.
  return recolour_space(document, selected, colour);
}

}  // namespace qm
