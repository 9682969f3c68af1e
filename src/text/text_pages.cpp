/*
 * Cuts a laid-out text into pages in one pass over the bottoms of its lines. The page being filled
 * stays open until a line reaches past its height, and the last one is closed after the loop,
 * which is also how a text without lines gets its single empty page.
 */
#include "text/text_pages.h"

namespace qm {

std::vector<int32_t> line_bottoms(const TextLayout& layout) {
  std::vector<int32_t> bottoms;
  bottoms.reserve(static_cast<std::size_t>(layout.line_count()));
  for (int line = 0; line < layout.line_count(); ++line) bottoms.push_back(layout.bottom(line));
  return bottoms;
}

std::vector<TextPage> text_pages(std::span<const int32_t> bottoms, int32_t page_height) {
  std::vector<TextPage> pages;
  if (page_height <= 0) return pages;
  const int count = static_cast<int>(bottoms.size());
  TextPage page;
  for (int line = 0; line < count; ++line) {
    // 64-bit: a bottom near the 32-bit limit less an offset must not wrap.
    const int64_t reach = int64_t{bottoms[static_cast<std::size_t>(line)]} - page.offset;
    if (reach > page_height && line > page.first_line) {
      page.end_line = line;
      pages.push_back(page);
      page = TextPage{line, line, bottoms[static_cast<std::size_t>(line) - 1]};
    }
  }
  page.end_line = count;
  pages.push_back(page);
  return pages;
}

std::string dump_pages(std::span<const TextPage> pages) {
  std::string out;
  int number = 1;
  for (const TextPage& page : pages) {
    out += std::to_string(number++) + ": ";
    if (page.first_line == page.end_line) {
      out += "empty\n";
    } else {
      out += "lines " + std::to_string(page.first_line) + "-" + std::to_string(page.end_line - 1) + " offset " +
             std::to_string(page.offset) + "\n";
    }
  }
  return out;
}

}  // namespace qm
