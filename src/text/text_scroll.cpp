/*
 * Turns scroll requests into a new first visible line, using the layout's baselines and bottoms.
 * The count of lines that fit feeds both the scroll range and the test whether a position is
 * already in view; the range's maximum is then handed back in by the caller as the limit for the
 * targets. Nothing is stored here, so the caller keeps the first visible line and the lines per
 * page.
 */
#include "text/text_scroll.h"

#include <algorithm>

namespace qm {

int lines_that_fit(const TextLayout& layout, int first_visible) {
  const int32_t height = layout.area().rect.height();
  // Heights are measured from the baseline of the line above the view; at the top this asks for
  // baseline(-1), which the layout has to answer.
  const int32_t origin = layout.baseline(first_visible - 1);
  int line = std::max(first_visible, 0);
  while (line < layout.line_count() && layout.baseline(line) - origin < height) ++line;
  return line - std::max(first_visible, 0);
}

int last_drawn_line(const TextLayout& layout, int first_visible) {
  const int32_t height = layout.area().rect.height();
  const int32_t origin = layout.baseline(first_visible - 1);
  int line = std::max(first_visible, 0);
  while (line < layout.line_count()) {
    // The line is counted before the loop stops, so one that is cut off at the bottom is still
    // drawn.
    const bool below = layout.baseline(line) - origin > height;
    ++line;
    if (below) break;
  }
  return line;
}

ScrollRange scroll_range(const TextLayout& layout, int first_visible) {
  const int fit = lines_that_fit(layout, first_visible);
  if (fit >= layout.line_count() && first_visible == 0) return {};
  // With 50 lines of which 20 fit, the maximum is 32. The fit is counted from the first visible
  // line, so the range can change while scrolling.
  return {true, std::max(0, layout.line_count() - fit + 2)};
}

int scroll_target(const TextLayout& layout, int first_visible, ScrollRequest request, int lines_per_page,
                  int thumb, int maximum) {
  int target = first_visible;
  switch (request) {
    case ScrollRequest::LineUp:
      target = first_visible - 1;
      break;
    case ScrollRequest::LineDown:
      target = first_visible + 1;
      break;
    case ScrollRequest::PageUp: {
      // Back to the first line whose bottom lies a whole text area above the bottom of the
      // line after the first visible one; the line below it becomes the first visible.
      const int32_t reference = layout.bottom(first_visible + 1);
      const int32_t height = layout.area().rect.height();
      target = 0;
      for (int d = first_visible - 1; d >= 0; --d) {
        if (reference - layout.bottom(d) >= height) {
          target = d + 1;
          break;
        }
      }
      break;
    }
    case ScrollRequest::PageDown:
      target = first_visible + lines_per_page;
      break;
    case ScrollRequest::Thumb:
      target = thumb;
      break;
    case ScrollRequest::Top:
      target = 0;
      break;
    case ScrollRequest::Bottom:
      target = maximum;
      break;
  }
  // std::clamp needs its upper bound not below the lower one, so a negative maximum is raised to
  // 0.
  return std::clamp(target, 0, std::max(maximum, 0));
}

int page_key_target(const TextLayout& layout, int first_visible, bool down, int lines_per_page, int maximum) {
  const int target = down ? first_visible + lines_per_page : first_visible - lines_per_page;
  return std::clamp(target, 0, std::max(0, std::min(layout.line_count(), maximum)));
}

int reading_page_target(const TextLayout& layout, int first_visible, int lines_per_page, int maximum) {
  if (first_visible >= maximum) return 0;
  return page_key_target(layout, first_visible, true, lines_per_page, maximum);
}

int32_t scroll_distance(const TextLayout& layout, int from, int to) {
  // Positive when the text moves up, negative when scrolling back.
  return layout.baseline(to - 1) - layout.baseline(from - 1);
}

int show_position_target(const TextLayout& layout, int first_visible, int32_t position, int maximum) {
  const int line = layout.line_of_position(position);
  if (line >= first_visible && line < first_visible + lines_that_fit(layout, first_visible)) return first_visible;
  // Stopping one line early leaves the preceding line visible above the one sought.
  return std::clamp(line - 1, 0, std::max(maximum, 0));
}

}  // namespace qm
