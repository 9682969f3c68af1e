// Printed pages of a laid-out text: rows of line bottoms and page heights with the pages they
// must give, and one text laid out over the fixed-width fake with a picture taller than a page.
#include "text/text_pages.h"

#include <gtest/gtest.h>

#include "fake_text_metrics.h"

namespace qm {
namespace {

TEST(TextPages, BreaksPagesBetweenLines) {
  struct Row {
    const char* name;
    std::vector<int32_t> bottoms;
    int32_t page_height;
    const char* pages;
  };
  const Row rows[] = {
      {"a text without lines prints one empty page", {}, 100, "1: empty\n"},
      {"lines that fit stay on one page", {20, 40, 60}, 100, "1: lines 0-2 offset 0\n"},
      {"a line ending on the page's bottom still fits; the next one turns the page", {50, 100, 150}, 100,
       "1: lines 0-1 offset 0\n2: lines 2-2 offset 100\n"},
      {"each page starts where the line before its first ended", {30, 60, 90, 120, 150, 180, 210}, 100,
       "1: lines 0-2 offset 0\n2: lines 3-5 offset 90\n3: lines 6-6 offset 180\n"},
      {"a line taller than a page stands alone and the text goes on after it", {20, 300, 320}, 100,
       "1: lines 0-0 offset 0\n2: lines 1-1 offset 20\n3: lines 2-2 offset 300\n"},
      {"a tall first line is alone on the first page", {250, 270, 290}, 100,
       "1: lines 0-0 offset 0\n2: lines 1-2 offset 250\n"},
      {"two tall lines in a row get a page each", {20, 220, 420}, 100,
       "1: lines 0-0 offset 0\n2: lines 1-1 offset 20\n3: lines 2-2 offset 220\n"},
      {"lines near the 32-bit limit break without wrapping", {2147483000, 2147483600}, 1000,
       "1: lines 0-0 offset 0\n2: lines 1-1 offset 2147483000\n"},
      {"a page without height holds nothing", {20, 40}, 0, ""},
      {"a negative page height holds nothing", {20}, -5, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(dump_pages(text_pages(row.bottoms, row.page_height)), row.pages);
  }
}

TEST(TextPages, APictureTallerThanThePageIsPrintedAloneBetweenTheLinesAroundIt) {
  // Lines of 17 pixels (bottoms 20, 37); the picture's line ends 400 below the line before it.
  testing::LaidOutText text;
  text.text = "aa\rbb\r  cc";
  text.pictures = {testing::picture_at(6, 50, 400)};
  text.lay_out(testing::narrow_pane());
  const std::vector<int32_t> bottoms = line_bottoms(text.layout);
  ASSERT_EQ(bottoms.size(), 4u) << text.dump();
  EXPECT_EQ(bottoms[2], bottoms[1] + 400) << text.dump();
  EXPECT_EQ(dump_pages(text_pages(bottoms, 100)),
            "1: lines 0-1 offset 0\n2: lines 2-2 offset 37\n3: lines 3-3 offset 437\n");
}

}  // namespace
}  // namespace qm
