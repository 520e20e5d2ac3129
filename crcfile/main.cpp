// crcfile: for each file named (after expanding list files and wildcard
// patterns), or for standard input, one line with the name, the checksum and
// the byte count.
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "crcfile/arguments.h"
#include "crcfile/host.h"
#include "crcfile/messages.h"
#include "crcfile/output.h"
#include "crcfile/tool.h"

namespace {

using namespace crcfile;

out_stream standard_output;
out_stream standard_error;

// The one way out: break requests are no longer recorded, standard output is
// written out, and the status becomes the exit status. Report lines that
// could not be written make a run that would end in 0 end in 1.
[[noreturn]] void finish(int status) {
  host::ignore_breaks();
  if (!out_flush(standard_output)) {
    out_format(standard_error, write_error_format, {program_name});
    if (status == 0)
      status = 1;
  }
  host::end_process(status);
}

// A break request recorded during the last read or write ends the run.
void check_break() {
  if (host::break_requested())
    finish(2);
}

[[noreturn]] void memory_overflow() {
  out_format(standard_error, memory_overflow_message);
  finish(1);
}

// Called by operator new when memory runs out. Ending here rather than
// throwing means no allocation can end the run by an exception, also where
// even the exception could not be allocated (a tight address-space limit).
void out_of_memory() {
  memory_overflow();
}

[[noreturn]] void print_usage(int status) {
  out_format(standard_error, usage_format, {program_name});
  finish(status);
}

void act_on(file_result result, std::string_view name) {
  switch (result) {
    case file_result::reported:
      return;
    case file_result::interrupted:
      finish(2);
    case file_result::read_failed:
      out_format(standard_error, read_error_format, {name});
      finish(1);
    case file_result::write_failed:
      finish(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  host::install_break_handler();
  out_open(standard_output, host::standard_output);
  out_open(standard_error, host::standard_error);
  standard_error.buffered = false;
  std::set_new_handler(out_of_memory);

  std::vector<std::string> args(argv + 1, argv + argc);
  if (!expand_arguments(args, host::read_list_file, host::find_files))
    memory_overflow();
  check_break();

  option_choice choice = take_option(args);
  if (choice.action == option_action::usage)
    print_usage(0);
  if (choice.action == option_action::invalid) {
    out_format(standard_error, invalid_option_format, {args[0]});
    print_usage(1);
  }

  int exit_status = 0;
  if (choice.first_file == args.size()) {
    act_on(
        checksum_file(standard_input_name, host::standard_input, choice.skip_cr, standard_output),
        standard_input_name);
  }
  for (std::size_t i = choice.first_file; i < args.size(); ++i) {
    int handle = host::open_input(args[i]);
    check_break();
    if (handle < 0) {
      out_format(standard_error, cant_open_format, {program_name, args[i]});
      check_break();
      exit_status |= 1;
      continue;
    }
    act_on(checksum_file(args[i], handle, choice.skip_cr, standard_output), args[i]);
  }
  finish(exit_status);
}
