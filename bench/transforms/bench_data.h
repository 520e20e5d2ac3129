// The input both transform benchmarks feed their transforms.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bench_data {

// Values in [-1, 1) from a fixed linear congruential sequence.
inline void fill(double* x, std::size_t count) {
  std::uint32_t state = 12345u;
  for (std::size_t i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    x[i] = static_cast<double>(state) / 2147483648.0 - 1.0;
  }
}

}  // namespace bench_data
