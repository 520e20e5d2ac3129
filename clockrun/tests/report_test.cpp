// The report line, the return code word and the line ends.
#include "clockrun/report.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace clockrun {
namespace {

// Joins the pieces in the order write_report sends them, so the rows can be compared with the
// complete line.
std::string whole(const report_pieces& p) {
  return p.time_and_name + p.arguments + p.ending;
}

// The code 649 is 0x200 + 137, the word for signal 9, and is printed whole, not cut to its low
// byte. The percent row shows that the name and arguments are passed as values and never read as a
// format. An empty argument text still yields a blank when has_arguments is true, so the flag and
// not the text decides.
TEST(ClockrunReport, Lines) {
  struct row {
    const char* name;
    elapsed_time elapsed;
    const char* program;
    bool has_arguments;
    const char* text;
    std::int16_t return_code;
    std::string line;
  };
  const row rows[] = {
      {"arguments, return code 0", {12, 7}, "prog.exe", true, "a b", 0, "12.07\tprog.exe a b\r\n"},
      {"found along PATH, return code 3",
       {0, 55},
       "C:\\BIN/prog.exe",
       false,
       "",
       3,
       "0.55\tC:\\BIN/prog.exe (return code 3)\r\n"},
      {"hundredths below ten", {0, 5}, "p", false, "", 0, "0.05\tp\r\n"},
      {"ten hundredths", {1, 10}, "p", false, "", 0, "1.10\tp\r\n"},
      {"not run", {0, 0}, "data", false, "", -1, "0.00\tdata (return code -1)\r\n"},
      {"ended by a signal", {2, 99}, "p", true, "x", 649, "2.99\tp x (return code 649)\r\n"},
      {"an empty argument still gets its blank", {0, 20}, "p", true, "", 0, "0.20\tp \r\n"},
      {"a wrapped total prints unsigned",
       {4294967295u, 0},
       "p",
       false,
       "",
       0,
       "4294967295.00\tp\r\n"},
      {"percent signs are text", {0, 1}, "%s", true, "%d %n", 0, "0.01\t%s %d %n\r\n"},
      {"line feeds in the name and the arguments stay bare",
       {0, 2},
       "./a\nb",
       true,
       "c\nd \r\n",
       1,
       "0.02\t./a\nb c\nd \r\n (return code 1)\r\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(whole(build_report(r.elapsed, r.program, r.has_arguments, r.text, r.return_code)),
              r.line);
  }
}

// The blank before the arguments belongs to their own piece, so a run without arguments leaves no
// trailing blank after the name.
TEST(ClockrunReport, PiecesSplitAfterTheNameAndBeforeTheEnd) {
  const report_pieces p = build_report({3, 40}, "prog", true, "a  b", 2);
  EXPECT_EQ(p.time_and_name, "3.40\tprog");
  EXPECT_EQ(p.arguments, " a  b");
  EXPECT_EQ(p.ending, " (return code 2)\r\n");
}

// The status column is the low byte of the word: 0x100 + 130 is 386 and gives 130, while -1 has
// all bits set and gives 255.
TEST(ClockrunReturnCode, KindsOfEnd) {
  struct row {
    const char* name;
    end_kind kind;
    int number;
    std::int16_t word;
    int status;
  };
  const row rows[] = {
      {"exit 0", end_kind::exited, 0, 0, 0},
      {"exit 3", end_kind::exited, 3, 3, 3},
      {"exit 255", end_kind::exited, 255, 255, 255},
      {"terminal interrupt", end_kind::interrupted, SIGINT, 0x100 + 130, 130},
      {"killed", end_kind::signalled, SIGKILL, 0x200 + 137, 137},
      {"terminated", end_kind::signalled, SIGTERM, 0x200 + 143, 143},
      {"not run", end_kind::not_run, 0, -1, 255},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(return_code_word(r.kind, r.number), r.word);
    EXPECT_EQ(exit_status(r.word), r.status);
  }
}

// Two line feeds in a row each get their own carriage return.
TEST(ClockrunText, EveryLineFeedOfTheFormat) {
  EXPECT_EQ(with_crlf(""), "");
  EXPECT_EQ(with_crlf("a\n"), "a\r\n");
  EXPECT_EQ(with_crlf("\n\nb"), "\r\n\r\nb");
  EXPECT_EQ(with_crlf("no end"), "no end");
}

// Only the format's own line ends become CR LF; the values go in as they are.
TEST(ClockrunText, ValuesKeepTheirBytes) {
  EXPECT_EQ(format_text("can't open %s\n", "no\nthere"), "can't open no\nthere\r\n");
  // The value's own CR LF passes unchanged, and just the format's line feed gains a carriage
  // return.
  EXPECT_EQ(format_text("%s\n", "\r\n"), "\r\n\r\n");
  EXPECT_EQ(format_text("%s", "\n"), "\n");
}

// The text is measured before it is written, so 100002 characters fit without a limit. A measured
// length of 0 skips the second pass and gives an empty string.
TEST(ClockrunText, LongerThanAnyFixedBuffer) {
  const std::string big(100000, 'x');
  EXPECT_EQ(format_text("<%s>", big.c_str()), "<" + big + ">");
  EXPECT_EQ(format_text("%s", ""), "");
}

}  // namespace
}  // namespace clockrun
