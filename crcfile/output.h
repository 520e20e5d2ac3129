// Text output through a handle, each "\n" written as CR LF. Output to a
// terminal is written at once; to a file or pipe it is collected in a buffer
// of 4096 bytes and written when the buffer is full and at flush.
#pragma once

#include <cstddef>
#include <string_view>

namespace crcfile {

constexpr std::size_t output_buffer_size = 4096;

struct out_stream {
  int handle = -1;
  bool buffered = false;
  bool failed = false;  // a write through the handle has failed
  std::size_t used = 0;
  char buffer[output_buffer_size];
};

// Binds the stream to a handle; buffered unless the handle is a terminal.
void out_open(out_stream& out, int handle);
// Writes text. Gives false once a write through the handle has failed; what
// is written after a failure is dropped.
bool out_text(out_stream& out, std::string_view text);
// Writes out what the buffer holds; false when that (or an earlier) write failed.
bool out_flush(out_stream& out);

}  // namespace crcfile
