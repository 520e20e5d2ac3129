/*
 * Checks the text form of the run's output: numbers as %g prints them but with at least three
 * exponent digits, and each newline written as CR LF. format_number is tested on a caller's
 * buffer, write_formatted through a temporary file that is read back byte by byte.
 */
#include "solver/text_output.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "solver/tests/solver_test_support.h"

namespace {

struct NumberCase {
  const char* name;
  double value;
  const char* text;
};

TEST(FormatNumber, ExponentAlwaysHasSignAndThreeDigits) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // %g keeps six significant digits and turns to exponent form below 1e-4 or from 1e6 up, so
  // 0.0001 stays fixed and 0.00001 does not. Negative zero keeps its sign, NaN loses it.
  const NumberCase cases[] = {
      {"small tolerance", 1e-8, "1e-008"},
      {"large with fraction", 2.5e10, "2.5e+010"},
      {"negative small", -3.25e-5, "-3.25e-005"},
      {"fixed form untouched", 0.00390625, "0.00390625"},
      {"whole number", 42.0, "42"},
      {"six significant digits", 123456789.0, "1.23457e+008"},
      {"last fixed form", 0.0001, "0.0001"},
      {"first exponent form below", 0.00001, "1e-005"},
      {"three digits already", 1e100, "1e+100"},
      {"tiny exponent", 1.5e-300, "1.5e-300"},
      {"subnormal", 4.9406564584124654e-324, "4.94066e-324"},
      {"largest double", DBL_MAX, "1.79769e+308"},
      {"zero", 0.0, "0"},
      {"negative zero", -0.0, "-0"},
      {"infinity", inf, "inf"},
      {"negative infinity", -inf, "-inf"},
      {"not a number", nan, "nan"},
      {"negative not a number", -nan, "nan"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    char text[NUMBER_TEXT_SIZE];
    std::size_t length = format_number(c.value, text);
    EXPECT_STREQ(text, c.text);
    // The returned length leaves out the terminating zero.
    EXPECT_EQ(length, std::string(c.text).size());
  }
}

std::string formatted(const char* format, auto... args) {
  // tmpfile opens in binary mode, so CR LF comes back unaltered.
  std::FILE* stream = std::tmpfile();
  write_formatted(stream, format, args...);
  // A stream must be repositioned or flushed between writing and reading.
  std::rewind(stream);
  std::string text;
  for (int c; (c = std::fgetc(stream)) != EOF;)
    text += static_cast<char>(c);
  std::fclose(stream);
  return text;
}

TEST(WriteFormatted, WritesNumbersInTheRunFormatAndLinesWithCrLf) {
  EXPECT_EQ(formatted("k=%d , <r_hat,r> = %g\n", 12, -1e-8), "k=12 , <r_hat,r> = -1e-008\r\n");
  EXPECT_EQ(formatted("nx = %d , dx = %g \n", 256, 0.00390625), "nx = 256 , dx = 0.00390625 \r\n");
  EXPECT_EQ(formatted("%s: 100%%\n\n", "done"), "done: 100%\r\n\r\n");
  EXPECT_EQ(formatted("1.0\n"), "1.0\r\n");
  // Written as a difference because 2147483648 does not fit an int, and %d needs an int.
  EXPECT_EQ(formatted("%d %d\n", -2147483647 - 1, 0), "-2147483648 0\r\n");
}

}  // namespace
