// The passes of the mixed-radix real FFT and the two pass drivers, one call
// each: the interface the tests use to check a pass on its own. (The
// transforms themselves run the passes of radix_passes.h through the driver
// in real_fft_driver.h.) Each runs on the code path chosen (code_path.h).
//
// A pass of radix p works on n = D * L * p elements per sequence: L groups
// (the product of the factors before p), each of inner length D (the
// product of the factors after p). Twiddle vectors w_1..w_(p-1) hold D
// doubles each; for odd i >= 3, w_q(i-2) and w_q(i-1) are the cosine and
// sine of the angle of inner index i.
//
// Forward passes read A(i,k,j) = element i + D(k-1) + DL(j-1) and write
// B(i,j,k) = element i + D(j-1) + Dp(k-1) of every sequence; backward passes
// read the second shape and write the first. All arrays use the
// multi-sequence storage of real_fft.h; only rows 1..m are touched, and
// m <= 0 touches nothing.
#pragma once

#include <cstdint>

// Runs one forward pass per factor, last factor first, alternating between
// data and scratch, then writes the result times 1/sqrt(n) into data.
// twiddles is table position 1, record is table position n+1 (n, nf, f_1..).
void real_fft_forward_passes(std::int32_t m, std::int32_t n, double* data, double* scratch,
                             std::int32_t mdim, const double* twiddles, const double* record);

// real_fft_forward (real_fft.h) of m sequences whose first pass (that of
// the last factor, inner length 1) has already run from data into
// scratch, as a transform built on the FFT does with its input formed on
// the way: the passes after it, with the result in data. The FFT has two
// factors or more, and m > 1 or mdim > 1.
void real_fft_forward_after_first(std::int32_t m, std::int32_t n, double* data, double* scratch,
                                  std::int32_t mdim, const double* table);

// real_fft_backward (real_fft.h) of m sequences but for its last pass
// (that of the last factor, inner length 1) and the scaling by 1/sqrt(n),
// which a transform built on the FFT runs itself with its output formed on
// the way: the passes before it, alternating between data and scratch.
// Returns the array they leave the data in. Same conditions as
// real_fft_forward_after_first.
double* real_fft_backward_before_last(std::int32_t m, std::int32_t n, double* data, double* scratch,
                                      std::int32_t mdim, const double* table);

// Runs one backward pass per factor, first factor first; otherwise as above.
void real_fft_backward_passes(std::int32_t m, std::int32_t n, double* data, double* scratch,
                              std::int32_t mdim, const double* twiddles, const double* record);

// Forward passes of radix 2, 3, 4 and 5: read all of A, write all of B.
// D is odd for radix 3 and 5.
void forward_pass_radix2(std::int32_t m, std::int32_t D, std::int32_t L, const double* A, double* B,
                         std::int32_t mdim, const double* w1);
void forward_pass_radix3(std::int32_t m, std::int32_t D, std::int32_t L, const double* A, double* B,
                         std::int32_t mdim, const double* w1, const double* w2);
void forward_pass_radix4(std::int32_t m, std::int32_t D, std::int32_t L, const double* A, double* B,
                         std::int32_t mdim, const double* w1, const double* w2, const double* w3);
void forward_pass_radix5(std::int32_t m, std::int32_t D, std::int32_t L, const double* A, double* B,
                         std::int32_t mdim, const double* w1, const double* w2, const double* w3,
                         const double* w4);

// Forward pass of odd radix p >= 7 (D odd); w is the factor's twiddle block,
// w_q(t) = w[(q-1)D + t - 1]. The result is always left in first; the input
// is taken from first when D > 1 (second is scratch) and from second when
// D = 1.
void forward_pass_general(std::int32_t m, std::int32_t D, std::int32_t p, std::int32_t L,
                          double* first, double* second, std::int32_t mdim, const double* w);

// Backward passes of radix 2, 3, 4 and 5: read all of A, write all of B.
// Forward then backward with the same D, L and twiddles gives p times the
// input.
void backward_pass_radix2(std::int32_t m, std::int32_t D, std::int32_t L, const double* A,
                          double* B, std::int32_t mdim, const double* w1);
void backward_pass_radix3(std::int32_t m, std::int32_t D, std::int32_t L, const double* A,
                          double* B, std::int32_t mdim, const double* w1, const double* w2);
void backward_pass_radix4(std::int32_t m, std::int32_t D, std::int32_t L, const double* A,
                          double* B, std::int32_t mdim, const double* w1, const double* w2,
                          const double* w3);
void backward_pass_radix5(std::int32_t m, std::int32_t D, std::int32_t L, const double* A,
                          double* B, std::int32_t mdim, const double* w1, const double* w2,
                          const double* w3, const double* w4);

// Backward pass of odd radix p >= 7 (D odd). The input is always read from
// first; the result is left in first when D > 1 (second is scratch) and in
// second when D = 1.
void backward_pass_general(std::int32_t m, std::int32_t D, std::int32_t p, std::int32_t L,
                           double* first, double* second, std::int32_t mdim, const double* w);
