#include "crcfile/messages.h"

#include <charconv>

namespace crcfile {
namespace {

template <typename Number>
void append_number(std::string& text, Number value, int base) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, value, base).ptr;
  text.append(digits, end);
}

}  // namespace

std::string report_line(std::string_view name, std::uint32_t reg, std::int64_t byte_count) {
  std::string line(name);
  line += '\t';
  append_number(line, reg, 16);
  line += '\t';
  append_number(line, byte_count, 10);
  line += '\n';
  return line;
}

std::string usage_message() {
  return "usage: " + std::string(program_name) + " [-r] [file [file...]]\n";
}

std::string invalid_option_message(std::string_view argument) {
  return "invalid option " + std::string(argument) + "\n";
}

std::string cant_open_message(std::string_view argument) {
  return std::string(program_name) + ": can't open " + std::string(argument) + "\n";
}

std::string read_error_message(std::string_view name) {
  return "Error -1 reading " + std::string(name) + "\n";
}

}  // namespace crcfile
