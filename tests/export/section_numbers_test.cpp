#include "export/section_numbers.h"

#include <gtest/gtest.h>

#include <string>

#include "store/document.h"
#include "store/structure_edits.h"
#include "support/recording_services.h"

namespace qm {
namespace {

using testing::RecordingServices;

class SectionNumbersTest : public ::testing::Test {
 protected:
  void SetUp() override { document.make_new(); }
  int16_t add(const char* title, int16_t parent) { return make_space(document, title, {PlaceKind::LastChild, parent}); }

  RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};
};

TEST_F(SectionNumbersTest, CountPositionsAmongSiblingsFromTheFirstLevelDown) {
  const int16_t root = document.spaces.root_index();
  const int16_t a = add("A", root);
  const int16_t b = add("B", root);
  int16_t b12 = -1;
  for (int k = 0; k < 12; ++k) b12 = add("B", b);
  const int16_t c = add("C", root);
  add("C1", c);
  const int16_t c2 = add("C2", c);
  const int16_t c2a = add("C2a", c2);
  int16_t deep = c2a;
  for (int k = 0; k < 9; ++k) deep = add("D", deep);  // nine levels below C2a
  add("A1", a);
  const SectionNumbers numbers(document.spaces);
  const struct {
    int16_t space;
    std::size_t limit;
    std::string number;
    int depth;
  } rows[] = {
      {root, 255, "", 0},
      {c, 255, "3", 1},
      {c2a, 255, "3.2.1", 3},
      {c2a, 5, "3.2.1", 3},   // exactly the limit
      {c2a, 4, "", 3},        // longer than the limit
      {b12, 255, "2.12", 2},  // a position of two digits
      {b12, 3, "", 2},
      {deep, 255, "3.2.1.1.1.1.1.1.1.1.1.1", 12},
      {-1, 255, "", 0},
      {document.spaces.count(), 255, "", 0},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(numbers.of(static_cast<int16_t>(row.space), row.limit), row.number) << row.space;
    EXPECT_EQ(numbers.depth(static_cast<int16_t>(row.space)), row.depth) << row.space;
  }
  // The order of the numbers is the depth-first order.
  std::string order;
  for (int16_t space : numbers.in_order()) order += numbers.of(space) + " ";
  EXPECT_EQ(order.substr(0, 42), " 1 1.1 2 2.1 2.2 2.3 2.4 2.5 2.6 2.7 2.8 2");
  EXPECT_EQ(order.substr(order.find(" 2.12 ")), " 2.12 3 3.1 3.2 3.2.1 3.2.1.1 3.2.1.1.1 3.2.1.1.1.1 3.2.1.1.1.1.1 "
                                                "3.2.1.1.1.1.1.1 3.2.1.1.1.1.1.1.1 3.2.1.1.1.1.1.1.1.1 "
                                                "3.2.1.1.1.1.1.1.1.1.1 3.2.1.1.1.1.1.1.1.1.1.1 ");
}

TEST_F(SectionNumbersTest, ASpaceInTwoListsIsNumberedOnceAndEveryNumberEnds) {
  const int16_t root = document.spaces.root_index();
  const int16_t a = add("A", root);
  const int16_t b = add("B", a);
  const int16_t c = add("C", root);
  // A's child list runs on into C, which the top space's list holds too; C's list runs back
  // into A, a loop.
  TreeNode node = document.spaces.node_at(b);
  node.next_sibling = c;
  document.spaces.set_node(b, node);
  node = document.spaces.node_at(c);
  node.first_child = a;
  document.spaces.set_node(c, node);
  const SectionNumbers numbers(document.spaces);
  EXPECT_EQ(numbers.of(a), "1");
  EXPECT_EQ(numbers.of(b), "1.1");
  EXPECT_EQ(numbers.of(c), "2");  // numbered by the top space's list, which reaches it first
  EXPECT_EQ(numbers.depth(c), 1);
  EXPECT_EQ(numbers.in_order().size(), 4u);
}

}  // namespace
}  // namespace qm
