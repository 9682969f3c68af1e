/*
 * Converts between a count of seconds since 1904 and calendar fields by way of a day number
 * relative to 1970. The two civil-date helpers are inverses, and kEpochDays shifts between the two
 * starting points. Text is built from the broken-down parts, and the reverse conversion checks its
 * fields before calculating.
 */
#include "store/timestamp_text.h"

#include <cstdio>

namespace qm {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Days from 1970-01-01 back to 1904-01-01.
constexpr int64_t kEpochDays = -24107;

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t days_from_civil(int64_t year, int month, int day) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls last. For 1904-01-01 the year becomes 1903 and the result is -24107, the value of
  // kEpochDays.
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

void civil_from_days(int64_t days, int& year, int& month, int& day) {
  days += 719468;
  // Subtracting 146096 first makes the division round down for negative day numbers too.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t day_of_era = days - era * 146097;
  const int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t mp = (5 * day_of_year + 2) / 153;
  day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
}

int days_in_month(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

LocalTime timestamp_parts(uint32_t timestamp) {
  const int64_t days = timestamp / kSecondsPerDay;
  const int64_t rest = timestamp % kSecondsPerDay;
  LocalTime parts;
  civil_from_days(kEpochDays + days, parts.year, parts.month, parts.day);
  parts.hour = static_cast<int>(rest / 3600);
  parts.minute = static_cast<int>(rest / 60 % 60);
  parts.second = static_cast<int>(rest % 60);
  // Sunday counts as 0, so day 0 gives 5, Friday, and day 2 gives 0.
  parts.weekday = static_cast<int>((days + 5) % 7);  // 1904-01-01 was a Friday
  return parts;
}

std::optional<uint32_t> timestamp_of(int year, int month, int day, int hour, int minute, int second) {
  // The month is tested first because days_in_month uses it as an array index.
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
  const int64_t seconds = (days_from_civil(year, month, day) - kEpochDays) * kSecondsPerDay + hour * 3600 +
                          minute * 60 + second;
  // The sum is 64-bit, so moments before 1904 show up as negative and late ones as too large
  // instead of wrapping.
  if (seconds < 0 || seconds > int64_t{UINT32_MAX}) return std::nullopt;
  return static_cast<uint32_t>(seconds);
}

std::string timestamp_text(uint32_t timestamp) {
  const LocalTime t = timestamp_parts(timestamp);
  // Hours 0 and 12 both show as 12, and 13 shows as 1.
  const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
  char text[40];
  std::snprintf(text, sizeof text, "%d/%d/%04d %d:%02d %s", t.month, t.day, t.year, hour12, t.minute,
                t.hour < 12 ? "am" : "pm");
  return text;
}

}  // namespace qm
