// The rules of the ruler and the ribbon that need no window: where the ruler's scale ticks
// and three markers stand, which marker a press hits, where a dragged marker may go, and the
// ribbon's controls with their sizes, leadings, face bits and status texts.
//
// Ruler invariants, all in pixels of the ruler's client area:
//  - a marker moves only in steps of kRulerGrid: the pointer's x is cut toward zero first;
//  - after any drag, the left margin and the indent are at least 0 and at least
//    kRulerMarkerGap left of the right margin marker; a drag that cannot keep both (a ruler
//    too narrow) leaves the markers where they were;
//  - the right margin is kept as a distance from the client's right edge less the scroll
//    bar, so a wider window keeps its right margin.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/spaces.h"
#include "text/text_area.h"

namespace qm {

// The ruler's control id; also the command it sends its text window when a drag ends.
inline constexpr int kRulerControl = 1024;
// The ribbon's control id once filled; also the command that carries its notices.
inline constexpr int kRibbonControl = 1025;
inline constexpr int kRibbonHeight = 26;
inline constexpr int kRulerGrid = 9;
inline constexpr int kRulerMarkerGap = 72;
// A numbered tick every eighth tick: one unit is 72 pixels.
inline constexpr int kRulerTicksPerUnit = 8;

// The ruler is as high as its font plus this.
inline constexpr int kRulerExtraHeight = 4;

// The ruler's client area and the scroll bar it leaves room for.
struct RulerExtent {
  int width = 0;
  int height = 0;
  int scroll_bar_width = 0;
};

enum class RulerMarker : int8_t { kNone, kLeftMargin, kRightMargin, kIndent };

// A filled triangle: three corners in ruler pixels.
struct RulerPoint {
  int x = 0;
  int y = 0;
  bool operator==(const RulerPoint&) const = default;
};
using MarkerTriangle = std::array<RulerPoint, 3>;

// Each marker is as wide as a quarter of the ruler's height.
int marker_width(const RulerExtent& extent);
// The x of the right margin marker's point: the client's width less the scroll bar less the
// right margin.
int right_marker_x(const RulerMargins& margins, const RulerExtent& extent);
// The indent in the upper half pointing down, the left margin in the lower half pointing up,
// the right margin over the height less 2 at the top and 1 at the bottom, pointing left.
MarkerTriangle marker_triangle(RulerMarker marker, const RulerMargins& margins, const RulerExtent& extent);

// The marker a press at (x, y) starts to drag: the left margin, the right margin and the
// indent are tried in that order, each over the rectangle its triangle covers.
RulerMarker marker_at(const RulerMargins& margins, const RulerExtent& extent, int x, int y);

// The markers after the pointer moved to x while dragging `marker` (see the invariants above).
RulerMargins drag_marker(RulerMarker marker, const RulerMargins& margins, const RulerExtent& extent, int x);

// Tick k (from 1) of the scale stands at x = 9k; every eighth is long and numbered k / 8.
struct RulerTick {
  int x = 0;
  int top = 0;     // the tick runs from here down to the bottom edge
  int number = 0;  // the unit written right of a long tick; 0 for a short one
  bool operator==(const RulerTick&) const = default;
};
RulerTick ruler_tick(int k, const RulerExtent& extent);

// The ribbon's controls.
namespace ribbon {
inline constexpr int kEdit = 142;  // the narrow button: leave editing mode
inline constexpr int kJustifyBacking = 422;
inline constexpr int kLeftJustify = 419;
inline constexpr int kCentre = 420;
inline constexpr int kRightJustify = 421;
inline constexpr int kSizeLabel = 241;
inline constexpr int kSize = 252;
inline constexpr int kBold = 254;
inline constexpr int kItalic = 255;
inline constexpr int kUnderline = 251;
inline constexpr int kFontLabel = 244;
inline constexpr int kFont = 253;
inline constexpr int kColour = 269;
inline constexpr int kLeadingLabel = 425;
inline constexpr int kLeading = 424;
// Sets the justification buttons from the value given with it.
inline constexpr int kSetJustification = 1029;
}  // namespace ribbon

inline constexpr std::array<int16_t, 12> kRibbonSizes = {7, 9, 10, 12, 14, 16, 18, 20, 24, 36, 48, 72};
inline constexpr int16_t kRibbonStartSize = 12;
inline constexpr int kLeastLeading = -2;
inline constexpr int kMostLeading = 7;

// A leading as the leading box shows it: "%+d" ("-2", "+0", "+7").
std::string leading_text(int leading);

// The justification button of a justification, and the justification of a button (none for
// another control).
int justification_button(Justification justification);
std::optional<Justification> justification_of_button(int control);
// The format value of a justification (0 left, 16 centred, 32 right), and the justification
// of a value; none for another value.
int justification_value(Justification justification);
std::optional<Justification> justification_of_value(int value);

// The face bit (kFaceBold, kFaceItalic, kFaceUnderline) of a face button; 0 for another control.
uint8_t face_bit_of_button(int control);

// The status text of a ribbon control; empty for a control that has none (the labels and the
// grey backing).
std::string_view ribbon_status_text(int control);

}  // namespace qm
