// Mixed-radix real FFT of many sequences at once.
//
// Storage: m sequences of length n in one array with leading dimension mdim
// (mdim >= m); element j (from 1) of sequence s (from 1) lies at offset
// (s - 1) + mdim * (j - 1). The elements j of all sequences are neighbours.
// Only rows 1..m are read or written; rows m+1..mdim are never touched. An
// array of this storage holds mdim * (n - 1) + m doubles or more.
//
// Table for length n >= 2: n + 2 + nf doubles (nf the number of factors of
// n; 262 for n = 256), positions counted from 1:
//   1 .. n        twiddle factors of the passes (some positions unused)
//   n+1, n+2      n and nf, held as doubles
//   n+3 .. n+2+nf the factors: a 2 if n holds an odd power of two, then
//                 all 4s, then the odd factors in increasing order
//                 (256 -> 4 4 4 4, 8 -> 2 4, 60 -> 4 3 5, 14 -> 2 7).
// A table is filled once per length and only read by the transforms, so any
// number of transforms of that length share it.
//
// No routine allocates, reports an error or returns a value.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The pi every angle of the transforms is built from: the double nearest
// to 3.14159265358979 (7 units in the last place below the double nearest
// to pi).
double transform_pi(void);

// Fills the table for length n (layout above); writes positions 1 .. n+2+nf
// only, and only some of 1 .. n. n = 1 needs no table and writes nothing;
// so does any n below 1.
void real_fft_init(int32_t n, double* table);

// Factorises n (n >= 2) and writes the factor record (n, nf, f_1..f_nf) at
// record and the twiddle section (n positions) at twiddles.
// real_fft_init(n, t) is real_fft_tables(n, t, t + n).
void real_fft_tables(int32_t n, double* twiddles, double* record);

// Forward transform of each sequence x_1..x_n into packed half-complex form,
// every term divided by sqrt(n), with X_k = sum_j x_j e^(-2 pi i k (j-1)/n):
//   element 1        X_0
//   elements 2k, 2k+1  Re X_k, Im X_k   for k = 1 .. (n-1)/2
//   element n        X_(n/2) (real), only when n is even.
// data and scratch each hold n elements per sequence; the result replaces
// data, scratch is left with intermediate values. table was filled by
// real_fft_init for the same n. m <= 0 or n = 1: nothing is read or written
// (a single value is its own transform), and the table is not read.
void real_fft_forward(int32_t m, int32_t n, double* data, double* scratch, int32_t mdim,
                      const double* table);

// The exact inverse of real_fft_forward, also scaled by 1/sqrt(n): reads
// packed half-complex sequences a_1..a_n and leaves, for j = 1 .. n,
//   x_j = (a_1 + 2 sum_k (a_2k cos - a_2k+1 sin)(2 pi k (j-1)/n)
//          + [n even] a_n (-1)^(j-1)) / sqrt(n)
// in data. Same arrays, table and degenerate calls as real_fft_forward.
void real_fft_backward(int32_t m, int32_t n, double* data, double* scratch, int32_t mdim,
                       const double* table);

#ifdef __cplusplus
}
#endif
