// The status boxes' figures: words by the four separators, a subtree's spaces, characters and
// words, the links in and out of a space, the document's counts and its pool's use, the
// number forms, and the entry script stored through the store with nothing else touched.
#include "store/status_figures.h"

#include <gtest/gtest.h>

#include "store/character_sets.h"
#include "support/document_bytes.h"
#include "store/structure_edits.h"
#include "support/recording_services.h"

namespace qm {
namespace {

using testing::give_contents;

// The span points into the caller's text, which must outlive it. The length comes from the view,
// so a zero byte inside the text is kept.
std::span<const uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(StatusFigures, WordsArePiecesBetweenTabsLineFeedsReturnsAndBlanks) {
  struct Row {
    std::string_view text;
    int words;
  };
  // Runs of separators produce no empty words, and hyphens, apostrophes and commas do not split.
  // The last row has its length spelled out because a plain literal would end at the zero byte;
  // that byte is not a separator either.
  for (const Row& row : {Row{"", 0}, Row{" \t\r\n ", 0}, Row{"one", 1}, Row{"  one  ", 1}, Row{"one two", 2},
                         Row{"a\tb\rc\nd e", 5}, Row{"well-made, don't", 2}, Row{"x\r\n\r\ny", 2},
                         Row{std::string_view("a\0b", 3), 1}}) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(count_words(bytes_of(row.text)), row.words);
  }
}

TEST(StatusFigures, NumberForms) {
  EXPECT_EQ(megabytes_text(0), "0.00 meg");
  // A meg is 1048576 bytes and a K is 1024, so 1572864 and 1536 both give 1.50. 33 bytes are 0.032
  // K, shown as 0.03.
  EXPECT_EQ(megabytes_text(1572864), "1.50 meg");
  EXPECT_EQ(kilobytes_text(0), "0.00 K");
  EXPECT_EQ(kilobytes_text(1536), "1.50 K");
  EXPECT_EQ(kilobytes_text(33), "0.03 K");
  EXPECT_EQ(percent_text(42), "42%");
  EXPECT_EQ(percent_of(1, 3), 33);
  // A total of zero gives 0 instead of a division by zero.
  EXPECT_EQ(percent_of(5, 0), 0);
}

// document is built from services and preferences, so it is declared after them. root stays -1
// until SetUp has made the new document.
class StatusFiguresDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    document.make_new();
    root = document.spaces.root_index();
  }

  testing::RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};
  int16_t root = -1;
};

TEST_F(StatusFiguresDocument, OnlyTheTopSpaceCountsAsNoWritingSpace) {
  const DocumentFigures figures = document_figures(document);
  EXPECT_EQ(figures.writing_spaces, 0);
  EXPECT_EQ(figures.links, 0);
  EXPECT_EQ(figures.keywords, 0);
  EXPECT_EQ(figures.pool_blocks, 0);
  EXPECT_EQ(figures.pool_bytes_used, 0u);
  // The pool has a size before it holds any text, so its size and the bytes used are separate
  // figures.
  EXPECT_GT(figures.pool_bytes, 0u);

  const SpaceFigures top = space_figures(document, root);
  EXPECT_EQ(top.total_spaces, 0);
  EXPECT_EQ(top.characters, 0);
  EXPECT_EQ(top.words, 0);
  EXPECT_EQ(space_figures(document, 5).total_spaces, 0);  // no such space: nothing counted
}

TEST_F(StatusFiguresDocument, ASubtreeCountsItsSpacesCharactersWordsAndLinks) {
  // The tree is Harbour with Quay and Tower inside it, Boat inside Quay, and Field beside Harbour.
  const int16_t harbour = make_space(document, "Harbour", {PlaceKind::LastChild, root});
  const int16_t quay = make_space(document, "Quay", {PlaceKind::LastChild, harbour});
  const int16_t boat = make_space(document, "Boat", {PlaceKind::LastChild, quay});
  const int16_t tower = make_space(document, "Tower", {PlaceKind::LastChild, harbour});
  const int16_t field = make_space(document, "Field", {PlaceKind::LastChild, root});
  give_contents(document, harbour, "The harbour at dawn");  // 19 characters, 4 words
  give_contents(document, quay, "Ropes\tand nets\r\n");     // 16, 3
  give_contents(document, boat, "oars");                    // 4, 1
  give_contents(document, field, "not inside");             // outside the subtree
  ASSERT_TRUE(make_link(document, harbour, field, "Walk", "", -1, 0, 0, std::nullopt));
  ASSERT_TRUE(make_link(document, field, harbour, "Back", "", -1, 0, 0, std::nullopt));
  ASSERT_TRUE(make_link(document, tower, harbour, "Down", "", -1, 0, 0, std::nullopt));
  ASSERT_TRUE(recolour_space(document, tower, 2));

  // The total of spaces leaves out Harbour itself (Quay, Boat and Tower make 3), but the text
  // totals include it: 19 + 16 + 4 = 39 characters and 4 + 3 + 1 = 8 words.
  const SpaceFigures figures = space_figures(document, harbour);
  EXPECT_EQ(figures.immediate_spaces, 2);
  EXPECT_EQ(figures.total_spaces, 3);
  EXPECT_EQ(figures.characters, 19);
  EXPECT_EQ(figures.total_characters, 39);
  EXPECT_EQ(figures.words, 4);
  EXPECT_EQ(figures.total_words, 8);
  // Field and Tower both point at Harbour. Tower's link is not counted as outgoing although it
  // starts inside the subtree, so these two figures concern Harbour's own links.
  EXPECT_EQ(figures.incoming_links, 2);
  EXPECT_EQ(figures.outgoing_links, 1);

  const DocumentFigures document_counts = document_figures(document);
  EXPECT_EQ(document_counts.writing_spaces, 5);
  EXPECT_EQ(document_counts.links, 3);
  // The one keyword comes from recolouring Tower.
  EXPECT_EQ(document_counts.keywords, 1);
  // Tower was given no text and takes no block; the other four spaces have one each, Field
  // included.
  EXPECT_EQ(document_counts.pool_blocks, 4);
  EXPECT_EQ(document_counts.pool_bytes_used, 19u + 16u + 4u + 10u);
  EXPECT_GT(document_counts.bytes_in_memory, document_counts.pool_bytes_used);
}

TEST_F(StatusFiguresDocument, ADamagedSiblingListIsWalkedOnce) {
  const int16_t a = make_space(document, "A", {PlaceKind::LastChild, root});
  const int16_t b = make_space(document, "B", {PlaceKind::LastChild, a});
  give_contents(document, b, "one two");
  TreeNode node = *document.spaces.node(b);
  // Following next_sibling from B now leads back to B, so a walk that did not notice repeats would
  // never end. B must be counted once, with its two words.
  node.next_sibling = b;  // a loop
  document.spaces.set_node(b, node);
  const SpaceFigures figures = space_figures(document, a);
  EXPECT_EQ(figures.total_spaces, 1);
  EXPECT_EQ(figures.total_words, 2);
}

TEST_F(StatusFiguresDocument, TheEntryScriptIsStoredAloneAndOnlyWhenItChanged) {
  const int16_t space = make_space(document, "Quay", {PlaceKind::LastChild, root});
  WritingSpace before = *document.spaces.space(space);
  // 3661 seconds is an hour, a minute and a second, so a rewritten or rounded time would show in
  // the final comparison.
  before.modified = before.id + 3661;  // a modification time with seconds
  document.spaces.put_space(space, before);
  // The setup above has already set the flag; clearing it ties the checks below to
  // store_entry_script.
  document.context.notifier.clear_changed();

  // The script is already empty, so storing an empty one is no change and must leave the flag
  // alone.
  EXPECT_FALSE(store_entry_script(document, space, ""));
  EXPECT_FALSE(document.changed());

  EXPECT_TRUE(store_entry_script(document, space, "caf\xE9 at the end of a long quay"));
  EXPECT_TRUE(document.changed());
  WritingSpace after = *document.spaces.space(space);
  // The script is held in the stored character set, so it is converted back before it is compared
  // with the display text.
  EXPECT_EQ(CharacterSets::standard().to_display(after.entry_script.view()), "caf\xE9 at the end of a ");  // 21 characters
  WritingSpace expected = before;
  // Copying the new script into the old record makes the whole-record comparison fail if any other
  // field was touched.
  expected.entry_script = after.entry_script;
  EXPECT_EQ(after, expected);  // creator, modification time and all else as they were

  EXPECT_FALSE(store_entry_script(document, 99, "x"));
}

}  // namespace
}  // namespace qm
