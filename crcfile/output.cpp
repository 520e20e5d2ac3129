#include "crcfile/output.h"

#include "crcfile/host.h"

namespace crcfile {

void out_open(out_stream& out, int handle) {
  out.handle = handle;
  out.buffered = !host::is_terminal(handle);
  out.failed = false;
  out.used = 0;
}

bool out_flush(out_stream& out) {
  if (!out.failed && out.used > 0 && !host::write_handle(out.handle, out.buffer, out.used))
    out.failed = true;
  out.used = 0;
  return !out.failed;
}

namespace {

void put(out_stream& out, char c) {
  if (out.used == output_buffer_size)
    out_flush(out);
  out.buffer[out.used++] = c;
}

}  // namespace

bool out_text(out_stream& out, std::string_view text) {
  for (char c : text) {
    if (c == '\n')
      put(out, '\r');
    put(out, c);
  }
  if (!out.buffered)
    out_flush(out);
  return !out.failed;
}

}  // namespace crcfile
