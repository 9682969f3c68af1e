// Timestamps shown as dates: the stored count of seconds since 1904-01-01 00:00:00 (local time,
// as the files hold it) broken down by plain calendar arithmetic, with no time zone or
// daylight rule between, and written with four-digit years. A shown date is never read back:
// a date of two-digit years would name two centuries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/services.h"

namespace qm {

// The calendar date and time of a timestamp (weekday included). Every timestamp has one:
// 0 is 1904-01-01 00:00:00, 4294967295 is 2040-02-06 06:28:15.
LocalTime timestamp_parts(uint32_t timestamp);

// The timestamp of a calendar date and time; nothing when a field lies outside its range
// (month 1-12, the month's days, hour 0-23, minute and second 0-59) or the moment lies
// outside what a timestamp can count.
std::optional<uint32_t> timestamp_of(int year, int month, int day, int hour, int minute, int second);

// The date fields' text: month/day/year hour:minute am|pm, "5/6/2031 2:07 pm"; midnight is
// "12:00 am" and noon "12:00 pm".
std::string timestamp_text(uint32_t timestamp);

}  // namespace qm
