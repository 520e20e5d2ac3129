#include "solver/check.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

enum class Written { nothing_yet, pending_on_full_device, failed_earlier };

// A stream in one of three states: clean, with output that cannot be written
// still in its buffer, or after a write that already failed (the buffer was
// dropped, so the next flush and the close themselves succeed).
std::FILE* stream_where(Written state) {
  if (state == Written::nothing_yet) {
    std::FILE* stream = std::tmpfile();
    std::fputs("0\r\n", stream);
    return stream;
  }
  std::FILE* stream = std::fopen("/dev/full", "w");
  if (stream == nullptr)
    return nullptr;
  std::fputs("0\r\n", stream);
  if (state == Written::failed_earlier) {
    EXPECT_NE(std::fflush(stream), 0);
  }
  return stream;
}

struct StreamCase {
  const char* name;
  Written state;
  bool clean;
};

const StreamCase kCases[] = {
    {"written out", Written::nothing_yet, true},
    {"pending on a full device", Written::pending_on_full_device, false},
    {"an earlier write failed", Written::failed_earlier, false},
};

TEST(ClosedCleanly, IsFalseAfterAnyFailedWrite) {
  for (const StreamCase& c : kCases) {
    SCOPED_TRACE(c.name);
    std::FILE* stream = stream_where(c.state);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(closed_cleanly(stream), c.clean);
  }
}

TEST(FlushedCleanly, IsFalseAfterAnyFailedWrite) {
  for (const StreamCase& c : kCases) {
    SCOPED_TRACE(c.name);
    std::FILE* stream = stream_where(c.state);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(flushed_cleanly(stream), c.clean);
    // Still false when asked again: the failure is not forgotten.
    EXPECT_EQ(flushed_cleanly(stream), c.clean);
    std::fclose(stream);
  }
}

}  // namespace
