// Text-link anchors merged into the stretches drawn in the link style.
#include "text/text_link_ranges.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(TextLinkRanges, AnchorsMergeIntoStretches) {
  struct Row {
    const char* name;
    std::vector<TextRange> anchors;
    std::vector<TextRange> merged;
  };
  const Row rows[] = {
      {"apart", {{10, 12}, {0, 4}}, {{0, 4}, {10, 12}}},
      {"overlapping", {{0, 5}, {3, 8}}, {{0, 8}}},
      {"nested, the outer one last", {{5, 8}, {0, 10}}, {{0, 10}}},
      {"touching", {{2, 5}, {5, 8}}, {{2, 8}}},
      {"a chain joined by a later anchor", {{0, 2}, {4, 6}, {1, 5}}, {{0, 6}}},
      {"empty anchors draw nothing", {{3, 3}, {7, 5}}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(merge_text_ranges(row.anchors), row.merged);
  }
}

TEST(TextLinkRanges, EveryAnchorCountsPast256) {
  std::vector<TextRange> anchors;
  for (int32_t i = 0; i < 1000; ++i) anchors.push_back({i * 3, i * 3 + 1});
  EXPECT_EQ(merge_text_ranges(anchors).size(), 1000u);
  EXPECT_EQ(merge_text_ranges(anchors).back(), (TextRange{2997, 2998}));
}

}  // namespace
}  // namespace qm
