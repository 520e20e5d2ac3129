#include "solver/check.h"

#include <cstdlib>

void assertion_failed(const char* expression, const char* file, int line) {
  // What the log has printed so far belongs to the reader; the result files
  // stay as the failure finds them.
  std::fflush(stdout);
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression, file, line);
  std::fflush(stderr);
  std::_Exit(3);
}

bool closed_cleanly(std::FILE* stream) {
  bool written = std::ferror(stream) == 0;
  return std::fclose(stream) == 0 && written;
}

bool flushed_cleanly(std::FILE* stream) {
  return std::fflush(stream) == 0 && std::ferror(stream) == 0;
}
