// The rules of a text window that need no window to decide: where a new text window goes,
// which controls its control strip shows and which compass buttons are enabled, its caption,
// how far a wheel notch scrolls, whether a word click is still a click when the button comes
// up, the zones along the pane's edges and the cursor over them, where picture links' hot
// rectangles stand, and when a typed letter asks to edit. The page-change effect of a space
// is the effects' own rule (text/page_effects.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "store/document_options.h"
#include "store/keywords.h"
#include "store/links.h"
#include "store/spaces.h"
#include "store/text_storage.h"
#include "text/text_area.h"
#include "text/text_layout.h"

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

// Wheel turns arrive in eighths of a degree, 120 to a notch; a notch moves three lines. The
// part of a notch not yet used stays in `remainder` (a touchpad sends small steps).
int wheel_lines(int angle_delta, int& remainder);

// A word click comes up where it still counts: inside the word's rectangle widened by the
// slack on every side.
bool word_click_counts(const PaneRect& word, int32_t x, int32_t y);

// The strips along the pane's edges: a press in the top kPaneZone pixels is an editing-zone
// click, one in the left kPaneZone pixels below them a path-zone click (the top edge wins in
// the corner); everywhere else is the text.
enum class PaneZone { Text, Editing, Path };
PaneZone pane_zone(int32_t x, int32_t y);

// The named cursor over a point of the pane (empty: the standard arrow): in the editing zone
// "NoEditCursor" in editing mode and "EditCursor" in reading mode; in the path zone
// "NoPathCursor" while the path list is shown and "PathCursor" while it is hidden; in editing
// mode "RArrowCursor" left of the text area. Links get the standard arrow like any text.
std::string_view pane_cursor(int32_t x, int32_t y, bool editing, bool path_list_shown, int32_t text_area_left);

// A picture link's hot rectangle where the pane shows it: relative to the display rectangle
// of the picture (in anchor order) that is the first whose anchor is not before the link's
// anchor start, as link following places it. None when no such picture is laid out.
std::optional<PaneRect> picture_link_rect(const TextLayout& layout, std::span<const PictureEntry> pictures,
                                          int first_visible, int32_t anchor_start, const HotRect& hot);

// The question a letter typed in reading mode asks (caption-less, Yes and No).
inline constexpr std::string_view kEditQuestion = "Do you want to edit this space?";
// Whether a character typed into the pane asks it: a letter A to Z or a to z, in reading
// mode, with the typing field off (with it on, letters are a typed response).
bool letter_asks_to_edit(char32_t character, bool editing, bool typing);

// A new text window needs this share of the machine's resources free (per cent); short of
// it the oldest text window closes, and if that is not enough nothing opens, with this alert
// at the Advice level.
inline constexpr int kLowResourcesPercent = 10;
inline constexpr std::string_view kCreatingTextSpaceTitle = "creating text space";
inline constexpr std::string_view kTooManyWindowsMessage =
    "Too many windows are already open. Please close some windows first";

}  // namespace qm
