// Mixed-radix real FFT of many sequences at once.
//
// Storage: m sequences of length n in one array with leading dimension mdim;
// element j (1-based) of sequence s (1-based) lies at offset
// (s - 1) + mdim * (j - 1). Only rows 1..m are read or written.
//
// Table for length n >= 2: n + 2 + nf doubles, positions counted from 1:
// positions 1..n hold the twiddle factors, then n, nf and the nf factors.
#pragma once

#include <cstdint>

// The pi every angle of the transforms is built from: the double nearest
// to 3.14159265358979.
double transform_pi();

// Fills the table for length n (n >= 1; n = 1 writes nothing).
void real_fft_init(std::int32_t n, double* table);

// Factorises n and writes the factor record (n, nf, f_1..f_nf) at record and
// the twiddle section at twiddles.
void real_fft_tables(std::int32_t n, double* twiddles, double* record);

// Forward transform into packed half-complex form, scaled by 1/sqrt(n):
// X_0, Re X_1, Im X_1, ..., and X_(n/2) last when n is even.
// data and scratch each hold mdim * (n - 1) + m doubles; the result is in
// data, scratch is left with intermediate values. m <= 0 or n = 1: nothing
// is touched.
void real_fft_forward(std::int32_t m, std::int32_t n, double* data, double* scratch,
                      std::int32_t mdim, const double* table);

// The exact inverse of real_fft_forward (also scaled by 1/sqrt(n)); same
// arguments and conventions.
void real_fft_backward(std::int32_t m, std::int32_t n, double* data, double* scratch,
                       std::int32_t mdim, const double* table);
