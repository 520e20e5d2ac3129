#include "clockrun/output.h"

#include <cstddef>

#include "clockrun/host.h"
#include "clockrun/report.h"

namespace clockrun {

namespace {

constexpr int error_handle = 2;
constexpr std::size_t buffer_size = 4096;

struct error_stream {
  bool decided = false;  // whether the handle has been looked at yet
  bool terminal = false;
  bool ending = false;  // in the exit path: breaks are no longer acted on
  bool lost = false;    // some output could not be written
  std::size_t filled = 0;
  char buffer[buffer_size];
};

error_stream stream;

void write_through(const char* data, std::size_t size) {
  if (!host::write_handle(error_handle, data, size))
    stream.lost = true;
}

void flush() {
  if (stream.filled == 0)
    return;
  const std::size_t size = stream.filled;
  stream.filled = 0;
  write_through(stream.buffer, size);
}

}  // namespace

void write_error_output(std::string_view text) {
  if (!stream.decided) {
    stream.terminal = host::is_terminal(error_handle);
    stream.decided = true;
  }
  if (stream.terminal) {
    write_through(text.data(), text.size());
    if (host::take_break_request() && !stream.ending)
      end_tool(2);
    return;
  }
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t room = buffer_size - stream.filled;
    const std::size_t part = rest.size() < room ? rest.size() : room;
    rest.copy(stream.buffer + stream.filled, part);
    stream.filled += part;
    rest.remove_prefix(part);
    if (stream.filled == buffer_size)
      flush();
  }
}

[[noreturn]] void end_tool(int status) {
  // Breaks stay ignored to the end: the tool's dispositions end with it, so
  // there is nothing to give back, and a Ctrl-C in its last instants cannot
  // turn the status into a death by SIGINT.
  stream.ending = true;
  host::ignore_breaks();
  flush();
  host::close_handles();
  if (stream.lost && exit_status(status) == 0)
    status = 1;
  host::exit_process(exit_status(status));
}

}  // namespace clockrun
