// Every text crcfile writes, in one place. Each "%s" is filled in byte for byte
// (see out_format); each "\n" of a format goes out as CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace crcfile {

inline constexpr std::string_view program_name = "crcfile";
// The name under which standard input is reported.
inline constexpr std::string_view standard_input_name = "/dev/stdin";

// The name, the register in lowercase hexadecimal without leading zeros, the
// byte count in decimal; the numbers as number_text gives them.
inline constexpr std::string_view report_format = "%s\t%s\t%s\n";
// program_name
inline constexpr std::string_view usage_format = "usage: %s [-r] [file [file...]]\n";
// the whole first argument
inline constexpr std::string_view invalid_option_format = "invalid option %s\n";
// program_name, then the argument
inline constexpr std::string_view cant_open_format = "%s: can't open %s\n";
// the name; -1 is the one failure value a read gives
inline constexpr std::string_view read_error_format = "Error -1 reading %s\n";
inline constexpr std::string_view memory_overflow_message = "Memory overflow!\n";
// program_name; when report lines cannot be written to standard output
inline constexpr std::string_view write_error_format = "%s: can't write standard output\n";

// A number written out as digits, held in place so that printing it
// allocates nothing.
struct number_text {
  char digits[24];
  std::size_t length = 0;
  std::string_view view() const { return {digits, length}; }
};

// Lowercase hexadecimal without leading zeros ("0" for zero).
number_text hex_text(std::uint32_t value);
number_text decimal_text(std::int64_t value);

}  // namespace crcfile
