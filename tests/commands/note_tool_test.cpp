// The note tool: where "Notes" and the note go, the note's title, its two links, and the
// spaces it refuses.
#include "commands/note_tool.h"

#include <gtest/gtest.h>

#include "store/structure_edits.h"
#include "support/recording_services.h"

namespace qm::commands {
namespace {

// Makes notes in a small fixed tree and checks the returned indexes, the outline dump and the
// links. SetUp builds the tree anew for each test: the top space, a chapter and two pages inside
// it, so there are four spaces before any note. A note goes into a "Notes" space beside the
// current space, not inside it.
class NoteToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    document.make_new();
    chapter = make_space(document, "Chapter", {PlaceKind::LastChild, 0});
    first = make_space(document, "First page", {PlaceKind::LastChild, chapter});
    second = make_space(document, "Second page", {PlaceKind::LastChild, chapter});
  }
  // The links between two spaces: "source>destination [start,end) 'path' 'guard'".
  std::string links_between(int16_t a, int16_t b) {
    std::string found;
    for (int16_t i = 0; i < document.links.count(); ++i) {
      LinkRecord link;
      std::string path, guard;
      // A record that does not read as Done is passed over, and the walk goes on with the next
      // one.
      if (document.links.read(i, &link, &path, &guard) != LinkReadStatus::Done) continue;
      int16_t source = document.spaces.index_of(link.source());
      int16_t destination = document.spaces.index_of(link.destination());
      // Both directions match, so one string shows the link to the note and the link back, in
      // record order.
      if ((source == a && destination == b) || (source == b && destination == a)) {
        // A negative start means no anchor and gives -1 for both ends. Otherwise the end is
        // exclusive: start 4 and length 11 print as [4,15).
        int end = link.anchor_start < 0 ? -1 : link.anchor_start + link.anchor_length;
        found += std::to_string(source) + ">" + std::to_string(destination) + " [" +
                 std::to_string(link.anchor_start) + "," + std::to_string(end) + ") '" + path +
                 "' '" + guard + "'\n";
      }
    }
    return found;
  }

  // The document is constructed from the services and preferences, so both must stay declared
  // before it.
  testing::RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};
  int16_t chapter = -1, first = -1, second = -1;
};

TEST_F(NoteToolTest, NotesOfOneContainerShareOneNotesSpace) {
  NoteResult one = make_note(document, {first, "", -1, -1});
  // The second page has the same parent as the first, so its note joins the existing "Notes"
  // space.
  NoteResult two = make_note(document, {second, "", -1, -1});
  ASSERT_GE(one.note, 0);
  ASSERT_GE(two.note, 0);
  EXPECT_EQ(one.notes, two.notes);
  EXPECT_EQ(document.spaces.dump(),
            "Untitled\n  Chapter\n    First page\n    Notes\n      Note\n      Note\n"
            "    Second page\n");
  EXPECT_EQ(document.spaces.record_at(one.note).window_rect, (Rect16{100, 100, 400, 300}));
  EXPECT_EQ(links_between(first, one.note),
            std::to_string(first) + ">" + std::to_string(one.note) + " [-1,-1) '' ''\n" +
                std::to_string(one.note) + ">" + std::to_string(first) + " [-1,-1) '' ''\n");
  EXPECT_EQ(document.spaces.check_invariants(), "");
}

TEST_F(NoteToolTest, SelectionNamesTheNoteAndAnchorsTheLink) {
  NoteResult note =
      make_note(document, {chapter, "a selection longer than twenty-five characters", 4, 15});
  ASSERT_GE(note.note, 0);
  // The first 25 characters of the selection become the title; an empty selection gives "Note".
  EXPECT_EQ(document.spaces.title_of(note.note), "a selection longer than t");
  EXPECT_EQ(document.spaces.dump(),
            "Untitled\n  Chapter\n    First page\n    Second page\n  Notes\n"
            "    a selection longer than t\n");
  // Only the link to the note carries the anchor; the link back has none.
  EXPECT_EQ(links_between(chapter, note.note),
            std::to_string(chapter) + ">" + std::to_string(note.note) + " [4,15) '' ''\n" +
                std::to_string(note.note) + ">" + std::to_string(chapter) + " [-1,-1) '' ''\n");
}

TEST_F(NoteToolTest, RefusedWithoutACurrentSpaceBelowTheTop) {
  // No space, the top space, and an index past the four that exist.
  for (int16_t current : {int16_t{-1}, int16_t{0}, int16_t{99}}) {
    NoteResult note = make_note(document, {current, "", -1, -1});
    EXPECT_EQ(note.note, -1) << current;
    EXPECT_EQ(note.notes, -1) << current;
  }
  // A refusal must leave nothing behind, not even an empty "Notes" space.
  EXPECT_EQ(document.spaces.count(), 4);
  EXPECT_EQ(document.links.count(), 0);
}

}  // namespace
}  // namespace qm::commands
