// Outlines round text-link anchors, over the fixed-width fake in the 200-pixel pane.
#include "text/text_link_boxes.h"

#include <gtest/gtest.h>

#include "fake_text_metrics.h"

namespace qm {
namespace {

TEST(TextLinkBoxes, OutlinesOfAnchors) {
  struct Row {
    const char* name;
    int first_visible;
    int32_t start, end;
    std::vector<PanePoint> outline;
  };
  // "aaaaaa " on line 0 (y 6 .. 26), "bbbbbbbb" on line 1 (27 .. 43), "cc" on line 2.
  const Row rows[] = {
      {"on one line", 0, 1, 3, {{54, 6}, {70, 6}, {70, 26}, {54, 26}, {54, 6}}},
      {"over two lines", 0, 4, 9,
       {{75, 6}, {152, 6}, {152, 26}, {63, 26}, {63, 43}, {48, 43}, {48, 26}, {75, 26}, {75, 6}}},
      {"ending above the first visible line", 2, 1, 3, {}},
      {"reaching past the text", 0, 16, 30, {}},
      {"empty", 0, 3, 3, {}},
  };
  testing::LaidOutText laid_out;
  laid_out.text = "aaaaaa bbbbbbbb\rcc";
  laid_out.lay_out(testing::narrow_pane());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(anchor_outline(laid_out.layout, row.first_visible, row.start, row.end), row.outline);
  }
}

}  // namespace
}  // namespace qm
