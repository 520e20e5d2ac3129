// Quarter-wave cosine and sine transforms of many sequences at once: the
// transforms between a grid and the grid shifted by half a step (cosine and
// sine transforms of types III, forward, and II, backward, up to scaling),
// for n >= 2 and j, k = 1..n:
//
//   quarter_cosine_forward
//     y_k = ( x_1 + 2 sum_{j=2..n} x_j cos(pi (2k-1)(j-1)/(2n)) ) / (2 sqrt(n))
//   quarter_cosine_backward
//     y_k = (2/sqrt(n)) sum_{j=1..n} x_j cos(pi (2j-1)(k-1)/(2n))
//   quarter_sine_forward
//     y_k = ( (-1)^(k-1) x_n + 2 sum_{j=1..n-1} x_j sin(pi (2k-1) j/(2n)) ) / (2 sqrt(n))
//   quarter_sine_backward
//     y_k = (2/sqrt(n)) sum_{j=1..n} x_j sin(pi (2j-1) k/(2n))
//
// Each backward transform is the inverse of its forward one and the other
// way round. Each runs as one real FFT of length n (forward FFT for the
// forward transforms, backward FFT for the backward ones) between two
// passes of order n.
//
// Storage as in real_fft.h: element j (from 1) of sequence s (from 1) lies at
// offset (s - 1) + mdim * (j - 1); rows m+1..mdim are never read or written.
// Every transform takes data and scratch of n elements per sequence
// (mdim * (n-1) + m doubles each), leaves the result in elements 1..n of
// data and scratch with intermediate values, and only reads the table, which
// quarter_cosine_init (= quarter_sine_init) filled for the same n.
// m <= 0 or n <= 1: nothing is read or written (length 1 is left as it is).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Fills the table shared by both pairs, positions counted from 1:
//   1 .. n       cos(k pi/(2n)) at position k,
//   n+1 onward   the real FFT table for length n,
// that is 2n + 2 + nf doubles, nf the number of factors of n. For n = 1 only
// position 1 is written; n <= 0 writes nothing.
void quarter_cosine_init(int32_t n, double* table);

// The same routine: one table serves the cosine and the sine pair.
void quarter_sine_init(int32_t n, double* table);

void quarter_cosine_forward(int32_t m, int32_t n, double* data, double* scratch, int32_t mdim,
                            const double* table);
void quarter_cosine_backward(int32_t m, int32_t n, double* data, double* scratch, int32_t mdim,
                             const double* table);
void quarter_sine_forward(int32_t m, int32_t n, double* data, double* scratch, int32_t mdim,
                          const double* table);
void quarter_sine_backward(int32_t m, int32_t n, double* data, double* scratch, int32_t mdim,
                           const double* table);

#ifdef __cplusplus
}
#endif
