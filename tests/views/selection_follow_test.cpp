/*
 * Builds links with different guards and checks whether following from a space yields nothing, a
 * choice of links or one destination, and how a keyword on the destination redirects it.
 */
#include "views/selection_follow.h"

#include <gtest/gtest.h>

#include "views/map_fixture.h"
#include "views/view_selection.h"

namespace qm {
namespace {

TEST_F(ViewDocumentTest, FollowFromTheSelection) {
  const int16_t a = child("A", root());
  const int16_t b = child("B", root());
  const int16_t c = child("C", root());
  const int16_t d = child("D", root());
  const int16_t d1 = child("D1", d);
  const int16_t d2 = child("D2", d);
  const int16_t lone = child("Lone", root());
  EXPECT_EQ(follow_from_selection(document, reading, lone).kind, SelectionFollow::Kind::None);
  EXPECT_EQ(follow_from_selection(document, reading, -1).kind, SelectionFollow::Kind::None);

  link(a, b);                    // 0 unguarded
  link(a, c);                    // 1 unguarded
  SelectionFollow two = follow_from_selection(document, reading, a);
  EXPECT_EQ(two.kind, SelectionFollow::Kind::Choose);
  EXPECT_EQ(two.candidates, (std::vector<int16_t>{0, 1}));
  link(a, d, "", "yes");         // 2 false without a response
  link(a, c, "", "~yes");        // 3 true: taken at once
  link(a, b, "", "Textlink");    // 4 true, but the collection has stopped
  SelectionFollow guarded = follow_from_selection(document, reading, a);
  EXPECT_EQ(guarded.kind, SelectionFollow::Kind::Destination);
  // Getting c shows that link 3 won: link 4 leads to b, and the unguarded links 0 and 1 no longer
  // force a choice.
  EXPECT_EQ(guarded.destination, c);

  link(b, d);                    // one candidate, destination with ">next"
  give(">next", d);
  // Has to precede the follow: with d1 recorded as selected, ">next" on d leads on to the child
  // after d1, which is d2.
  ASSERT_TRUE(record_selection(document, reading, d1));
  SelectionFollow next = follow_from_selection(document, reading, b);
  EXPECT_EQ(next.kind, SelectionFollow::Kind::Destination);
  EXPECT_EQ(next.destination, d2);
  // Links 0 to 5 exist, so 99 names none.
  EXPECT_EQ(follow_link_destination(document, reading, 99), -1);
}

}  // namespace
}  // namespace qm
