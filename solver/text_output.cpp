/*
 * Formats numbers itself where C libraries differ, in exponent width and the spelling of NaN, and
 * writes lines by walking the format character by character, fetching each value as its conversion
 * comes up.
 */
#include "solver/text_output.h"

#include <cmath>
#include <cstdarg>
#include <cstring>

std::size_t format_number(double value, char (&text)[NUMBER_TEXT_SIZE]) {
  if (std::isnan(value))
    return static_cast<std::size_t>(std::snprintf(text, sizeof text, "nan"));
  if (std::isinf(value))
    return static_cast<std::size_t>(std::snprintf(text, sizeof text, value < 0 ? "-inf" : "inf"));

  // Large and very small values come out with an exponent: 1234567 gives "1.23457e+06" here and
  // "1.23457e+006" after the padding.
  int length = std::snprintf(text, sizeof text, "%.6g", value);
  char* e = std::strchr(text, 'e');
  if (e == nullptr)
    return static_cast<std::size_t>(length);

  // The C library writes at least two exponent digits; the run's format
  // wants at least three, so pad the digits after the sign with zeros.
  char* digits = e + 2;
  std::size_t count = std::strlen(digits);
  if (count < 3) {
    std::size_t pad = 3 - count;
    // The count + 1 takes the terminator along. For "1e-08" count is 2 and pad is 1, so "08"
    // shifts one place and becomes "008".
    std::memmove(digits + pad, digits, count + 1);
    std::memset(digits, '0', pad);
    length += static_cast<int>(pad);
  }
  return static_cast<std::size_t>(length);
}

void write_formatted(std::FILE* stream, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  for (const char* c = format; *c != '\0'; ++c) {
    if (*c == '\n') {
      std::fputs("\r\n", stream);
    } else if (*c != '%') {
      std::fputc(*c, stream);
    } else {
      // A '%' that ends the format meets the terminator here and leaves by the default case, so c
      // never runs past the end.
      switch (*++c) {
        case 'd':
          std::fprintf(stream, "%d", va_arg(args, int));
          break;
        case 'g': {
          char number[NUMBER_TEXT_SIZE];
          format_number(va_arg(args, double), number);
          std::fputs(number, stream);
          break;
        }
        case 's':
          std::fputs(va_arg(args, const char*), stream);
          break;
        case '%':
          std::fputc('%', stream);
          break;
        default:  // the run's formats use nothing else
          va_end(args);
          return;
      }
    }
  }
  va_end(args);
}
