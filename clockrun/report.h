// The report line, the return code word and the text form of the output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "clockrun/timing.h"

namespace clockrun {

// printf-style formatting into a string of any length, with every line
// feed of the format itself written as carriage return and line feed. The
// values are put in as they are: a line feed inside an argument or a name
// stays a bare line feed.
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The format with every line feed written as carriage return and line feed.
std::string with_crlf(std::string_view format);

// The report line, line end included, in the three pieces that are written
// one after another:
// time and program name; " " and the argument text (empty without
// arguments); the return-code part (or the bare line end for 0).
struct report_pieces {
  std::string time_and_name;
  std::string arguments;
  std::string ending;
};

report_pieces build_report(const elapsed_time& elapsed, const char* program_name,
                           bool has_arguments, std::string_view argument_text,
                           std::int16_t return_code);

// How the program ended, as the host tells it.
enum class end_kind {
  exited,       // `number` is its exit code
  interrupted,  // ended by the terminal interrupt; `number` is the signal
  signalled,    // ended by any other signal; `number` is the signal
  not_run,      // it could not be started
};

// The return code word: the exit code in the low byte and 0 in the high byte
// for a normal end; 128 + the signal in the low byte and 1 (the terminal
// interrupt) or 2 (any other signal) in the high byte; -1 when not run.
std::int16_t return_code_word(end_kind kind, int number);

// The tool's exit status for a return code word: its low eight bits.
inline int exit_status(int return_code) {
  return return_code & 0xff;
}

}  // namespace clockrun
