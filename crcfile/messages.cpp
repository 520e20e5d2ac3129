/*
 * Turns numbers into digits inside a fixed array, with no allocation.
 */
#include "crcfile/messages.h"

#include <charconv>

namespace crcfile {
namespace {

template <typename Number>
number_text to_text(Number value, int base) {
  // The longest result, the lowest 64-bit value in decimal, takes 20 characters, so 24 are enough.
  number_text text;
  auto end = std::to_chars(text.digits, text.digits + sizeof text.digits, value, base).ptr;
  text.length = static_cast<std::size_t>(end - text.digits);
  return text;
}

}  // namespace

number_text hex_text(std::uint32_t value) {
  return to_text(value, 16);
}

number_text decimal_text(std::int64_t value) {
  return to_text(value, 10);
}

}  // namespace crcfile
