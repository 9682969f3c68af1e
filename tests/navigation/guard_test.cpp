/*
 * Checks guard expressions against a response, the reading history and a scripted random source.
 * Each table row fixes those inputs and the expected result: the loop empties the history, visits
 * the row's titles, loads the numbers, evaluates, and may count the numbers used.
 * evaluate_display_guard takes a guard already in the display set, while evaluate_guard translates
 * a stored one first. History and services are shared by the rows, so they are set anew before
 * each evaluation.
 */
#include "navigation/guard.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "reading_fixture.h"

namespace qm {
namespace {

using testing::ReadingFixture;

class GuardTest : public ReadingFixture {};

struct GuardCase {
  const char* name;
  std::string guard;  // display set
  std::string response;
  std::vector<std::string> visited;  // titles of spaces in the history
  std::deque<int> random;            // numbers the random source gives
  bool expected;
  int draws = -1;  // random numbers used, when checked
};

TEST_F(GuardTest, EvaluatesTermsLeftToRight) {
  // A false term before & ends the whole guard, while a false term before | passes on to the rest.
  // With response "y", "no & x | y" stops false at "no" although y would match; "y & no | y" goes
  // on through "no" to the last term and is true. The chance rows sit on either side of 32767 / n:
  // about 10922 for 3, and 16383.5 for 2.
  const std::vector<GuardCase> cases = {
      {"empty guard", "", "anything", {}, {}, true},
      {"plain word matches exactly", "yes", "yes", {}, {}, true},
      {"plain word is case sensitive", "yes", "Yes", {}, {}, false},
      {"spaces around terms are dropped", "  yes  ", "yes", {}, {}, true},
      {"spaces inside the response count", "yes", " yes", {}, {}, false},
      {"no-break space equals space", "good\xA0" "day", "good day", {}, {}, true},
      {"space in guard equals no-break space in response", "good day", "good\xA0" "day", {}, {}, true},
      {"negation inverts", "~yes", "no", {}, {}, true},
      {"negation of the response", "~yes", "yes", {}, {}, false},
      {"or: second term decides", "red|blue", "blue", {}, {}, true},
      {"and then or without precedence", "red | blue & green", "blue", {}, {}, false},
      {"A & B | C is A & (B | C)", "no & x | y", "y", {}, {}, false},
      {"A & B | C true through C", "y & no | y", "y", {}, {}, true},
      {"dangling operator leaves an empty term", "yes &", "yes", {}, {}, true},
      {"star makes a plain term true", "yes", "*", {}, {}, true},
      {"star under negation", "~yes", "*", {}, {}, false},
      {"Textlink is always true", "Textlink", "whatever", {}, {}, true},
      {"Textlink is exact", "textlink", "whatever", {}, {}, false},
      {"reset mark term is true", "\xB4" "anything", "no", {}, {}, true},
      {"quoted title visited, any case", "\"Chapter One", "", {"chapter one"}, {}, true},
      {"quoted title cut at the closing mark", "\"Chapter One\" & yes", "yes", {"CHAPTER ONE"}, {}, true},
      {"quoted title not visited", "\"Chapter One", "", {"Chapter Two"}, {}, false},
      {"accented title compared in the display case", "\"\xC9t\xE9", "", {"\xE9t\xE9"}, {}, true},
      {"empty quoted title is false", "\"", "", {"x"}, {}, false},
      {"quoted title ignores star", "~\"Intro", "*", {}, {}, true},
      {"chance 1 in 3 hits on a low draw", "?(3)", "", {}, {10000}, true, 1},
      {"chance 1 in 3 misses on a higher draw", "?(3)", "", {}, {11000}, false, 1},
      {"?(1) counts as 1 in 2", "?(1)", "", {}, {16383}, true},
      {"?(1) misses on the upper half", "?(1)", "", {}, {16384}, false},
      {"number read with spaces and sign", "?( -7)", "", {}, {16383}, true},
      {"?3 without a bracket is never true", "?3", "", {}, {0}, false, 0},
      {"chance is drawn for each evaluated term", "?(3)|?(3)", "", {}, {20000, 0}, true, 2},
      {"and stops before a second draw", "?(3)&?(3)", "", {}, {20000, 0}, false, 1},
      {"huge chance number does not overflow", "?(99999999999)", "", {}, {0}, true},
  };
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(c.name);
    reading.history.make_empty(services);
    // Spaces made by earlier rows stay in the document. That is why a quoted title must be looked
    // up in the history: "Chapter One" already exists as a space when the row that expects it to
    // be unvisited runs.
    for (const std::string& title : c.visited) {
      int16_t index = space(title);
      reading.history.add_visit(document.spaces, document.spaces.record_at(index), services.now());
    }
    services.random_numbers = c.random;
    EXPECT_EQ(evaluate_display_guard(c.guard, c.response, reading.history, services), c.expected);
    if (c.draws >= 0) {
      // The row keeps its own copy of the numbers, so the difference in size is the count drawn.
      // For "?(3)&?(3)" two are given and one is left, hence 1.
      EXPECT_EQ(static_cast<int>(c.random.size() - services.random_numbers.size()), c.draws);
    }
  }
}

TEST_F(GuardTest, StoredGuardIsTranslatedOnceAndTheResponseNotAtAll) {
  // The stored set's é (0x8E) is the display set's é (0xE9): a clicked word arrives in the
  // display set and must match as it is.
  EXPECT_TRUE(evaluate_guard("caf\x8E", "caf\xE9", reading.history, services));
  // The guard becomes 0xE9 while the response stays 0x8E, so the two differ. Translating both
  // would make this match and break clicked words.
  EXPECT_FALSE(evaluate_guard("caf\x8E", "caf\x8E", reading.history, services));
  // The stored 0xA5 is the display reset mark.
  EXPECT_TRUE(evaluate_guard("\xA5" "x", "no", reading.history, services));
}

}  // namespace
}  // namespace qm
