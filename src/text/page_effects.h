// Page-change effects: how a text pane goes from the page it shows to the new page, painted
// off screen beforehand. Each effect is a short sequence of steps; a step copies parts of
// the shown picture (which moves it) and of the new page onto the shown picture, and every
// effect's last step copies the whole new page.
//
//   0 none          the whole new page at once
//   1 wipe_left     6 steps: the shown picture moves left by W/8 a step while the new page's
//                   left k x W/8 columns come in at the right edge
//   2 wipe_top      the same upwards, by H/8 rows
//   3 wipe_right    the same to the right, the new page's right columns at the left edge
//   4 wipe_bottom   the same downwards, the new page's bottom rows at the top
//   5..8 slide_*    as 1..4 with the shown picture standing still
//   9 dissolve      tiles of (W/128 + 1) x (H/128 + 1) pixels in the order of a 14-bit
//                   shift register's sequence, in as many batches as a wipe has steps
#pragma once

#include <cstdint>
#include <vector>

#include "text/text_area.h"

namespace qm {

class Document;

inline constexpr int kPageEffectCount = 10;
inline constexpr int kPageEffectDissolve = 9;
// Steps of the wipes and slides before the last, whole copy; dissolve draws its tiles in as
// many batches, so that it takes about as long as a wipe.
inline constexpr int kPageEffectSteps = 6;
// How long each step is held on screen: about one frame of the display.
inline constexpr int kPageStepMilliseconds = 16;

enum class PageSource : uint8_t {
  Shown,    // the picture on screen as it stands before this copy
  NewPage,  // the new page
};

struct PageCopy {
  PageSource source = PageSource::NewPage;
  PaneRect from;  // in the source; never empty
  int32_t to_x = 0;
  int32_t to_y = 0;
  bool operator==(const PageCopy&) const = default;
};

// The copies of one step, made in order.
using PageStep = std::vector<PageCopy>;

// The steps of the effect on a pane of width x height pixels. An effect number outside 0..9
// is "none"; a pane with no area has no steps.
std::vector<PageStep> page_change_steps(int effect, int32_t width, int32_t height);

// The dissolve's tiles in the order they are drawn: v = 1, then (v XOR 0x6A00) / 2 for odd v
// and v / 2 for even v, until v is 1 again (16,383 values); tile v is column v mod 128 and row
// v div 128, and tiles that would reach past the pane's right or bottom edge are left out.
std::vector<PaneRect> dissolve_tiles(int32_t width, int32_t height);

// The effect of a page change to the space: the first effect keyword, in effect order, that
// it holds, else the document's EFFECT option.
int page_effect_for(const Document& document, int16_t space);

}  // namespace qm
