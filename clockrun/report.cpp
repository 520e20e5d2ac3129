/*
 * Builds the report's text and the return code word, and writes nothing itself. Line ends are
 * converted in the format before any value goes in, so a line feed inside a name or an argument
 * stays bare. build_report makes its three pieces through format_text and with_crlf, for the
 * caller to write in order. return_code_word packs the way the program ended into 16 bits.
 */
#include "clockrun/report.h"

#include <cstdarg>
#include <cstdio>

#include "clockrun/messages.h"

namespace clockrun {

std::string format_text(const char* format_with_lf, ...) {
  const std::string crlf = with_crlf(format_with_lf);
  const char* format = crlf.c_str();
  va_list args;
  va_start(args, format_with_lf);
  va_list again;
  // The measuring call uses up args, so the writing call needs its own copy.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  // A formatting failure (negative) and an empty result both return an empty string.
  if (length > 0) {
    // vsnprintf also writes a terminating zero, which the second resize cuts off.
    text.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<std::size_t>(length));
  }
  va_end(again);
  return text;
}

std::string with_crlf(std::string_view format) {
  std::string out;
  out.reserve(format.size() + 2);
  for (char c : format) {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

report_pieces build_report(const elapsed_time& elapsed, const char* program_name,
                           bool has_arguments, std::string_view argument_text,
                           std::int16_t return_code) {
  report_pieces pieces;
  const auto seconds = static_cast<unsigned long>(elapsed.seconds);
  pieces.time_and_name = format_text(
      elapsed.hundredths < 10 ? messages::time_and_name_below_ten : messages::time_and_name,
      seconds, elapsed.hundredths, program_name);
  if (has_arguments) {
    // A string_view need not end in the zero that %s relies on.
    const std::string text(argument_text);
    pieces.arguments = format_text(messages::arguments, text.c_str());
  }
  pieces.ending = return_code != 0 ? format_text(messages::return_code, return_code)
                                   : with_crlf(messages::line_end);
  return pieces;
}

std::int16_t return_code_word(end_kind kind, int number) {
  switch (kind) {
    case end_kind::exited:
      return static_cast<std::int16_t>(number & 0xff);
    case end_kind::interrupted:
      return static_cast<std::int16_t>(0x100 | ((128 + number) & 0xff));
    case end_kind::signalled:
      return static_cast<std::int16_t>(0x200 | ((128 + number) & 0xff));
    case end_kind::not_run:
      break;
  }
  return -1;
}

}  // namespace clockrun
