// Discrete cosine transform of many sequences at once, with both end points
// sampled (n >= 2, k = 1..n):
//   y_k = sqrt(2/(n-1)) * ( x_1/2 + (-1)^(k-1) x_n/2
//                           + sum_{j=2..n-1} x_j cos(pi (j-1)(k-1)/(n-1)) ).
// So normalised it is its own inverse. For n >= 4 it runs as one forward
// real FFT of length n-1 between two passes of order n.
//
// Storage as in real_fft.h: element j (from 1) of sequence s (from 1) lies at
// offset (s - 1) + mdim * (j - 1); rows m+1..mdim are never read or written.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Fills the table for length n >= 4, positions counted from 1, h = floor(n/2),
// dt = pi/(n-1):
//   k = 2..h           2 sin((k-1) dt),
//   n+1-k, k = 2..h    2 cos((k-1) dt),
//   n+1 onward         the real FFT table for length n-1;
// positions 1, n (and h+1 when n is odd) are not written. That is
// n + (n-1) + 2 + nf doubles, nf the number of factors of n-1.
// n <= 3 needs no table and writes nothing.
void cosine_transform_init(int32_t n, double* table);

// Replaces elements 1..n of each of the m sequences of data by their
// transform. data holds n elements per sequence (mdim * (n-1) + m doubles),
// scratch n-1 (mdim * (n-2) + m doubles) and is left with intermediate
// values. table was filled by cosine_transform_init for the same n and is
// only read (n <= 3 reads no table).
// m <= 0 or n <= 1: nothing is read or written (length 1 is the identity).
void cosine_transform(int32_t m, int32_t n, double* data, double* scratch, int32_t mdim,
                      const double* table);

#ifdef __cplusplus
}
#endif
