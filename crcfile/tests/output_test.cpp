// The line-end writer over a real file handle: the format's own line ends
// become CR LF, the pieces filled in go out byte for byte, and nothing is lost
// where a CR LF or a long piece crosses the 4096-byte buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include <unistd.h>

#include "crcfile/messages.h"
#include "crcfile/output.h"

namespace {

using crcfile::out_stream;

// What out_format writes for format and args, read back from a file.
std::string written(std::string_view format, std::initializer_list<std::string_view> args,
                    std::size_t before = 0) {
  std::FILE* file = std::tmpfile();
  int handle = fileno(file);
  static out_stream out;
  crcfile::out_open(out, handle);
  EXPECT_TRUE(out.buffered);
  crcfile::out_format(out, std::string(before, '.'));
  EXPECT_TRUE(crcfile::out_format(out, format, args));
  EXPECT_TRUE(crcfile::out_flush(out));
  std::string got(static_cast<std::size_t>(lseek(handle, 0, SEEK_END)), '\0');
  EXPECT_EQ(pread(handle, got.data(), got.size(), 0), static_cast<ssize_t>(got.size()));
  std::fclose(file);
  return got.substr(before);
}

TEST(OutFormat, OnlyTheFormatsLineEndsBecomeCrLf) {
  struct row {
    const char* what;
    std::string_view format;
    std::initializer_list<std::string_view> args;
    std::string expected;
  };
  const std::string big(10000, 'w');
  const row rows[] = {
      {"a report line", crcfile::report_format, {"t", "14ada6d0", "3"}, "t\t14ada6d0\t3\r\n"},
      {"a line feed in a name stays a line feed",
       crcfile::cant_open_format,
       {"crcfile", "nl\nhere"},
       "crcfile: can't open nl\nhere\r\n"},
      {"a carriage return in a name stays alone",
       crcfile::invalid_option_format,
       {"-\r"},
       "invalid option -\r\r\n"},
      {"%s inside a piece is not filled in again",
       crcfile::cant_open_format,
       {"%s", "100%s\n"},
       "%s: can't open 100%s\n\r\n"},
      {"a piece longer than the buffer",
       crcfile::read_error_format,
       {big},
       "Error -1 reading " + big + "\r\n"},
      {"a missing piece is left empty",
       crcfile::cant_open_format,
       {"crcfile"},
       "crcfile: can't open \r\n"},
      {"a lone percent sign is text", "100% %d\n", {"x"}, "100% %d\r\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(written(r.format, r.args), r.expected);
  }
}

// The CR of a line end as the last byte of a full buffer, the LF the first
// of the next one; and a piece that ends a full buffer.
TEST(OutFormat, BufferBoundaries) {
  const std::size_t full = crcfile::output_buffer_size;
  for (std::size_t before : {full - 2, full - 1, full, full + 1}) {
    SCOPED_TRACE(before);
    EXPECT_EQ(written("a\nb\n", {}, before), "a\r\nb\r\n");
    EXPECT_EQ(written("%s\n", {"x\ny"}, before), "x\ny\r\n");
  }
}

TEST(NumberText, Digits) {
  EXPECT_EQ(crcfile::hex_text(0).view(), "0");
  EXPECT_EQ(crcfile::hex_text(0xa12966c).view(), "a12966c");
  EXPECT_EQ(crcfile::hex_text(0xffffffff).view(), "ffffffff");
  EXPECT_EQ(crcfile::decimal_text(0).view(), "0");
  EXPECT_EQ(crcfile::decimal_text(4294967299).view(), "4294967299");
}

}  // namespace
