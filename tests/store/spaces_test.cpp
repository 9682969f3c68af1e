/*
 * Drives a SpaceStore directly, with no Document around it. A space starts as a WritingSpace
 * record and a TreeNode, which add_space stores together under one index; the insert calls then
 * link that index into a child list. Records and nodes are read out as copies, so a change counts
 * once it is written back through put_space or set_node. Tests that alter the tree mostly end with
 * check_invariants, whose empty string means that no broken rule was found. The final test covers
 * fit_window_rect, which needs no store.
 */
#include "store/spaces.h"

#include <gtest/gtest.h>

#include "support/recording_services.h"

namespace qm {
namespace {

using testing::RecordingServices;

// A store whose spaces are made by hand: the root "Root" plus children placed as asked.
class SpacesTest : public ::testing::Test {
 protected:
  // Declaration order matters here: context is built from services, and spaces from context.
  RecordingServices services;
  StoreContext context{services};
  SpaceStore spaces{context};

  // Returns the new index, or -1 when the store refuses. The space belongs to no child list until
  // a test inserts it. Repeated calls with the default time still get different ids, because
  // make_space_record picks a free one.
  int16_t add(const std::string& title, uint32_t now = 1000, const std::string& creator = "SYSTEM") {
    WritingSpace record = spaces.make_space_record(title, creator, now, Justification::Left);
    return spaces.add_space(spaces.make_node(), record);
  }
  // The root is marked by being its own parent, and its index is known only once it has been
  // added, so the node is read back, changed and stored again.
  int16_t add_root() {
    int16_t root = add("Root");
    TreeNode node = *spaces.node(root);
    node.parent = root;
    spaces.set_node(root, node);
    return root;
  }
  // Map positions are fixed point with 65536 units to 1.0. The index must exist, since the
  // optional is not checked.
  double x_of(int16_t index) { return spaces.space(index)->map_x / 65536.0; }
  double y_of(int16_t index) { return spaces.space(index)->map_y / 65536.0; }
};

TEST_F(SpacesTest, FindsSpacesByIdentity) {
  WritingSpace anna = spaces.make_space_record("A", "Anna", 500, Justification::Left);
  // Copying keeps id 500, so the two spaces differ in creator but share an id. Calling
  // make_space_record after the first was stored would have picked 501 instead.
  WritingSpace bert = anna;
  bert.creator.set("Bert");
  bert.title.set("B");
  ASSERT_EQ(spaces.add_space(spaces.make_node(), anna), 0);
  ASSERT_EQ(spaces.add_space(spaces.make_node(), bert), 1);
  EXPECT_EQ(anna.id, bert.id);

  Creator wanted = Creator::from("Bert");
  EXPECT_EQ(spaces.index_of(500, &wanted), 1);
  wanted.set("Anna");
  EXPECT_EQ(spaces.index_of(500, &wanted), 0);
  wanted.set("anna");  // creators compare exactly
  EXPECT_EQ(spaces.index_of(500, &wanted), -1);
  // With no creator given the id alone decides, and both spaces match. Either answer is accepted,
  // so the search order stays free.
  int16_t by_id = spaces.index_of(500, nullptr);
  EXPECT_TRUE(by_id == 0 || by_id == 1);
  EXPECT_FALSE(spaces.find(501, nullptr).has_value());
  EXPECT_EQ(spaces.check_invariants(), "");
}

TEST_F(SpacesTest, NewIdentityTakesTheNextFreeSecond) {
  add("a", 1000);  // id 1000
  add("b", 1000);  // 1001
  add("c", 1003);  // 1003
  EXPECT_EQ(spaces.record_at(1).id, 1001u);
  // Ids 1000, 1001 and 1003 are taken. Counting up from 1000, the first gap is 1002; from 1003 it
  // is 1004; 999 is free and is returned as it is.
  EXPECT_EQ(spaces.new_identity(1000), 1002u);
  EXPECT_EQ(spaces.new_identity(1003), 1004u);
  EXPECT_EQ(spaces.new_identity(999), 999u);
  // Thousands of spaces in one second get consecutive ids, all distinct.
  for (int i = 0; i < 3000; ++i) add("many", 5000);
  // The 3000 ids run from 5000 to 7999, so the last record shows that none was skipped.
  EXPECT_EQ(spaces.record_at(spaces.count() - 1).id, 7999u);
  // Removing one frees its id for the next space made in that second.
  spaces.remove_space(spaces.index_of(6000, nullptr));
  // Ids 5000 to 5999 are still in use, so the search climbs a thousand steps before it meets the
  // gap at 6000.
  EXPECT_EQ(spaces.new_identity(5000), 6000u);
  EXPECT_EQ(spaces.check_invariants(), "");
}

TEST_F(SpacesTest, MakesRecordsAsANewSpaceNeeds) {
  WritingSpace record =
      spaces.make_space_record("A title of thirty characters!!", "Anna Maria", 77, Justification::Right);
  // Titles are cut at 25 characters and creators at 7, blanks included.
  EXPECT_EQ(record.title.str(), "A title of thirty charact");
  EXPECT_EQ(record.creator.str(), "Anna Ma");
  EXPECT_EQ(record.modified, 77u);
  EXPECT_EQ(record.format_flags, kFlagRightJustified);
  EXPECT_EQ(record.window_rect, (Rect16{-1, -1, 500, 360}));
  // Titles are stored in the stored character set: display E9 (e acute) is stored 8E.
  EXPECT_EQ(spaces.make_space_record("\xE9t\xE9", "X", 1, Justification::Left).title.str(), "\x8Et\x8E");
  TreeNode node = spaces.make_node();
  EXPECT_EQ(node.view_mark, 1);
  EXPECT_EQ(node.outline_state, 1);
  EXPECT_FALSE(spaces.view_rect(1, node).has_value());  // every view slot free
}

TEST_F(SpacesTest, RootTitleCoverAndInsertAfterTheRoot) {
  int16_t root = add_root();
  // The document title stands in for the root's own, and it is cut to the same 25 characters.
  spaces.set_document_title("A document title longer than 25");
  EXPECT_EQ(spaces.title_of(root), "A document title longer t");
  EXPECT_EQ(spaces.cover_index(), root);  // no children: the cover is the root itself
  int16_t a = add("A");
  spaces.insert_after(root, a);            // after the root means inside it, first
  EXPECT_EQ(spaces.node(a)->parent, root);
  EXPECT_EQ(spaces.cover_index(), a);
  EXPECT_TRUE(spaces.cover_identity() == spaces.record_at(a).identity());
  EXPECT_EQ(spaces.title_of(a), "A");
  // A root whose parent is -1 is recognised too.
  TreeNode node = *spaces.node(root);
  node.parent = -1;
  spaces.set_node(root, node);
  EXPECT_EQ(spaces.root_index(), root);
  EXPECT_EQ(spaces.check_invariants(), "");
}

TEST_F(SpacesTest, InsertionGivesMapPositions) {
  int16_t root = add_root();
  int16_t only = add("only");
  spaces.append_last_child(root, only);
  EXPECT_EQ(x_of(only), 0.0);

  // Before a sibling at x = 10: 7.5. After the last at 10: 12.5.
  WritingSpace r = *spaces.space(only);
  // Insertion assigns map positions itself, so a chosen position has to be written after the space
  // is in its list.
  r.map_x = 10 * kMapUnit;
  r.map_y = 3 * kMapUnit;
  spaces.put_space(only, r);
  int16_t before = add("before");
  spaces.insert_before(only, before);
  // The step beside a lone neighbour is 2.5: 10 - 2.5 = 7.5 before it and 10 + 2.5 = 12.5 after
  // it. Going before also copies the neighbour's y.
  EXPECT_EQ(x_of(before), 7.5);
  EXPECT_EQ(y_of(before), 3.0);
  int16_t after = add("after");
  spaces.append_last_child(root, after);
  EXPECT_EQ(x_of(after), 12.5);

  // Between siblings at x = 2 and x = 8: 5 with the left sibling's y.
  struct Row {
    double left_x, left_y, right_x, right_y, x, y;
  };
  // Row one gives (2 + 8) / 2 = 5. In row two the siblings are out of order, so the space goes 2.5
  // before the right one: 2 - 2.5 = -0.5. In the last row the left x is -196609 units; half of
  // that is -98304.5, which truncates to -98304, exactly -1.5. Rounding down would give -98305 and
  // fail the comparison.
  const Row rows[] = {
      {2, 1, 8, 4, 5, 1},       // the midpoint, left sibling's y
      {8, 1, 2, 4, -0.5, 4},    // left not left of right: before the right one
      {-3, 0, 0, 0, -1.5, 0},   // signed halves truncate toward zero
      {-3.0000152587890625, 0, 0, 0, -1.5, 0},  // -98304.5 units/65536 truncates up, not down
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.left_x);
    int16_t left = add("left");
    int16_t right = add("right");
    int16_t p = add("p");
    spaces.append_last_child(root, p);
    // Each row has its own parent, so no earlier sibling affects the result. Right goes in first
    // and left in front of it, which leaves the order left, right.
    spaces.insert_first_child(p, right);
    spaces.insert_first_child(p, left);
    WritingSpace lr = *spaces.space(left);
    lr.map_x = static_cast<int32_t>(row.left_x * kMapUnit);
    lr.map_y = static_cast<int32_t>(row.left_y * kMapUnit);
    spaces.put_space(left, lr);
    WritingSpace rr = *spaces.space(right);
    rr.map_x = static_cast<int32_t>(row.right_x * kMapUnit);
    rr.map_y = static_cast<int32_t>(row.right_y * kMapUnit);
    spaces.put_space(right, rr);
    int16_t between = add("between");
    spaces.insert_after(left, between);
    EXPECT_EQ(x_of(between), row.x);
    EXPECT_EQ(y_of(between), row.y);
  }
  EXPECT_EQ(spaces.check_invariants(), "");
}

TEST_F(SpacesTest, PrimitivesKeepTheChildListsWhole) {
  int16_t root = add_root();
  std::vector<int16_t> made;
  for (const char* title : {"a", "b", "c", "d"}) {
    made.push_back(add(title));
    spaces.append_last_child(root, made.back());
  }
  // The root prints as the document title, still "Untitled" here, and not as the "Root" stored in
  // its record.
  EXPECT_EQ(spaces.dump(), "Untitled\n  a\n  b\n  c\n  d\n");
  spaces.unlink(made[0]);  // first child
  spaces.unlink(made[3]);  // last child
  spaces.unlink(made[3]);  // unlinking twice changes nothing
  EXPECT_EQ(spaces.dump(), "Untitled\n  b\n  c\n(outside the tree) a\n(outside the tree) d\n");
  EXPECT_EQ(spaces.node(root)->child_count, 2);
  // An unlinked space keeps its index and record, so it can be inserted again anywhere, even under
  // another parent.
  spaces.insert_before(made[1], made[3]);
  spaces.append_last_child(made[2], made[0]);
  EXPECT_EQ(spaces.dump(), "Untitled\n  d\n  b\n  c\n    a\n");
  EXPECT_EQ(spaces.previous_sibling(made[1]), made[3]);
  EXPECT_EQ(spaces.previous_sibling(made[3]), -1);
  EXPECT_EQ(spaces.last_child(root), made[2]);
  EXPECT_TRUE(spaces.is_within(made[0], root));
  EXPECT_FALSE(spaces.is_within(made[1], made[2]));
  EXPECT_EQ(spaces.check_invariants(), "");
}

TEST_F(SpacesTest, RemovingRenumbersEverywhere) {
  int16_t root = add_root();
  // The root has index 0, so each title equals its index until the removal.
  for (const char* title : {"1", "2", "3", "4", "5"}) spaces.append_last_child(root, add(title));
  // 4 and 5 live inside 3's neighbours: 5 inside 4.
  spaces.unlink(5);
  spaces.append_last_child(4, 5);
  // Space 3 is taken out of its child list before it is removed, so no sibling or parent still
  // points at it when the indexes close up.
  spaces.unlink(3);
  std::vector<int16_t> renumbering = spaces.remove_space(3);
  // Entry i holds the new index of old space i: 0 to 2 stay, 3 is gone and reads -1, and 4 and 5
  // move down by one. Parent and sibling fields inside the nodes must follow the same map, as the
  // next checks show.
  EXPECT_EQ(renumbering, (std::vector<int16_t>{0, 1, 2, -1, 3, 4}));
  EXPECT_EQ(spaces.count(), 5);
  EXPECT_EQ(spaces.node(3)->index, 3);
  EXPECT_EQ(spaces.node(4)->parent, 3);
  EXPECT_EQ(spaces.node(2)->next_sibling, 3);
  EXPECT_EQ(spaces.title_of(3), "4");
  EXPECT_EQ(spaces.dump(), "Untitled\n  1\n  2\n  4\n    5\n");
  EXPECT_EQ(spaces.check_invariants(), "");
}

TEST_F(SpacesTest, OutOfRangeIndexesReadNothingAndWriteNothing) {
  add_root();
  // The store holds one space, so 1 is the first index past the end; the others are -1 and the two
  // limits of int16_t.
  const int16_t bad[] = {-1, 1, 32767, -32768};
  for (int16_t index : bad) {
    EXPECT_FALSE(spaces.space(index).has_value());
    EXPECT_FALSE(spaces.node(index).has_value());
    spaces.put_space(index, WritingSpace{});
    spaces.set_node(index, TreeNode{});
    spaces.unlink(index);
    // The parent is valid and the child is not, so the root's child list must stay as it was.
    spaces.insert_first_child(0, index);
    EXPECT_EQ(spaces.title_of(index), "");
  }
  EXPECT_EQ(spaces.count(), 1);
  EXPECT_TRUE(services.alerts.empty());
  EXPECT_EQ(spaces.check_invariants(), "");
}

TEST_F(SpacesTest, ANodeStoredUnderAnotherIndexIsReportedAndStored) {
  add_root();
  add("a");
  TreeNode node = *spaces.node(1);
  // The node now claims index 0 while it is stored at 1. The mismatch raises an alert but does not
  // block the write, so view_mark 7 can be read back.
  node.index = 0;
  node.view_mark = 7;
  spaces.set_node(1, node);
  EXPECT_EQ(services.alert_dump(),
            "Alert: Set Tree Node: Quillmarch attempted to save some data which was invalid.\n");
  EXPECT_EQ(spaces.node(1)->view_mark, 7);
  EXPECT_TRUE(context.notifier.changed());
}

TEST_F(SpacesTest, ViewSlotsAndTheRegistry) {
  add_root();
  TreeNode node = *spaces.node(0);
  // Fills every slot of the node, one per view, so that the next view finds none free.
  for (ViewWindow view = 1; view <= kViewSlots; ++view) {
    EXPECT_TRUE(spaces.set_view_rect(view, node, {1, 2, 3, static_cast<int16_t>(view)}));
  }
  EXPECT_FALSE(spaces.set_view_rect(17, node, {0, 0, 1, 1}));        // no free slot
  EXPECT_TRUE(spaces.set_view_rect(5, node, {9, 9, 9, 9}));          // its own slot again
  EXPECT_EQ(spaces.view_rect(5, node), (Rect16{9, 9, 9, 9}));
  EXPECT_FALSE(spaces.view_rect(17, node).has_value());
  // set_view_rect changed the local copy alone. Storing it lets forget_view below clear view 5's
  // rectangle in the store.
  spaces.set_node(0, node);

  for (ViewWindow view = 1; view <= kViewSlots; ++view) EXPECT_FALSE(spaces.register_view(view).has_value());
  // The 17th view: the oldest must close, and the new one takes the last slot.
  EXPECT_EQ(spaces.register_view(17), std::optional<ViewWindow>(1));
  // Dropping view 1 shifts the others down by one: view 2 is now first and 17 sits at position 15.
  EXPECT_EQ(spaces.view_registry()[0], 2u);
  EXPECT_EQ(spaces.view_registry()[15], 17u);
  spaces.forget_view(5);
  EXPECT_FALSE(spaces.view_rect(5, *spaces.node(0)).has_value());
  // After the shift view 5 sits at position 3. Forgetting it leaves a 0 there instead of moving
  // the later views, and the next registration fills that hole without closing a view.
  EXPECT_EQ(spaces.view_registry()[3], 0u);
  EXPECT_EQ(spaces.register_view(18), std::nullopt);  // the freed slot
  EXPECT_EQ(spaces.view_registry()[3], 18u);
}

TEST_F(SpacesTest, RefusesThe32768thSpace) {
  // Indexes are int16_t, and the cap keeps each one representable, with -1 left over to report
  // failure.
  for (int i = 0; i < kMaxRecords; ++i) ASSERT_GE(add("s", 10), 0);
  EXPECT_EQ(add("one too many", 10), -1);
  EXPECT_EQ(spaces.count(), kMaxRecords);
  ASSERT_EQ(services.alerts.size(), 1u);
  EXPECT_EQ(services.alerts[0].level, AlertLevel::Advice);
}

TEST_F(SpacesTest, AFailedGrowthLeavesTheStoreAsItWas) {
  add_root();
  // Armed after the root is stored, so the failure hits the growth needed for "a".
  context.gate.fail_growth(1);
  EXPECT_EQ(add("a"), -1);
  EXPECT_EQ(spaces.count(), 1);
  EXPECT_EQ(spaces.check_invariants(), "");
}

TEST(WindowRect, FitsIntoTheWorkspace) {
  struct Row {
    Rect16 stored;
    Rect16 fitted;
    bool usable;
  };
  // Rectangles read left, top, right, bottom, and the workspace is 800 wide and 600 high. A
  // rectangle past the bottom or right moves back by the excess, so 700 to 1000 becomes 500 to
  // 800, while a negative left or top is clipped and the size shrinks.
  const Row rows[] = {
      {{10, 20, 410, 320}, {10, 20, 410, 320}, true},     // inside: unchanged
      {{10, -5, 410, 320}, {10, 0, 410, 320}, true},      // negative top becomes 0
      {{10, 400, 410, 700}, {10, 300, 410, 600}, true},   // past the bottom: moved up
      {{10, 0, 410, 900}, {10, 0, 410, 600}, true},       // taller than the workspace: top stays 0
      {{700, 20, 1000, 320}, {500, 20, 800, 320}, true},  // past the right edge: moved left
      {{-30, 20, 300, 320}, {0, 20, 300, 320}, true},     // negative left becomes 0, right stays
      {{10, 10, 80, 300}, {10, 10, 80, 300}, false},      // 70 wide: not usable
      {{10, 10, 82, 82}, {10, 10, 82, 82}, true},         // 72 by 72: usable
  };
  for (const Row& row : rows) {
    std::optional<FittedRect> fitted = fit_window_rect(row.stored, 800, 600);
    ASSERT_TRUE(fitted.has_value());
    EXPECT_EQ(fitted->rect, row.fitted) << row.stored.left << "," << row.stored.top;
    EXPECT_EQ(fitted->usable, row.usable) << row.stored.left << "," << row.stored.top;
  }
  // This is the rectangle a new record starts with; it yields no fitted rectangle at all, which
  // differs from one that is fitted but not usable.
  EXPECT_FALSE(fit_window_rect({-1, -1, 500, 360}, 800, 600).has_value());
}

}  // namespace
}  // namespace qm
