// How a laid-out text is cut into printed pages: the line table of the screen layout is kept
// as it is, one unit a point, and the pages are broken between lines.
//
// Invariants of a page plan:
//  - every line from 0 to the line count less one stands on exactly one page, pages in order;
//  - a page's offset is the bottom (baseline plus descent) of the line before its first line,
//    0 on the first page, so a line printed at its baseline less the offset plus the page's
//    top stands wholly on the page and no two printed lines overlap;
//  - a line taller than a page stands alone on its page, which cuts it off at the bottom; the
//    next line begins the next page, so a tall line never holds the printing on one page;
//  - a text without lines prints one empty page.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "text/text_layout.h"

namespace qm {

struct TextPage {
  int first_line = 0;
  int end_line = 0;     // after the page's last line
  int32_t offset = 0;   // the layout's y at the page's top
  bool operator==(const TextPage&) const = default;
};

// The bottom of each line of the layout (its baseline plus its descent), lines 0 .. count-1.
std::vector<int32_t> line_bottoms(const TextLayout& layout);

// The pages of lines whose bottoms are given, for pages `page_height` units high; nothing
// when the page has no height (nothing can be printed on it).
std::vector<TextPage> text_pages(std::span<const int32_t> bottoms, int32_t page_height);

// One row per page: "<n>: lines <first>-<last> offset <y>", or "<n>: empty" for a page
// without lines.
std::string dump_pages(std::span<const TextPage> pages);

}  // namespace qm
