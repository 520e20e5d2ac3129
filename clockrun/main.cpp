// clockrun: runs one program with its arguments and reports on standard error
// how long it took and what it returned.
//
//   clockrun [-2[+][stderrfile]] cmd args
//
// The report line is the elapsed time in seconds and hundredths, a tab, the
// program name as run, its arguments and, when it is not 0, the return code.
// The tool ends with the low eight bits of that return code.

#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "clockrun/command_line.h"
#include "clockrun/host.h"
#include "clockrun/messages.h"
#include "clockrun/output.h"
#include "clockrun/report.h"
#include "clockrun/timing.h"

namespace clockrun {
namespace {

char program_path[host::path_limit];

// The return code the tool ends with when memory runs out: until the program
// has returned it could not be run (-1, status 255); after that the report
// could not be written, so it is the program's, or 1 for one that succeeded.
std::int16_t out_of_memory_code = return_code_word(end_kind::not_run, 0);

// Called by operator new when memory runs out: the tool ends here rather
// than by an exception, and writes nothing that would need memory.
void out_of_memory() {
  end_tool(out_of_memory_code);
}

[[noreturn]] void usage_exit() {
  write_error_output(with_crlf(messages::usage));
  end_tool(1);
}

[[noreturn]] void cant_open_exit(const char* name) {
  write_error_output(format_text(messages::cant_open, name));
  end_tool(127);
}

// The -2 option on word 1: points handle 2 at the named file (appended to or
// created) or, with no name, at standard output, and drops the word.
void apply_option(std::vector<const char*>& words) {
  const stderr_option option = parse_option(words.size() > 1 ? words[1] : nullptr);
  if (option.kind == option_kind::none)
    return;
  if (option.kind == option_kind::bad)
    usage_exit();
  if (option.file_name.empty()) {
    host::duplicate_onto(1, 2);
  } else {
    const char* name = option.file_name.data();
    int handle = option.append ? host::open_for_appending(name) : -1;
    if (handle == -1)
      handle = option.append ? host::create_for_appending(name) : host::create_file(name);
    // Ctrl-C while the open waited for the reader of a named pipe.
    if (handle == host::interrupted)
      end_tool(2);
    if (handle < 0)
      cant_open_exit(name);
    // Writes go to the end in any case; this puts there the position that a
    // program asking for it sees.
    if (option.append)
      host::seek_to_end(handle);
    host::duplicate_onto(handle, 2);
    // When handle 2 was closed at start the file was opened onto it: keep it.
    if (handle != 2)
      host::close_handle(handle);
  }
  words.erase(words.begin() + 1);
}

// The name the program is run under: as typed, or as completed in
// program_path; ends the tool when there is no such file.
const char* program_to_run(const char* typed) {
  switch (find_program(typed, host::environment(), program_path, host::is_candidate)) {
    case found_as::typed:
      return typed;
    case found_as::program_path:
      return program_path;
    case found_as::nowhere:
      break;
  }
  cant_open_exit(typed);
}

// The longest wait for a tick: a little over one hundredth of a second.
constexpr std::int64_t tick_wait_limit = 11000000;  // nanoseconds

// Reads the clock until its hundredths differ from `reference`, so that the
// run starts just after a tick and the report counts whole hundredths of the
// run itself. A clock that stands still ends the wait after tick_wait_limit;
// the start is then a reading taken after that limit, never one from before
// a stall of the tool.
void wait_for_tick(const clock_stamp& reference, clock_stamp& start) {
  const std::int64_t give_up = host::steady_nanoseconds() + tick_wait_limit;
  for (;;) {
    const bool last = host::steady_nanoseconds() >= give_up;
    host::read_clock(start);
    if (start.hundredths != reference.hundredths || last)
      return;
  }
}

void write_report(const report_pieces& report) {
  write_error_output(report.time_and_name);
  if (!report.arguments.empty())
    write_error_output(report.arguments);
  write_error_output(report.ending);
}

}  // namespace
}  // namespace clockrun

int main(int argc, char** argv) {
  using namespace clockrun;
  std::set_new_handler(out_of_memory);
  host::take_signals();

  // Word 0 is the tool's own name and is never used.
  std::vector<const char*> words(argv, argv + argc);
  apply_option(words);
  if (words.size() < 2)
    usage_exit();

  const char* program = program_to_run(words[1]);
  const std::span<const char* const> args(words.begin() + 2, words.end());
  const bool has_arguments = !args.empty();
  const std::string text = argument_text(args);

  // The program gets its name as run, then its words intact.
  std::vector<char*> program_args;
  program_args.push_back(const_cast<char*>(program));
  for (const char* word : args)
    program_args.push_back(const_cast<char*>(word));
  program_args.push_back(nullptr);

  clock_stamp reference;
  clock_stamp start;
  host::read_clock(reference);
  wait_for_tick(reference, start);
  const std::int16_t return_code = host::run_program(program, program_args.data());
  clock_stamp end;
  host::read_clock(end);
  out_of_memory_code = exit_status(return_code) != 0 ? return_code : std::int16_t{1};

  write_report(
      build_report(elapsed_between(start, end), program, has_arguments, text, return_code));
  end_tool(return_code);
}
