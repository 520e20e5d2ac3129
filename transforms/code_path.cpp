// The table of code paths (code_path.h): a row for each, in the order of
// the list, and the choice among them.
#include "transforms/code_path.h"

#include <atomic>
#include <cstddef>

namespace fft_path {
namespace {

struct path_row {
  const char* name;
  bool (*runs)();
  path_driver driver;
};

#define FFT_PATH_ROW(path_name, target)                                            \
  {#path_name,                                                                     \
   target::runs,                                                                   \
   {fft_simd::lanes<target::element>, &path_name##_forward, &path_name##_backward, \
    &path_name##_forward_alone, &path_name##_backward_alone}},
const path_row rows[] = {FFT_CODE_PATHS(FFT_PATH_ROW)};
#undef FFT_PATH_ROW

const path_row& row_of(code_path p) {
  return rows[static_cast<std::size_t>(p)];
}

code_path widest_available() {
  code_path widest = code_path::plain;
  for (code_path p : every_path)
    if (row_of(p).runs())
      widest = p;
  return widest;
}

// Formed once, on the first call from any thread (the compiler guards the
// initialisation of a local static); read and set atomically after that.
std::atomic<code_path>& chosen() {
  static std::atomic<code_path> p{widest_available()};
  return p;
}

}  // namespace

bool available(code_path p) {
  return row_of(p).runs();
}

code_path current() {
  return chosen().load(std::memory_order_acquire);
}

void set(code_path p) {
  chosen().store(p, std::memory_order_release);
}

const char* name(code_path p) {
  return row_of(p).name;
}

const path_driver& current_driver() {
  return row_of(current()).driver;
}

}  // namespace fft_path
