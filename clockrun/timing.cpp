#include "clockrun/timing.h"

namespace clockrun {

namespace {

// Division rounding towards minus infinity, for dates before the epochs.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// Days from 1 January 1970 (the host's epoch) to 1 January 1980.
constexpr std::int64_t days_1970_to_1980 = 3652;

// Days from 1 March of year 0 to 1 March of `year`, counting a leap day in
// every fourth year except the centuries not divisible by 400. Starting the
// year in March puts the leap day at its end.
constexpr std::int64_t days_to_march(std::int64_t year) {
  return year * 365 + floor_div(year, 4) - floor_div(year, 100) + floor_div(year, 400);
}

// Days from 1 March to the first of each month, March first.
constexpr int days_before_month[12] = {0, 31, 61, 92, 122, 153, 184, 214, 245, 275, 306, 337};

}  // namespace

std::int64_t day_number(unsigned day, unsigned month, std::int32_t years) {
  // January and February belong to the March-based year before.
  const std::int64_t year = std::int64_t{1980} + years - (month <= 2 ? 1 : 0);
  const unsigned from_march = month <= 2 ? month + 9 : month - 3;
  const std::int64_t days = days_to_march(year) + days_before_month[from_march] + day - 1;
  return days - days_to_march(1979) - 306;  // 1 January 1980 is 306 days after 1 March 1979
}

clock_stamp stamp_at(std::int64_t seconds, long nanoseconds) {
  const std::int64_t days = floor_div(seconds, 86400);
  const std::int64_t second_of_day = seconds - days * 86400;

  // The March-based year: the last one whose 1 March is not after the day.
  const std::int64_t since_march_0 = days - days_1970_to_1980 + days_to_march(1979) + 306;
  std::int64_t year = floor_div(since_march_0 * 400, 146097);
  while (days_to_march(year + 1) <= since_march_0)
    ++year;
  while (days_to_march(year) > since_march_0)
    --year;
  const auto day_of_year = static_cast<int>(since_march_0 - days_to_march(year));
  int from_march = 11;
  while (days_before_month[from_march] > day_of_year)
    --from_march;
  const int month = from_march < 10 ? from_march + 3 : from_march - 9;

  clock_stamp stamp;
  stamp.years = static_cast<std::int32_t>(year + (month <= 2 ? 1 : 0) - 1980);
  stamp.month = static_cast<std::uint8_t>(month);
  stamp.day = static_cast<std::uint8_t>(day_of_year - days_before_month[from_march] + 1);
  // 1 January 1970 was a Thursday.
  stamp.weekday = static_cast<std::uint8_t>(days + 4 - floor_div(days + 4, 7) * 7);
  stamp.hour = static_cast<std::uint8_t>(second_of_day / 3600);
  stamp.minute = static_cast<std::uint8_t>(second_of_day / 60 % 60);
  stamp.second = static_cast<std::uint8_t>(second_of_day % 60);
  stamp.hundredths = static_cast<std::uint8_t>(nanoseconds / 10000000L);
  return stamp;
}

elapsed_time elapsed_between(const clock_stamp& start, const clock_stamp& end) {
  int seconds = end.second - start.second;
  int hundredths = end.hundredths - start.hundredths;
  if (hundredths < 0) {
    hundredths += 100;
    seconds -= 1;
  }
  const std::int64_t days =
      day_number(end.day, end.month, end.years) - day_number(start.day, start.month, start.years);
  const std::int64_t total =
      days * 86400 + (end.hour - start.hour) * 3600 + (end.minute - start.minute) * 60 + seconds;
  // Modulo 2^32: a negative total wraps to a large unsigned one.
  return {static_cast<std::uint32_t>(static_cast<std::uint64_t>(total)), hundredths};
}

}  // namespace clockrun
