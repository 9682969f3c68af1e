// The ruler's geometry and drags, and the ribbon's fixed lists. See the header for the
// invariants a drag keeps.
#include "text/ruler_rules.h"

#include <algorithm>
#include <cstdio>

#include "store/text_storage.h"

namespace qm {

namespace {

// Cuts toward zero, as the pointer's x is cut: -10 gives -9, 17 gives 9.
int on_grid(int x) { return x / kRulerGrid * kRulerGrid; }

// The furthest right the left margin or the indent may stand.
int rightmost_left_marker(const RulerMargins& margins, const RulerExtent& extent) {
  // Negative on a ruler too narrow for the gap, which drag_marker checks for. With width 600,
  // scroll bar 16 and right margin 20 the marker's point is at 564 and the result is 492.
  return std::min(extent.width, right_marker_x(margins, extent) - kRulerMarkerGap);
}

struct StatusText {
  int control;
  std::string_view text;
};
constexpr StatusText kStatusTexts[] = {
    {ribbon::kLeftJustify, "Left justify text"}, {ribbon::kCentre, "Center text"},
    {ribbon::kRightJustify, "Right justify text"}, {ribbon::kLeading, "Select line spacing"},
    {ribbon::kSize, "Text size"}, {ribbon::kFont, "Select text font"},
    {ribbon::kBold, "Bold text"}, {ribbon::kItalic, "Italic text"},
    {ribbon::kUnderline, "Underline text"}, {ribbon::kEdit, "Hide the ruler"},
    // The colour button's text is the string-table entry of the first colour command.
    {ribbon::kColour, "Select text color"},
};

// Each justification with its button and the format value that stores it.
struct JustificationControl {
  Justification justification;
  int button;
  int value;
};
// Searched in both directions by the four justification functions below, so buttons and values
// must each stay unique for a justification to survive the round trip.
constexpr JustificationControl kJustifications[] = {
    {Justification::Left, ribbon::kLeftJustify, 0},
    {Justification::Centre, ribbon::kCentre, 16},
    {Justification::Right, ribbon::kRightJustify, 32},
};

}  // namespace

int marker_width(const RulerExtent& extent) { return extent.height / 4; }

int right_marker_x(const RulerMargins& margins, const RulerExtent& extent) {
  return extent.width - extent.scroll_bar_width - margins.right;
}

// At height 20 the width is 5, half is 10 and bottom is 19: the indent spans rows 4 to 10, the
// left margin rows 10 to 19, and the right margin's point is at row 10. No marker gives three
// corners at (0, 0).
MarkerTriangle marker_triangle(RulerMarker marker, const RulerMargins& margins, const RulerExtent& extent) {
  const int w = marker_width(extent);
  const int half = extent.height / 2;
  const int bottom = extent.height - 1;
  switch (marker) {
    case RulerMarker::kIndent:
      return {{{margins.indent, 4}, {margins.indent + w, 4}, {margins.indent, half}}};
    case RulerMarker::kLeftMargin:
      return {{{margins.left, half}, {margins.left, bottom}, {margins.left + w, bottom}}};
    case RulerMarker::kRightMargin: {
      const int point = right_marker_x(margins, extent);
      return {{{point + w, 2}, {point + w, bottom}, {point, (2 + bottom) / 2}}};
    }
    case RulerMarker::kNone:
      break;
  }
  return {};
}

RulerMarker marker_at(const RulerMargins& margins, const RulerExtent& extent, int x, int y) {
  // The order settles overlaps: with indent and left margin at the same x, a press on the row they
  // share takes the left margin.
  for (RulerMarker marker : {RulerMarker::kLeftMargin, RulerMarker::kRightMargin, RulerMarker::kIndent}) {
    const MarkerTriangle corners = marker_triangle(marker, margins, extent);
    const auto [left, right] = std::minmax({corners[0].x, corners[1].x, corners[2].x});
    const auto [top, bottom] = std::minmax({corners[0].y, corners[1].y, corners[2].y});
    // The edges count as hits, and so do the corners of the rectangle outside the triangle itself.
    if (x >= left && x <= right && y >= top && y <= bottom) return marker;
  }
  return RulerMarker::kNone;
}

RulerMargins drag_marker(RulerMarker marker, const RulerMargins& margins, const RulerExtent& extent, int x) {
  // Cut to the grid before clamping, so a marker stopped by a bound stands exactly on that bound:
  // with a limit of 492, x = 500 is cut to 495 and ends at 492.
  const int to = on_grid(x);
  RulerMargins moved = margins;
  switch (marker) {
    case RulerMarker::kLeftMargin: {
      // The indent keeps its distance, so both must fit: the lower bound keeps the smaller
      // of the two at 0, the upper bound keeps the larger clear of the right margin.
      const int distance = margins.indent - margins.left;
      // With left 36 and indent 18 the distance is -18, so left stops at 18 when the indent
      // reaches 0. With the indent 18 to the right instead, a limit of 492 stops left at 474.
      const int least = std::max(0, -distance);
      const int most = rightmost_left_marker(margins, extent) - std::max(0, distance);
      // std::clamp needs its lower bound not above its upper one, so this test has to come before
      // it.
      if (most < least) return margins;
      moved.left = std::clamp(to, least, most);
      moved.indent = moved.left + distance;
      break;
    }
    case RulerMarker::kIndent: {
      const int most = rightmost_left_marker(margins, extent);
      if (most < 0) return margins;
      moved.indent = std::clamp(to, 0, most);
      break;
    }
    case RulerMarker::kRightMargin: {
      // The bounds are positions of the marker's point, measured from the left, and only the
      // result is turned into a distance. With most = 584, x = 300 is cut to 297 and gives a right
      // margin of 287; a pointer over the scroll bar gives 0.
      const int least = std::max(margins.left, margins.indent) + kRulerMarkerGap;
      const int most = extent.width - extent.scroll_bar_width;
      if (most < least) return margins;
      moved.right = most - std::clamp(to, least, most);
      break;
    }
    case RulerMarker::kNone:
      break;
  }
  return moved;
}

RulerTick ruler_tick(int k, const RulerExtent& extent) {
  // Tick 8 is long, at x = 72 with number 1; tick 3 is short, at x = 27, and starts at half the
  // height.
  const bool long_tick = k % kRulerTicksPerUnit == 0;
  return {k * kRulerGrid, long_tick ? 4 : extent.height / 2, long_tick ? k / kRulerTicksPerUnit : 0};
}

std::string leading_text(int leading) {
  // Room for any 32-bit int: a sign, ten digits and the terminating zero.
  char text[16];
  std::snprintf(text, sizeof text, "%+d", leading);
  return text;
}

int justification_button(Justification justification) {
  for (const JustificationControl& entry : kJustifications) {
    if (entry.justification == justification) return entry.button;
  }
  // A justification outside the table falls back to the left button, matching the value 0 that
  // justification_value gives for it.
  return ribbon::kLeftJustify;
}

std::optional<Justification> justification_of_button(int control) {
  for (const JustificationControl& entry : kJustifications) {
    if (entry.button == control) return entry.justification;
  }
  return std::nullopt;
}

int justification_value(Justification justification) {
  for (const JustificationControl& entry : kJustifications) {
    if (entry.justification == justification) return entry.value;
  }
  return 0;
}

// Only exact values match: 16 is centred, 17 gives nothing. The empty result keeps an unknown
// value apart from left, whose value is 0.
std::optional<Justification> justification_of_value(int value) {
  for (const JustificationControl& entry : kJustifications) {
    if (entry.value == value) return entry.justification;
  }
  return std::nullopt;
}

uint8_t face_bit_of_button(int control) {
  switch (control) {
    case ribbon::kBold:
      return kFaceBold;
    case ribbon::kItalic:
      return kFaceItalic;
    case ribbon::kUnderline:
      return kFaceUnderline;
    default:
      return 0;
  }
}

// The view points into a string literal, so it stays valid after the call.
std::string_view ribbon_status_text(int control) {
  for (const StatusText& entry : kStatusTexts) {
    if (entry.control == control) return entry.text;
  }
  return {};
}

}  // namespace qm
