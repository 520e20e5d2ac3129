/*
 * Collects formatted bytes in the stream's fixed buffer and hands them to host::write_handle.
 * out_format sends each byte through put, which flushes when the buffer is already full; an
 * unbuffered stream is also flushed at the end of each out_format call.
 */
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
  // Emptied after a failure too, so put has room again; failed stays set until out_open.
  out.used = 0;
  return !out.failed;
}

namespace {

void put(out_stream& out, char c) {
  if (out.used == output_buffer_size)
    out_flush(out);
  out.buffer[out.used++] = c;
}

void put_bytes(out_stream& out, std::string_view bytes) {
  for (char c : bytes)
    put(out, c);
}

}  // namespace

bool out_format(out_stream& out, std::string_view format,
                std::initializer_list<std::string_view> args) {
  const std::string_view* next = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
      // A "%s" with no argument left writes nothing.
      if (next != args.end())
        put_bytes(out, *next++);
      ++i;
    } else if (format[i] == '\n') {
      put(out, '\r');
      put(out, '\n');
    } else {
      put(out, format[i]);
    }
  }
  if (!out.buffered)
    out_flush(out);
  return !out.failed;
}

}  // namespace crcfile
