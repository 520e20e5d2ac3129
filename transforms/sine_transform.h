// Orthonormal discrete sine transform of many sequences at once:
//   y_k = sqrt(2/(n+1)) * sum_{j=1..n} x_j * sin(pi*j*k/(n+1)),  k = 1..n.
// The transform matrix is symmetric and orthogonal, so the transform is its
// own inverse. It runs as one forward real FFT of length n+1 between two
// passes of order n.
//
// Storage as in real_fft.h: element j (from 1) of sequence s (from 1) lies at
// offset (s - 1) + mdim * (j - 1); rows m+1..mdim are never read or written.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Fills the table for length n, positions counted from 1, h = floor(n/2):
//   1 .. h       2 * sin(k * pi/(n+1)) at position k,
//   h+1 onward   the real FFT table for length n+1.
// That is h + (n+1) + 2 + nf doubles, nf the number of factors of n+1
// (389 for n = 255). n <= 1 writes nothing.
void sine_transform_init(int32_t n, double* table);

// Replaces elements 1..n of each of the m sequences of data by their
// transform, already scaled as above (no further factor for the inverse).
// data and scratch each hold n+1 elements per sequence, that is
// mdim * n + m doubles: element n+1 of data may serve the FFT as scratch and
// be left overwritten; scratch is left with intermediate values. table was
// filled by sine_transform_init for the same n and is only read.
// m <= 0 or n <= 1: nothing is read or written (length 1 is the identity).
void sine_transform(int32_t m, int32_t n, double* data, double* scratch, int32_t mdim,
                    const double* table);

#ifdef __cplusplus
}
#endif
