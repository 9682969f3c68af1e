// Timestamps broken down by calendar arithmetic alone: the ends of the range, leap days and
// the turn of the centuries, and the date fields' text with its four-digit year.
#include "store/timestamp_text.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(TimestampText, BreaksDownByArithmeticAcrossTheWholeRange) {
  // Weekdays count from Sunday as 0: 1 January 1904, a Friday, is 5, and 59 days later (5 + 59) %
  // 7 gives 1, Monday.
  struct Row {
    uint32_t timestamp;
    int year, month, day, hour, minute, second, weekday;
    const char* text;
  };
  const Row rows[] = {
      {0, 1904, 1, 1, 0, 0, 0, 5, "1/1/1904 12:00 am"},
      {59 * 86400, 1904, 2, 29, 0, 0, 0, 1, "2/29/1904 12:00 am"},  // 1904 is a leap year
      {kSecondsFrom1904To1970, 1970, 1, 1, 0, 0, 0, 4, "1/1/1970 12:00 am"},
      // 1999-12-31 23:59:59 and the second after: the year the two-digit forms confuse.
      {3029529599u, 1999, 12, 31, 23, 59, 59, 5, "12/31/1999 11:59 pm"},
      {3029529600u, 2000, 1, 1, 0, 0, 0, 6, "1/1/2000 12:00 am"},
      {3029529600u + 59 * 86400 + 12 * 3600 + 5 * 60, 2000, 2, 29, 12, 5, 0, 2, "2/29/2000 12:05 pm"},
      {4294967295u, 2040, 2, 6, 6, 28, 15, 1, "2/6/2040 6:28 am"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const LocalTime t = timestamp_parts(row.timestamp);
    EXPECT_EQ(t.year, row.year);
    EXPECT_EQ(t.month, row.month);
    EXPECT_EQ(t.day, row.day);
    EXPECT_EQ(t.hour, row.hour);
    EXPECT_EQ(t.minute, row.minute);
    EXPECT_EQ(t.second, row.second);
    EXPECT_EQ(t.weekday, row.weekday);
    EXPECT_EQ(timestamp_text(row.timestamp), row.text);
    // The inverse must give back the exact second, so each row checks both directions. The last
    // row is the largest 32-bit value: 49710 whole days and 23295 seconds, which is 6:28:15.
    EXPECT_EQ(timestamp_of(row.year, row.month, row.day, row.hour, row.minute, row.second), row.timestamp);
  }
}

TEST(TimestampText, EveryDayOfTheRangeComesBackToItsTimestamp) {
  for (uint32_t day = 0; day <= 4294967295u / 86400; ++day) {
    // 43261 is 12 * 3600 + 61, chosen so that hour, minute and second are all nonzero and a
    // dropped field shows.
    const uint32_t timestamp = day * 86400 + 43261;  // 12:01:01
    const LocalTime t = timestamp_parts(timestamp);
    // ASSERT ends the test at the first mismatch; otherwise one slip in the calendar could report
    // thousands of days.
    ASSERT_EQ(timestamp_of(t.year, t.month, t.day, t.hour, t.minute, t.second), timestamp) << day;
  }
}

TEST(TimestampText, RefusesFieldsOutOfRangeAndMomentsATimestampCannotCount) {
  struct Row {
    int year, month, day, hour, minute, second;
  };
  // The first two rows lie one second outside either end of the range. 2001 has no 29 February,
  // and 1900 fails twice, being no leap year and too early. The others each put a single field
  // just past its limit, such as 31 April or hour 24.
  for (const Row& row : {Row{1903, 12, 31, 23, 59, 59}, Row{2040, 2, 6, 6, 28, 16}, Row{2001, 2, 29, 0, 0, 0},
                         Row{1900, 2, 29, 0, 0, 0}, Row{2000, 13, 1, 0, 0, 0}, Row{2000, 0, 1, 0, 0, 0},
                         Row{2000, 4, 31, 0, 0, 0}, Row{2000, 1, 1, 24, 0, 0}, Row{2000, 1, 1, 0, 60, 0},
                         Row{2000, 1, 1, 0, 0, 60}, Row{2000, 1, 0, 0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << row.year << "-" << row.month << "-" << row.day << " " << row.hour << ":"
                                    << row.minute << ":" << row.second);
    EXPECT_EQ(timestamp_of(row.year, row.month, row.day, row.hour, row.minute, row.second), std::nullopt);
  }
}

}  // namespace
}  // namespace qm
