// Clock stamps and the elapsed time between two of them.
//
// The day numbers follow the Gregorian calendar for any year; the sum of the
// differences is taken modulo 2 to the power 32 and read as unsigned, so that
// an end before the start wraps. Nothing here knows where the stamps come
// from.
#pragma once

#include <cstdint>

namespace clockrun {

// One reading of the date and time of day.
struct clock_stamp {
  std::int32_t years = 0;       // years since 1980, negative before
  std::uint8_t month = 1;       // 1 to 12
  std::uint8_t day = 1;         // 1 to 31
  std::uint8_t weekday = 0;     // 0 is Sunday; kept, never used
  std::uint8_t hour = 0;        // 0 to 23
  std::uint8_t minute = 0;      // 0 to 59
  std::uint8_t second = 0;      // 0 to 59
  std::uint8_t hundredths = 0;  // 0 to 99
};

// Days from 1 January 1980 to the given date of the Gregorian calendar,
// negative before it: 1 January 1980 is 0, 1 March 1980 is 60, 31 December
// 2099 is 43829, 1 March 2100 is 43889 (2100 has no 29 February).
std::int64_t day_number(unsigned day, unsigned month, std::int32_t years);

// The stamp of the instant `seconds` + `nanoseconds` after 1 January 1970,
// 00:00 UTC (`seconds` may be negative; `nanoseconds` is 0 to 999999999).
clock_stamp stamp_at(std::int64_t seconds, long nanoseconds);

struct elapsed_time {
  std::uint32_t seconds = 0;  // the total modulo 2^32, read as unsigned
  int hundredths = 0;         // 0 to 99
};

// The time from `start` to `end`. An end before the start wraps the total
// (one second back gives 4294967295 seconds).
elapsed_time elapsed_between(const clock_stamp& start, const clock_stamp& end);

}  // namespace clockrun
