#include "navigation/query.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "store/character_sets.h"

namespace qm {
namespace {

std::span<const uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(TermSearchTest, FindsTheLeftmostOccurrence) {
  struct Case {
    std::string text;
    std::string term;
    int32_t expected;
  };
  const Case cases[] = {
      {"baa", "aa", 1},             // a shift by matched characters plus one passes over this
      {"aaab", "ab", 2},
      {"abcabd", "abd", 3},
      {"xxabcabcab", "abcab", 2},
      {"aaaa", "aaa", 0},
      {"hello", "hello", 0},
      {"hello", "o", 4},
      {"hello", "z", -1},
      {"hell", "hello", -1},        // longer than the text
      {"", "a", -1},
      {"abc", "", 0},
      {"the cat sat", "cat ", 4},    // spaces belong to the term
      {std::string("a\0b", 3), std::string("\0b", 2), 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TermSearch(c.term, identity_map()).find(bytes_of(c.text)), c.expected)
        << "'" << c.term << "' in '" << c.text << "'";
  }
}

TEST(TermSearchTest, AgreesWithAPlainScanOverRandomTexts) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> letter(0, 2);
  std::uniform_int_distribution<int> length(0, 12);
  // Texts long enough to be searched many bytes at a time as well as short ones.
  std::uniform_int_distribution<int> text_length(0, 80);
  for (int round = 0; round < 5000; ++round) {
    std::string text, term;
    for (int n = text_length(random); n > 0; --n) text += static_cast<char>('a' + letter(random));
    for (int n = 1 + length(random) / 3; n > 0; --n) term += static_cast<char>('a' + letter(random));
    const std::size_t plain = text.find(term);
    const int32_t expected = plain == std::string::npos ? -1 : static_cast<int32_t>(plain);
    ASSERT_EQ(TermSearch(term, identity_map()).find(bytes_of(text)), expected) << term << " in " << text;
    // Through a map that is not one-to-one (upper case) over a mixed-case copy.
    std::string mixed = text;
    for (std::size_t i = 0; i < mixed.size(); i += 2) mixed[i] = static_cast<char>(mixed[i] - 'a' + 'A');
    ASSERT_EQ(TermSearch(display_upper(term), display_upper_map()).find(bytes_of(mixed)), expected)
        << term << " in " << mixed;
  }
}

TEST(TermSearchTest, ComparesStoredTextsInTheDisplaySet) {
  // "café" stored: the stored set holds é as 0x8E, the display set as 0xE9.
  const std::string stored = CharacterSets::standard().to_stored("le caf\xE9 cr\xE8me");
  ASSERT_NE(stored, "le caf\xE9 cr\xE8me");
  struct Case {
    std::string term;
    const ByteMap* map;
    int32_t expected;
  };
  const Case cases[] = {
      {"caf\xE9", &stored_to_display_map(), 3},
      {"caf\xE9", &identity_map(), -1},  // the display bytes are not what is stored
      {"CAF\xC9", &stored_to_display_upper_map(), 3},
      {"CR\xC8ME", &stored_to_display_upper_map(), 8},
      {"caf\xE9", &stored_to_display_upper_map(), -1},  // the term must be upper-cased too
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TermSearch(c.term, *c.map).find(bytes_of(stored)), c.expected) << c.term;
  }
}

TEST(QueryTest, ReadsTermsOperatorsAndGroups) {
  const struct {
    std::string query;
    std::string dump;
  } cases[] = {
      {"cat&dog", "[cat]&[dog]"},
      {"cat & dog", "[cat ]&[ dog]"},
      {"~(a|b)", "~([a]|[b])"},
      {"(a|(b&c))d", "([a]|([b]&[c]))[d]"},
      {"x&(a|b", "[x]&([a]|[b])"},  // an unmatched "(" makes the rest a group
      {"a)b", "[a)b]"},             // ")" alone is part of a term
      {"(a))", "([a])[)]"},
      {"&|~", "&|~"},
      {"()", "()"},
  };
  for (const auto& c : cases) EXPECT_EQ(Query(c.query).dump(), c.dump) << c.query;
}

TEST(QueryTest, EvaluatesLeftToRightWithoutPrecedence) {
  struct Case {
    std::string text;
    std::string query;
    QueryResult expected;
  };
  const Case cases[] = {
      {"catdog", "cat&dog", {true, 3}},
      {"catdog", "cat & dog", {false, -1}},
      {"cat and dog", "cat & dog", {true, 7}},
      {"a", "a|b&c", {true, 0}},        // "|" ends with true when a is found
      {"bc", "a|b&c", {true, 1}},
      {"c", "a&b|c", {false, -1}},      // "&" ends with false when a is not found
      {"ab", "a&b|c", {true, 1}},
      {"b", "~a", {true, -1}},          // true, but no term was found
      {"a", "~a", {false, -1}},
      {"c", "~(a|b)", {true, -1}},
      {"xb", "~(a|b)", {false, -1}},
      {"xb", "x&(a|b", {true, 1}},
      {"a", "zz(a)", {true, 0}},        // a group right after a term replaces its value
      {"zz", "zz(a)", {false, -1}},
      {"a)", "a)", {true, 0}},
      {"a", "a)", {false, -1}},
      {"a", "&a", {false, -1}},         // nothing is true before the first "&"
      {"ab", "b|a", {true, 1}},         // the hit is the last term found
      {"ba", "a&b", {true, 0}},
      {"blue", "red|blue&green", {false, -1}},
      {"Cat", "cat", {false, -1}},
      {"anything", "", {false, -1}},
      {"anything", "()", {false, -1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(evaluate_query(c.text, c.query), c.expected) << "'" << c.query << "' over '" << c.text << "'";
  }
}

// Groups are read and evaluated without recursion: a query nested far deeper than any person
// types (as a script may pass to qmw find) is still read whole, in one pass.
TEST(QueryTest, ReadsGroupsNestedAsDeepAsTheQueryGoes) {
  constexpr std::size_t kDepth = 100000;
  const std::string open(kDepth, '(');
  const std::string close(kDepth, ')');
  struct Case {
    std::string query;
    std::string text;
    QueryResult expected;
  };
  const Case cases[] = {
      {open + "a" + close, "xa", {true, 1}},
      {open + "a" + close, "b", {false, -1}},
      {open + "a", "xa", {true, 1}},               // unmatched: every group runs to the end
      {"~" + open + "a" + close + ")b", ")b", {true, 0}},  // after the last group, ")b" is a term
      {open + "~a|b" + close, "b", {true, -1}},
      {open + "a&b" + close, "b", {false, -1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Query(c.query).evaluate(c.text), c.expected) << c.query.substr(kDepth - 2, 12);
  }
  const std::string deep(5, '(');
  EXPECT_EQ(Query(deep + "a|b))c").dump(), "((((([a]|[b]))[c])))");
}

TEST(QueryTest, CutsATermAt255Characters) {
  const std::string text(255, 'x');
  EXPECT_TRUE(evaluate_query(text, std::string(300, 'x')).value);
  EXPECT_TRUE(evaluate_query(text, std::string(255, 'x') + "y").value);  // the rest of the run is dropped
  EXPECT_FALSE(evaluate_query(text, std::string(254, 'x') + "y").value);
  EXPECT_EQ(Query(std::string(300, 'x')).length(), 300u);
}

}  // namespace
}  // namespace qm
