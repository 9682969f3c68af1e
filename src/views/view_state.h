// What the four structure views share, decided without a window: focus and selected space,
// captions, where a new view looks, the colours of spaces and of the colour roles, title
// strip text and fonts, shadows, the context menu of a space and the map's children menu as
// data, Create Sibling/Child, the colour commands, "Show links" at opening, locating, and
// following a link from the selected space. The Qt layer carries the answers out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_target.h"
#include "navigation/reading.h"
#include "store/document.h"
#include "store/structure_edits.h"
#include "views/map_geometry.h"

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

// While the document option VIEWS is off: 220 does nothing anywhere, 501 nothing in chart and
// outline, 303 nothing in a map. True when the open command goes ahead.
bool open_command_allowed(ViewKind in_view, int command, bool views_option);

// Command 238 (open a text window on the current space): the space to open it on, or -1 with
// the message of the alert titled "Text window" ("Please create a writing space." when the
// document holds one space or fewer, "Please select a writing space." when there is no current
// space). The root never gets a text window: -1 without a message.
struct TextWindowOpening {
  int16_t space = -1;
  std::optional<std::string> alert;
};
TextWindowOpening text_window_opening(const SpaceStore& spaces, int16_t current);
inline constexpr std::string_view kTextWindowAlertTitle = "Text window";

// Setting the selected space adds a visit to the reading history unless it is the root or
// already the newest entry; returns whether a visit was added.
bool record_selection(Document& document, Reading& reading, int16_t selected);

// Back (Backspace in every view): the newest history entry is dropped and the space of the
// entry before it is returned, to be selected and located; -1 with one entry or none (nothing
// happens) or when that space no longer exists.
int16_t view_back(const Document& document, Reading& reading);

// Colours.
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

// Fonts and titles.
// The label font height for a title strip of height h: 36, 24, 12, 10 or 6 pixels.
int label_font_height(int strip_height);
inline constexpr int kTextPreviewFontHeight = 10;  // "Arial", normal weight
inline constexpr int kBesideTitleFontHeight = 10;
inline constexpr int kTextPreviewCharacters = 1024;
// The title as a strip of height h shows it: in upper case (the display set's letters,
// accented ones included) when h is 10 pixels or less.
std::string strip_title(std::string_view display_title, int strip_height);
// A title goes inside its strip when the strip is at least 8 high and wider than 4 x height.
bool title_fits_strip(int strip_width, int strip_height);
// The shrunken strip the title is drawn in: one pixel less at right and bottom, and 5 at the
// left for left-aligned titles.
MapRect title_text_rect(const MapRect& strip, bool centred);
// The area a title beside the box is wrapped into: from 2 pixels right of the box to three
// quarters of an inch further (at the given dots per inch), from the strip's top to
// 3 x bottom - 2 x top of the strip.
MapRect beside_title_rect(const MapRect& box, const MapRect& strip, int horizontal_dpi);

// Shadows.
// Depth d: the larger of width and height / 4, at most the limit; 0 or less: no shadow.
int shadow_depth(int width, int height, int limit);
// The six corners of the shadow figure of a box.
std::array<MapPoint, 6> shadow_figure(const MapRect& box, int depth);
// A map box's shadow limit: 1 + text length / 512; 1 when the text is empty or t <= 3.
int map_shadow_limit(int32_t text_length, int title_strip);

// The empty slot drawn where a grabbed box was (filled with "Map Background" inside a white
// outline, black lines along its left and top edges): the white line across it at
// d = min(height / 4, 16) below the top, drawn when the slot is more than 3 pixels high and
// wide, at most three times as wide as high, and d > 3.
struct EmptySlot {
  MapRect rect;
  bool cross_line = false;
  int32_t cross_y = 0;  // the line's y when cross_line
};
EmptySlot empty_slot(const MapRect& rect);

// Menus as data.
struct ViewMenuItem {
  int command = 0;  // 0 for a separator
  std::string text;
  bool column_break = false;  // starts a new column
  bool operator==(const ViewMenuItem&) const = default;
};
// The context menu of a space: 274 "Open", 275 "Focus", 143 "Rename", 106 "Links", 1003
// "Roadmap", and in chart, outline and treemap a separator, 750 "Create Sibling" and 751
// "Create Child". Empty for the root or a bad index (the map then beeps).
std::vector<ViewMenuItem> space_context_menu(ViewKind kind, const SpaceStore& spaces, int16_t space);
// The map's background menu: the focus's children (at most 1024) sorted by display title
// (byte comparison, ascending), command 8000 + index, a new column after every 15 items.
// Empty when the focus has no children.
std::vector<ViewMenuItem> children_menu(const SpaceStore& spaces, int16_t focus);
inline constexpr int kChildrenMenuBase = 8000;
inline constexpr int kLinkMenuBase = 7000;
// A link menu item: "%s -> %s" with the path name (display set; "---" when empty) and the
// destination's title; command 7000 + link.
ViewMenuItem link_menu_item(const Document& document, int16_t link);

// Create Sibling (750) and Create Child (751) of the clicked space: makes "Untitled" right
// after it or as its first child. Returns the new space, or -1 (bad command or index, the
// root asked for a sibling, or the store refused).
int16_t create_from_menu(Document& document, int command, int16_t clicked);

// The colour commands 260 (no colour) and 261 .. 268 (colour 0 .. 7) on the selected space.
// False, changing nothing, for the root, a bad index or another command. Tells the observers
// that the space was recoloured.
bool apply_colour_command(Document& document, int16_t selected, int command);
inline constexpr int kColourlessCommand = 260;

// At opening, and when the focus changes: "Show links" stays checked unless more than 75
// links join two children of the focus. Linear in the links leaving the children.
int links_between_children(const Document& document, int16_t focus);
bool show_links_for_focus(const Document& document, int16_t focus);
inline constexpr int kMostLinksShownAtOpening = 75;

// The map's locate command (422): the selected space, unless there is none, it is the focus
// or not a child of it; then the focus's first child (-1 when it has none).
int16_t map_locate_target(const SpaceStore& spaces, int16_t focus, int16_t selected);

// Broadening the focus: the new focus (its parent), or -1 when the focus is the root, has no
// parent or is not valid (nothing happens).
int16_t broadened_focus(const SpaceStore& spaces, int16_t focus);

// The link tool's source in a view: the selected space, or -1 (the tool is released without
// effect) when there is none or it is the root in a map, space 0 in a chart, outline or
// treemap.
int16_t link_tool_source(ViewKind kind, const SpaceStore& spaces, int16_t selected);

// Following a link from the selected space (Return).
struct SelectionFollow {
  enum class Kind { None, Destination, Choose } kind = Kind::None;
  int16_t destination = -1;          // Destination: the space to select and locate
  std::vector<int16_t> candidates;   // Choose: the unguarded links to offer, in link order
};
// Collects the links leaving the selected space: the first guarded link whose guard is valid
// and true is taken at once; otherwise the unguarded ones are candidates (one is taken, more
// are offered). The destination then passes ">random" and ">next".
SelectionFollow follow_from_selection(Document& document, const Reading& reading, int16_t selected);
// The destination of a chosen link (the link list box's answer), with ">random" and ">next";
// -1 when the link or its destination is missing.
int16_t follow_link_destination(Document& document, const Reading& reading, int16_t link);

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
