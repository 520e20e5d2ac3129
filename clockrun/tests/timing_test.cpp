// Day numbers and elapsed times, against the calendar of the standard library.
#include "clockrun/timing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>

namespace clockrun {
namespace {

using namespace std::chrono;

TEST(ClockrunDayNumber, WorkedValues) {
  EXPECT_EQ(day_number(1, 1, 0), 0);          // 1 January 1980
  EXPECT_EQ(day_number(1, 3, 0), 60);         // 1 March 1980, after 29 February
  EXPECT_EQ(day_number(31, 12, 119), 43829);  // 31 December 2099
}

TEST(ClockrunDayNumber, EveryDayFrom1980To2099) {
  const sys_days epoch = year{1980} / January / 1;
  for (sys_days d = epoch; d <= sys_days{year{2099} / December / 31}; d += days{1}) {
    const year_month_day date{d};
    const auto years = static_cast<unsigned>(static_cast<int>(date.year()) - 1980);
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
  st.years = static_cast<std::uint8_t>(y - 1980);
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
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const elapsed_time t = elapsed_between(r.start, r.end);
    EXPECT_EQ(t.seconds, r.seconds);
    EXPECT_EQ(t.hundredths, r.hundredths);
  }
}

// Random pairs of instants from 1980 to 2099, the end after the start by up
// to a few years, against the difference of the two in hundredths.
TEST(ClockrunElapsed, MatchesTheCalendarDifference) {
  std::mt19937_64 rng(20240229);
  const auto first = sys_days{year{1980} / January / 1};
  const auto last = sys_days{year{2096} / January / 1};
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

}  // namespace
}  // namespace clockrun
