/*
 * Checks searching in two forms: find_text goes through the whole document and lists matching
 * spaces, while find_in_space gives the place of the first hit within one. The fixture's texts,
 * titles, keywords and margin notes overlap on purpose, so that each option changes the answer. A
 * large generated document is then used to hold the two forms against each other. The meter tests
 * record the progress calls made during a search.
 */
#include "navigation/find.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "reading_fixture.h"
#include "store/document_generator.h"

namespace qm {
namespace {

class FindTest : public testing::ReadingFixture {
 protected:
  // After the root at index 0 come Cats to Noted at 1 to 7, which fixes the order in the expected
  // lists. Empty gets a keyword and a note but no text, and the two notes differ in the case of
  // "secret".
  void SetUp() override {
    ReadingFixture::SetUp();
    space("Cats");
    give_text("Cats", "the cat sat");
    space("Dogs");
    give_text("Dogs", "a dog");
    space("Cat Tales");
    give_text("Cat Tales", "stories");
    space("Empty");
    space("Both");
    give_text("Both", "cat and dog");
    space("Caf\xE9");
    give_text("Caf\xE9", "le caf\xE9 cr\xE8me");
    space("Noted");
    give_text("Noted", "plain");
    keyword("pets", "Cats");
    keyword("pets", "Empty");
    ASSERT_EQ(reading.notes.save_note(services, identity("Noted"), "a Secret word"), NoteSaveResult::Saved);
    ASSERT_EQ(reading.notes.save_note(services, identity("Empty"), "secret too"), NoteSaveResult::Saved);
  }

  // The titles found, "A, B", or "nothing" when Find did nothing.
  std::string found(const FindOptions& options) {
    const auto matches = find_text(document, &reading.notes, options);
    if (!matches) return "nothing";
    std::string out;
    for (const FindMatch& m : *matches) {
      EXPECT_EQ(document.spaces.title_of(m.index), m.title);
      out += (out.empty() ? "" : ", ") + m.title;
    }
    return out;
  }
};

TEST_F(FindTest, ListsTheMatchingSpacesInIndexOrder) {
  struct Case {
    FindOptions options;
    std::string expected;
  };
  const int16_t pets = document.keywords.find("pets");
  // The options are query, keyword, ignore case, titles and margin notes, with -1 for no keyword.
  // An empty query does nothing by itself, but with a keyword it lists that keyword's spaces. For
  // "~cat", Cats and Both drop out because they contain the word, while the root and Empty have no
  // text to be tested.
  const Case cases[] = {
      {{"", -1, false, false, false}, "nothing"},
      {{"cat", -1, false, false, false}, "Cats, Both"},
      {{"cat&dog", -1, false, false, false}, "Both"},
      {{"cat|dog", -1, false, false, false}, "Cats, Dogs, Both"},
      {{"~cat", -1, false, false, false}, "Dogs, Cat Tales, Caf\xE9, Noted"},  // never Empty
      {{"Cat", -1, false, false, false}, ""},
      {{"Cat", -1, false, true, false}, "Cats, Cat Tales"},
      {{"cat", -1, true, false, false}, "Cats, Both"},
      {{"cat", -1, true, true, false}, "Cats, Cat Tales, Both"},
      {{"caf\xE9", -1, false, false, false}, "Caf\xE9"},       // accented query against stored text
      {{"CAF\xC9 CR\xC8ME", -1, true, false, false}, "Caf\xE9"},
      {{"caf\xC9", -1, true, false, false}, "Caf\xE9"},
      {{"Caf\xE9", -1, false, true, false}, "Caf\xE9"},        // the title, converted to display
      {{"Untitled", -1, false, true, false}, "Untitled"},     // the root has no text, but a title
      {{"Empty", -1, false, true, false}, "Empty"},           // an empty text: still its title
      {{"Empty", -1, false, false, false}, ""},               // but never its text
      {{"secret", -1, false, false, true}, "Empty"},          // and its note
      {{"", pets, false, false, false}, "Cats, Empty"},
      {{"cat", pets, false, false, false}, "Cats"},
      {{"dog", pets, false, false, false}, ""},
      {{"", 99, false, false, false}, ""},
      {{"Secret", -1, false, false, false}, ""},
      {{"Secret", -1, false, false, true}, "Noted"},
      {{"SECRET", -1, false, false, true}, ""},
      {{"SECRET", -1, true, false, true}, "Empty, Noted"},
      {{"plain&Secret", -1, false, false, true}, ""},         // each field is evaluated alone
  };
  for (const Case& c : cases) {
    EXPECT_EQ(found(c.options), c.expected) << "query '" << c.options.query << "' keyword " << c.options.keyword
                                            << " ignore " << c.options.ignore_case << " titles "
                                            << c.options.search_titles << " notes "
                                            << c.options.search_margin_notes;
  }
}

TEST_F(FindTest, SearchesNoNotesWithoutAReading) {
  // "Secret" stands in a margin note alone. Without the notes the search still runs and returns an
  // empty list, which differs from doing nothing.
  const auto matches = find_text(document, nullptr, {"Secret", -1, false, false, true});
  ASSERT_TRUE(matches);
  EXPECT_TRUE(matches->empty());
}

TEST_F(FindTest, MovesTheMeterEverySixteenthSpace) {
  for (int i = 0; i < 26; ++i) space("filler " + std::to_string(i));
  // The fixture's 8 spaces, root included, and the 26 fillers make 34. The meter should therefore
  // get its range, then 0, 16 and 32, and a final 0 that resets it.
  ASSERT_EQ(document.spaces.count(), 34);
  std::vector<std::string> meter;
  FindMeter recorder{[&](int n) { meter.push_back("range " + std::to_string(n)); },
                     [&](int n) { meter.push_back(std::to_string(n)); }};
  find_text(document, &reading.notes, {"cat", -1, false, false, false}, &recorder);
  EXPECT_EQ(meter, (std::vector<std::string>{"range 34", "0", "16", "32", "0"}));
}

// A document large enough to be searched on several threads gives the matches a search of one
// space at a time gives, in index order, and the meter moves only forward.
TEST_F(FindTest, ALargeDocumentGivesWhatASpaceAtATimeGives) {
  Document large{services, preferences};
  GeneratorSettings settings;
  settings.spaces = 20000;
  settings.links = 0;
  settings.keywords = 0;
  settings.text_bytes = 2000000;
  ASSERT_TRUE(generate_document(large, settings));
  std::vector<std::string> queries;
  for (int16_t from : {int16_t{7}, int16_t{12345}}) {
    const std::string text = large.spaces.title_of(from);  // a generated title's words are the texts' words
    // Takes the title's first word; a title without a blank is used whole.
    queries.push_back(text.substr(0, text.find(' ')));
  }
  // The queries avoid "~", because find_in_space reports no hit for a query that is true without a
  // word to point at, and the two forms would then disagree.
  queries.push_back(queries[0] + "|" + queries[1]);
  for (const std::string& query : queries) {
    SCOPED_TRACE(query);
    std::vector<int> positions;
    // No range callback is given here; the positions alone are recorded.
    FindMeter meter{nullptr, [&](int n) { positions.push_back(n); }};
    const auto matches = find_text(large, nullptr, {query, -1, false, false, false}, &meter);
    ASSERT_TRUE(matches);
    std::vector<int16_t> found;
    for (const FindMatch& m : *matches) found.push_back(m.index);
    std::vector<int16_t> one_at_a_time;
    for (int16_t i = 0; i < large.spaces.count(); ++i) {
      if (find_in_space(large, i, query, false)) one_at_a_time.push_back(i);
    }
    // Two empty lists would be equal as well, so the comparison needs at least one match to mean
    // something.
    EXPECT_FALSE(one_at_a_time.empty());
    EXPECT_EQ(found, one_at_a_time);
    // Must hold before the lines below, which take the last position and step back from the end.
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.back(), 0);
    // The last position is left out because it is the reset to 0, which would break the rising
    // order.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end() - 1));
  }
}

TEST_F(FindTest, FindsTheFirstHitInASpace) {
  struct Case {
    std::string title;
    std::string query;
    bool ignore_case;
    std::optional<FindHit> expected;
  };
  // A hit is a start and an end one past the last character: in "cat and dog", "dog" is 8 to 11.
  // With "cat&dog" the hit is that of the second term, while "cat|dog" stops at the first, 0 to 3.
  // A search that finds no place gives no value, even where the query is true.
  const Case cases[] = {
      {"Both", "dog", false, FindHit{8, 11}},
      {"Both", "DOG", true, FindHit{8, 11}},
      {"Both", "DOG", false, std::nullopt},
      {"Both", "cat|dog", false, FindHit{0, 3}},  // the end is the found term's, not the query's
      {"Both", "cat&dog", false, FindHit{8, 11}},
      {"Both", "zebra|dog", false, FindHit{8, 11}},  // the query's length would run past the text
      {"Both", "(cat)", false, FindHit{0, 3}},
      {"Both", "~zebra", false, std::nullopt},    // true, but nothing to point at
      {"Caf\xE9", "cr\xE8me", false, FindHit{8, 13}},
      {"Empty", "", false, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find_in_space(document, index_of(c.title), c.query, c.ignore_case), c.expected)
        << c.title << " " << c.query;
  }
  // An index past the last space or below zero gives no hit.
  EXPECT_EQ(find_in_space(document, 99, "cat", false), std::nullopt);
  EXPECT_EQ(find_in_space(document, -1, "cat", false), std::nullopt);
}

}  // namespace
}  // namespace qm
