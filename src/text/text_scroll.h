// Scrolling a text pane by whole lines: the first visible line is the scroll position, the
// scroll bar's range follows from how many lines fit, and every request gives the new first
// visible line. The pane moves its pixels by scroll_distance and repaints what is exposed.
#pragma once

#include <cstdint>

#include "text/text_layout.h"

namespace qm {

// The lines from first_visible whose baseline lies above the text area's bottom.
int lines_that_fit(const TextLayout& layout, int first_visible);

// The end (exclusive) of the lines a repaint from first_visible draws: it stops after the
// first line whose baseline lies below the text area's bottom. A full repaint sets the
// pane's lines per page to the lines drawn less one.
int last_drawn_line(const TextLayout& layout, int first_visible);

struct ScrollRange {
  bool shown = false;  // hidden when every line fits from the top
  int maximum = 0;     // the range is 0 .. maximum; 0 when hidden
  bool operator==(const ScrollRange&) const = default;
};
ScrollRange scroll_range(const TextLayout& layout, int first_visible);

enum class ScrollRequest { LineUp, LineDown, PageUp, PageDown, Thumb, Top, Bottom };

// The first visible line after a scroll bar request, limited to 0 .. maximum. `thumb` is the
// thumb's position for Thumb.
int scroll_target(const TextLayout& layout, int first_visible, ScrollRequest request, int lines_per_page,
                  int thumb, int maximum);

// The page keys: down (or up) by lines per page, limited to 0, the line count and maximum.
int page_key_target(const TextLayout& layout, int first_visible, bool down, int lines_per_page, int maximum);

// The space bar and Page Down in reading mode: a page down, or back to the top from the last
// page.
int reading_page_target(const TextLayout& layout, int first_visible, int lines_per_page, int maximum);

// The pixels the text moves up when the first visible line goes from one line to another.
int32_t scroll_distance(const TextLayout& layout, int from, int to);

// The first visible line that shows a position: unchanged when its line is among the lines
// that fit, else the line before it, limited to 0 .. maximum.
int show_position_target(const TextLayout& layout, int first_visible, int32_t position, int maximum);

}  // namespace qm
