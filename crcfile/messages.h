// Every text crcfile writes, in one place. Each "\n" goes out as CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace crcfile {

inline constexpr std::string_view program_name = "crcfile";
// The name under which standard input is reported.
inline constexpr std::string_view standard_input_name = "/dev/stdin";

// "%s\t%lx\t%ld\n": the name, the register in lowercase hexadecimal without
// leading zeros, the byte count in decimal.
std::string report_line(std::string_view name, std::uint32_t reg, std::int64_t byte_count);
// "usage: %s [-r] [file [file...]]\n"
std::string usage_message();
// "invalid option %s\n"
std::string invalid_option_message(std::string_view argument);
// "%s: can't open %s\n"
std::string cant_open_message(std::string_view argument);
// "Error %d reading %s\n" with the failure value -1
std::string read_error_message(std::string_view name);
inline constexpr std::string_view memory_overflow_message = "Memory overflow!\n";
// When report lines cannot be written to standard output.
inline constexpr std::string_view write_error_message = "crcfile: can't write standard output\n";

}  // namespace crcfile
