/*
 * Checks the list of visited spaces: its byte layout, how it grows and sheds entries, its queries,
 * and the Back and history box commands that work on it. Most tests build a history from
 * one-letter titles with visits(), oldest first, then compare the remaining titles in the same
 * order. The gate of the history makes growth fail on demand, to show which entries survive. The
 * navigation tests drive the following object, which returns a move and changes the shared
 * history; the list of windows is kept by the test itself.
 */
#include "navigation/history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navigation/link_following.h"
#include "reading_fixture.h"

namespace qm {
namespace {

using testing::ReadingFixture;

class HistoryTest : public ReadingFixture {
 protected:
  void SetUp() override {
    ReadingFixture::SetUp();
    // These spaces must exist before a test visits them by title. The root, "Untitled", is not
    // made here.
    for (const char* t : {"P", "Q", "R", "S", "T"}) space(t);
  }
  void visits(const std::vector<std::string>& titles) {
    for (const std::string& t : titles) visit(t);
  }
};

TEST_F(HistoryTest, EntryIsSeventyFourLittleEndianBytes) {
  HistoryEntry entry;
  entry.space_id = 0x01020304;
  entry.space_creator = Creator::from("ANN");
  entry.visit_time = 0xA0B0C0D0;
  entry.set_title("Chapter \xE9");
  entry.reserved[31] = 0x77;
  uint8_t bytes[kHistoryEntrySize] = {};
  encode_history_entry(entry, bytes);

  std::vector<uint8_t> expected(kHistoryEntrySize, 0);
  // The id takes bytes 0 to 3, the creator 4 to 11 as a length byte and seven characters, and the
  // time 12 to 15. The title starts at 16 and has no length byte.
  const uint8_t head[] = {0x04, 0x03, 0x02, 0x01, 3, 'A', 'N', 'N', 0, 0, 0, 0, 0xD0, 0xC0, 0xB0, 0xA0,
                          'C',  'h',  'a',  'p',  't', 'e', 'r', ' ', 0xE9};
  std::copy(std::begin(head), std::end(head), expected.begin());
  // The title field is 26 bytes, so the reserved bytes start at 16 + 26 = 42 and the last of them
  // is 42 + 31 = 73. Filling that one proves the total size of 74.
  expected[73] = 0x77;
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + kHistoryEntrySize), expected);
  EXPECT_EQ(decode_history_entry(bytes), entry);

  // A title is kept to 25 characters and a zero.
  entry.set_title(std::string(40, 'x'));
  EXPECT_EQ(entry.title_text(), std::string(25, 'x'));
  EXPECT_EQ(entry.title[25], 0);
}

TEST_F(HistoryTest, AddVisitSkipsRepeatsAndTheRoot) {
  struct Case {
    std::vector<std::string> visits;
    std::string expected;
  };
  // Only a visit to the space that is already current is dropped. P may come again once Q lies
  // between.
  const std::vector<Case> cases = {
      {{"P", "Q", "P"}, "P Q P"},
      {{"P", "P"}, "P"},
      {{"P", "Untitled", "Q"}, "P Q"},  // the root
  };
  for (const Case& c : cases) {
    reading.history.make_empty(services);
    visits(c.visits);
    EXPECT_EQ(history(), c.expected);
  }
}

TEST_F(HistoryTest, EntryKeepsTheTitleAndTimeOfTheVisit) {
  services.clock = 1234;
  visit("P");
  // An entry copies the title at the time of the visit but finds its space by identity, which a
  // rename leaves alone. So the old title and the new space belong to the same entry.
  ASSERT_TRUE(rename_space(document, index_of("P"), "Renamed"));
  EXPECT_EQ(reading.history.entry(0).title_text(), "P");
  EXPECT_EQ(reading.history.entry(0).visit_time, 1234u);
  EXPECT_EQ(reading.history.entry(0).identity(), identity("Renamed"));
}

TEST_F(HistoryTest, CapacityRisesByTwentyFiveBeforeItFills) {
  History& h = reading.history;
  EXPECT_EQ(h.capacity(), 5);
  visits({"P", "Q", "R", "S"});
  EXPECT_EQ(h.capacity(), 5);
  visit("T");  // count 4 is capacity - 1
  EXPECT_EQ(h.capacity(), 30);
  EXPECT_EQ(h.count(), 5);
}

TEST_F(HistoryTest, FailedGrowthDropsTheOldest) {
  visits({"P", "Q", "R", "S"});
  // Four entries in a capacity of 5 make the next visit ask for growth. When that is refused, the
  // oldest entry gives up its place and the count stays at 4, so the visit after it meets the same
  // refusal and drops one more.
  reading.history.gate().fail_every_growth(true);
  visit("T");
  EXPECT_EQ(history(), "Q R S T");
  visit("P");
  EXPECT_EQ(history(), "R S T P");
  EXPECT_TRUE(reading.history.visited(identity("P")));
  EXPECT_FALSE(reading.history.visited(identity("Q")));
}

TEST_F(HistoryTest, StopsAtTheLargestCountAReadingFileHolds) {
  History& h = reading.history;
  // The titles alternate because a repeat of the current space would not be recorded, and the
  // count would stop at 1.
  for (int i = 0; i < kMaxHistoryEntries; ++i) visit(i % 2 == 0 ? "P" : "Q");
  ASSERT_EQ(h.count(), kMaxHistoryEntries);
  EXPECT_EQ(h.entry(0).title_text(), "P");
  visit("R");
  visit("S");
  EXPECT_EQ(h.count(), kMaxHistoryEntries);
  EXPECT_EQ(h.entry(0).title_text(), "P");  // P Q P ... lost its first two
  EXPECT_EQ(h.entry(1).title_text(), "Q");
  EXPECT_EQ(h.current()->title_text(), "S");
  EXPECT_EQ(h.entry(kMaxHistoryEntries - 2).title_text(), "R");
}

TEST_F(HistoryTest, ResetKeepsTheCurrentOrNothing) {
  visits({"P", "Q", "R"});
  reading.history.reset(true);
  EXPECT_EQ(history(), "R");
  EXPECT_FALSE(reading.history.visited(identity("P")));
  reading.history.reset(false);
  EXPECT_EQ(history(), "");
  // With no current entry there is nothing to keep, so this must not invent one.
  reading.history.reset(true);  // empty: nothing
  EXPECT_EQ(history(), "");
}

TEST_F(HistoryTest, VisitedRecentlyAndCurrent) {
  // The nine entries end in R S T R S T R, which leaves P and Q at positions 0 and 1, just outside
  // the recent seven.
  visits({"P", "Q", "R", "S", "T", "R", "S", "T", "R"});  // P and Q are not among the last 7
  History& h = reading.history;
  EXPECT_TRUE(h.visited(identity("P")));
  EXPECT_FALSE(h.recently_visited(identity("P")));
  EXPECT_FALSE(h.recently_visited(identity("Q")));
  EXPECT_TRUE(h.recently_visited(identity("S")));
  EXPECT_TRUE(h.is_current(identity("R")));
  EXPECT_FALSE(h.is_current(identity("T")));
  EXPECT_TRUE(h.visited_title("q"));
  // Only P is left. Both lookups must then miss Q, by identity and by title.
  h.truncate(1);
  EXPECT_FALSE(h.visited(identity("Q")));
  EXPECT_FALSE(h.visited_title("Q"));
}

TEST_F(HistoryTest, SetCapacityKeepsTheFirstEntries) {
  visits({"P", "Q", "R"});
  // Shrinking cuts from the end, so R is lost, and the larger capacity set afterwards does not
  // bring it back.
  ASSERT_TRUE(reading.history.set_capacity(2));
  EXPECT_EQ(history(), "P Q");
  ASSERT_TRUE(reading.history.set_capacity(40));
  EXPECT_EQ(reading.history.capacity(), 40);
  EXPECT_EQ(history(), "P Q");
  reading.history.gate().fail_growth(1);
  EXPECT_FALSE(reading.history.set_capacity(80));
  EXPECT_EQ(reading.history.capacity(), 40);
}

TEST_F(HistoryTest, MakeEmptyFailureIsReported) {
  visits({"P"});
  // Emptying also needs memory and can therefore fail. The caller gets false and the reader a
  // warning, but the old entries are gone all the same.
  reading.history.gate().fail_growth(1);
  EXPECT_FALSE(reading.history.make_empty(services));
  EXPECT_EQ(services.alert_dump(), "Warning: Reading history: Out of memory.\n");
  EXPECT_EQ(history(), "");
}

TEST_F(HistoryTest, BackFollowsKeepOpen) {
  struct Case {
    bool keep_open;
    std::vector<std::string> before;
    std::vector<std::string> shown;  // the space each Back goes to
    std::vector<std::string> after;  // the history after each Back
  };
  // With keep_open off, Back drops the current entry and leaves the target as the last one: P Q R
  // becomes P Q. With keep_open on, the target's entry goes too, leaving P. A single entry gives
  // nowhere to go back to and is kept.
  const std::vector<Case> cases = {
      {false, {"P", "Q", "R"}, {"Q", "P", "-"}, {"P Q", "P", "P"}},
      {true, {"P", "Q", "R"}, {"Q", "-"}, {"P", "P"}},
      {false, {}, {"-"}, {""}},  // an empty history stays empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keep_open);
    preferences.keep_open = c.keep_open;
    reading.history.make_empty(services);
    visits(c.before);
    std::vector<int16_t> windows = {c.before.empty() ? index_of("T") : index_of(c.before.back())};
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      Move move = following.back(windows, 0);
      EXPECT_EQ(title(move.space), c.shown[i]);
      EXPECT_EQ(history(), c.after[i]);
      // Back only reports where to go. The test has to put the new space into the window, or the
      // next Back would start from the wrong one.
      if (move.space >= 0) windows = {move.space};
    }
  }
}

TEST_F(HistoryTest, HistoryBoxVisitRewindAndClear) {
  preferences.keep_open = false;
  visits({"P", "Q", "R", "S", "T"});
  std::vector<int16_t> windows = {index_of("T")};

  // Rewinding to entry 1 cuts off what came after it, whereas visiting an entry adds a new visit
  // at the end. Clearing keeps the current entry.
  EXPECT_EQ(title(following.rewind(windows, 0, 1).space), "Q");
  EXPECT_EQ(history(), "P Q");

  windows = {index_of("Q")};
  EXPECT_EQ(title(following.visit_entry(windows, 0, 0).space), "P");
  EXPECT_EQ(history(), "P Q P");

  following.clear_history();
  EXPECT_EQ(history(), "P");
}

TEST_F(HistoryTest, HistoryBoxRowsLeaveOutDeletedSpaces) {
  visits({"P", "Q", "R"});
  ASSERT_TRUE(rename_space(document, index_of("R"), "R2"));
  ASSERT_TRUE(delete_space(document, index_of("Q"), false).done);
  std::vector<HistoryRow> rows = following.history_rows();
  ASSERT_EQ(rows.size(), 2u);
  // Rows carry the position in the history, not in the list: with Q deleted, R2 is still entry 2.
  // The title shown is the space's present one, not the one stored at the visit.
  EXPECT_EQ(rows[0], (HistoryRow{0, index_of("P"), "P"}));
  EXPECT_EQ(rows[1], (HistoryRow{2, index_of("R2"), "R2"}));
}

}  // namespace
}  // namespace qm
