// The orthonormal transform of length 2, which the sine and the cosine
// transform both are at n = 2: the matrix [1 1; 1 -1] / sqrt(2) on rows 1
// and 2 of every sequence.
#pragma once

#include <cmath>
#include <cstdint>

#include "transforms/sequence_storage.h"

namespace two_point {

using fft_storage::row;

inline void orthonormal(std::int32_t m, double* data, std::int32_t mdim) {
  const double r = std::sqrt(0.5);
  double* x1 = row(data, mdim, 1);
  double* x2 = row(data, mdim, 2);
  for (std::int32_t s = 0; s < m; ++s) {
    const double v = (x1[s] + x2[s]) * r;
    x2[s] = r * (x1[s] - x2[s]);
    x1[s] = v;
  }
}

}  // namespace two_point
