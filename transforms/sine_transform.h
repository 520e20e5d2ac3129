// Orthonormal discrete sine transform of many sequences at once:
//   y_k = sqrt(2/(n+1)) * sum_{j=1..n} x_j * sin(pi*j*k/(n+1)),  k = 1..n.
// It is its own inverse. Storage as in real_fft.h.
#pragma once

#include <cstdint>

// Table for length n: floor(n/2) + (n+1) + 2 + nf doubles, nf the number of
// factors of n+1 (389 for n = 255). n <= 1 writes nothing.
void sine_transform_init(std::int32_t n, double* table);

// data and scratch hold n+1 elements per sequence; element n+1 of data is
// overwritten. m <= 0 or n <= 1: nothing is touched.
void sine_transform(std::int32_t m, std::int32_t n, double* data, double* scratch,
                    std::int32_t mdim, const double* table);
