// Forward real FFT: the pass driver and the passes of radix 2, 3, 4, 5 and
// of a general odd radix. Every formula is evaluated for the m sequences in
// the innermost loop; each pass body is written once and instantiated for
// m = 1 and for any m by inlining.
#include <cmath>

#include "transforms/real_fft.h"
#include "transforms/real_fft_passes.h"
#include "transforms/rounded_trig.h"

using fft_view::idx;
using fft_view::in_view;
using fft_view::out_view;

namespace {

// Radix 2: a length-2 butterfly on each group, the second input slice
// multiplied by the conjugate twiddle.
FFT_INLINE void radix2(idx m, idx D, idx L, const double* a, idx mdim_a, double* b, idx mdim_b,
                       const double* w1) {
  const in_view A{a, mdim_a, D, D * L};
  const out_view B{b, mdim_b, D, D * 2};
  for (idx k = 1; k <= L; ++k) {
    const double *a11 = A(1, k, 1), *a12 = A(1, k, 2);
    double *b11 = B(1, 1, k), *bd2 = B(D, 2, k);
    FFT_EACH_SEQUENCE
    for (idx s = 0; s < m; ++s) {
      bd2[s] = a11[s] - a12[s];
      b11[s] = a11[s] + a12[s];
    }
  }
  if (D >= 3) {
    for (idx k = 1; k <= L; ++k) {
      for (idx i = 3; i <= D; i += 2) {
        const idx ic = D + 2 - i;
        const double c1 = w1[i - 3], s1 = w1[i - 2];
        const double *ar1 = A(i - 1, k, 1), *ai1 = A(i, k, 1);
        const double *ar2 = A(i - 1, k, 2), *ai2 = A(i, k, 2);
        double *bi1 = B(i, 1, k), *bic2 = B(ic, 2, k);
        double *br1 = B(i - 1, 1, k), *brc2 = B(ic - 1, 2, k);
        FFT_EACH_SEQUENCE
        for (idx s = 0; s < m; ++s) {
          const double dr2 = c1 * ar2[s] + s1 * ai2[s];
          const double di2 = c1 * ai2[s] - s1 * ar2[s];
          bi1[s] = ai1[s] + di2;
          bic2[s] = di2 - ai1[s];
          br1[s] = ar1[s] + dr2;
          brc2[s] = ar1[s] - dr2;
        }
      }
    }
  }
  if (D % 2 == 0) {
    for (idx k = 1; k <= L; ++k) {
      const double *ad1 = A(D, k, 1), *ad2 = A(D, k, 2);
      double *b12 = B(1, 2, k), *bd1 = B(D, 1, k);
      FFT_EACH_SEQUENCE
      for (idx s = 0; s < m; ++s) {
        b12[s] = -ad2[s];
        bd1[s] = ad1[s];
      }
    }
  }
}

FFT_INLINE void radix3(idx m, idx D, idx L, const double* a, idx mdim_a, double* b, idx mdim_b,
                       const double* w1, const double* w2) {
  const double taur = fft_view::radix3_angles().taur, taui = fft_view::radix3_angles().taui;
  const in_view A{a, mdim_a, D, D * L};
  const out_view B{b, mdim_b, D, D * 3};
  for (idx k = 1; k <= L; ++k) {
    const double *a1 = A(1, k, 1), *a2 = A(1, k, 2), *a3 = A(1, k, 3);
    double *b11 = B(1, 1, k), *b13 = B(1, 3, k), *bd2 = B(D, 2, k);
    FFT_EACH_SEQUENCE
    for (idx s = 0; s < m; ++s) {
      const double cr2 = a2[s] + a3[s];
      b11[s] = a1[s] + cr2;
      b13[s] = taui * (a3[s] - a2[s]);
      bd2[s] = a1[s] + taur * cr2;
    }
  }
  if (D == 1)
    return;
  for (idx k = 1; k <= L; ++k) {
    for (idx i = 3; i <= D; i += 2) {
      const idx ic = D + 2 - i;
      const double c1 = w1[i - 3], s1 = w1[i - 2], c2 = w2[i - 3], s2 = w2[i - 2];
      const double *ar1 = A(i - 1, k, 1), *ai1 = A(i, k, 1);
      const double *ar2 = A(i - 1, k, 2), *ai2 = A(i, k, 2);
      const double *ar3 = A(i - 1, k, 3), *ai3 = A(i, k, 3);
      double *br1 = B(i - 1, 1, k), *bi1 = B(i, 1, k);
      double *br3 = B(i - 1, 3, k), *brc2 = B(ic - 1, 2, k);
      double *bi3 = B(i, 3, k), *bic2 = B(ic, 2, k);
      FFT_EACH_SEQUENCE
      for (idx s = 0; s < m; ++s) {
        const double dr2 = c1 * ar2[s] + s1 * ai2[s];
        const double di2 = c1 * ai2[s] - s1 * ar2[s];
        const double dr3 = c2 * ar3[s] + s2 * ai3[s];
        const double di3 = c2 * ai3[s] - s2 * ar3[s];
        const double cr2 = dr2 + dr3;
        const double ci2 = di2 + di3;
        br1[s] = ar1[s] + cr2;
        bi1[s] = ai1[s] + ci2;
        const double tr2 = ar1[s] + taur * cr2;
        const double ti2 = ai1[s] + taur * ci2;
        const double tr3 = taui * (di2 - di3);
        const double ti3 = taui * (dr3 - dr2);
        br3[s] = tr2 + tr3;
        brc2[s] = tr2 - tr3;
        bi3[s] = ti2 + ti3;
        bic2[s] = ti3 - ti2;
      }
    }
  }
}

// Radix 4, in three parts: the first element of each group (i = 1), the
// butterflies of odd i = 3 .. D, and, for even D, the last element (i = D).
// T is double, or a vector of four doubles holding four groups (see
// radix4_groups).
template <class T>
struct radix4_views {
  fft_view::basic_in_view<T> A;
  fft_view::basic_out_view<T> B;
};

template <class T>
FFT_INLINE void radix4_first(idx m, const radix4_views<T>& v, idx D, idx k) {
  const T *a1 = v.A(1, k, 1), *a2 = v.A(1, k, 2), *a3 = v.A(1, k, 3), *a4 = v.A(1, k, 4);
  T *b11 = v.B(1, 1, k), *bd4 = v.B(D, 4, k), *bd2 = v.B(D, 2, k), *b13 = v.B(1, 3, k);
  FFT_EACH_SEQUENCE
  for (idx s = 0; s < m; ++s) {
    const T tr1 = a2[s] + a4[s];
    const T tr2 = a1[s] + a3[s];
    b11[s] = tr1 + tr2;
    bd4[s] = tr2 - tr1;
    bd2[s] = a1[s] - a3[s];
    b13[s] = a4[s] - a2[s];
  }
}

template <class T>
FFT_INLINE void radix4_butterfly(idx m, const radix4_views<T>& v, idx D, idx i, idx k,
                                 const double* w1, const double* w2, const double* w3) {
  const idx ic = D + 2 - i;
  const double c1 = w1[i - 3], s1 = w1[i - 2];
  const double c2 = w2[i - 3], s2 = w2[i - 2];
  const double c3 = w3[i - 3], s3 = w3[i - 2];
  const T *ar1 = v.A(i - 1, k, 1), *ai1 = v.A(i, k, 1);
  const T *ar2 = v.A(i - 1, k, 2), *ai2 = v.A(i, k, 2);
  const T *ar3 = v.A(i - 1, k, 3), *ai3 = v.A(i, k, 3);
  const T *ar4 = v.A(i - 1, k, 4), *ai4 = v.A(i, k, 4);
  T *br1 = v.B(i - 1, 1, k), *brc4 = v.B(ic - 1, 4, k);
  T *bi1 = v.B(i, 1, k), *bic4 = v.B(ic, 4, k);
  T *br3 = v.B(i - 1, 3, k), *brc2 = v.B(ic - 1, 2, k);
  T *bi3 = v.B(i, 3, k), *bic2 = v.B(ic, 2, k);
  FFT_EACH_SEQUENCE
  for (idx s = 0; s < m; ++s) {
    const T dr2 = c1 * ar2[s] + s1 * ai2[s];
    const T di2 = c1 * ai2[s] - s1 * ar2[s];
    const T dr3 = c2 * ar3[s] + s2 * ai3[s];
    const T di3 = c2 * ai3[s] - s2 * ar3[s];
    const T dr4 = c3 * ar4[s] + s3 * ai4[s];
    const T di4 = c3 * ai4[s] - s3 * ar4[s];
    const T tr1 = dr2 + dr4;
    const T tr4 = dr4 - dr2;
    const T ti1 = di2 + di4;
    const T ti4 = di2 - di4;
    const T ti2 = ai1[s] + di3;
    const T ti3 = ai1[s] - di3;
    const T tr2 = ar1[s] + dr3;
    const T tr3 = ar1[s] - dr3;
    br1[s] = tr1 + tr2;
    brc4[s] = tr2 - tr1;
    bi1[s] = ti1 + ti2;
    bic4[s] = ti1 - ti2;
    br3[s] = ti4 + tr3;
    brc2[s] = tr3 - ti4;
    bi3[s] = tr4 + ti3;
    bic2[s] = tr4 - ti3;
  }
}

template <class T>
FFT_INLINE void radix4_last(idx m, const radix4_views<T>& v, idx D, idx k) {
  const double h = std::sqrt(2.0) / 2.0;
  const T *ad1 = v.A(D, k, 1), *ad2 = v.A(D, k, 2), *ad3 = v.A(D, k, 3), *ad4 = v.A(D, k, 4);
  T *bd1 = v.B(D, 1, k), *bd3 = v.B(D, 3, k), *b12 = v.B(1, 2, k), *b14 = v.B(1, 4, k);
  FFT_EACH_SEQUENCE
  for (idx s = 0; s < m; ++s) {
    const T ti1 = -h * (ad2[s] + ad4[s]);
    const T tr1 = h * (ad2[s] - ad4[s]);
    bd1[s] = tr1 + ad1[s];
    bd3[s] = ad1[s] - tr1;
    b12[s] = ti1 - ad3[s];
    b14[s] = ti1 + ad3[s];
  }
}

template <class T>
FFT_INLINE void radix4(idx m, idx D, idx L, const T* a, idx mdim_a, T* b, idx mdim_b,
                       const double* w1, const double* w2, const double* w3) {
  const radix4_views<T> v{{a, mdim_a, D, D * L}, {b, mdim_b, D, D * 4}};
  for (idx k = 1; k <= L; ++k)
    radix4_first(m, v, D, k);
  for (idx k = 1; k <= L; ++k)
    for (idx i = 3; i <= D; i += 2)
      radix4_butterfly(m, v, D, i, k, w1, w2, w3);
  if (D % 2 == 0)
    for (idx k = 1; k <= L; ++k)
      radix4_last(m, v, D, k);
}

#if defined(FFT_PAIR_VECTORS)
// (dr, di) = (c ar + s ai, c ai - s ar) for the two pairs (ar, ai) of x,
// with w = (c, s) of each: the product by the conjugate twiddle. The sum
// c ar + s ai is formed as c ar - (-s) ai, the same rounded value.
FFT_AVX2 inline __m256d conjugate_twiddle(__m256d x, const double* w) {
  const __m256d cs = _mm256_loadu_pd(w);
  const __m256d c = _mm256_movedup_pd(cs);
  const __m256d minus_s = _mm256_xor_pd(_mm256_permute_pd(cs, 0xF), _mm256_set1_pd(-0.0));
  return _mm256_addsub_pd(_mm256_mul_pd(c, x), _mm256_mul_pd(minus_s, fft_view::swap_parts(x)));
}

// Radix 4 on a single sequence for D = 1, 4 or 16: groups k .. k+3 side by
// side as the four lanes of each element, moved in and out by 4 x 4
// transposes, so that the pass body runs once on vectors for four groups.
// (For D = 1 the inputs of four groups are already neighbours, and a
// group's four results are one row.)
FFT_AVX2 FFT_INLINE void radix4_groups(idx D, idx L, const radix4_views<double>& v,
                                       const double* w1, const double* w2, const double* w3) {
  using namespace fft_view;
  idx k = 1;
  for (; k + 3 <= L; k += 4) {
    __m256d x[4 * 16], y[4 * 16];
    if (D == 1) {
      for (idx j = 1; j <= 4; ++j)
        x[j - 1] = _mm256_loadu_pd(v.A(1, k, j));
    } else {
      for (idx j = 1; j <= 4; ++j)
        for (idx i = 1; i <= D; i += 4)
          rows_to_lanes(v.A(i, k, j), D, reinterpret_cast<double*>(&x[(i - 1) + D * (j - 1)]));
    }
    radix4<__m256d>(1, D, 1, x, 1, y, 1, w1, w2, w3);
    if (D == 1) {
      lanes_to_rows(reinterpret_cast<const double*>(y), v.B(1, 1, k), 4);
    } else {
      for (idx j = 1; j <= 4; ++j)
        for (idx i = 1; i <= D; i += 4)
          lanes_to_rows(reinterpret_cast<const double*>(&y[(i - 1) + D * (j - 1)]), v.B(i, j, k),
                        4 * D);
    }
  }
  for (; k <= L; ++k) {
    radix4_first(1, v, D, k);
    for (idx i = 3; i <= D; i += 2)
      radix4_butterfly(1, v, D, i, k, w1, w2, w3);
    if (D % 2 == 0)
      radix4_last(1, v, D, k);
  }
}

// Radix 4 on a single sequence held alone, vectors along the sequence.
FFT_AVX2 void radix4_alone(idx D, idx L, const double* a, double* b, const double* w1,
                           const double* w2, const double* w3) {
  using namespace fft_view;
  const radix4_views<double> v{{a, 1, D, D * L}, {b, 1, D, D * 4}};
  // Lengths D of 1, 4 and 16 as constants, so the copy of the body is plain
  // straight-line vector code.
  if (D == 1 && L >= 4)
    return radix4_groups(1, L, v, w1, w2, w3);
  if (D == 4 && L >= 4)
    return radix4_groups(4, L, v, w1, w2, w3);
  if (D == 16 && L >= 4)
    return radix4_groups(16, L, v, w1, w2, w3);
  // Fewer than two butterflies per group: nothing to pair. Otherwise the
  // butterflies go in pairs, the edges and a last odd one as plain code.
  if (D < 5)
    return radix4<double>(1, D, L, a, 1, b, 1, w1, w2, w3);
  for (idx k = 1; k <= L; ++k)
    radix4_first(1, v, D, k);
  for (idx k = 1; k <= L; ++k) {
    idx i = 3;
    // Butterflies i and i + 2: pairs at i-1 .. i+2, mirrors at ic-3 .. ic.
    for (; i + 2 <= D; i += 4) {
      const idx ic = D + 2 - i;
      const __m256d x1 = _mm256_loadu_pd(v.A(i - 1, k, 1));
      const __m256d d2 = conjugate_twiddle(_mm256_loadu_pd(v.A(i - 1, k, 2)), w1 + i - 3);
      const __m256d d3 = conjugate_twiddle(_mm256_loadu_pd(v.A(i - 1, k, 3)), w2 + i - 3);
      const __m256d d4 = conjugate_twiddle(_mm256_loadu_pd(v.A(i - 1, k, 4)), w3 + i - 3);
      const __m256d t1 = _mm256_add_pd(d2, d4);                                // tr1 ti1
      const __m256d t4 = re_im(_mm256_sub_pd(d4, d2), _mm256_sub_pd(d2, d4));  // tr4 ti4
      const __m256d t2 = _mm256_add_pd(x1, d3);                                // tr2 ti2
      const __m256d t3 = _mm256_sub_pd(x1, d3);                                // tr3 ti3
      const __m256d t4x = swap_parts(t4);                                      // ti4 tr4
      _mm256_storeu_pd(v.B(i - 1, 1, k), _mm256_add_pd(t1, t2));
      _mm256_storeu_pd(v.B(ic - 3, 4, k),
                       swap_pairs(re_im(_mm256_sub_pd(t2, t1), _mm256_sub_pd(t1, t2))));
      _mm256_storeu_pd(v.B(i - 1, 3, k), _mm256_add_pd(t4x, t3));
      _mm256_storeu_pd(v.B(ic - 3, 2, k),
                       swap_pairs(re_im(_mm256_sub_pd(t3, t4x), _mm256_sub_pd(t4x, t3))));
    }
    for (; i <= D; i += 2)
      radix4_butterfly(1, v, D, i, k, w1, w2, w3);
  }
  if (D % 2 == 0)
    for (idx k = 1; k <= L; ++k)
      radix4_last(1, v, D, k);
}

// The first two or three passes of a single sequence whose last factors
// are all 4, in one sweep. The pass with D = 1 run for four of its groups
// side by side gives, lane for lane, the elements that four groups of the
// pass with D = 4 take, and that pass run for four of its groups gives those
// of four groups of the pass with D = 16; so the elements go on in registers
// and on the stack instead of through memory and transposes. L1 = n / 4 is
// the group count of the first pass, each later pass has a quarter as many.

// Groups k .. k+3 of the pass with D = 1: out[i-1] holds their element i.
FFT_AVX2 FFT_INLINE void first_pass_groups(const double* a, idx L1, idx k, __m256d* out) {
  __m256d u[4];
  for (idx t = 0; t < 4; ++t)
    u[t] = _mm256_loadu_pd(a + (k - 1) + L1 * t);
  radix4<__m256d>(1, 1, 1, u, 1, out, 1, nullptr, nullptr, nullptr);
}

// Groups k .. k+3 of the pass with D = 4 (w its twiddles): out[(i-1) +
// 4(j-1)] holds their element (i, j) of the output shape.
FFT_AVX2 FFT_INLINE void second_pass_groups(const double* a, idx L1, idx k, __m256d* out,
                                            const double* w) {
  __m256d x[16];
  for (idx j = 1; j <= 4; ++j)
    first_pass_groups(a, L1, k + (L1 / 4) * (j - 1), x + 4 * (j - 1));
  radix4<__m256d>(1, 4, 1, x, 1, out, 1, w, w + 4, w + 8);
}

// Reads a, writes b (not a: later groups still read what a holds). w4 and
// w16 are the twiddles of the passes with D = 4 and 16; passes = 2 or 3,
// and the last pass taken has a multiple of 4 groups.
FFT_AVX2 void first_passes_alone(int passes, idx L1, const double* a, double* b, const double* w4,
                                 const double* w16) {
  using namespace fft_view;
  if (passes == 2) {
    for (idx k = 1; k <= L1 / 4; k += 4) {
      __m256d y[16];
      second_pass_groups(a, L1, k, y, w4);
      for (idx j = 1; j <= 4; ++j)
        lanes_to_rows(reinterpret_cast<const double*>(&y[4 * (j - 1)]),
                      b + 4 * (j - 1) + 16 * (k - 1), 16);
    }
    return;
  }
  for (idx k = 1; k <= L1 / 16; k += 4) {
    __m256d x[64], y[64];
    for (idx j = 1; j <= 4; ++j)
      second_pass_groups(a, L1, k + (L1 / 16) * (j - 1), x + 16 * (j - 1), w4);
    radix4<__m256d>(1, 16, 1, x, 1, y, 1, w16, w16 + 16, w16 + 32);
    for (idx j = 1; j <= 4; ++j)
      for (idx i = 1; i <= 16; i += 4)
        lanes_to_rows(reinterpret_cast<const double*>(&y[(i - 1) + 16 * (j - 1)]),
                      b + (i - 1) + 16 * (j - 1) + 64 * (k - 1), 64);
  }
}
#endif

FFT_INLINE void radix5(idx m, idx D, idx L, const double* a, idx mdim_a, double* b, idx mdim_b,
                       const double* w1, const double* w2, const double* w3, const double* w4) {
  const fft_view::radix5_constants c5 = fft_view::radix5_angles();
  const double tr11 = c5.tr11, ti11 = c5.ti11, tr12 = c5.tr12, ti12 = c5.ti12;
  const in_view A{a, mdim_a, D, D * L};
  const out_view B{b, mdim_b, D, D * 5};
  for (idx k = 1; k <= L; ++k) {
    const double *a1 = A(1, k, 1), *a2 = A(1, k, 2), *a3 = A(1, k, 3), *a4 = A(1, k, 4),
                 *a5 = A(1, k, 5);
    double *b11 = B(1, 1, k), *bd2 = B(D, 2, k), *b13 = B(1, 3, k), *bd4 = B(D, 4, k),
           *b15 = B(1, 5, k);
    FFT_EACH_SEQUENCE
    for (idx s = 0; s < m; ++s) {
      const double cr2 = a5[s] + a2[s];
      const double ci5 = a5[s] - a2[s];
      const double cr3 = a4[s] + a3[s];
      const double ci4 = a4[s] - a3[s];
      b11[s] = a1[s] + cr2 + cr3;
      bd2[s] = a1[s] + tr11 * cr2 + tr12 * cr3;
      b13[s] = ti11 * ci5 + ti12 * ci4;
      bd4[s] = a1[s] + tr12 * cr2 + tr11 * cr3;
      b15[s] = ti12 * ci5 - ti11 * ci4;
    }
  }
  if (D == 1)
    return;
  for (idx k = 1; k <= L; ++k) {
    for (idx i = 3; i <= D; i += 2) {
      const idx ic = D + 2 - i;
      const double c1 = w1[i - 3], s1 = w1[i - 2], c2 = w2[i - 3], s2 = w2[i - 2];
      const double c3 = w3[i - 3], s3 = w3[i - 2], c4 = w4[i - 3], s4 = w4[i - 2];
      const double *ar1 = A(i - 1, k, 1), *ai1 = A(i, k, 1);
      const double *ar2 = A(i - 1, k, 2), *ai2 = A(i, k, 2);
      const double *ar3 = A(i - 1, k, 3), *ai3 = A(i, k, 3);
      const double *ar4 = A(i - 1, k, 4), *ai4 = A(i, k, 4);
      const double *ar5 = A(i - 1, k, 5), *ai5 = A(i, k, 5);
      double *br1 = B(i - 1, 1, k), *bi1 = B(i, 1, k);
      double *br3 = B(i - 1, 3, k), *brc2 = B(ic - 1, 2, k);
      double *bi3 = B(i, 3, k), *bic2 = B(ic, 2, k);
      double *br5 = B(i - 1, 5, k), *brc4 = B(ic - 1, 4, k);
      double *bi5 = B(i, 5, k), *bic4 = B(ic, 4, k);
      FFT_EACH_SEQUENCE
      for (idx s = 0; s < m; ++s) {
        const double dr2 = c1 * ar2[s] + s1 * ai2[s];
        const double di2 = c1 * ai2[s] - s1 * ar2[s];
        const double dr3 = c2 * ar3[s] + s2 * ai3[s];
        const double di3 = c2 * ai3[s] - s2 * ar3[s];
        const double dr4 = c3 * ar4[s] + s3 * ai4[s];
        const double di4 = c3 * ai4[s] - s3 * ar4[s];
        const double dr5 = c4 * ar5[s] + s4 * ai5[s];
        const double di5 = c4 * ai5[s] - s4 * ar5[s];
        const double cr2 = dr2 + dr5;
        const double ci5 = dr5 - dr2;
        const double cr5 = di2 - di5;
        const double ci2 = di2 + di5;
        const double cr3 = dr3 + dr4;
        const double ci4 = dr4 - dr3;
        const double cr4 = di3 - di4;
        const double ci3 = di3 + di4;
        br1[s] = ar1[s] + cr2 + cr3;
        bi1[s] = ai1[s] + ci2 + ci3;
        const double tr2 = ar1[s] + tr11 * cr2 + tr12 * cr3;
        const double ti2 = ai1[s] + tr11 * ci2 + tr12 * ci3;
        const double tr3 = ar1[s] + tr12 * cr2 + tr11 * cr3;
        const double ti3 = ai1[s] + tr12 * ci2 + tr11 * ci3;
        const double tr5 = ti11 * cr5 + ti12 * cr4;
        const double ti5 = ti11 * ci5 + ti12 * ci4;
        const double tr4 = ti12 * cr5 - ti11 * cr4;
        const double ti4 = ti12 * ci5 - ti11 * ci4;
        br3[s] = tr2 + tr5;
        brc2[s] = tr2 - tr5;
        bi3[s] = ti2 + ti5;
        bic2[s] = ti5 - ti2;
        br5[s] = tr3 + tr4;
        brc4[s] = tr3 - tr4;
        bi5[s] = ti3 + ti4;
        bic4[s] = ti4 - ti3;
      }
    }
  }
}

// General odd radix p: twiddle the input slices, fold slice j with its
// partner jc = p + 2 - j into sums and differences, form the p-point DFT of
// each (i, k) from rotations of the angle 2pi/p, and unfold into the packed
// output shape.
FFT_INLINE void general(idx m, idx D, idx p, idx L, double* first, idx mdim_1, double* second,
                        idx mdim_2, const double* w) {
  const double arg = (2.0 * transform_pi()) / static_cast<double>(p);
  const double dcp = rounded_cos(arg), dsp = rounded_sin(arg);
  const idx I = D * L;
  const idx ipph = (p + 1) / 2;
  const out_view CC{first, mdim_1, D, D * p};   // output shape (i, j, k)
  const out_view C1{first, mdim_1, D, D * L};   // input shape (i, k, j)
  const out_view C2{first, mdim_1, I, 0};       // (t, j), t = i + D(k-1)
  const out_view CH{second, mdim_2, D, D * L};  // input shape (i, k, j)
  const out_view CH2{second, mdim_2, I, 0};     // (t, j)

  // Step 1: bring the input into second, twiddled, and fold its slices.
  if (D == 1) {
    for (idx t = 1; t <= I; ++t) {
      double* c = C2(t, 1, 1);
      const double* h = CH2(t, 1, 1);
      FFT_EACH_SEQUENCE
      for (idx s = 0; s < m; ++s)
        c[s] = h[s];
    }
  } else {
    for (idx t = 1; t <= I; ++t) {
      double* h = CH2(t, 1, 1);
      const double* c = C2(t, 1, 1);
      FFT_EACH_SEQUENCE
      for (idx s = 0; s < m; ++s)
        h[s] = c[s];
    }
    for (idx j = 2; j <= p; ++j) {
      for (idx k = 1; k <= L; ++k) {
        double* h = CH(1, k, j);
        const double* c = C1(1, k, j);
        FFT_EACH_SEQUENCE
        for (idx s = 0; s < m; ++s)
          h[s] = c[s];
      }
    }
    // The twiddled pair (dr_j, di_j) of slice j.
    for (idx j = 2; j <= p; ++j) {
      const double* wq = w + (j - 2) * D;
      for (idx k = 1; k <= L; ++k) {
        for (idx i = 3; i <= D; i += 2) {
          const double cq = wq[i - 3], sq = wq[i - 2];
          const double *cr = C1(i - 1, k, j), *ci = C1(i, k, j);
          double *hr = CH(i - 1, k, j), *hi = CH(i, k, j);
          FFT_EACH_SEQUENCE
          for (idx s = 0; s < m; ++s) {
            hr[s] = cq * cr[s] + sq * ci[s];
            hi[s] = cq * ci[s] - sq * cr[s];
          }
        }
      }
    }
    for (idx j = 2; j <= ipph; ++j) {
      const idx jc = p + 2 - j;
      for (idx k = 1; k <= L; ++k) {
        for (idx i = 3; i <= D; i += 2) {
          const double *hrj = CH(i - 1, k, j), *hrc = CH(i - 1, k, jc);
          const double *hij = CH(i, k, j), *hic = CH(i, k, jc);
          double *crj = C1(i - 1, k, j), *crc = C1(i - 1, k, jc);
          double *cij = C1(i, k, j), *cic = C1(i, k, jc);
          FFT_EACH_SEQUENCE
          for (idx s = 0; s < m; ++s) {
            crj[s] = hrj[s] + hrc[s];
            crc[s] = hij[s] - hic[s];
            cij[s] = hij[s] + hic[s];
            cic[s] = hrc[s] - hrj[s];
          }
        }
      }
    }
  }

  // Step 2: fold the first element of every slice.
  for (idx j = 2; j <= ipph; ++j) {
    const idx jc = p + 2 - j;
    for (idx k = 1; k <= L; ++k) {
      const double *hj = CH(1, k, j), *hc = CH(1, k, jc);
      double *cj = C1(1, k, j), *cc = C1(1, k, jc);
      FFT_EACH_SEQUENCE
      for (idx s = 0; s < m; ++s) {
        cj[s] = hj[s] + hc[s];
        cc[s] = hc[s] - hj[s];
      }
    }
  }

  // Step 3: the p-point DFT; (ar1, ai1) is the rotation by l - 1 steps of
  // 2pi/p, (ar2, ai2) its powers.
  double ar1 = 1.0, ai1 = 0.0;
  for (idx l = 2; l <= ipph; ++l) {
    const idx lc = p + 2 - l;
    const double ar1h = dcp * ar1 - dsp * ai1;
    ai1 = dcp * ai1 + dsp * ar1;
    ar1 = ar1h;
    for (idx t = 1; t <= I; ++t) {
      double *hl = CH2(t, l, 1), *hlc = CH2(t, lc, 1);
      const double *c1 = C2(t, 1, 1), *c2 = C2(t, 2, 1), *cp = C2(t, p, 1);
      FFT_EACH_SEQUENCE
      for (idx s = 0; s < m; ++s) {
        hl[s] = c1[s] + ar1 * c2[s];
        hlc[s] = ai1 * cp[s];
      }
    }
    const double dc2 = ar1, ds2 = ai1;
    double ar2 = ar1, ai2 = ai1;
    for (idx j = 3; j <= ipph; ++j) {
      const idx jc = p + 2 - j;
      const double ar2h = dc2 * ar2 - ds2 * ai2;
      ai2 = dc2 * ai2 + ds2 * ar2;
      ar2 = ar2h;
      for (idx t = 1; t <= I; ++t) {
        double *hl = CH2(t, l, 1), *hlc = CH2(t, lc, 1);
        const double *cj = C2(t, j, 1), *cjc = C2(t, jc, 1);
        FFT_EACH_SEQUENCE
        for (idx s = 0; s < m; ++s) {
          hl[s] = hl[s] + ar2 * cj[s];
          hlc[s] = hlc[s] + ai2 * cjc[s];
        }
      }
    }
  }

  // Step 4: the zero-frequency term.
  for (idx j = 2; j <= ipph; ++j) {
    for (idx t = 1; t <= I; ++t) {
      double* h1 = CH2(t, 1, 1);
      const double* cj = C2(t, j, 1);
      FFT_EACH_SEQUENCE
      for (idx s = 0; s < m; ++s)
        h1[s] = h1[s] + cj[s];
    }
  }

  // Steps 5 to 7: unfold into the packed output shape in first.
  for (idx k = 1; k <= L; ++k) {
    for (idx i = 1; i <= D; ++i) {
      double* c = CC(i, 1, k);
      const double* h = CH(i, k, 1);
      FFT_EACH_SEQUENCE
      for (idx s = 0; s < m; ++s)
        c[s] = h[s];
    }
  }
  for (idx j = 2; j <= ipph; ++j) {
    const idx jc = p + 2 - j;
    for (idx k = 1; k <= L; ++k) {
      double *cd = CC(D, 2 * j - 2, k), *c1 = CC(1, 2 * j - 1, k);
      const double *hj = CH(1, k, j), *hc = CH(1, k, jc);
      FFT_EACH_SEQUENCE
      for (idx s = 0; s < m; ++s) {
        cd[s] = hj[s];
        c1[s] = hc[s];
      }
    }
  }
  if (D == 1)
    return;
  for (idx j = 2; j <= ipph; ++j) {
    const idx jc = p + 2 - j;
    for (idx k = 1; k <= L; ++k) {
      for (idx i = 3; i <= D; i += 2) {
        const idx ic = D + 2 - i;
        const double *hrj = CH(i - 1, k, j), *hrc = CH(i - 1, k, jc);
        const double *hij = CH(i, k, j), *hic = CH(i, k, jc);
        double *cr = CC(i - 1, 2 * j - 1, k), *crc = CC(ic - 1, 2 * j - 2, k);
        double *ci = CC(i, 2 * j - 1, k), *cic = CC(ic, 2 * j - 2, k);
        FFT_EACH_SEQUENCE
        for (idx s = 0; s < m; ++s) {
          cr[s] = hrj[s] + hrc[s];
          crc[s] = hrj[s] - hrc[s];
          ci[s] = hij[s] + hic[s];
          cic[s] = hic[s] - hij[s];
        }
      }
    }
  }
}

// Entry points with a row distance for each array, built for each code
// path; a single sequence held alone gets its own copy of the pass body.
FFT_INLINE void pass2_body(idx m, idx D, idx L, const double* a, idx mdim_a, double* b, idx mdim_b,
                           const double* w1) {
  if (m == 1 && mdim_a == 1 && mdim_b == 1)
    radix2(1, D, L, a, 1, b, 1, w1);
  else if (m > 0)
    radix2(m, D, L, a, mdim_a, b, mdim_b, w1);
}
FFT_ON_PATH(pass2,
            (idx m, idx D, idx L, const double* a, idx mdim_a, double* b, idx mdim_b,
             const double* w1),
            (m, D, L, a, mdim_a, b, mdim_b, w1))

FFT_INLINE void pass3_body(idx m, idx D, idx L, const double* a, idx mdim_a, double* b, idx mdim_b,
                           const double* w1, const double* w2) {
  if (m == 1 && mdim_a == 1 && mdim_b == 1)
    radix3(1, D, L, a, 1, b, 1, w1, w2);
  else if (m > 0)
    radix3(m, D, L, a, mdim_a, b, mdim_b, w1, w2);
}
FFT_ON_PATH(pass3,
            (idx m, idx D, idx L, const double* a, idx mdim_a, double* b, idx mdim_b,
             const double* w1, const double* w2),
            (m, D, L, a, mdim_a, b, mdim_b, w1, w2))

FFT_INLINE void pass4_body(idx m, idx D, idx L, const double* a, idx mdim_a, double* b, idx mdim_b,
                           const double* w1, const double* w2, const double* w3) {
  if (m == 1 && mdim_a == 1 && mdim_b == 1) {
#if defined(FFT_PAIR_VECTORS)
    if (fft_path::current() == fft_path::code_path::avx2)
      return radix4_alone(D, L, a, b, w1, w2, w3);
#endif
    radix4<double>(1, D, L, a, 1, b, 1, w1, w2, w3);
  } else if (m == 16) {
    // The blocks of 16 sequences of length 1024 (see sequence_block): a
    // loop of known length, four vectors with no remainder.
    radix4<double>(16, D, L, a, mdim_a, b, mdim_b, w1, w2, w3);
  } else if (m > 0) {
    radix4<double>(m, D, L, a, mdim_a, b, mdim_b, w1, w2, w3);
  }
}
FFT_ON_PATH(pass4,
            (idx m, idx D, idx L, const double* a, idx mdim_a, double* b, idx mdim_b,
             const double* w1, const double* w2, const double* w3),
            (m, D, L, a, mdim_a, b, mdim_b, w1, w2, w3))

FFT_INLINE void pass5_body(idx m, idx D, idx L, const double* a, idx mdim_a, double* b, idx mdim_b,
                           const double* w1, const double* w2, const double* w3, const double* w4) {
  if (m == 1 && mdim_a == 1 && mdim_b == 1)
    radix5(1, D, L, a, 1, b, 1, w1, w2, w3, w4);
  else if (m > 0)
    radix5(m, D, L, a, mdim_a, b, mdim_b, w1, w2, w3, w4);
}
FFT_ON_PATH(pass5,
            (idx m, idx D, idx L, const double* a, idx mdim_a, double* b, idx mdim_b,
             const double* w1, const double* w2, const double* w3, const double* w4),
            (m, D, L, a, mdim_a, b, mdim_b, w1, w2, w3, w4))

FFT_INLINE void pass_general_body(idx m, idx D, idx p, idx L, double* first, idx mdim_1,
                                  double* second, idx mdim_2, const double* w) {
  if (m == 1 && mdim_1 == 1 && mdim_2 == 1)
    general(1, D, p, L, first, 1, second, 1, w);
  else if (m > 0)
    general(m, D, p, L, first, mdim_1, second, mdim_2, w);
}
FFT_ON_PATH(pass_general,
            (idx m, idx D, idx p, idx L, double* first, idx mdim_1, double* second, idx mdim_2,
             const double* w),
            (m, D, p, L, first, mdim_1, second, mdim_2, w))

}  // namespace

void forward_pass_radix2(std::int32_t m, std::int32_t D, std::int32_t L, const double* A, double* B,
                         std::int32_t mdim, const double* w1) {
  pass2(m, D, L, A, mdim, B, mdim, w1);
}

void forward_pass_radix3(std::int32_t m, std::int32_t D, std::int32_t L, const double* A, double* B,
                         std::int32_t mdim, const double* w1, const double* w2) {
  pass3(m, D, L, A, mdim, B, mdim, w1, w2);
}

void forward_pass_radix4(std::int32_t m, std::int32_t D, std::int32_t L, const double* A, double* B,
                         std::int32_t mdim, const double* w1, const double* w2, const double* w3) {
  pass4(m, D, L, A, mdim, B, mdim, w1, w2, w3);
}

void forward_pass_radix5(std::int32_t m, std::int32_t D, std::int32_t L, const double* A, double* B,
                         std::int32_t mdim, const double* w1, const double* w2, const double* w3,
                         const double* w4) {
  pass5(m, D, L, A, mdim, B, mdim, w1, w2, w3, w4);
}

void forward_pass_general(std::int32_t m, std::int32_t D, std::int32_t p, std::int32_t L,
                          double* first, double* second, std::int32_t mdim, const double* w) {
  pass_general(m, D, p, L, first, mdim, second, mdim, w);
}

namespace {
FFT_INLINE void scale_rows_body(idx m, idx n, const double* current, idx current_dim, double* data,
                                idx mdim, double scale) {
  if (mdim == m && current_dim == m) {
    // The rows of all elements are back to back: one run of m * n values.
    const idx count = m * n;
    FFT_EACH_SEQUENCE
    for (idx e = 0; e < count; ++e)
      data[e] = scale * current[e];
    return;
  }
  for (idx j = 0; j < n; ++j) {
    const double* c = current + current_dim * j;
    double* d = data + mdim * j;
    FFT_EACH_SEQUENCE
    for (idx s = 0; s < m; ++s)
      d[s] = scale * c[s];
  }
}
FFT_ON_PATH(scale_rows,
            (idx m, idx n, const double* current, idx current_dim, double* data, idx mdim,
             double scale),
            (m, n, current, current_dim, data, mdim, scale))
}  // namespace

void fft_view::scale_sequences(idx m, idx n, const double* current, idx current_dim, double* data,
                               idx mdim, double scale) {
  scale_rows(m, n, current, current_dim, data, mdim, scale);
}

void fft_view::run_and_scale(std::int32_t m, std::int32_t n, double* data, double* scratch,
                             std::int32_t mdim, const double* twiddles, const double* record,
                             pass_runner passes) {
  const double scale = std::sqrt(1.0 / n);
  if (!use_blocks(m, n, mdim)) {
    const pass_result r = passes(m, n, data, mdim, scratch, data, mdim, twiddles, record);
    scale_sequences(m, n, r.x, r.dim, data, mdim, scale);
    return;
  }
  const std::int32_t block = static_cast<std::int32_t>(sequence_block(n));
  double* const x = scratch;
  double* const y = scratch + static_cast<idx>(n) * block;
  for (std::int32_t s0 = 0; s0 < m; s0 += block) {
    const std::int32_t mb = m - s0 < block ? m - s0 : block;
    const pass_result r = passes(mb, n, data + s0, mdim, x, y, mb, twiddles, record);
    scale_sequences(mb, n, r.x, r.dim, data + s0, mdim, scale);
  }
}

namespace {

// Runs the passes, last factor first (see pass_runner).
fft_view::pass_result forward_passes(std::int32_t m, std::int32_t n, double* input, idx input_dim,
                                     double* x, double* y, idx xy_dim, const double* twiddles,
                                     const double* record) {
  const std::int32_t nf = static_cast<std::int32_t>(record[1]);
  fft_view::pass_arrays a{input, input_dim, x, xy_dim, x, y, xy_dim};
  std::int32_t l2 = n;
  std::int32_t iw = n;
  for (std::int32_t kf = nf; kf >= 1; --kf) {
    const std::int32_t p = static_cast<std::int32_t>(record[1 + kf]);
    const std::int32_t L = l2 / p;
    const std::int32_t D = n / l2;
    iw -= (p - 1) * D;
    // Twiddle vector w_q starts at position iw + (q-1)D.
    const auto w = [&](std::int32_t q) { return twiddles + (iw - 1) + (q - 1) * D; };
    bool moved = true;
#if defined(FFT_PAIR_VECTORS)
    // A single sequence takes its first two or three passes (all 4s) in
    // one sweep.
    if (kf == nf && p == 4 && m == 1 && a.current_dim == 1 && a.other_dim == 1 && L % 16 == 0 &&
        fft_path::current() == fft_path::code_path::avx2) {
      const auto factor = [&](std::int32_t k) { return static_cast<std::int32_t>(record[1 + k]); };
      int passes = 1;
      if (kf >= 2 && factor(kf - 1) == 4)
        passes = 2;
      if (passes == 2 && kf >= 3 && factor(kf - 2) == 4 && L % 64 == 0)
        passes = 3;
      if (passes >= 2) {
        const double* w4 = twiddles + (iw - 1) - 3 * 4;
        const double* w16 = w4 - 3 * 16;
        first_passes_alone(passes, L, a.current, a.other, w4, w16);
        fft_view::advance(a);
        iw -= passes == 2 ? 3 * 4 : 3 * 4 + 3 * 16;
        l2 = passes == 2 ? L / 4 : L / 16;
        kf -= passes - 1;
        continue;
      }
    }
#endif
    switch (p) {
      case 4:
        pass4(m, D, L, a.current, a.current_dim, a.other, a.other_dim, w(1), w(2), w(3));
        break;
      case 2:
        pass2(m, D, L, a.current, a.current_dim, a.other, a.other_dim, w(1));
        break;
      case 3:
        pass3(m, D, L, a.current, a.current_dim, a.other, a.other_dim, w(1), w(2));
        break;
      case 5:
        pass5(m, D, L, a.current, a.current_dim, a.other, a.other_dim, w(1), w(2), w(3), w(4));
        break;
      default:
        // The general pass leaves its result in its first array: the current
        // one when D > 1, the other one (reading current) when D = 1.
        if (D > 1) {
          pass_general(m, D, p, L, a.current, a.current_dim, a.other, a.other_dim, w(1));
          moved = false;
        } else {
          pass_general(m, D, p, L, a.other, a.other_dim, a.current, a.current_dim, w(1));
        }
    }
    if (moved)
      fft_view::advance(a);
    l2 = L;
  }
  return {a.current, a.current_dim};
}

}  // namespace

void real_fft_forward_passes(std::int32_t m, std::int32_t n, double* data, double* scratch,
                             std::int32_t mdim, const double* twiddles, const double* record) {
  if (m <= 0 || n <= 1)
    return;
  fft_view::run_and_scale(m, n, data, scratch, mdim, twiddles, record, forward_passes);
}

void real_fft_forward(std::int32_t m, std::int32_t n, double* data, double* scratch,
                      std::int32_t mdim, const double* table) {
  if (m <= 0 || n <= 1)
    return;
  real_fft_forward_passes(m, n, data, scratch, mdim, table, table + n);
}
