// Text output through a handle. Output to a terminal is written at once; to a
// file or pipe it is collected in a buffer of 4096 bytes and written when the
// buffer is full and at flush.
#pragma once

#include <cstddef>
#include <initializer_list>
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
// Writes a format. Each "%s" takes the next of args and writes it byte for
// byte as it stands (a line feed or a "%s" inside it included); each "\n" of
// the format itself goes out as CR LF; every other byte of the format as it
// is. Allocates nothing. Gives false once a write through the handle has
// failed; what is written after a failure is dropped.
bool out_format(out_stream& out, std::string_view format,
                std::initializer_list<std::string_view> args = {});
// Writes out what the buffer holds; false when that (or an earlier) write failed.
bool out_flush(out_stream& out);

}  // namespace crcfile
