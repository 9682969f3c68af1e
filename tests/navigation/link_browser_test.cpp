/*
 * Checks the list of links that leave one space, and the commands that reorder, edit and rename
 * them. Rows are built from the document's links, an optional set of marks and the reading
 * history, and each row remembers the number of its link, since links of other spaces lie between.
 * Promote and demote take a row position and turn it into link numbers, while replace and rename
 * take a link number directly. The tests compare the links before and after a command, and the
 * failure cases refuse growth to show that a warning is given.
 */
#include "navigation/link_browser.h"

#include <gtest/gtest.h>

#include "reading_fixture.h"
#include "store/character_sets.h"

namespace qm {
namespace {

// The text must not be longer than the width. The subtraction is unsigned, so a longer text would
// wrap to a huge length and make the string constructor throw.
std::string pad(const std::string& text, std::size_t width) { return text + std::string(width - text.size(), ' '); }

class LinkBrowserTest : public testing::ReadingFixture {
 protected:
  void SetUp() override {
    ReadingFixture::SetUp();
    space("S");
    space("D");
    space("Other");
  }
  // "from>to/path[guard]" for every link, in link order.
  std::string table() const {
    std::string out;
    for (int16_t i = 0; i < document.links.count(); ++i) {
      LinkRecord record;
      std::string path, guard;
      // Path and guard come back in the stored set, so an accented letter shows here as a
      // different byte from the one in the rows.
      document.links.read(i, &record, &path, &guard);
      out += (out.empty() ? "" : " ") + document.spaces.title_of(record.source_id, record.source_creator) + ">" +
             document.spaces.title_of(record.destination_id, record.destination_creator) + "/" + path + "[" +
             guard + "]";
    }
    return out;
  }
  // Without marks the links of S are listed up to the row limit. With marks, a link also needs a
  // nonzero byte at its own number.
  std::vector<LinkRow> rows(const std::vector<uint8_t>* marks = nullptr) {
    return link_browser_rows(document, index_of("S"), marks, reading.history, services);
  }
};

TEST(LinkRowTextTest, PadsAndCutsEachField) {
  struct Case {
    char kind;
    bool holds;
    std::string path, title, guard;
    std::string expected;
  };
  const std::string long_path = "a path name much longer than twenty-six";
  const std::string long_guard(40, 'g');
  // A row is the kind, the mark for a guard that holds, and three tabbed fields of 26, 26 and 32
  // characters. The title in the last case is exactly 26 long, so it is neither padded nor cut.
  const Case cases[] = {
      {'T', true, "walk", "D", "yes", "T>\t" + pad("walk", 26) + "\t" + pad("D", 26) + "\t" + pad("yes", 32)},
      {' ', false, "", "", "", "  \t" + pad("", 26) + "\t" + pad("", 26) + "\t" + pad("", 32)},
      {'G', false, long_path, "twenty-six characters ok!!", long_guard,
       "G \ta path name much longer th\ttwenty-six characters ok!!\t" + std::string(32, 'g')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(link_row_text(c.kind, c.holds, c.path, c.title, c.guard), c.expected);
  }
}

TEST_F(LinkBrowserTest, ListsTheLinksLeavingTheSpaceWithTheirMarks) {
  // The kind comes from the place of the link: an anchor gives T, a rectangle G, and neither gives
  // a blank. The > mark tells whether the guard holds for the response "*", so "yes" and an empty
  // guard get it and "~yes" does not.
  link("S", "D", "yes", 0, 3, "walk");
  link("Other", "D", "", -1, 0, "elsewhere");
  link("S", "Other", "~yes", -1, 0, "pic", 0, Rect16{0, 0, 10, 10});
  link("S", "D", "", -1, 0, "caf\xE9");
  link("S", "D", "\"Chapter One", -1, 0, "");
  // Eight characters cover the kind, the mark, the tab and the start of the path, enough to tell
  // the rows apart.
  const auto texts = [](const std::vector<LinkRow>& rows) {
    std::vector<std::string> out;
    for (const LinkRow& row : rows) out.push_back(std::to_string(row.link) + " " + row.text.substr(0, 8));
    return out;
  };
  EXPECT_EQ(texts(rows()), (std::vector<std::string>{"0 T>\twalk ", "2 G \tpic  ", "3  >\tcaf\xE9 ", "4   \t     "}));
  EXPECT_EQ(rows()[2].text, " >\t" + pad("caf\xE9", 26) + "\t" + pad("D", 26) + "\t" + pad("", 32));

  // A quoted title holds for "*" once a space of that title is in the history.
  space("chapter one");
  visit("chapter one");
  EXPECT_EQ(rows()[3].text.substr(0, 2), " >");

  // Link 1 is marked but leaves another space, and link 2 is not marked, so 0 and 3 remain. A link
  // beyond the end of the marks counts as unmarked.
  const std::vector<uint8_t> marks = {1, 1, 0, 1};  // link 4 lies past the marks
  EXPECT_EQ(texts(rows(&marks)), (std::vector<std::string>{"0 T>\twalk ", "3  >\tcaf\xE9 "}));
  // A number that is no space gives an empty list, just as a space without outgoing links does.
  EXPECT_TRUE(link_browser_rows(document, 99, nullptr, reading.history, services).empty());
  EXPECT_TRUE(link_browser_rows(document, index_of("D"), nullptr, reading.history, services).empty());
}

TEST_F(LinkBrowserTest, ShowsAtMost255Rows) {
  for (int i = 0; i < 300; ++i) link("S", "D", "", -1, 0, "p" + std::to_string(i));
  const std::vector<LinkRow> listed = rows();
  ASSERT_EQ(listed.size(), 255u);
  // The first links are kept and the later ones left out: 255 rows end at link 254.
  EXPECT_EQ(listed.back().link, 254);
}

TEST(LinkBrowserButtonsTest, EnablesButtonsForTheSelection) {
  struct Case {
    int rows, selected;
    LinkBrowserButtons expected;
  };
  // The fourth button needs a row above the selection and the fifth a row below it; the first
  // three need only a valid selection. A selection equal to the number of rows is already out of
  // range.
  const Case cases[] = {
      {3, -1, {false, false, false, false, false}},
      {3, 0, {true, true, true, false, true}},
      {3, 1, {true, true, true, true, true}},
      {3, 2, {true, true, true, true, false}},
      {1, 0, {true, true, true, false, false}},
      {3, 3, {false, false, false, false, false}},
      {0, 0, {false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(link_browser_buttons(c.rows, c.selected), c.expected) << c.rows << " rows, selected " << c.selected;
  }
}

TEST_F(LinkBrowserTest, PromoteAndDemoteExchangeOnlyThisSpacesLinks) {
  link("S", "D", "", -1, 0, "L1");
  link("Other", "D", "", -1, 0, "L2");
  link("S", "Other", "", -1, 0, "L3");
  const std::string start = table();
  // The first row cannot go up, the last cannot go down, and row 5 does not exist. These return -1
  // and leave the links alone.
  EXPECT_EQ(promote_link(document.links, rows(), 0), -1);
  EXPECT_EQ(demote_link(document.links, rows(), 1), -1);
  EXPECT_EQ(promote_link(document.links, rows(), 5), -1);
  EXPECT_EQ(table(), start);

  // The rows of S are links 0 and 2, so moving row 1 up exchanges those two and leaves link 1,
  // from Other, in its place. The result is the row's new position, which lets the selection
  // follow it.
  EXPECT_EQ(promote_link(document.links, rows(), 1), 0);
  EXPECT_EQ(table(), "S>Other/L3[] Other>D/L2[] S>D/L1[]");
  EXPECT_TRUE(document.changed());
  EXPECT_EQ(demote_link(document.links, rows(), 0), 1);
  EXPECT_EQ(table(), start);
}

TEST_F(LinkBrowserTest, ReplaceKeepsTheRecordAndStoresTheStrings) {
  link("S", "D", "yes", 2, 4, "walk", 7);
  link("S", "Other", "", -1, 0, "next");
  LinkRecord before;
  ASSERT_EQ(document.links.read(0, &before, nullptr, nullptr), LinkReadStatus::Done);

  ASSERT_TRUE(replace_link(document.links, services, 0, "caf\xE9 " + std::string(70, 'x'), "no"));
  LinkRecord after;
  std::string path, guard;
  ASSERT_EQ(document.links.read(0, &after, &path, &guard), LinkReadStatus::Done);
  EXPECT_EQ(after, before);
  // The path is cut to 63 characters and translated to the stored set: "café " takes 5, which
  // leaves room for 58 of the 70 x's.
  EXPECT_EQ(path, CharacterSets::standard().to_stored("caf\xE9 " + std::string(58, 'x')));
  EXPECT_EQ(guard, "no");
  // The new strings differ in length from the old ones, so the strings of the link after it must
  // be shown to be intact.
  EXPECT_EQ(table().substr(table().find(" S>")), " S>Other/next[]");

  // A missing link is refused silently. Only the failure to get memory below warns the reader.
  EXPECT_FALSE(replace_link(document.links, services, 9, "x", "y"));
  EXPECT_TRUE(services.alerts.empty());
  const std::string kept = table();
  document.context.gate.fail_every_growth(true);
  // Long strings force the growth that is being refused. The old path and guard must survive
  // whole, not half replaced.
  EXPECT_FALSE(replace_link(document.links, services, 0, std::string(63, 'y'), std::string(195, 'z')));
  document.context.gate.fail_every_growth(false);
  EXPECT_EQ(table(), kept);
  EXPECT_EQ(services.alert_dump(), "Warning: Link: Out of memory.\n");
}

TEST(RenamePathTest, AsksWithTheCountAndItsPlural) {
  EXPECT_EQ(rename_path_question("walk", "stroll", 3), "Rename path <walk> to <stroll> (3 links)?");
  EXPECT_EQ(rename_path_question("walk", "stroll", 2), "Rename path <walk> to <stroll> (2 links)?");
  EXPECT_EQ(rename_path_question("walk", "", 1), "Rename path <walk> to <> (1 link)?");
}

TEST(RenamePathTest, IsEnabledWhenTheNameDiffersBeyondLetterCase) {
  const std::string stored_cafe = CharacterSets::standard().to_stored("caf\xE9");
  // The edited name is in the display set and the other in the stored set, so they can be compared
  // only after translation. É equals é here, but a plain e does not.
  const struct {
    std::string edited, stored;
    bool enabled;
  } cases[] = {
      {"walk", "walk", false}, {"WALK", "walk", false}, {"walks", "walk", true},
      {"", "", false},         {"CAF\xC9", stored_cafe, false}, {"cafe", stored_cafe, true},
  };
  for (const auto& c : cases) EXPECT_EQ(rename_path_enabled(c.edited, c.stored), c.enabled) << c.edited;
}

TEST_F(LinkBrowserTest, RenamesEveryLinkOfThePathOnYes) {
  link("S", "D", "g1", -1, 0, "walk");
  link("D", "Other", "g2", -1, 0, "walk");
  link("Other", "S", "", -1, 0, "Walk");  // another path
  link("S", "Other", "g3", -1, 0, "walk");

  // Link 1 only supplies the path name. The rename covers links 0, 1 and 3, from whatever space,
  // while "Walk" differs in case and is left out of the count.
  services.yes_no_answers = {false};
  EXPECT_EQ(rename_link_path(document.links, services, 1, "stroll"), 0);
  EXPECT_EQ(table(), "S>D/walk[g1] D>Other/walk[g2] Other>S/Walk[] S>Other/walk[g3]");

  services.yes_no_answers = {true};
  EXPECT_EQ(rename_link_path(document.links, services, 1, "stroll"), 3);
  EXPECT_EQ(table(), "S>D/stroll[g1] D>Other/stroll[g2] Other>S/Walk[] S>Other/stroll[g3]");

  services.yes_no_answers = {true};
  // The question shows the name as typed, but the link receives its stored form.
  EXPECT_EQ(rename_link_path(document.links, services, 2, "caf\xE9"), 1);
  EXPECT_EQ(services.questions, (std::vector<std::string>{"Rename path <walk> to <stroll> (3 links)?",
                                                          "Rename path <walk> to <stroll> (3 links)?",
                                                          "Rename path <Walk> to <caf\xE9> (1 link)?"}));
  std::string path;
  document.links.read(2, nullptr, &path, nullptr);
  EXPECT_EQ(path, CharacterSets::standard().to_stored("caf\xE9"));

  // A link that does not exist has no path to rename, so the reader is not asked.
  EXPECT_EQ(rename_link_path(document.links, services, 40, "x"), 0);
  EXPECT_EQ(services.questions.size(), 3u);

  services.yes_no_answers = {true};
  document.context.gate.fail_every_growth(true);
  // A failure after Yes returns -1, which keeps it apart from 0 for an answer of No or a missing
  // link.
  EXPECT_EQ(rename_link_path(document.links, services, 0, std::string(60, 'n')), -1);
  document.context.gate.fail_every_growth(false);
  EXPECT_EQ(services.alert_dump(), "Warning: Link: Out of memory.\n");
}

}  // namespace
}  // namespace qm
