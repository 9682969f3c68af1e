// The text area: the pane less the title band and the margins, with and without a ruler.
#include "text/text_area.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(TextArea, TitleBandAndMargins) {
  struct Row {
    const char* name;
    PaneGeometry pane;
    PaneRect rect;
    int indent;
  };
  const Row rows[] = {
      {"no title: a band of 6 pixels, margins of 48 without a ruler", {400, 300, 0, std::nullopt, 0},
       {48, 6, 352, 300}, 0},
      {"a title of 12: a band of 22", {400, 300, 12, std::nullopt, 0}, {48, 22, 352, 300}, 0},
      {"a negative title height reserves the band all the same", {400, 300, -12, std::nullopt, 0},
       {48, 22, 352, 300}, 0},
      {"a ruler's margins and indent", {400, 300, 0, RulerMargins{}, 0}, {36, 6, 388, 300}, 0},
      {"an indent left of the margin", {400, 300, 0, RulerMargins{72, 12, 36}, 0}, {72, 6, 388, 300}, -36},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TextArea area = text_area(row.pane);
    EXPECT_EQ(area.rect, row.rect);
    EXPECT_EQ(area.first_line_indent, row.indent);
  }
}

}  // namespace
}  // namespace qm
