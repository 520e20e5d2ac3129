// Text output of the run: every number in the one format of the run's files
// and log, every line ended by CR LF on every host.
#pragma once

#include <cstddef>
#include <cstdio>

// Room for any number format_number writes, terminator included.
inline constexpr std::size_t NUMBER_TEXT_SIZE = 32;

// Writes value as %g with precision 6, except that an exponent is always a
// sign and at least three digits: 1e-008, 2.5e+010, 0.00390625, 42.
// Negative zero is "-0"; infinities are "inf" and "-inf"; any NaN is "nan".
// Returns the number of characters written (text is terminated).
std::size_t format_number(double value, char (&text)[NUMBER_TEXT_SIZE]);

// A small printf for the run's lines: %d takes an int, %g a double (written
// by format_number), %s a string, %% a percent sign; every '\n' of the
// format is written as CR LF. Write errors are left in the stream's error
// state, where closing the stream finds them.
void write_formatted(std::FILE* stream, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
