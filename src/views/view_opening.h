// Opening a structure view, decided without a window: where a view looks (its focus and
// selected space), its captions, which open commands go ahead while the document option VIEWS
// is off, the text window command of every bar, and whether "Show links" starts checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command_target.h"
#include "store/document.h"

namespace qm {

using commands::ViewKind;

// A view frame's focus and selected space as stored; reading either gives -1 when the stored
// value is outside 0 .. count - 1.
struct ViewSpaces {
  int16_t focus = -1;
  int16_t selected = -1;
};
int16_t valid_space_or_none(const SpaceStore& spaces, int16_t index);

// The view name in captions: "Quillmarch Map", "Chart", "Outline", "Treemap"; empty for a
// text window or none.
std::string_view view_name(ViewKind kind);
// The caption a frame gets when it is made: "Quillmarch Map", "Chart: %Fs", "Outline: %Fs",
// "Treemap of %Fs" with the document title (display set).
std::string initial_view_caption(ViewKind kind, std::string_view document_title);
// "%Fs: %Fs" with the view name and the focus's title; nothing (leave the caption) when the
// focus is not a valid index.
std::optional<std::string> view_caption(ViewKind kind, const SpaceStore& spaces, int16_t focus);

// Where a view opens. `given` is the space named at opening (-1 none), `current` the current
// space of the shell (-1 none). Map: given, else current, else the root; chart, outline,
// treemap: given, else current, else space 0. Map, chart and outline focus on its parent (the
// root on itself) and select it; the treemap focuses on the space itself and selects it.
ViewSpaces opening_spaces(ViewKind kind, const SpaceStore& spaces, int16_t given, int16_t current);

// While the document option VIEWS is off: New Outline view does nothing anywhere, New Chart
// view nothing in chart and outline, New Map view nothing in a map. True when the open
// command goes ahead.
bool open_command_allowed(ViewKind in_view, int command, bool views_option);

// The bar's text window command (open a text window on the current space): the space to open
// it on, or -1 with the message of the alert titled "Text window" ("Please create a writing
// space." when the document holds one space or fewer, "Please select a writing space." when
// there is no current space). The root never gets a text window: -1 without a message.
struct TextWindowOpening {
  int16_t space = -1;
  std::optional<std::string> alert;
};
TextWindowOpening text_window_opening(const SpaceStore& spaces, int16_t current);
inline constexpr std::string_view kTextWindowAlertTitle = "Text window";

// At opening, and when the focus changes: "Show links" stays checked unless more than 75
// links join two children of the focus. Linear in the links leaving the children.
int links_between_children(const Document& document, int16_t focus);
bool show_links_for_focus(const Document& document, int16_t focus);
inline constexpr int kMostLinksShownAtOpening = 75;

}  // namespace qm
