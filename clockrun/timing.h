// Clock stamps and the elapsed time between two of them.
//
// The arithmetic keeps the widths of the original tool: 16-bit differences of
// the fields, a 16-bit day number and a 32-bit total read as unsigned. It
// knows nothing of where the stamps come from.
#pragma once

#include <cstdint>

namespace clockrun {

// One reading of the date and time of day.
struct clock_stamp {
  std::uint8_t years = 0;       // years since 1980, modulo 256
  std::uint8_t month = 1;       // 1 to 12
  std::uint8_t day = 1;         // 1 to 31
  std::uint8_t weekday = 0;     // 0 is Sunday; kept, never used
  std::uint8_t hour = 0;        // 0 to 23
  std::uint8_t minute = 0;      // 0 to 59
  std::uint8_t second = 0;      // 0 to 59
  std::uint8_t hundredths = 0;  // 0 to 99
};

// Days from 1 January 1980 to the given date, in 16-bit arithmetic. Every
// year divisible by 4 is a leap year, which holds from 1980 to 2099.
// 1 January 1980 is 0, 1 March 1980 is 60, 31 December 2099 is 43829.
std::uint16_t day_number(unsigned day, unsigned month, unsigned years);

struct elapsed_time {
  std::uint32_t seconds = 0;  // the 32-bit total, read as unsigned
  int hundredths = 0;         // 0 to 99
};

// The time from `start` to `end`. An end before the start wraps the total
// (one second back gives 4294967295 seconds).
elapsed_time elapsed_between(const clock_stamp& start, const clock_stamp& end);

}  // namespace clockrun
