// The run's one failure path: a check that does not hold writes
// "Assertion failed: <expression>, file <source>, line <n>" on standard error
// and ends the program with status 3. Nothing after the check runs.
#pragma once

#include <cstdio>

[[noreturn]] void assertion_failed(const char* expression, const char* file, int line);

// The name of a source file without its folders, as the message shows it.
constexpr const char* source_name(const char* path) {
  const char* name = path;
  for (const char* c = path; *c != '\0'; ++c)
    if (*c == '/')
      name = c + 1;
  return name;
}

// Checks a condition of the run; the message quotes the expression as written.
#define CHECK(expression)              \
  ((expression) ? static_cast<void>(0) \
                : assertion_failed(#expression, source_name(__FILE__), __LINE__))

// True when everything written to stream reached its file and the stream
// closed without error. The stream is closed either way.
bool closed_cleanly(std::FILE* stream);

// True when everything written to standard output so far has been written out.
bool flushed_cleanly(std::FILE* stream);
