// Text-link anchors merged into the stretches drawn in the link style.
#include "text/text_link_ranges.h"

#include <gtest/gtest.h>

#include "support/recording_services.h"

namespace qm {
namespace {

TEST(TextLinkRanges, AnchorsMergeIntoStretches) {
  struct Row {
    const char* name;
    std::vector<TextRange> anchors;
    std::vector<TextRange> merged;
  };
  // The expected stretches come out in order of start though the anchors go in unsorted. In the
  // chain row, {1, 5} overlaps both {0, 2} and {4, 6}, so the three become {0, 6}. An end equal to
  // the next start also joins, and {7, 5}, which ends before it starts, counts as empty.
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
  // A gap of two characters follows each anchor, so no two touch and the count must stay 1000. The
  // last one, i = 999, is {2997, 2998}.
  for (int32_t i = 0; i < 1000; ++i) anchors.push_back({i * 3, i * 3 + 1});
  EXPECT_EQ(merge_text_ranges(anchors).size(), 1000u);
  EXPECT_EQ(merge_text_ranges(anchors).back(), (TextRange{2997, 2998}));
}

TEST(TextLinkRanges, AnchorsOfTheLinksLeavingTheShownSpace) {
  testing::RecordingServices services;
  StoreContext context(services);
  LinkTable links(context);
  const auto link = [&](uint32_t source, const char* creator, int16_t start, int16_t length) {
    LinkRecord record;
    record.source_id = source;
    record.source_creator = Creator::from(creator);
    record.destination_id = 99;
    record.anchor_start = start;
    record.anchor_length = length;
    // A failed ASSERT_TRUE leaves only the lambda, so the later links are still appended.
    ASSERT_TRUE(links.append(record, "", "walk"));
  };
  link(1, "ann", 10, 4);
  link(1, "ann", -1, 0);   // a basic link: no anchor in the text
  link(1, "bob", 0, 3);    // another creator's space of the same id
  link(2, "ann", 20, 2);   // another space
  link(1, "ann", 12, 6);
  link(1, "ann", 30, 1);
  // Start and length become start and end: 10 + 4 and 12 + 6 give {10, 14} and {12, 18}, which
  // overlap and merge into {10, 18}.
  const std::vector<TextRange> expected = {{10, 18}, {30, 31}};
  EXPECT_EQ(text_link_ranges(links, {1, Creator::from("ann")}), expected);
}

}  // namespace
}  // namespace qm
