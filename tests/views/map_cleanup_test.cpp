/*
 * Runs clean_up_map on families of one, two, five and nine children and checks the count it
 * returns, the unchanged sibling order and the grid positions it stores.
 */
#include "views/map_cleanup.h"

#include <gtest/gtest.h>

#include "views/map_fixture.h"

namespace qm {
namespace {

class MapCleanupTest : public MapDocumentTest {};

TEST_F(MapCleanupTest, SquareGridInSiblingOrder) {
  struct Row {
    int children;
    std::vector<std::pair<int32_t, int32_t>> positions;  // in quarter units: 2.5 units = 10
  };
  // For these counts the grid has one column more than the whole part of the square root: 5
  // children fill rows of 3 starting at -10, and 9 fill rows of 4 starting at -20.
  const Row rows[] = {
      {1, {{3, 7}}},  // fewer than two: left where it is
      {2, {{-10, 0}, {0, 0}}},
      {5, {{-10, 0}, {0, 0}, {10, 0}, {-10, 10}, {0, 10}}},
      {9, {{-20, 0}, {-10, 0}, {0, 0}, {10, 0}, {-20, 10}, {-10, 10}, {0, 10}, {10, 10}, {-20, 20}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.children);
    // A new parent per row keeps the families apart, because the document is not reset between
    // rows.
    const int16_t focus = child("F", root());
    std::string order;
    for (int i = 0; i < row.children; ++i) {
      placed("S" + std::to_string(i), focus, 3 + i, 7 - i);
      order += (i ? " S" : "S") + std::to_string(i);
    }
    EXPECT_EQ(clean_up_map(document, focus), row.children < 2 ? 0 : row.children);
    EXPECT_EQ(children(focus), order);
    const std::vector<int16_t> placed_children = document.spaces.children(focus);
    for (std::size_t i = 0; i < placed_children.size(); ++i) {
      const WritingSpace& record = document.spaces.record_at(placed_children[i]);
      EXPECT_EQ(record.map_x, row.positions[i].first * kQuarter) << i;
      EXPECT_EQ(record.map_y, row.positions[i].second * kQuarter) << i;
    }
  }
}

}  // namespace
}  // namespace qm
