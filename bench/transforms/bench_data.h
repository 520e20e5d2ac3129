// The input the transform benchmarks feed their transforms, where their
// arrays start, and the units of their times.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench_data {

// Values in [-1, 1) from a fixed linear congruential sequence.
inline void fill(double* x, std::size_t count) {
  std::uint32_t state = 12345u;
  for (std::size_t i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    x[i] = static_cast<double>(state) / 2147483648.0 - 1.0;
  }
}

// The first 4 KiB boundary at or after p, and the start of a second array
// past count doubles from first, 2 KiB + 64 bytes beyond a 4 KiB boundary:
// arrays a whole number of pages apart make loads and stores of the same
// offset collide in the processor's store forwarding and can double the
// time of either library, which would measure the allocator rather than the
// transform.
inline double* page_start(double* p) {
  const auto address = reinterpret_cast<std::uintptr_t>(p);
  return p + ((4096 - address % 4096) % 4096) / sizeof(double);
}
inline double* second_array(double* first, std::size_t count) {
  const std::size_t pages = (count * sizeof(double) + 4095) / 4096;
  return first + (pages * 4096 + 2048 + 64) / sizeof(double);
}

// The real FFT's packed output has half the norm of its input (squared), so
// a transform repeated in place decays the data, after about two thousand
// runs, into subnormal numbers and zeros, which processors handle at other
// speeds than normal ones. before_run copies the input back from a pristine
// copy every 16 runs, where its values have fallen by about 2^-8; the copy
// adds well under one per cent to the time of a run.
class fresh_input {
 public:
  fresh_input(double* data, std::size_t count) : data_(data), pristine_(data, data + count) {}
  void before_run() {
    if (++runs_ % 16 == 0)
      std::copy(pristine_.begin(), pristine_.end(), data_);
  }

 private:
  double* data_;
  std::vector<double> pristine_;
  unsigned runs_ = 0;
};

// Nanoseconds in one unit of a benchmark's time.
inline double unit_ns(benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kSecond:
      return 1e9;
    case benchmark::kMillisecond:
      return 1e6;
    case benchmark::kMicrosecond:
      return 1e3;
    default:
      return 1.0;
  }
}

}  // namespace bench_data
