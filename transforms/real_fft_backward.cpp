// Backward real FFT: the pass driver and the passes of radix 2, 3, 4, 5 and
// of a general odd radix. Each pass undoes its forward twin up to the factor
// p, multiplying by the twiddle factor where the forward pass multiplies by
// its conjugate. As in the forward file, the m sequences form the innermost
// loop and each pass body is instantiated for m = 1 and for any m.
#include <cmath>

#include "transforms/real_fft.h"
#include "transforms/real_fft_passes.h"
#include "transforms/rounded_trig.h"

using fft_view::idx;
using fft_view::in_view;
using fft_view::out_view;

namespace {

// Slice j receives (dr, di): the pair rotated by the twiddle (c, s).
template <class T>
FFT_INLINE void receive(T* br, T* bi, double c, double s, const T& dr, const T& di) {
  *br = c * dr - s * di;
  *bi = c * di + s * dr;
}

FFT_INLINE void radix2(idx m, idx D, idx L, const double* a, idx mdim_a, double* b, idx mdim_b,
                       const double* w1) {
  const in_view A{a, mdim_a, D, D * 2};
  const out_view B{b, mdim_b, D, D * L};
  for (idx k = 1; k <= L; ++k) {
    const double *a11 = A(1, 1, k), *ad2 = A(D, 2, k);
    double *b11 = B(1, k, 1), *b12 = B(1, k, 2);
    FFT_EACH_SEQUENCE
    for (idx s = 0; s < m; ++s) {
      b11[s] = a11[s] + ad2[s];
      b12[s] = a11[s] - ad2[s];
    }
  }
  if (D >= 3) {
    for (idx k = 1; k <= L; ++k) {
      for (idx i = 3; i <= D; i += 2) {
        const idx ic = D + 2 - i;
        const double c1 = w1[i - 3], s1 = w1[i - 2];
        const double *ar1 = A(i - 1, 1, k), *ai1 = A(i, 1, k);
        const double *arc2 = A(ic - 1, 2, k), *aic2 = A(ic, 2, k);
        double *br1 = B(i - 1, k, 1), *bi1 = B(i, k, 1);
        double *br2 = B(i - 1, k, 2), *bi2 = B(i, k, 2);
        FFT_EACH_SEQUENCE
        for (idx s = 0; s < m; ++s) {
          br1[s] = ar1[s] + arc2[s];
          const double tr2 = ar1[s] - arc2[s];
          bi1[s] = ai1[s] - aic2[s];
          const double ti2 = ai1[s] + aic2[s];
          receive(br2 + s, bi2 + s, c1, s1, tr2, ti2);
        }
      }
    }
  }
  if (D % 2 == 0) {
    for (idx k = 1; k <= L; ++k) {
      const double *ad1 = A(D, 1, k), *a12 = A(1, 2, k);
      double *bd1 = B(D, k, 1), *bd2 = B(D, k, 2);
      FFT_EACH_SEQUENCE
      for (idx s = 0; s < m; ++s) {
        bd1[s] = ad1[s] + ad1[s];
        bd2[s] = -(a12[s] + a12[s]);
      }
    }
  }
}

FFT_INLINE void radix3(idx m, idx D, idx L, const double* a, idx mdim_a, double* b, idx mdim_b,
                       const double* w1, const double* w2) {
  const double taur = fft_view::radix3_angles().taur, taui = fft_view::radix3_angles().taui;
  const in_view A{a, mdim_a, D, D * 3};
  const out_view B{b, mdim_b, D, D * L};
  for (idx k = 1; k <= L; ++k) {
    const double *a11 = A(1, 1, k), *ad2 = A(D, 2, k), *a13 = A(1, 3, k);
    double *b1 = B(1, k, 1), *b2 = B(1, k, 2), *b3 = B(1, k, 3);
    FFT_EACH_SEQUENCE
    for (idx s = 0; s < m; ++s) {
      const double tr2 = ad2[s] + ad2[s];
      const double cr2 = a11[s] + taur * tr2;
      b1[s] = a11[s] + tr2;
      const double ci3 = taui * (a13[s] + a13[s]);
      b2[s] = cr2 - ci3;
      b3[s] = cr2 + ci3;
    }
  }
  if (D == 1)
    return;
  for (idx k = 1; k <= L; ++k) {
    for (idx i = 3; i <= D; i += 2) {
      const idx ic = D + 2 - i;
      const double c1 = w1[i - 3], s1 = w1[i - 2], c2 = w2[i - 3], s2 = w2[i - 2];
      const double *ar1 = A(i - 1, 1, k), *ai1 = A(i, 1, k);
      const double *ar3 = A(i - 1, 3, k), *ai3 = A(i, 3, k);
      const double *arc2 = A(ic - 1, 2, k), *aic2 = A(ic, 2, k);
      double *br1 = B(i - 1, k, 1), *bi1 = B(i, k, 1);
      double *br2 = B(i - 1, k, 2), *bi2 = B(i, k, 2);
      double *br3 = B(i - 1, k, 3), *bi3 = B(i, k, 3);
      FFT_EACH_SEQUENCE
      for (idx s = 0; s < m; ++s) {
        const double tr2 = ar3[s] + arc2[s];
        const double cr2 = ar1[s] + taur * tr2;
        br1[s] = ar1[s] + tr2;
        const double ti2 = ai3[s] - aic2[s];
        const double ci2 = ai1[s] + taur * ti2;
        bi1[s] = ai1[s] + ti2;
        const double cr3 = taui * (ar3[s] - arc2[s]);
        const double ci3 = taui * (ai3[s] + aic2[s]);
        receive(br2 + s, bi2 + s, c1, s1, cr2 - ci3, ci2 + cr3);
        receive(br3 + s, bi3 + s, c2, s2, cr2 + ci3, ci2 - cr3);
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
  const T *a11 = v.A(1, 1, k), *ad4 = v.A(D, 4, k), *ad2 = v.A(D, 2, k), *a13 = v.A(1, 3, k);
  T *b1 = v.B(1, k, 1), *b2 = v.B(1, k, 2), *b3 = v.B(1, k, 3), *b4 = v.B(1, k, 4);
  FFT_EACH_SEQUENCE
  for (idx s = 0; s < m; ++s) {
    const T tr1 = a11[s] - ad4[s];
    const T tr2 = a11[s] + ad4[s];
    const T tr3 = ad2[s] + ad2[s];
    const T tr4 = a13[s] + a13[s];
    b1[s] = tr2 + tr3;
    b2[s] = tr1 - tr4;
    b3[s] = tr2 - tr3;
    b4[s] = tr1 + tr4;
  }
}

template <class T>
FFT_INLINE void radix4_butterfly(idx m, const radix4_views<T>& v, idx D, idx i, idx k,
                                 const double* w1, const double* w2, const double* w3) {
  const idx ic = D + 2 - i;
  const double c1 = w1[i - 3], s1 = w1[i - 2];
  const double c2 = w2[i - 3], s2 = w2[i - 2];
  const double c3 = w3[i - 3], s3 = w3[i - 2];
  const T *ar1 = v.A(i - 1, 1, k), *ai1 = v.A(i, 1, k);
  const T *ar3 = v.A(i - 1, 3, k), *ai3 = v.A(i, 3, k);
  const T *arc2 = v.A(ic - 1, 2, k), *aic2 = v.A(ic, 2, k);
  const T *arc4 = v.A(ic - 1, 4, k), *aic4 = v.A(ic, 4, k);
  T *br1 = v.B(i - 1, k, 1), *bi1 = v.B(i, k, 1);
  T *br2 = v.B(i - 1, k, 2), *bi2 = v.B(i, k, 2);
  T *br3 = v.B(i - 1, k, 3), *bi3 = v.B(i, k, 3);
  T *br4 = v.B(i - 1, k, 4), *bi4 = v.B(i, k, 4);
  FFT_EACH_SEQUENCE
  for (idx s = 0; s < m; ++s) {
    const T ti1 = ai1[s] + aic4[s];
    const T ti2 = ai1[s] - aic4[s];
    const T ti3 = ai3[s] - aic2[s];
    const T tr4 = ai3[s] + aic2[s];
    const T tr1 = ar1[s] - arc4[s];
    const T tr2 = ar1[s] + arc4[s];
    const T ti4 = ar3[s] - arc2[s];
    const T tr3 = ar3[s] + arc2[s];
    br1[s] = tr2 + tr3;
    bi1[s] = ti2 + ti3;
    receive(br2 + s, bi2 + s, c1, s1, tr1 - tr4, ti1 + ti4);
    receive(br3 + s, bi3 + s, c2, s2, tr2 - tr3, ti2 - ti3);
    receive(br4 + s, bi4 + s, c3, s3, tr1 + tr4, ti1 - ti4);
  }
}

template <class T>
FFT_INLINE void radix4_last(idx m, const radix4_views<T>& v, idx D, idx k) {
  const double r2 = std::sqrt(2.0);
  const T *a12 = v.A(1, 2, k), *a14 = v.A(1, 4, k), *ad1 = v.A(D, 1, k), *ad3 = v.A(D, 3, k);
  T *b1 = v.B(D, k, 1), *b2 = v.B(D, k, 2), *b3 = v.B(D, k, 3), *b4 = v.B(D, k, 4);
  FFT_EACH_SEQUENCE
  for (idx s = 0; s < m; ++s) {
    const T ti1 = a12[s] + a14[s];
    const T ti2 = a14[s] - a12[s];
    const T tr1 = ad1[s] - ad3[s];
    const T tr2 = ad1[s] + ad3[s];
    b1[s] = tr2 + tr2;
    b2[s] = r2 * (tr1 - ti1);
    b3[s] = ti2 + ti2;
    b4[s] = -r2 * (tr1 + ti1);
  }
}

template <class T>
FFT_INLINE void radix4(idx m, idx D, idx L, const T* a, idx mdim_a, T* b, idx mdim_b,
                       const double* w1, const double* w2, const double* w3) {
  const radix4_views<T> v{{a, mdim_a, D, D * 4}, {b, mdim_b, D, D * L}};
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
// Radix 4 on a single sequence for D = 1, 4 or 16: groups k .. k+3 side by
// side as the four lanes of each element, moved in and out by 4 x 4
// transposes, so that the pass body runs once on vectors for four groups.
// (For D = 1 a group's four input elements are one row.)
FFT_AVX2 FFT_INLINE void radix4_groups(idx D, idx L, const radix4_views<double>& v,
                                       const double* w1, const double* w2, const double* w3) {
  using namespace fft_view;
  const idx row = D == 1 ? 1 : 4;
  idx k = 1;
  for (; k + 3 <= L; k += 4) {
    __m256d x[4 * 16], y[4 * 16];
    if (D == 1) {
      rows_to_lanes(v.A(1, 1, k), 4, reinterpret_cast<double*>(x));
    } else {
      for (idx j = 1; j <= 4; ++j)
        for (idx i = 1; i <= D; i += row)
          rows_to_lanes(v.A(i, j, k), 4 * D, reinterpret_cast<double*>(&x[(i - 1) + D * (j - 1)]));
    }
    radix4<__m256d>(1, D, 1, x, 1, y, 1, w1, w2, w3);
    if (D == 1) {
      for (idx j = 1; j <= 4; ++j)
        _mm256_storeu_pd(v.B(1, k, j), y[j - 1]);
    } else {
      for (idx j = 1; j <= 4; ++j)
        for (idx i = 1; i <= D; i += row)
          lanes_to_rows(reinterpret_cast<const double*>(&y[(i - 1) + D * (j - 1)]), v.B(i, k, j),
                        D);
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

// Slice j receives (dr, di) for the two pairs of x: (c dr - s di, c di + s dr)
// with w = (c, s) of each, the product by the twiddle.
FFT_AVX2 inline __m256d twiddle(__m256d x, const double* w) {
  const __m256d cs = _mm256_loadu_pd(w);
  const __m256d c = _mm256_movedup_pd(cs), s = _mm256_permute_pd(cs, 0xF);
  return _mm256_addsub_pd(_mm256_mul_pd(c, x), _mm256_mul_pd(s, fft_view::swap_parts(x)));
}

// Radix 4 on a single sequence held alone, vectors along the sequence.
FFT_AVX2 void radix4_alone(idx D, idx L, const double* a, double* b, const double* w1,
                           const double* w2, const double* w3) {
  using namespace fft_view;
  const radix4_views<double> v{{a, 1, D, D * 4}, {b, 1, D, D * L}};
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
      const __m256d x1 = _mm256_loadu_pd(v.A(i - 1, 1, k));
      const __m256d x3 = _mm256_loadu_pd(v.A(i - 1, 3, k));
      const __m256d c2 = swap_pairs(_mm256_loadu_pd(v.A(ic - 3, 2, k)));
      const __m256d c4 = swap_pairs(_mm256_loadu_pd(v.A(ic - 3, 4, k)));
      const __m256d u = _mm256_add_pd(x1, c4);           // tr2 ti1
      const __m256d d = _mm256_sub_pd(x1, c4);           // tr1 ti2
      const __m256d y = _mm256_add_pd(x3, c2);           // tr3 tr4
      const __m256d z = _mm256_sub_pd(x3, c2);           // ti4 ti3
      const __m256d t2 = re_im(u, d), t3 = re_im(y, z);  // tr2 ti2, tr3 ti3
      const __m256d t1 = re_im(d, u);                    // tr1 ti1
      const __m256d t4 = swap_parts(re_im(z, y));        // tr4 ti4
      _mm256_storeu_pd(v.B(i - 1, k, 1), _mm256_add_pd(t2, t3));
      _mm256_storeu_pd(v.B(i - 1, k, 2),
                       twiddle(re_im(_mm256_sub_pd(t1, t4), _mm256_add_pd(t1, t4)), w1 + i - 3));
      _mm256_storeu_pd(v.B(i - 1, k, 3), twiddle(_mm256_sub_pd(t2, t3), w2 + i - 3));
      _mm256_storeu_pd(v.B(i - 1, k, 4),
                       twiddle(re_im(_mm256_add_pd(t1, t4), _mm256_sub_pd(t1, t4)), w3 + i - 3));
    }
    for (; i <= D; i += 2)
      radix4_butterfly(1, v, D, i, k, w1, w2, w3);
  }
  if (D % 2 == 0)
    for (idx k = 1; k <= L; ++k)
      radix4_last(1, v, D, k);
}

// The last two or three passes of a single sequence whose last factors are
// all 4, in one sweep, the mirror image of the forward sweep: the pass with
// D = 16 run for four of its groups side by side gives, lane for lane, the
// elements that four groups of the pass with D = 4 take, and that pass
// those of four groups of the pass with D = 1; so the elements stay in
// registers and on the stack. L1 = n / 4 is the group count of the last
// pass, each earlier pass has a quarter as many.

// Groups k .. k+3 of the pass with D = 1, in[j-1] holding their element
// (1, j) of the input shape: writes their results B(1, k .. k+3, j) to b.
FFT_AVX2 FFT_INLINE void last_pass_groups(const __m256d* in, idx L1, idx k, double* b) {
  __m256d out[4];
  radix4<__m256d>(1, 1, 1, in, 1, out, 1, nullptr, nullptr, nullptr);
  for (idx j = 1; j <= 4; ++j)
    _mm256_storeu_pd(b + (k - 1) + L1 * (j - 1), out[j - 1]);
}

// Groups k .. k+3 of the pass with D = 4 (w its twiddles), in[(i-1) +
// 4(j-1)] holding their element (i, j) of the input shape.
FFT_AVX2 FFT_INLINE void second_last_pass_groups(const __m256d* in, idx L1, idx k, double* b,
                                                 const double* w) {
  __m256d y[16];
  radix4<__m256d>(1, 4, 1, in, 1, y, 1, w, w + 4, w + 8);
  for (idx j = 1; j <= 4; ++j)
    last_pass_groups(y + 4 * (j - 1), L1, k + (L1 / 4) * (j - 1), b);
}

// Reads a, writes b (not a). w16 and w4 are the twiddles of the passes with
// D = 16 and 4; passes = 2 or 3, and the first pass taken has a multiple of
// 4 groups.
FFT_AVX2 void last_passes_alone(int passes, idx L1, const double* a, double* b, const double* w16,
                                const double* w4) {
  using namespace fft_view;
  if (passes == 2) {
    for (idx k = 1; k <= L1 / 4; k += 4) {
      __m256d x[16];
      for (idx j = 1; j <= 4; ++j)
        rows_to_lanes(a + 4 * (j - 1) + 16 * (k - 1), 16,
                      reinterpret_cast<double*>(&x[4 * (j - 1)]));
      second_last_pass_groups(x, L1, k, b, w4);
    }
    return;
  }
  for (idx k = 1; k <= L1 / 16; k += 4) {
    __m256d x[64], y[64];
    for (idx j = 1; j <= 4; ++j)
      for (idx i = 1; i <= 16; i += 4)
        rows_to_lanes(a + (i - 1) + 16 * (j - 1) + 64 * (k - 1), 64,
                      reinterpret_cast<double*>(&x[(i - 1) + 16 * (j - 1)]));
    radix4<__m256d>(1, 16, 1, x, 1, y, 1, w16, w16 + 16, w16 + 32);
    for (idx j = 1; j <= 4; ++j)
      second_last_pass_groups(y + 16 * (j - 1), L1, k + (L1 / 16) * (j - 1), b, w4);
  }
}
#endif

FFT_INLINE void radix5(idx m, idx D, idx L, const double* a, idx mdim_a, double* b, idx mdim_b,
                       const double* w1, const double* w2, const double* w3, const double* w4) {
  const fft_view::radix5_constants c5 = fft_view::radix5_angles();
  const double tr11 = c5.tr11, ti11 = c5.ti11, tr12 = c5.tr12, ti12 = c5.ti12;
  const in_view A{a, mdim_a, D, D * 5};
  const out_view B{b, mdim_b, D, D * L};
  for (idx k = 1; k <= L; ++k) {
    const double *a11 = A(1, 1, k), *a13 = A(1, 3, k), *a15 = A(1, 5, k), *ad2 = A(D, 2, k),
                 *ad4 = A(D, 4, k);
    double *b1 = B(1, k, 1), *b2 = B(1, k, 2), *b3 = B(1, k, 3), *b4 = B(1, k, 4), *b5 = B(1, k, 5);
    FFT_EACH_SEQUENCE
    for (idx s = 0; s < m; ++s) {
      const double ti5 = a13[s] + a13[s];
      const double ti4 = a15[s] + a15[s];
      const double tr2 = ad2[s] + ad2[s];
      const double tr3 = ad4[s] + ad4[s];
      b1[s] = a11[s] + tr2 + tr3;
      const double cr2 = a11[s] + tr11 * tr2 + tr12 * tr3;
      const double cr3 = a11[s] + tr12 * tr2 + tr11 * tr3;
      const double ci5 = ti11 * ti5 + ti12 * ti4;
      const double ci4 = ti12 * ti5 - ti11 * ti4;
      b2[s] = cr2 - ci5;
      b3[s] = cr3 - ci4;
      b4[s] = cr3 + ci4;
      b5[s] = cr2 + ci5;
    }
  }
  if (D == 1)
    return;
  for (idx k = 1; k <= L; ++k) {
    for (idx i = 3; i <= D; i += 2) {
      const idx ic = D + 2 - i;
      const double c1 = w1[i - 3], s1 = w1[i - 2], c2 = w2[i - 3], s2 = w2[i - 2];
      const double c3 = w3[i - 3], s3 = w3[i - 2], c4 = w4[i - 3], s4 = w4[i - 2];
      const double *ar1 = A(i - 1, 1, k), *ai1 = A(i, 1, k);
      const double *ar3 = A(i - 1, 3, k), *ai3 = A(i, 3, k);
      const double *ar5 = A(i - 1, 5, k), *ai5 = A(i, 5, k);
      const double *arc2 = A(ic - 1, 2, k), *aic2 = A(ic, 2, k);
      const double *arc4 = A(ic - 1, 4, k), *aic4 = A(ic, 4, k);
      double *br1 = B(i - 1, k, 1), *bi1 = B(i, k, 1);
      double *br2 = B(i - 1, k, 2), *bi2 = B(i, k, 2);
      double *br3 = B(i - 1, k, 3), *bi3 = B(i, k, 3);
      double *br4 = B(i - 1, k, 4), *bi4 = B(i, k, 4);
      double *br5 = B(i - 1, k, 5), *bi5 = B(i, k, 5);
      FFT_EACH_SEQUENCE
      for (idx s = 0; s < m; ++s) {
        const double ti5 = ai3[s] + aic2[s];
        const double ti2 = ai3[s] - aic2[s];
        const double ti4 = ai5[s] + aic4[s];
        const double ti3 = ai5[s] - aic4[s];
        const double tr5 = ar3[s] - arc2[s];
        const double tr2 = ar3[s] + arc2[s];
        const double tr4 = ar5[s] - arc4[s];
        const double tr3 = ar5[s] + arc4[s];
        br1[s] = ar1[s] + tr2 + tr3;
        bi1[s] = ai1[s] + ti2 + ti3;
        const double cr2 = ar1[s] + tr11 * tr2 + tr12 * tr3;
        const double ci2 = ai1[s] + tr11 * ti2 + tr12 * ti3;
        const double cr3 = ar1[s] + tr12 * tr2 + tr11 * tr3;
        const double ci3 = ai1[s] + tr12 * ti2 + tr11 * ti3;
        const double cr5 = ti11 * tr5 + ti12 * tr4;
        const double ci5 = ti11 * ti5 + ti12 * ti4;
        const double cr4 = ti12 * tr5 - ti11 * tr4;
        const double ci4 = ti12 * ti5 - ti11 * ti4;
        receive(br2 + s, bi2 + s, c1, s1, cr2 - ci5, ci2 + cr5);
        receive(br3 + s, bi3 + s, c2, s2, cr3 - ci4, ci3 + cr4);
        receive(br4 + s, bi4 + s, c3, s3, cr3 + ci4, ci3 - cr4);
        receive(br5 + s, bi5 + s, c4, s4, cr2 + ci5, ci2 - cr5);
      }
    }
  }
}

// General odd radix p: unfold the packed input into slice pairs (j, jc),
// form the p-point inverse DFT from rotations of the angle 2pi/p, fold the
// pairs back into slices and rotate each by its twiddle.
FFT_INLINE void general(idx m, idx D, idx p, idx L, double* first, idx mdim_1, double* second,
                        idx mdim_2, const double* w) {
  const double arg = (2.0 * transform_pi()) / static_cast<double>(p);
  const double dcp = rounded_cos(arg), dsp = rounded_sin(arg);
  const idx I = D * L;
  const idx ipph = (p + 1) / 2;
  const out_view CC{first, mdim_1, D, D * p};   // input shape (i, j, k)
  const out_view C1{first, mdim_1, D, D * L};   // output shape (i, k, j)
  const out_view C2{first, mdim_1, I, 0};       // (t, j), t = i + D(k-1)
  const out_view CH{second, mdim_2, D, D * L};  // output shape (i, k, j)
  const out_view CH2{second, mdim_2, I, 0};     // (t, j)

  // Steps 1 to 3: unfold the packed slices into sums and differences.
  for (idx k = 1; k <= L; ++k) {
    for (idx i = 1; i <= D; ++i) {
      double* h = CH(i, k, 1);
      const double* c = CC(i, 1, k);
      FFT_EACH_SEQUENCE
      for (idx s = 0; s < m; ++s)
        h[s] = c[s];
    }
  }
  for (idx j = 2; j <= ipph; ++j) {
    const idx jc = p + 2 - j;
    for (idx k = 1; k <= L; ++k) {
      double *hj = CH(1, k, j), *hc = CH(1, k, jc);
      const double *cd = CC(D, 2 * j - 2, k), *c1 = CC(1, 2 * j - 1, k);
      FFT_EACH_SEQUENCE
      for (idx s = 0; s < m; ++s) {
        hj[s] = cd[s] + cd[s];
        hc[s] = c1[s] + c1[s];
      }
    }
  }
  if (D > 1) {
    for (idx j = 2; j <= ipph; ++j) {
      const idx jc = p + 2 - j;
      for (idx k = 1; k <= L; ++k) {
        for (idx i = 3; i <= D; i += 2) {
          const idx ic = D + 2 - i;
          const double *cr = CC(i - 1, 2 * j - 1, k), *crc = CC(ic - 1, 2 * j - 2, k);
          const double *ci = CC(i, 2 * j - 1, k), *cic = CC(ic, 2 * j - 2, k);
          double *hrj = CH(i - 1, k, j), *hrc = CH(i - 1, k, jc);
          double *hij = CH(i, k, j), *hic = CH(i, k, jc);
          FFT_EACH_SEQUENCE
          for (idx s = 0; s < m; ++s) {
            hrj[s] = cr[s] + crc[s];
            hrc[s] = cr[s] - crc[s];
            hij[s] = ci[s] - cic[s];
            hic[s] = ci[s] + cic[s];
          }
        }
      }
    }
  }

  // Step 4: the p-point inverse DFT; (ar1, ai1) is the rotation by l - 1
  // steps of 2pi/p, (ar2, ai2) its powers.
  double ar1 = 1.0, ai1 = 0.0;
  for (idx l = 2; l <= ipph; ++l) {
    const idx lc = p + 2 - l;
    const double ar1h = dcp * ar1 - dsp * ai1;
    ai1 = dcp * ai1 + dsp * ar1;
    ar1 = ar1h;
    for (idx t = 1; t <= I; ++t) {
      double *cl = C2(t, l, 1), *clc = C2(t, lc, 1);
      const double *h1 = CH2(t, 1, 1), *h2 = CH2(t, 2, 1), *hp = CH2(t, p, 1);
      FFT_EACH_SEQUENCE
      for (idx s = 0; s < m; ++s) {
        cl[s] = h1[s] + ar1 * h2[s];
        clc[s] = ai1 * hp[s];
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
        double *cl = C2(t, l, 1), *clc = C2(t, lc, 1);
        const double *hj = CH2(t, j, 1), *hjc = CH2(t, jc, 1);
        FFT_EACH_SEQUENCE
        for (idx s = 0; s < m; ++s) {
          cl[s] = cl[s] + ar2 * hj[s];
          clc[s] = clc[s] + ai2 * hjc[s];
        }
      }
    }
  }

  // Step 5: the zero-frequency term.
  for (idx j = 2; j <= ipph; ++j) {
    for (idx t = 1; t <= I; ++t) {
      double* h1 = CH2(t, 1, 1);
      const double* hj = CH2(t, j, 1);
      FFT_EACH_SEQUENCE
      for (idx s = 0; s < m; ++s)
        h1[s] = h1[s] + hj[s];
    }
  }

  // Steps 6 to 8: fold the pairs back into slices, in second.
  for (idx j = 2; j <= ipph; ++j) {
    const idx jc = p + 2 - j;
    for (idx k = 1; k <= L; ++k) {
      double *hj = CH(1, k, j), *hc = CH(1, k, jc);
      const double *cj = C1(1, k, j), *cc = C1(1, k, jc);
      FFT_EACH_SEQUENCE
      for (idx s = 0; s < m; ++s) {
        hj[s] = cj[s] - cc[s];
        hc[s] = cj[s] + cc[s];
      }
    }
  }
  if (D == 1)
    return;
  for (idx j = 2; j <= ipph; ++j) {
    const idx jc = p + 2 - j;
    for (idx k = 1; k <= L; ++k) {
      for (idx i = 3; i <= D; i += 2) {
        const double *crj = C1(i - 1, k, j), *crc = C1(i - 1, k, jc);
        const double *cij = C1(i, k, j), *cic = C1(i, k, jc);
        double *hrj = CH(i - 1, k, j), *hrc = CH(i - 1, k, jc);
        double *hij = CH(i, k, j), *hic = CH(i, k, jc);
        FFT_EACH_SEQUENCE
        for (idx s = 0; s < m; ++s) {
          hrj[s] = crj[s] - cic[s];
          hrc[s] = crj[s] + cic[s];
          hij[s] = cij[s] + crc[s];
          hic[s] = cij[s] - crc[s];
        }
      }
    }
  }

  // Steps 9 and 10: back into first, each slice rotated by its twiddle.
  for (idx t = 1; t <= I; ++t) {
    double* c = C2(t, 1, 1);
    const double* h = CH2(t, 1, 1);
    FFT_EACH_SEQUENCE
    for (idx s = 0; s < m; ++s)
      c[s] = h[s];
  }
  for (idx j = 2; j <= p; ++j) {
    for (idx k = 1; k <= L; ++k) {
      double* c = C1(1, k, j);
      const double* h = CH(1, k, j);
      FFT_EACH_SEQUENCE
      for (idx s = 0; s < m; ++s)
        c[s] = h[s];
    }
  }
  for (idx j = 2; j <= p; ++j) {
    const double* wq = w + (j - 2) * D;
    for (idx k = 1; k <= L; ++k) {
      for (idx i = 3; i <= D; i += 2) {
        const double cq = wq[i - 3], sq = wq[i - 2];
        const double *hr = CH(i - 1, k, j), *hi = CH(i, k, j);
        double *cr = C1(i - 1, k, j), *ci = C1(i, k, j);
        FFT_EACH_SEQUENCE
        for (idx s = 0; s < m; ++s)
          receive(cr + s, ci + s, cq, sq, hr[s], hi[s]);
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

void backward_pass_radix2(std::int32_t m, std::int32_t D, std::int32_t L, const double* A,
                          double* B, std::int32_t mdim, const double* w1) {
  pass2(m, D, L, A, mdim, B, mdim, w1);
}

void backward_pass_radix3(std::int32_t m, std::int32_t D, std::int32_t L, const double* A,
                          double* B, std::int32_t mdim, const double* w1, const double* w2) {
  pass3(m, D, L, A, mdim, B, mdim, w1, w2);
}

void backward_pass_radix4(std::int32_t m, std::int32_t D, std::int32_t L, const double* A,
                          double* B, std::int32_t mdim, const double* w1, const double* w2,
                          const double* w3) {
  pass4(m, D, L, A, mdim, B, mdim, w1, w2, w3);
}

void backward_pass_radix5(std::int32_t m, std::int32_t D, std::int32_t L, const double* A,
                          double* B, std::int32_t mdim, const double* w1, const double* w2,
                          const double* w3, const double* w4) {
  pass5(m, D, L, A, mdim, B, mdim, w1, w2, w3, w4);
}

void backward_pass_general(std::int32_t m, std::int32_t D, std::int32_t p, std::int32_t L,
                           double* first, double* second, std::int32_t mdim, const double* w) {
  pass_general(m, D, p, L, first, mdim, second, mdim, w);
}

namespace {

// Runs the passes, first factor first (see pass_runner).
fft_view::pass_result backward_passes(std::int32_t m, std::int32_t n, double* input, idx input_dim,
                                      double* x, double* y, idx xy_dim, const double* twiddles,
                                      const double* record) {
  const std::int32_t nf = static_cast<std::int32_t>(record[1]);
  fft_view::pass_arrays a{input, input_dim, x, xy_dim, x, y, xy_dim};
  std::int32_t L = 1;
  std::int32_t iw = 1;
  for (std::int32_t kf = 1; kf <= nf; ++kf) {
    const std::int32_t p = static_cast<std::int32_t>(record[1 + kf]);
    const std::int32_t D = n / (L * p);
    // Twiddle vector w_q starts at position iw + (q-1)D.
    const auto w = [&](std::int32_t q) { return twiddles + (iw - 1) + (q - 1) * D; };
    bool moved = true;
#if defined(FFT_PAIR_VECTORS)
    // A single sequence takes its last two or three passes (all 4s) in one
    // sweep.
    if (p == 4 && kf >= nf - 2 && m == 1 && a.current_dim == 1 && a.other_dim == 1 &&
        fft_path::current() == fft_path::code_path::avx2) {
      bool fours = true;
      for (std::int32_t k = kf; k <= nf; ++k)
        fours = fours && record[1 + k] == 4.0;
      const std::int32_t L1 = n / 4, passes = nf - kf + 1;
      if (fours && ((passes == 3 && L1 % 64 == 0) || (passes == 2 && L1 % 16 == 0))) {
        const double* w16 = twiddles + (iw - 1);
        last_passes_alone(passes, L1, a.current, a.other, w16, passes == 3 ? w16 + 3 * 16 : w16);
        fft_view::advance(a);
        break;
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
        // The general pass reads current; its result stays there when D > 1
        // and lands in the other array when D = 1.
        pass_general(m, D, p, L, a.current, a.current_dim, a.other, a.other_dim, w(1));
        moved = D == 1;
    }
    if (moved)
      fft_view::advance(a);
    L *= p;
    iw += (p - 1) * D;
  }
  return {a.current, a.current_dim};
}

}  // namespace

void real_fft_backward_passes(std::int32_t m, std::int32_t n, double* data, double* scratch,
                              std::int32_t mdim, const double* twiddles, const double* record) {
  if (m <= 0 || n <= 1)
    return;
  fft_view::run_and_scale(m, n, data, scratch, mdim, twiddles, record, backward_passes);
}

void real_fft_backward(std::int32_t m, std::int32_t n, double* data, double* scratch,
                       std::int32_t mdim, const double* table) {
  if (m <= 0 || n <= 1)
    return;
  real_fft_backward_passes(m, n, data, scratch, mdim, table, table + n);
}
