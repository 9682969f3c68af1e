/*
 * Exercises the edits that work on a whole Document: making, moving, renaming, recolouring and
 * deleting spaces, and linking them. Each edit takes the document and space indexes, and it has to
 * keep the tree, links, keywords and changed flag in step. Deleting closes up the indexes, so an
 * index held from before must go through the result's renumbering or be looked up again by title.
 * Links, keyword assignments and the tunnel refer to spaces by identity, which moves and
 * renumbering leave alone.
 */
#include "store/structure_edits.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/recording_services.h"

namespace qm {
namespace {

using testing::RecordingServices;

// The document is built from services and preferences, so they are declared before it. Each test
// starts from a new document that holds just the root.
class StructureEditsTest : public ::testing::Test {
 protected:
  RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};

  void SetUp() override { document.make_new(); }
  int16_t root() const { return document.spaces.root_index(); }
  int16_t child(const char* title, int16_t parent) { return make_space(document, title, {PlaceKind::LastChild, parent}); }
  // Returns the first match, so titles within a test must differ, or -1 if there is none. Looking
  // up by title keeps tests correct after a delete has shifted the indexes.
  int16_t index_of(const char* title) const {
    for (int16_t i = 0; i < document.spaces.count(); ++i) {
      if (document.spaces.title_of(i) == title) return i;
    }
    return -1;
  }
  // A failed ASSERT leaves this helper but not the test that called it, which carries on without
  // the link.
  void link(const char* from, const char* to) {
    ASSERT_TRUE(make_link(document, index_of(from), index_of(to), "path", "", -1, 0, 0, std::nullopt));
  }
  // "from>to" for every link, in link order.
  std::string links() const {
    std::string out;
    for (int16_t i = 0; i < document.links.count(); ++i) {
      LinkRecord record;
      document.links.read(i, &record, nullptr, nullptr);
      // A link's ends are stored as id and creator, so the titles are found by identity and stay
      // right after renumbering.
      out += document.spaces.title_of(record.source_id, record.source_creator) + ">" +
             document.spaces.title_of(record.destination_id, record.destination_creator) + " ";
    }
    return out;
  }
};

TEST_F(StructureEditsTest, ANewDocumentIsItsRootAlone) {
  EXPECT_EQ(document.spaces.count(), 1);
  EXPECT_EQ(document.spaces.node(0)->parent, 0);
  EXPECT_EQ(document.spaces.title_of(0), "Untitled");
  EXPECT_EQ(document.spaces.record_at(0).creator.str(), "SYSTEM");
  EXPECT_EQ(document.spaces.cover_index(), 0);
  // Making the new document does not count as a change by the user.
  EXPECT_FALSE(document.changed());
  EXPECT_EQ(document.header, DocumentHeader::new_document());
}

TEST_F(StructureEditsTest, MakesSpacesInEveryKindOfPlace) {
  // Set before any space is made, because make_space takes the creator from the preferences; it is
  // cut to 7 characters.
  preferences.set_creator("Anna Maria");
  int16_t b = child("B", root());
  make_space(document, "A", {PlaceKind::Before, b});
  make_space(document, "C", {PlaceKind::After, b});
  make_space(document, "first", {PlaceKind::FirstChild, root()});
  make_space(document, "inside C", {PlaceKind::FirstChild, index_of("C")});
  EXPECT_EQ(document.spaces.dump(), "Untitled\n  first\n  A\n  B\n  C\n    inside C\n");
  // b is still valid after four more spaces were made: new records go at the end, and their order
  // in the tree is kept in the nodes.
  EXPECT_EQ(document.spaces.record_at(b).creator.str(), "Anna Ma");
  EXPECT_TRUE(document.changed());
  EXPECT_EQ(document.spaces.check_invariants(), "");
}

TEST_F(StructureEditsTest, MovesKeepIdentityAndRefuseCycles) {
  int16_t a = child("A", root());
  int16_t b = child("B", a);
  int16_t c = child("C", b);
  const SpaceIdentity who = document.spaces.record_at(b).identity();
  // The whole subtree travels with the space, so C stays inside B.
  EXPECT_TRUE(move_space(document, b, {PlaceKind::After, a}));
  EXPECT_EQ(document.spaces.dump(), "Untitled\n  A\n  B\n    C\n");
  EXPECT_TRUE(document.spaces.record_at(b).identity() == who);
  // Into itself or a space it contains, or the root anywhere: refused, nothing changes.
  EXPECT_FALSE(move_space(document, b, {PlaceKind::FirstChild, c}));
  EXPECT_FALSE(move_space(document, b, {PlaceKind::LastChild, b}));
  EXPECT_FALSE(move_space(document, root(), {PlaceKind::LastChild, a}));
  EXPECT_EQ(document.spaces.dump(), "Untitled\n  A\n  B\n    C\n");
  EXPECT_EQ(document.spaces.check_invariants(), "");
}

TEST_F(StructureEditsTest, RenameCutsTo25Characters) {
  int16_t a = child("A", root());
  EXPECT_TRUE(rename_space(document, a, "A much longer title than allowed"));
  EXPECT_EQ(document.spaces.title_of(a), "A much longer title than ");
}

// Writes every change notification it is told as a line: "moved 3", "recoloured 3",
// "flag 1" ...
struct RecordingObserver : DocumentObserver {
  std::string events;
  void space_moved(int16_t index) override { events += "moved " + std::to_string(index) + "\n"; }
  void space_recoloured(int16_t index) override { events += "recoloured " + std::to_string(index) + "\n"; }
  void keywords_changed() override { events += "keywords\n"; }
  void changed_flag_flipped(bool changed) override { events += "flag " + std::to_string(changed) + "\n"; }
};

// What a view changes (a box's place, a space's colour) goes through these operations: each
// sets the changed flag and tells the observers; a refused one does neither.
TEST_F(StructureEditsTest, MapPositionsAndColoursSetTheFlagAndNotify) {
  const int16_t a = child("A", root());
  const std::string index = std::to_string(a);
  struct Row {
    const char* name;
    std::function<bool()> change;
    bool done;
    std::string events;
  };
  // Rows run in order on the same space, each starting from the colour the last one left. Going
  // from 5 to 1 gives two keyword events, while setting the first colour or taking the last away
  // gives one. Taking away a colour that is not there touches no keyword, yet it still succeeds,
  // sets the flag and reports the space as recoloured.
  const Row rows[] = {
      {"a map position", [&] { return set_map_position(document, a, 0x28000, -0x4000); }, true,
       "flag 1\nmoved " + index + "\n"},
      {"a colour (the keyword is made)", [&] { return recolour_space(document, a, 5); }, true,
       "flag 1\nkeywords\nrecoloured " + index + "\n"},
      {"another colour", [&] { return recolour_space(document, a, 1); }, true,
       "flag 1\nkeywords\nkeywords\nrecoloured " + index + "\n"},
      {"no colour", [&] { return recolour_space(document, a, std::nullopt); }, true,
       "flag 1\nkeywords\nrecoloured " + index + "\n"},
      {"no colour again: nothing to take away", [&] { return recolour_space(document, a, std::nullopt); }, true,
       "flag 1\nrecoloured " + index + "\n"},
      {"a bad index", [&] { return set_map_position(document, 99, 0, 0); }, false, ""},
      {"a colour for a bad index", [&] { return recolour_space(document, -1, 2); }, false, ""},
      {"a colour number outside the eight", [&] { return recolour_space(document, a, 8); }, false, ""},
  };
  RecordingObserver observer;
  document.context.notifier.add_observer(&observer);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    document.context.notifier.clear_changed();
    // Emptied after the flag is cleared, because clearing may itself be reported as a flip.
    observer.events.clear();
    EXPECT_EQ(row.change(), row.done);
    EXPECT_EQ(document.changed(), row.done);
    EXPECT_EQ(observer.events, row.events);
  }
  // The notifier holds a pointer to a local object and outlives it, so the observer has to be
  // taken off before the test returns.
  document.context.notifier.remove_observer(&observer);
  // The position from the first row survives the later refused calls: 0x28000 is 2.5 and -0x4000
  // is -0.25 at 65536 units to 1.0.
  EXPECT_EQ(document.spaces.record_at(a).map_x, 0x28000);
  EXPECT_EQ(document.spaces.record_at(a).map_y, -0x4000);
  EXPECT_EQ(document.keywords.colour_of(document.spaces.record_at(a).identity()), std::nullopt);
}

TEST_F(StructureEditsTest, DeletingWithoutContentsMovesTheChildrenUp) {
  int16_t p = child("P", root());
  child("Q", root());
  child("X", p);
  child("Y", p);
  link("X", "Q");
  link("P", "Q");
  // P has children, so there is a choice to ask about; a space without any, as in the window
  // repair test, needs no question.
  EXPECT_TRUE(delete_asks_question(document, p));
  DeleteResult result = delete_space(document, p, false);
  ASSERT_TRUE(result.done);
  // X and Y go to the end of the root's list, after Q, and not into the place P had.
  EXPECT_EQ(document.spaces.dump(), "Untitled\n  Q\n  X\n  Y\n");
  EXPECT_EQ(links(), "X>Q ");  // the moved child keeps its link
  // P was 1, so Q, X and Y each move down by one, from 2, 3 and 4 to 1, 2 and 3.
  EXPECT_EQ(result.renumbering, (std::vector<int16_t>{0, -1, 1, 2, 3}));
  EXPECT_EQ(document.spaces.check_invariants(), "");
}

TEST_F(StructureEditsTest, DeletingWithContentsRemovesTheWholeSubtree) {
  int16_t a = child("A", root());
  child("B", a);
  child("C", index_of("B"));
  child("D", index_of("C"));
  child("Outside", root());
  child("Later", root());
  // One link leaves the doomed subtree, one arrives in it and one has both ends outside. A link
  // goes when either end is deleted, so the third alone remains.
  link("C", "Outside");
  link("Outside", "D");
  link("Outside", "Later");
  const SpaceIdentity c = document.spaces.record_at(index_of("C")).identity();
  // C is the sole holder of "only C", so that keyword disappears with it. "shared" is also
  // assigned to Later and keeps that one assignment.
  document.keywords.create("only C", c);
  document.keywords.create("shared", c);
  document.keywords.assign(document.keywords.find("shared"), document.spaces.record_at(index_of("Later")).identity());
  // The tunnel names D, three levels below the deleted space, so it must be cleared too.
  document.tunnel = StoredLink{document.spaces.record_at(index_of("D")).identity(), 7};

  DeleteResult result = delete_space(document, a, true);
  ASSERT_TRUE(result.done);
  EXPECT_EQ(document.spaces.dump(), "Untitled\n  Outside\n  Later\n");
  // A, B, C and D had indexes 1 to 4, so Outside and Later move from 5 and 6 to 1 and 2.
  EXPECT_EQ(result.renumbering, (std::vector<int16_t>{0, -1, -1, -1, -1, 1, 2}));
  EXPECT_EQ(links(), "Outside>Later ");
  EXPECT_EQ(document.keywords.find("only C"), -1);
  EXPECT_EQ(document.keywords.keyword(document.keywords.find("shared"))->assignment_count, 1u);
  EXPECT_FALSE(document.tunnel.has_value());
  EXPECT_EQ(document.spaces.check_invariants(), "");
}

TEST_F(StructureEditsTest, WindowsAreRepairedByTheRenumbering) {
  for (const char* title : {"1", "2", "3", "4"}) child(title, root());
  // Titles match indexes here, so removing 2 gives the renumbering 0, 1, -1, 2, 3.
  DeleteResult result = delete_space(document, 2, false);
  EXPECT_FALSE(delete_asks_question(document, 1));
  struct Row {
    int16_t shown;
    WindowRepair::Action action;
    int16_t index;
  };
  // A window whose space kept its index is left alone, one whose space is gone closes, and one
  // whose space moved is pointed at the new index. The index column is compared for ShowIndex rows
  // alone.
  const Row rows[] = {
      {0, WindowRepair::Action::Keep, -1},
      {1, WindowRepair::Action::Keep, -1},
      {2, WindowRepair::Action::Close, -1},
      {3, WindowRepair::Action::ShowIndex, 2},
      {4, WindowRepair::Action::ShowIndex, 3},
  };
  for (const Row& row : rows) {
    WindowRepair repair = reroot_after_delete(row.shown, result.renumbering);
    EXPECT_EQ(repair.action, row.action) << row.shown;
    if (row.action == WindowRepair::Action::ShowIndex) {
      EXPECT_EQ(repair.index, row.index);
    }
  }
  EXPECT_EQ(document.spaces.title_of(3), "4");
  EXPECT_EQ(renumbered(2, result.renumbering), -1);
  // An index of -1 stays -1 and must not be used to look into the renumbering.
  EXPECT_EQ(renumbered(-1, result.renumbering), -1);
}

TEST_F(StructureEditsTest, TheRootIsNeverDeleted) {
  child("A", root());
  // Refused even when the contents may go too: the count stays at 2 and the user gets one advice
  // alert.
  DeleteResult result = delete_space(document, root(), true);
  EXPECT_FALSE(result.done);
  EXPECT_EQ(document.spaces.count(), 2);
  ASSERT_EQ(services.alerts.size(), 1u);
  EXPECT_EQ(services.alerts[0].level, AlertLevel::Advice);
  EXPECT_EQ(services.alerts[0].title, "Delete");
}

TEST_F(StructureEditsTest, MakesLinksWithTheirAnchors) {
  int16_t a = child("A", root());
  int16_t b = child("B", root());
  // The link's id is taken from the clock, so the clock is set before the link is made.
  services.clock = 4242;
  // 3 and 8 are the start and end of the anchor; the link stores the start and the length, 8 - 3 =
  // 5.
  EXPECT_TRUE(make_link(document, a, b, "Walk", "yes", 3, 8, 12, std::nullopt));
  // A negative start means no text anchor: -5 is stored as -1 and the length as 0, whatever the
  // end says. The rectangle makes it a picture link.
  EXPECT_TRUE(make_link(document, a, b, "", "", -5, 9, 0, Rect16{1, 2, 3, 4}));
  // The root can be neither end of a link, and the two refused calls leave the count at 2.
  EXPECT_FALSE(make_link(document, root(), b, "", "", -1, 0, 0, std::nullopt));
  EXPECT_FALSE(make_link(document, a, root(), "", "", -1, 0, 0, std::nullopt));
  ASSERT_EQ(document.links.count(), 2);
  LinkRecord text;
  std::string path, guard;
  document.links.read(0, &text, &path, &guard);
  EXPECT_EQ(path, "Walk");
  EXPECT_EQ(guard, "yes");
  EXPECT_EQ(text.link_id, 4242u);
  EXPECT_EQ(text.anchor_start, 3);
  EXPECT_EQ(text.anchor_length, 5);
  EXPECT_EQ(text.arrival, 12);
  EXPECT_EQ(text.kind(), LinkKind::Text);
  LinkRecord picture;
  document.links.read(1, &picture, nullptr, nullptr);
  EXPECT_EQ(picture.anchor_start, -1);
  EXPECT_EQ(picture.anchor_length, 0);
  EXPECT_EQ(picture.kind(), LinkKind::Picture);
}

}  // namespace
}  // namespace qm
