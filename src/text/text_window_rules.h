// The rules of a text window that need no window to decide: where a new text window goes,
// which controls its control strip shows and which compass buttons are enabled, its caption,
// which page-change effect a space gets, how far a wheel notch scrolls, and whether a word
// click is still a click when the button comes up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/document_options.h"
#include "store/keywords.h"
#include "store/spaces.h"
#include "text/text_area.h"

namespace qm {

// The control strip's own controls; the other buttons send the commands of the menus.
namespace strip {
inline constexpr int kSubmitResponse = 108;  // the typed response is followed
inline constexpr int kTypingField = 304;
inline constexpr int kCompassUp = 310;     // the containing writing space
inline constexpr int kCompassLeft = 311;   // the previous sibling
inline constexpr int kCompassRight = 312;  // the next sibling
inline constexpr int kCompassDown = 313;   // the first writing space inside
inline constexpr int kBookmarkPage = 415;  // place or remove a bookmark
}  // namespace strip

// The status text of a strip control (the string table entry of its number); empty for none.
std::string_view strip_status_text(int number);

inline constexpr int kMinTextWindowWidth = 144;
// A press this close to the pane's top or left edge is an editing-zone or path-zone click.
inline constexpr int kPaneZone = 5;
// A word click still follows when released this far outside the word's rectangle.
inline constexpr int kClickSlack = 3;
inline constexpr int kWheelLinesPerNotch = 3;
inline constexpr int kDefaultTextWindowWidth = 560;
inline constexpr int kDefaultTextWindowHeight = 420;

// The rectangle of a new text window in the workspace (left, top, right, bottom): the given
// one; else, with "Remember window positions", the space's stored rectangle fitted into the
// workspace when it is usable; else 20 pixels right of and below the active window (or the
// workspace's origin), 560 by 420, cut to the workspace and at least 100 by 100, a start
// outside the workspace moved to 0.
PaneRect text_window_rect(const std::optional<PaneRect>& given, const Rect16& stored, bool remember_windows,
                          const std::optional<PaneRect>& active_window, int workspace_width, int workspace_height);

// The caption of a text window (display set): the title, or "-" for a title of no
// characters or more than 62.
std::string text_window_caption(std::string_view title);

// Which of the strip's optional controls are shown.
struct StripControls {
  bool views = false;    // the four view buttons (VIEWS)
  bool typing = false;   // the typing field (TYPING)
  bool compass = false;  // the four compass buttons (COMPASS)
  bool operator==(const StripControls&) const = default;
};
StripControls strip_controls(const DocumentOptions& options);

// Which compass moves exist from a space: up unless its parent is the root (never shown) or
// it has none; left and right with a sibling there; down with a space inside.
struct CompassMoves {
  bool up = false;
  bool left = false;
  bool right = false;
  bool down = false;
  bool operator==(const CompassMoves&) const = default;
};
CompassMoves compass_moves(const SpaceStore& spaces, int16_t index);

// The page-change effect of a space: its first effect keyword, else the document's EFFECT.
TransitionEffect page_change_effect(const KeywordTable& keywords, const SpaceIdentity& space,
                                    TransitionEffect document_effect);

// Wheel turns arrive in eighths of a degree, 120 to a notch; a notch moves three lines. The
// part of a notch not yet used stays in `remainder` (a touchpad sends small steps).
int wheel_lines(int angle_delta, int& remainder);

// A word click comes up where it still counts: inside the word's rectangle widened by the
// slack on every side.
bool word_click_counts(const PaneRect& word, int32_t x, int32_t y);

}  // namespace qm
