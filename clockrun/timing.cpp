#include "clockrun/timing.h"

namespace clockrun {

namespace {

// January to November; February without its leap day, which day_number adds
// through years / 4.
constexpr std::int16_t days_in_month[11] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30};

}  // namespace

std::uint16_t day_number(unsigned day, unsigned month, unsigned years) {
  auto result = static_cast<std::uint16_t>(years * 365 + years / 4 + day);
  // years / 4 already counts the leap day of a leap year, which January and
  // February have not reached yet.
  if (years % 4 == 0 && month <= 2)
    result = static_cast<std::uint16_t>(result - 1);
  for (unsigned m = 1; m < month && m <= 11; ++m)
    result = static_cast<std::uint16_t>(result + days_in_month[m - 1]);
  return result;
}

elapsed_time elapsed_between(const clock_stamp& start, const clock_stamp& end) {
  auto seconds = static_cast<std::int16_t>(end.second - start.second);
  auto hundredths = static_cast<std::int16_t>(end.hundredths - start.hundredths);
  if (hundredths < 0) {
    hundredths = static_cast<std::int16_t>(hundredths + 100);
    seconds = static_cast<std::int16_t>(seconds - 1);
  }
  const auto days = static_cast<std::uint16_t>(day_number(end.day, end.month, end.years) -
                                               day_number(start.day, start.month, start.years));
  // Sums in 32-bit two's complement, formed in unsigned arithmetic so that
  // the wrap of a negative total is defined.
  std::uint32_t total = std::uint32_t{days} * 86400u;
  const auto minutes_and_seconds =
      static_cast<std::int16_t>((end.minute - start.minute) * 60 + seconds);
  total += static_cast<std::uint32_t>(static_cast<std::int32_t>(minutes_and_seconds));
  const std::int32_t hours = end.hour - start.hour;
  total += static_cast<std::uint32_t>(hours * 3600);
  return {total, hundredths};
}

}  // namespace clockrun
