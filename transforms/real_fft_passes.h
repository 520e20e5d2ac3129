// The passes of the mixed-radix real FFT and the two pass drivers, for the
// transforms in real_fft.h and for the tests that check a pass on its own.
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

#include <cstddef>
#include <cstdint>

#include "transforms/code_path.h"

// Runs one forward pass per factor, last factor first, alternating between
// data and scratch, then writes the result times 1/sqrt(n) into data.
// twiddles is table position 1, record is table position n+1 (n, nf, f_1..).
void real_fft_forward_passes(std::int32_t m, std::int32_t n, double* data, double* scratch,
                             std::int32_t mdim, const double* twiddles, const double* record);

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

namespace fft_view {

using idx = std::ptrdiff_t;

// Constants of the radix-3 and radix-5 passes, from the angle a = 2pi/3 or
// 2pi/5 rounded to double: cos a, sin a and, for radix 5, cos 2a, sin 2a.
// Computed on first use and kept, so a transform calls no trigonometric
// function for them.
struct radix3_constants {
  double taur, taui;
};
struct radix5_constants {
  double tr11, ti11, tr12, ti12;
};
const radix3_constants& radix3_angles();
const radix5_constants& radix5_angles();

// data(s, j) = scale * current(s, j) for j = 1 .. n and s = 1 .. m, where
// the rows of current lie current_dim doubles apart and those of data mdim
// apart; current may be data itself (then current_dim = mdim).
void scale_sequences(idx m, idx n, const double* current, idx current_dim, double* data, idx mdim,
                     double scale);

// Many sequences side by side (mdim = m) fill more cache than the passes
// can stream through fast. The drivers then transform blocks of
// sequence_block(n) sequences at a time, copied into two parts of the
// scratch array (which holds m * n doubles, room for two blocks when
// m >= 2 * block) so that each pass runs over a small contiguous block: the
// first pass reads the block's rows of data, the result is scaled straight
// back into them. Each sequence sees the
// same operations as without blocks. A block takes about 256 KiB of cache
// for its two parts; lengths above 1024 would leave blocks too narrow for
// the vector loops, and run without.
inline idx sequence_block(idx n) {
  const idx rows = 16384 / n;
  return rows - rows % 4;
}
inline bool use_blocks(idx m, idx n, idx mdim) {
  return mdim == m && n <= 1024 && m * n > 32768 && m >= 2 * sequence_block(n);
}

// The arrays of a pass driver: current holds the data, other is what the
// next pass writes, each with its distance between rows. The first pass
// reads the input; from then on the passes alternate between x and y.
struct pass_arrays {
  double* current;
  idx current_dim;
  double* other;
  idx other_dim;
  double* x;
  double* y;
  idx xy_dim;
};

// After a pass that left its result in other: that becomes current, and the
// next pass writes whichever of x and y is not current.
inline void advance(pass_arrays& a) {
  a.current = a.other;
  a.current_dim = a.other_dim;
  a.other = a.current == a.x ? a.y : a.x;
  a.other_dim = a.xy_dim;
}

// The passes of one direction on the input (rows input_dim apart), with x
// and y (rows xy_dim apart) as the arrays they alternate between; x and y
// may be the input itself and scratch. Returns the array that holds the
// unscaled result and its row distance.
struct pass_result {
  const double* x;
  idx dim;
};
using pass_runner = pass_result (*)(std::int32_t m, std::int32_t n, double* input, idx input_dim,
                                    double* x, double* y, idx xy_dim, const double* twiddles,
                                    const double* record);

// Runs the passes on all m sequences, in blocks where use_blocks says so,
// and leaves the result times 1/sqrt(n) in data.
void run_and_scale(std::int32_t m, std::int32_t n, double* data, double* scratch, std::int32_t mdim,
                   const double* twiddles, const double* record, pass_runner passes);

// A three-index view of the multi-sequence storage: (a, b, c), each counted
// from 1, names element a + D(b-1) + E(c-1). The pointer returned is that
// element of sequence 1; sequence s + 1 lies s doubles further on, so the
// loops over sequences run over [0, m) from it. A pass body may also run on
// elements T that are vectors of four doubles: four groups of one sequence
// side by side, one in each lane.
template <class T>
struct basic_in_view {
  const T* x;
  idx mdim, D, E;
  const T* operator()(idx a, idx b, idx c) const {
    return x + mdim * ((a - 1) + D * (b - 1) + E * (c - 1));
  }
};

template <class T>
struct basic_out_view {
  T* x;
  idx mdim, D, E;
  T* operator()(idx a, idx b, idx c) const {
    return x + mdim * ((a - 1) + D * (b - 1) + E * (c - 1));
  }
};

using in_view = basic_in_view<double>;
using out_view = basic_out_view<double>;

}  // namespace fft_view

// The sequences of one formula are independent of each other, so the loop
// over them carries no dependence and may run on vector registers. (Only
// GCC is told; clang builds the fuzz targets, where speed does not matter.)
#if defined(__GNUC__) && !defined(__clang__)
#define FFT_EACH_SEQUENCE _Pragma("GCC ivdep")
#else
#define FFT_EACH_SEQUENCE
#endif

// Pass bodies are written once for any m and inlined into a copy for a
// single sequence held alone (m = mdim = 1), where the loop over sequences
// disappears; both copies do the same operations in the same order.
#if defined(__GNUC__)
#define FFT_INLINE inline __attribute__((always_inline))
#else
#define FFT_INLINE inline
#endif

// On x86-64 each pass entry point is built twice, for the base instruction
// set and for AVX2 (wider vectors over the sequences), and runs the copy of
// the code path chosen (code_path.h). FFT_ON_PATH(name, (params), (args))
// defines name(params) calling the pass body name_body(args) in that copy.
// The AVX2 copy must not enable FMA: GCC 12 forms fused multiply-add-subtract
// from complex products even under -ffp-contract=off once FMA is enabled.
#if defined(__x86_64__) && defined(__GNUC__)
#define FFT_ON_PATH(name, params, args)                     \
  __attribute__((target("avx2"))) void name##_avx2 params { \
    name##_body args;                                       \
  }                                                         \
  void name params {                                        \
    if (fft_path::current() == fft_path::code_path::avx2)   \
      return name##_avx2 args;                              \
    name##_body args;                                       \
  }
#else
#define FFT_ON_PATH(name, params, args) \
  void name params {                    \
    name##_body args;                   \
  }
#endif

// A single sequence has no neighbours to fill vector lanes with, so on
// x86-64 its radix-4 passes have an AVX2 form that fills them along the
// sequence instead: the pair (re, im) of inner index i lies at i-1, i, so one
// 256-bit vector holds two butterflies (i and i + 2), and the passes with
// D = 1, 4 and 16 run their body once for four groups k, one in each lane of
// every element. Each lane does the operations of the scalar code on the
// same operands (no FMA), so the bits are the same. It runs on the AVX2
// code path (code_path.h).
#if defined(__x86_64__) && defined(__GNUC__)
#define FFT_PAIR_VECTORS 1
#define FFT_AVX2 __attribute__((target("avx2")))
#include <immintrin.h>

namespace fft_view {

// The 4 x 4 transpose of rows r0..r3: lane t of result u is lane u of r_t.
FFT_AVX2 inline void transpose4(__m256d& r0, __m256d& r1, __m256d& r2, __m256d& r3) {
  const __m256d t0 = _mm256_unpacklo_pd(r0, r1), t1 = _mm256_unpackhi_pd(r0, r1);
  const __m256d t2 = _mm256_unpacklo_pd(r2, r3), t3 = _mm256_unpackhi_pd(r2, r3);
  r0 = _mm256_permute2f128_pd(t0, t2, 0x20);
  r1 = _mm256_permute2f128_pd(t1, t3, 0x20);
  r2 = _mm256_permute2f128_pd(t0, t2, 0x31);
  r3 = _mm256_permute2f128_pd(t1, t3, 0x31);
}

// Four rows of four doubles, rows stride apart from src, stored transposed
// as 16 doubles from dst; and the way back. They turn four groups k of a
// pass with D = 4 or 16 into vectors of four lanes, one group each, and back.
FFT_AVX2 inline void rows_to_lanes(const double* src, idx stride, double* dst) {
  __m256d r0 = _mm256_loadu_pd(src), r1 = _mm256_loadu_pd(src + stride);
  __m256d r2 = _mm256_loadu_pd(src + 2 * stride), r3 = _mm256_loadu_pd(src + 3 * stride);
  transpose4(r0, r1, r2, r3);
  _mm256_storeu_pd(dst, r0);
  _mm256_storeu_pd(dst + 4, r1);
  _mm256_storeu_pd(dst + 8, r2);
  _mm256_storeu_pd(dst + 12, r3);
}
FFT_AVX2 inline void lanes_to_rows(const double* src, double* dst, idx stride) {
  __m256d r0 = _mm256_loadu_pd(src), r1 = _mm256_loadu_pd(src + 4);
  __m256d r2 = _mm256_loadu_pd(src + 8), r3 = _mm256_loadu_pd(src + 12);
  transpose4(r0, r1, r2, r3);
  _mm256_storeu_pd(dst, r0);
  _mm256_storeu_pd(dst + stride, r1);
  _mm256_storeu_pd(dst + 2 * stride, r2);
  _mm256_storeu_pd(dst + 3 * stride, r3);
}

// The two pairs of a vector in the other order: loads and stores at the
// mirror index ic = D + 2 - i, which runs down while i runs up.
FFT_AVX2 inline __m256d swap_pairs(__m256d x) {
  return _mm256_permute2f128_pd(x, x, 0x01);
}

// (re, im) of each pair exchanged.
FFT_AVX2 inline __m256d swap_parts(__m256d x) {
  return _mm256_permute_pd(x, 0x5);
}

// Lanes 0 and 2 (the real parts) from re, lanes 1 and 3 from im.
FFT_AVX2 inline __m256d re_im(__m256d re, __m256d im) {
  return _mm256_blend_pd(re, im, 0xA);
}

}  // namespace fft_view
#endif
