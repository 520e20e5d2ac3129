// Running a test on each code path of the real FFT's passes (code_path.h):
// a parameterised suite instantiated for every path, skipped with a message
// where the processor lacks the path, so that a bit-identity test never
// passes by comparing the plain path with itself.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "transforms/code_path.h"

namespace fft_path {
// How GoogleTest shows a path in test names and messages.
inline void PrintTo(code_path p, std::ostream* os) {
  *os << name(p);
}
}  // namespace fft_path

namespace test_paths {

// Runs the passes on one path while it lives, then the one before.
class use_path {
 public:
  explicit use_path(fft_path::code_path p) : before_(fft_path::current()) { fft_path::set(p); }
  ~use_path() { fft_path::set(before_); }
  use_path(const use_path&) = delete;
  use_path& operator=(const use_path&) = delete;

 private:
  fft_path::code_path before_;
};

// Test fixture whose body runs on the path GetParam().
class on_each_path : public testing::TestWithParam<fft_path::code_path> {
 protected:
  void SetUp() override {
    if (!fft_path::available(GetParam()))
      GTEST_SKIP() << "this processor or build has no " << fft_path::name(GetParam())
                   << " code path";
    fft_path::set(GetParam());
  }
  void TearDown() override { fft_path::set(before_); }

 private:
  fft_path::code_path before_ = fft_path::current();
};

inline std::string path_name(const testing::TestParamInfo<fft_path::code_path>& info) {
  return fft_path::name(info.param);
}

}  // namespace test_paths

// Instantiates the suite `suite` (derived from test_paths::on_each_path) for
// every code path of the list (code_path.h); the test names end in the
// paths' names (/plain, /avx2, /avx512).
#define INSTANTIATE_ON_EACH_PATH(suite) \
  INSTANTIATE_TEST_SUITE_P(, suite, testing::ValuesIn(fft_path::every_path), test_paths::path_name)
