/*
 * Checks how a view finds its way around the tree: what locating selects, how far the focus must
 * broaden to reach a target, and when a selection counts as a visit. The first test only computes
 * targets and plans from the tree. The second changes the reading history, so its calls build on
 * one another and their order matters.
 */
#include "views/view_selection.h"

#include <gtest/gtest.h>

#include "views/map_fixture.h"

namespace qm {
namespace {

TEST_F(ViewDocumentTest, LocateBroadenAndGoToPlans) {
  const int16_t f = child("F", root());
  const int16_t a = child("A", f);
  const int16_t a1 = child("A1", a);
  const int16_t a11 = child("A11", a1);
  const int16_t a2 = child("A2", a);
  const int16_t a21 = child("A21", a2);
  const int16_t g = child("G", root());
  const int16_t g1 = child("G1", g);

  EXPECT_EQ(map_locate_target(document.spaces, f, a), a);
  // With nothing selected the first child of the focus is taken, here A.
  EXPECT_EQ(map_locate_target(document.spaces, f, -1), a);
  EXPECT_EQ(map_locate_target(document.spaces, root(), a1), f);   // not a child: the first child
  EXPECT_EQ(map_locate_target(document.spaces, a11, a11), -1);   // no children
  EXPECT_EQ(link_tool_source(ViewKind::kMap, document.spaces, a), a);
  EXPECT_EQ(link_tool_source(ViewKind::kMap, document.spaces, root()), -1);
  EXPECT_EQ(link_tool_source(ViewKind::kChart, document.spaces, 0), -1);
  EXPECT_EQ(link_tool_source(ViewKind::kOutline, document.spaces, -1), -1);
  EXPECT_EQ(broadened_focus(document.spaces, root()), -1);
  EXPECT_EQ(broadened_focus(document.spaces, a), f);

  struct Row {
    const char* name;
    int16_t focus, target;
    GoToPlan::End end;
    // Holds every focus passed on the way up, in order, without the starting one; final_focus is
    // where the view ends, the target's parent in each row with a valid target.
    std::vector<int16_t> broaden_to;
    int16_t final_focus;
  };
  const Row rows[] = {
      {"a child of the focus", f, a, GoToPlan::End::Locate, {}, f},
      {"deeper inside: zoom at once", f, a11, GoToPlan::End::Zoom, {}, a1},
      {"broaden until the focus is its parent", a1, a, GoToPlan::End::Locate, {a, f}, f},
      {"broaden until it lies deeper inside", a11, g1, GoToPlan::End::Jump, {a1, a, f, root()}, g},
      {"broadening past the target itself", a11, a1, GoToPlan::End::Locate, {a1, a}, a},
      {"broaden until it lies deeper inside, then zoom", a11, a21, GoToPlan::End::Zoom, {a1, a}, a2},
      {"no focus: jump", -1, g1, GoToPlan::End::Jump, {}, g},
      {"bad target", f, 99, GoToPlan::End::None, {}, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // From A11 to G1 the focus climbs through A1, A and F to the root, the first space that
    // contains G1. As G1 lies deeper than a child of the root, the plan ends on its parent G.
    const GoToPlan plan = go_to_plan(document.spaces, row.focus, row.target);
    EXPECT_EQ(plan.end, row.end);
    EXPECT_EQ(plan.broaden_to, row.broaden_to);
    EXPECT_EQ(plan.final_focus, row.final_focus);
  }
}

TEST_F(ViewDocumentTest, SelectingRecordsAVisitUnlessRootOrNewest) {
  const int16_t a = child("A", root());
  const int16_t b = child("B", root());
  EXPECT_FALSE(record_selection(document, reading, root()));
  EXPECT_TRUE(record_selection(document, reading, a));
  EXPECT_FALSE(record_selection(document, reading, a));
  EXPECT_TRUE(record_selection(document, reading, b));
  // A may be recorded again because B is the newest entry by now; only a direct repeat is refused.
  // The history is then A, B, A.
  EXPECT_TRUE(record_selection(document, reading, a));
  EXPECT_EQ(reading.history.count(), 3);

  // Back: the newest entry goes, the one before it is selected.
  EXPECT_EQ(view_back(document, reading), b);
  // Going back leaves A, B with B newest, so selecting B as part of the step adds nothing.
  // Otherwise the next step back would return to B instead of reaching A.
  EXPECT_EQ(reading.history.count(), 2);
  EXPECT_FALSE(record_selection(document, reading, b));  // already the newest
  EXPECT_EQ(view_back(document, reading), a);
  EXPECT_EQ(view_back(document, reading), -1);            // one entry: nothing
  EXPECT_EQ(reading.history.count(), 1);
}

}  // namespace
}  // namespace qm
