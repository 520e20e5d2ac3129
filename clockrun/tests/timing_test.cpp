// Day numbers, stamps and elapsed times, against the calendar of the standard
// library.
#include "clockrun/timing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace clockrun {
namespace {

using namespace std::chrono;

TEST(ClockrunDayNumber, WorkedValues) {
  EXPECT_EQ(day_number(1, 1, 0), 0);          // 1 January 1980
  EXPECT_EQ(day_number(1, 3, 0), 60);         // 1 March 1980, after 29 February
  EXPECT_EQ(day_number(31, 12, 119), 43829);  // 31 December 2099
  EXPECT_EQ(day_number(28, 2, 120), 43888);   // 28 February 2100
  EXPECT_EQ(day_number(1, 3, 120), 43889);    // 1 March 2100: no 29 February
  EXPECT_EQ(day_number(31, 12, -1), -1);      // 31 December 1979
  EXPECT_EQ(day_number(1, 1, -10), -3652);    // 1 January 1970
  EXPECT_EQ(day_number(1, 3, 20), 7365);      // 1 March 2000, after 29 February
  EXPECT_EQ(day_number(1, 1, 256), 93502);    // 1 January 2236: a year beyond a byte
}

// Every day from 1900 (not a leap year) to 2400 (a leap year), across the
// epochs of the tool and of the host.
TEST(ClockrunDayNumber, EveryDayFrom1900To2400) {
  const sys_days epoch = year{1980} / January / 1;
  for (sys_days d = sys_days{year{1900} / January / 1}; d <= sys_days{year{2400} / December / 31};
       d += days{1}) {
    const year_month_day date{d};
    const auto years = static_cast<std::int32_t>(static_cast<int>(date.year()) - 1980);
    const auto expected = (d - epoch).count();
    const auto got =
        day_number(static_cast<unsigned>(date.day()), static_cast<unsigned>(date.month()), years);
    ASSERT_EQ(got, expected) << static_cast<int>(date.year()) << "-"
                             << static_cast<unsigned>(date.month()) << "-"
                             << static_cast<unsigned>(date.day());
  }
}

clock_stamp stamp(int y, int mo, int d, int h, int mi, int s, int hs) {
  clock_stamp st;
  st.years = y - 1980;
  st.month = static_cast<std::uint8_t>(mo);
  st.day = static_cast<std::uint8_t>(d);
  st.hour = static_cast<std::uint8_t>(h);
  st.minute = static_cast<std::uint8_t>(mi);
  st.second = static_cast<std::uint8_t>(s);
  st.hundredths = static_cast<std::uint8_t>(hs);
  return st;
}

TEST(ClockrunElapsed, Table) {
  struct row {
    const char* name;
    clock_stamp start;
    clock_stamp end;
    std::uint32_t seconds;
    int hundredths;
  };
  const row rows[] = {
      {"12 seconds 7 hundredths", stamp(2024, 5, 6, 10, 0, 0, 0), stamp(2024, 5, 6, 10, 0, 12, 7),
       12, 7},
      {"7 hundredths with a borrow", stamp(2024, 5, 6, 10, 0, 0, 95),
       stamp(2024, 5, 6, 10, 0, 1, 2), 0, 7},
      {"across midnight", stamp(2024, 5, 6, 23, 59, 59, 90), stamp(2024, 5, 7, 0, 0, 0, 10), 0, 20},
      {"28 February to 1 March, leap year", stamp(2024, 2, 28, 12, 0, 0, 0),
       stamp(2024, 3, 1, 12, 0, 0, 0), 2 * 86400, 0},
      {"28 February to 1 March, common year", stamp(2023, 2, 28, 12, 0, 0, 0),
       stamp(2023, 3, 1, 12, 0, 0, 0), 86400, 0},
      {"31 December to 1 January", stamp(1999, 12, 31, 23, 59, 59, 99),
       stamp(2000, 1, 1, 0, 0, 0, 1), 0, 2},
      {"an hour and a minute", stamp(2024, 5, 6, 9, 58, 30, 50), stamp(2024, 5, 6, 11, 0, 0, 0),
       3689, 50},
      {"no time at all", stamp(2024, 5, 6, 9, 0, 0, 0), stamp(2024, 5, 6, 9, 0, 0, 0), 0, 0},
      {"a clock set back one second wraps", stamp(2024, 5, 6, 9, 0, 1, 30),
       stamp(2024, 5, 6, 9, 0, 0, 30), 4294967295u, 0},
      {"28 February to 1 March 2100, not a leap year", stamp(2100, 2, 28, 23, 59, 59, 95),
       stamp(2100, 3, 1, 0, 0, 0, 5), 0, 10},
      {"28 February to 1 March 2000, a leap year", stamp(2000, 2, 28, 23, 59, 59, 95),
       stamp(2000, 2, 29, 0, 0, 0, 5), 0, 10},
      {"31 December 2099 to 1 January 2100", stamp(2099, 12, 31, 23, 59, 59, 95),
       stamp(2100, 1, 1, 0, 0, 0, 5), 0, 10},
      {"31 December 1979 to 1 January 1980", stamp(1979, 12, 31, 23, 59, 59, 95),
       stamp(1980, 1, 1, 0, 0, 0, 5), 0, 10},
      {"28 February to 1 March 1972, before 1980", stamp(1972, 2, 28, 12, 0, 0, 0),
       stamp(1972, 3, 1, 12, 0, 0, 0), 2 * 86400, 0},
      {"31 December 2235 to 1 January 2236, past a byte of years",
       stamp(2235, 12, 31, 23, 59, 59, 95), stamp(2236, 1, 1, 0, 0, 0, 5), 0, 10},
      {"28 February to 1 March 2240, a leap year", stamp(2240, 2, 28, 12, 0, 0, 0),
       stamp(2240, 3, 1, 12, 0, 0, 0), 2 * 86400, 0},
      {"a whole non-leap year 2100", stamp(2100, 1, 1, 0, 0, 0, 0), stamp(2101, 1, 1, 0, 0, 0, 0),
       365 * 86400, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const elapsed_time t = elapsed_between(r.start, r.end);
    EXPECT_EQ(t.seconds, r.seconds);
    EXPECT_EQ(t.hundredths, r.hundredths);
  }
}

// Random pairs of instants from 1970 to 2262 (the range of the host's
// realtime clock), the end after the start by up to a few years, against the
// difference of the two in hundredths.
TEST(ClockrunElapsed, MatchesTheCalendarDifference) {
  std::mt19937_64 rng(20240229);
  const auto first = sys_days{year{1970} / January / 1};
  const auto last = sys_days{year{2262} / January / 1};
  using hundredths = duration<std::int64_t, std::centi>;
  const auto span = duration_cast<hundredths>(last - first).count();
  std::uniform_int_distribution<std::int64_t> instant(0, span);
  std::uniform_int_distribution<std::int64_t> length(0, 3LL * 366 * 86400 * 100);
  auto to_stamp = [&](std::int64_t h) {
    const auto t = first + hundredths{h};
    const auto day = floor<days>(t);
    const year_month_day date{day};
    const hh_mm_ss<hundredths> time{t - day};
    return stamp(
        static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
        static_cast<int>(static_cast<unsigned>(date.day())), static_cast<int>(time.hours().count()),
        static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()),
        static_cast<int>(time.subseconds().count()));
  };
  for (int i = 0; i < 100000; ++i) {
    const std::int64_t start = instant(rng);
    const std::int64_t gap = length(rng) % (span - start + 1);
    const elapsed_time t = elapsed_between(to_stamp(start), to_stamp(start + gap));
    ASSERT_EQ(std::int64_t{t.seconds} * 100 + t.hundredths, gap) << "start " << start;
  }
}

// The stamp of an instant of the host's clock, against the calendar of the
// standard library: every field, for instants around the turns that matter.
TEST(ClockrunStamp, FieldsOfAnInstant) {
  struct row {
    const char* name;
    sys_days date;
    int hour, minute, second;
    long nanoseconds;
    int hundredths;
  };
  const row rows[] = {
      {"the host's epoch", year{1970} / January / 1, 0, 0, 0, 0, 0},
      {"the last instant of 1979", year{1979} / December / 31, 23, 59, 59, 999999999, 99},
      {"the tool's epoch", year{1980} / January / 1, 0, 0, 0, 0, 0},
      {"29 February 2000", year{2000} / February / 29, 12, 30, 45, 120000000, 12},
      {"28 February 2100", year{2100} / February / 28, 23, 59, 59, 990000000, 99},
      {"1 March 2100", year{2100} / March / 1, 0, 0, 0, 9999999, 0},
      {"31 December 2235", year{2235} / December / 31, 23, 59, 59, 0, 0},
      {"1 January 2236", year{2236} / January / 1, 0, 0, 1, 0, 0},
      {"near the end of the host's clock", year{2262} / April / 11, 23, 47, 16, 854775807, 85},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const auto seconds =
        (r.date - sys_days{}).count() * 86400LL + r.hour * 3600 + r.minute * 60 + r.second;
    const clock_stamp st = stamp_at(seconds, r.nanoseconds);
    const year_month_day date{r.date};
    EXPECT_EQ(st.years, static_cast<int>(date.year()) - 1980);
    EXPECT_EQ(st.month, static_cast<unsigned>(date.month()));
    EXPECT_EQ(st.day, static_cast<unsigned>(date.day()));
    EXPECT_EQ(st.weekday, weekday{r.date}.c_encoding());
    EXPECT_EQ(st.hour, r.hour);
    EXPECT_EQ(st.minute, r.minute);
    EXPECT_EQ(st.second, r.second);
    EXPECT_EQ(st.hundredths, r.hundredths);
  }
}

// "1969-12-31 w3 23:59:59.99": the date, the weekday and the time of a stamp.
std::string shown(const clock_stamp& st) {
  char text[64];
  std::snprintf(text, sizeof text, "%d-%02u-%02u w%u %02u:%02u:%02u.%02u", st.years + 1980,
                unsigned{st.month}, unsigned{st.day}, unsigned{st.weekday}, unsigned{st.hour},
                unsigned{st.minute}, unsigned{st.second}, unsigned{st.hundredths});
  return text;
}

// The same for a day of the standard library's calendar and a time of day.
std::string shown(sys_days d, unsigned hour, unsigned minute, unsigned second,
                  unsigned hundredths) {
  const year_month_day date{d};
  char text[64];
  std::snprintf(text, sizeof text, "%d-%02u-%02u w%u %02u:%02u:%02u.%02u",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), weekday{d}.c_encoding(), hour, minute, second,
                hundredths);
  return text;
}

// Every midnight from 1900 to 2100 and the last hundredth before it, against
// the calendar of the standard library. Before the host's epoch a midnight is
// an exact negative multiple of a day, which rounding down must leave as it
// is.
TEST(ClockrunStamp, EveryMidnightAndTheHundredthBefore) {
  for (sys_days d = sys_days{year{1900} / January / 1}; d <= sys_days{year{2100} / January / 1};
       d += days{1}) {
    const std::int64_t midnight = (d - sys_days{}).count() * 86400LL;
    ASSERT_EQ(shown(stamp_at(midnight, 0)), shown(d, 0, 0, 0, 0));
    ASSERT_EQ(shown(stamp_at(midnight - 1, 990000000)), shown(d - days{1}, 23, 59, 59, 99));
  }
}

// A run of 0.10 s taken from the host's clock at the turns where a year
// count or a leap-day rule would go wrong.
TEST(ClockrunStamp, ShortRunsAcrossTheTurns) {
  const sys_days turns[] = {
      year{1975} / June / 1,    year{1980} / January / 1, year{2000} / March / 1,
      year{2100} / March / 1,   year{2101} / January / 1, year{2200} / March / 1,
      year{2236} / January / 1, year{2240} / March / 1,
  };
  for (const sys_days turn : turns) {
    SCOPED_TRACE(static_cast<int>(year_month_day{turn}.year()));
    const std::int64_t at = (turn - sys_days{}).count() * 86400LL;
    const elapsed_time t = elapsed_between(stamp_at(at - 1, 950000000), stamp_at(at, 50000000));
    EXPECT_EQ(t.seconds, 0u);
    EXPECT_EQ(t.hundredths, 10);
  }
}

}  // namespace
}  // namespace clockrun
