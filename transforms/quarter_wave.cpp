// Quarter-wave transforms through one real FFT of length n.
//
// The cosine pair: the forward transform folds each mirror pair x_k,
// x_(n+2-k) into its sum and difference and rotates them by the angle
// (k-1) pi/(2n), which turns the half-step cosine sums into a plain real FFT;
// butterflies on the packed (Re, Im) pairs then give the outputs. The
// backward transform runs the same steps in reverse with the backward FFT.
//
// The sine pair reduces to the cosine pair: sin(pi (2k-1) j/(2n)) is
// (-1)^(k-1) cos(pi (2k-1)(n-j)/(2n)), so reversing the input and negating
// every second output (or the other way round) turns one into the other.
#include "transforms/quarter_wave.h"

#include <cmath>
#include <cstdint>

#include "transforms/code_path.h"
#include "transforms/real_fft.h"
#include "transforms/rounded_trig.h"
#include "transforms/sequence_storage.h"
#include "transforms/trig_blocks.h"

namespace {

using fft_blocks::each_column;
using fft_simd::idx;
using fft_simd::load;
using fft_simd::store;
using fft_storage::row;

// The passes run from one array into the other, so that the reversal and
// the sign changes that turn the cosine pair into the sine pair cost nothing:
// they only choose which row is read or written and whether it is negated.
// The passes are built for each code path (code_path.h) with the choices as
// constants, and once more with m = mdim = 1 for a sequence held alone, so
// that its loops lose the loop over sequences. Each lane of an element T
// does the operations of the scalar code on its own sequence.

// v = -v where negate.
template <class U>
FFT_INLINE inline void negate_if(bool negate, U& v) {
  if (negate)
    v = -v;
}

// Each pass runs between the data array x (rows mdim_x apart) and the
// parts t (rows mdim_t apart, skip further between parts; the scratch array
// itself with skip 0 and mdim_t = mdim_x), a sequence at offset s in the
// rows of x and at in those of t (fft_blocks::each_column).

// Forward pre-processing, x into t, with y = x (cosine) or x reversed
// (sine): t(1) = y(1); each mirror pair y(k), y(n+2-k) becomes its sum a and
// difference b, rotated by the angle (k-1) pi/(2n) with c and d its cosine
// and sine; the middle element of an even length is its own mirror.
template <class T>
FFT_INLINE inline void fold_forward(idx m, idx n, const double* x, idx mdim_x, double* t,
                                    idx mdim_t, idx skip, const double* table, bool reversed) {
  const auto y = [=](idx j) { return row(x, mdim_x, reversed ? n + 1 - j : j); };
  const idx g = (n + 1) / 2;
  const double* y1 = y(1);
  double* t1 = row(t, mdim_t, 1);
  each_column<T>(m, skip, [=]<class U>(idx s, idx at) FFT_INLINE {
    U v;
    load(v, y1 + s);
    store(t1 + at, v);
  });
  for (idx k = 2; k <= g; ++k) {
    const idx kc = n + 2 - k;
    const double *yk = y(k), *ykc = y(kc);
    double *tk = row(t, mdim_t, k), *tkc = row(t, mdim_t, kc);
    const double c = table[k - 2];
    const double d = table[kc - 2];
    each_column<T>(m, skip, [=]<class U>(idx s, idx at) FFT_INLINE {
      U p, q;
      load(p, yk + s);
      load(q, ykc + s);
      const U a = p + q;
      const U b = p - q;
      store(tk + at, c * b + d * a);
      store(tkc + at, c * a - d * b);
    });
  }
  if (n % 2 == 0) {
    const double* ym = y(g + 1);
    double* tm = row(t, mdim_t, g + 1);
    const double c = table[g - 1];
    each_column<T>(m, skip, [=]<class U>(idx s, idx at) FFT_INLINE {
      U v;
      load(v, ym + s);
      store(tm + at, c * (v + v));
    });
  }
}

// The operations of fold_forward on each row, for the FFT's first pass
// (fft_blocks::fold_first_pass): row 1 as it is, the middle row of an even
// length, and the rows of each mirror pair.
struct forward_formula {
  template <class U>
  FFT_INLINE static void first(U& v, const double* y1, double) {
    load(v, y1);
  }
  template <class U>
  FFT_INLINE static void middle(U& v, const double* ym, double c) {
    U p;
    load(p, ym);
    v = c * (p + p);
  }
  template <class U>
  FFT_INLINE static void pair(U& lo, U& hi, const U& p, const U& q, double c, double d) {
    const U a = p + q;
    const U b = p - q;
    lo = c * b + d * a;
    hi = c * a - d * b;
  }
};

// The rows of the pre- or post-processing on the sequences of x, as the
// FFT's first or last pass forms them (Site fft_blocks::fold_site or
// unfold_site, Rows fold_rows or unfold_rows), x reversed where reversed:
// rows r and n - r (from 0) of the FFT's side are the mirror pair
// k = r + 1, kc = n + 2 - k of x, rotated by table[k - 2] and
// table[kc - 2]; the middle row of an even length takes table[g - 1].
template <template <class> class Site, template <class, class> class Rows, class Formula, class P>
FFT_INLINE inline auto quarter_rows(idx n, P x, idx mdim, const double* table, bool reversed) {
  using fft_blocks::row_kind;
  using site = Site<Formula>;
  const auto y = [=](idx j) { return row(x, mdim, reversed ? n + 1 - j : j); };
  const auto pair_of = [=](idx r) {
    const idx k = r + 1;
    const idx kc = n + 2 - k;
    return site{y(k), y(kc), table[k - 2], table[kc - 2], row_kind::low};
  };
  const idx g = (n + 1) / 2;
  const site first{y(1), nullptr, 0.0, 0.0, row_kind::first};
  const site middle{y(g + 1), nullptr, table[g - 1], 0.0, row_kind::middle};
  return Rows<Formula, decltype(pair_of)>{n, first, middle, pair_of};
}

// Forward post-processing, t into x: butterflies on each packed (Re, Im)
// pair and the factor 1/2; the sine negates every even-numbered output.
template <class T>
FFT_INLINE inline void unfold_forward(idx m, idx n, const double* t, idx mdim_t, idx skip,
                                      double* x, idx mdim_x, bool negate_even) {
  const double* t1 = row(t, mdim_t, 1);
  double* x1 = row(x, mdim_x, 1);
  each_column<T>(m, skip, [=]<class U>(idx s, idx at) FFT_INLINE {
    U v;
    load(v, t1 + at);
    store(x1 + s, 0.5 * v);
  });
  for (idx i = 3; i <= n; i += 2) {
    const double *re = row(t, mdim_t, i - 1), *im = row(t, mdim_t, i);
    double *xe = row(x, mdim_x, i - 1), *xo = row(x, mdim_x, i);
    each_column<T>(m, skip, [=]<class U>(idx s, idx at) FFT_INLINE {
      U a, b;
      load(a, re + at);
      load(b, im + at);
      const U v = a - b;
      U e = 0.5 * v;
      negate_if(negate_even, e);
      store(xo + s, 0.5 * (a + b));
      store(xe + s, e);
    });
  }
  if (n % 2 == 0) {
    const double* tn = row(t, mdim_t, n);
    double* xn = row(x, mdim_x, n);
    each_column<T>(m, skip, [=]<class U>(idx s, idx at) FFT_INLINE {
      U v;
      load(v, tn + at);
      U e = 0.5 * v;
      negate_if(negate_even, e);
      store(xn + s, e);
    });
  }
}

// Backward pre-processing, x into t, with y = x (cosine) or x with every
// even-numbered element negated (sine): undo the butterflies on each packed
// (Re, Im) pair; the terms that have no partner count twice.
template <class T>
FFT_INLINE inline void fold_backward(idx m, idx n, const double* x, idx mdim_x, double* t,
                                     idx mdim_t, idx skip, bool negate_even) {
  const double* x1 = row(x, mdim_x, 1);
  double* t1 = row(t, mdim_t, 1);
  each_column<T>(m, skip, [=]<class U>(idx s, idx at) FFT_INLINE {
    U v;
    load(v, x1 + s);
    store(t1 + at, v + v);
  });
  for (idx i = 3; i <= n; i += 2) {
    const double *xe = row(x, mdim_x, i - 1), *xo = row(x, mdim_x, i);
    double *re = row(t, mdim_t, i - 1), *im = row(t, mdim_t, i);
    each_column<T>(m, skip, [=]<class U>(idx s, idx at) FFT_INLINE {
      U e, o;
      load(e, xe + s);
      load(o, xo + s);
      negate_if(negate_even, e);
      store(re + at, e + o);
      store(im + at, o - e);
    });
  }
  if (n % 2 == 0) {
    const double* xn = row(x, mdim_x, n);
    double* tn = row(t, mdim_t, n);
    each_column<T>(m, skip, [=]<class U>(idx s, idx at) FFT_INLINE {
      U e;
      load(e, xn + s);
      negate_if(negate_even, e);
      store(tn + at, e + e);
    });
  }
}

// Backward post-processing, t into z = x (cosine) or x reversed (sine):
// rotate each mirror pair back by the quarter-wave angle, unfold sum and
// difference, and apply the factor 1/2.
template <class T>
FFT_INLINE inline void unfold_backward(idx m, idx n, const double* t, idx mdim_t, idx skip,
                                       double* x, idx mdim_x, const double* table, bool reversed) {
  const auto z = [=](idx j) { return row(x, mdim_x, reversed ? n + 1 - j : j); };
  const idx g = (n + 1) / 2;
  const double* t1 = row(t, mdim_t, 1);
  double* z1 = z(1);
  each_column<T>(m, skip, [=]<class U>(idx s, idx at) FFT_INLINE {
    U v;
    load(v, t1 + at);
    store(z1 + s, 0.5 * (v + v));
  });
  for (idx k = 2; k <= g; ++k) {
    const idx kc = n + 2 - k;
    const double *tk = row(t, mdim_t, k), *tkc = row(t, mdim_t, kc);
    double *zk = z(k), *zkc = z(kc);
    const double c = table[k - 2];
    const double d = table[kc - 2];
    each_column<T>(m, skip, [=]<class U>(idx s, idx at) FFT_INLINE {
      U p, q;
      load(p, tk + at);
      load(q, tkc + at);
      const U a = c * q + d * p;
      const U b = c * p - d * q;
      store(zk + s, 0.5 * (a + b));
      store(zkc + s, 0.5 * (a - b));
    });
  }
  if (n % 2 == 0) {
    const double* tm = row(t, mdim_t, g + 1);
    double* zm = z(g + 1);
    const double c = table[g - 1];
    each_column<T>(m, skip, [=]<class U>(idx s, idx at) FFT_INLINE {
      U v;
      load(v, tm + at);
      store(zm + s, 0.5 * (c * (v + v)));
    });
  }
}

// The operations of unfold_backward on each row, for the FFT's last pass
// (fft_blocks::unfold_last_pass): row 1 and the middle row of an even
// length on their own, and the rows of each mirror pair.
struct backward_formula {
  template <class U>
  FFT_INLINE static void first(U& z, const U& v, double) {
    z = 0.5 * (v + v);
  }
  template <class U>
  FFT_INLINE static void middle(U& z, const U& v, double c) {
    z = 0.5 * (c * (v + v));
  }
  template <class U>
  FFT_INLINE static void pair(U& zk, U& zkc, const U& p, const U& q, double c, double d) {
    const U a = c * q + d * p;
    const U b = c * p - d * q;
    zk = 0.5 * (a + b);
    zkc = 0.5 * (a - b);
  }
};

// Sequences at least for groups. Measured at n = 256 and 1024, m = 32 .. 48,
// against the whole arrays: groups took up to 14% longer on AVX2 and 12%
// on AVX-512 (at n = 1024); from m = 64 on, 0.8 to 1.0 of the time.
constexpr idx least_in_groups = 64;

// Length n >= 3: the FFT on the scratch array, with the data array as its
// scratch, or in groups of parts (trig_blocks.h) on the paths with vectors
// (the plain path, measured at n = 256 and m = 256, took 5% longer in
// groups).
template <bool forward, class T, bool many>
FFT_INLINE inline void through_fft(idx m, idx n, double* data, double* scratch, idx mdim,
                                   const double* table, bool sine) {
  const auto fft = [=](idx count, double* x, double* y, idx dim) FFT_INLINE {
    const auto fft_of = forward ? real_fft_forward : real_fft_backward;
    fft_of(static_cast<std::int32_t>(count), static_cast<std::int32_t>(n), x, y,
           static_cast<std::int32_t>(dim), table + n);
  };
  const auto fold = [=](idx count, const double* x, double* t, idx mdim_t, idx skip) FFT_INLINE {
    if constexpr (forward)
      fold_forward<T>(count, n, x, mdim, t, mdim_t, skip, table, sine);
    else
      fold_backward<T>(count, n, x, mdim, t, mdim_t, skip, sine);
  };
  const auto unfold = [=](idx count, const double* t, idx mdim_t, idx skip, double* x) FFT_INLINE {
    if constexpr (forward)
      unfold_forward<T>(count, n, t, mdim_t, skip, x, mdim, sine);
    else
      unfold_backward<T>(count, n, t, mdim_t, skip, x, mdim, table, sine);
  };
  if (fft_simd::lanes<T> == 1 || !fft_blocks::runs_in_groups(m, mdim) || m < least_in_groups) {
    fold(m, data, scratch, mdim, 0);
    fft(m, scratch, data, mdim);
    unfold(m, scratch, mdim, 0, data);
    return;
  }
  // Groups: not built where none run (a sequence held alone, the plain path).
  if constexpr (many && fft_simd::lanes<T> != 1) {
    constexpr idx B = fft_blocks::block;
    // The fold goes straight into the FFT's first pass forward, and the FFT's
    // last pass straight into the unfold backward, where they can
    // (fft_blocks::through_folded_fft, through_unfolded_fft): the fold or the
    // last pass then stores nothing, and the first pass or the unfold reads
    // no part.
    const idx first_p = fft_blocks::first_pass_radix(table + n + n);
    fft_blocks::each_group(
        m, n, data, scratch,
        [=](idx count, idx s0, double* parts, idx skip, double* other) FFT_INLINE {
          if (!forward && first_p != 0) {
            fft_blocks::through_unfolded_fft<T>(
                count, n, first_p,
                [=](double* t, idx t_skip) FFT_INLINE { fold(count, data + s0, t, B, t_skip); },
                parts, skip, other, table + n,
                quarter_rows<fft_blocks::unfold_site, fft_blocks::unfold_rows, backward_formula>(
                    n, data + s0, mdim, table, sine));
            return;
          }
          if (first_p != 0) {
            fft_blocks::through_folded_fft<T>(
                count, n, first_p,
                quarter_rows<fft_blocks::fold_site, fft_blocks::fold_rows, forward_formula>(
                    n, static_cast<const double*>(data + s0), mdim, table, sine),
                parts, skip, other, table + n, [=](double* result, idx result_skip) FFT_INLINE {
                  unfold(count, result, B, result_skip, data + s0);
                });
            return;
          }
          fold(count, data + s0, parts, B, skip);
          fft_blocks::each_part(count, parts, skip, other, fft);
          unfold(count, parts, B, skip, data + s0);
        });
  }
}

// The transforms of length n >= 3 on the code path's elements T.
template <bool forward, bool sine>
struct through_fft_body {
  template <class T>
  FFT_INLINE void operator()(idx m, idx n, double* data, double* scratch, idx mdim,
                             const double* table) const {
    if (m == 1 && mdim == 1)
      through_fft<forward, T, false>(1, n, data, scratch, 1, table, sine);
    else
      through_fft<forward, T, true>(m, n, data, scratch, mdim, table, sine);
  }
};

// The forward transforms. For n = 2 the cosine transform is the matrix
// y = (x1/(2 sqrt 2) + x2/2, x1/(2 sqrt 2) - x2/2), which the sine transform
// applies to (x2, x1) before negating the second output.
template <bool sine>
void forward(std::int32_t m, std::int32_t n, double* data, double* scratch, std::int32_t mdim,
             const double* table) {
  if (m <= 0 || n <= 1) {
    return;
  }
  if (n == 2) {
    const double r = std::sqrt(2.0);
    const double hr = 0.5 / r;
    double* x1 = row(data, mdim, 1);
    double* x2 = row(data, mdim, 2);
    for (std::int32_t s = 0; s < m; ++s) {
      const double y1 = sine ? x2[s] : x1[s];
      const double v = r * (sine ? x1[s] : x2[s]);
      const double z2 = (y1 - v) * hr;
      x1[s] = (v + y1) * hr;
      x2[s] = sine ? -z2 : z2;
    }
    return;
  }
  fft_path::on_current_path<through_fft_body<true, sine>>(idx{m}, idx{n}, data, scratch, idx{mdim},
                                                          table);
}

// The backward transforms. For n = 2 the cosine transform is the matrix
// y = (sqrt 2 (x1 + x2), x1 - x2), which the sine transform applies to
// (x1, -x2) before exchanging the outputs.
template <bool sine>
void backward(std::int32_t m, std::int32_t n, double* data, double* scratch, std::int32_t mdim,
              const double* table) {
  if (m <= 0 || n <= 1) {
    return;
  }
  if (n == 2) {
    const double f = std::sqrt(0.5) + std::sqrt(0.5);
    double* x1 = row(data, mdim, 1);
    double* x2 = row(data, mdim, 2);
    for (std::int32_t s = 0; s < m; ++s) {
      const double y1 = x1[s];
      const double y2 = sine ? -x2[s] : x2[s];
      const double v = (y1 + y2) * f;
      const double d = y1 - y2;
      x1[s] = sine ? d : v;
      x2[s] = sine ? v : d;
    }
    return;
  }
  fft_path::on_current_path<through_fft_body<false, sine>>(idx{m}, idx{n}, data, scratch, idx{mdim},
                                                           table);
}

}  // namespace

void quarter_cosine_init(std::int32_t n, double* table) {
  if (n < 1) {
    return;
  }
  const double dt = (transform_pi() * 0.5) / static_cast<double>(n);
  double counter = 0.0;
  for (std::int32_t k = 1; k <= n; ++k) {
    counter += 1.0;
    table[k - 1] = rounded_cos(counter * dt);
  }
  real_fft_init(n, table + n);
}

void quarter_sine_init(std::int32_t n, double* table) {
  quarter_cosine_init(n, table);
}

void quarter_cosine_forward(std::int32_t m, std::int32_t n, double* data, double* scratch,
                            std::int32_t mdim, const double* table) {
  forward<false>(m, n, data, scratch, mdim, table);
}

void quarter_cosine_backward(std::int32_t m, std::int32_t n, double* data, double* scratch,
                             std::int32_t mdim, const double* table) {
  backward<false>(m, n, data, scratch, mdim, table);
}

void quarter_sine_forward(std::int32_t m, std::int32_t n, double* data, double* scratch,
                          std::int32_t mdim, const double* table) {
  forward<true>(m, n, data, scratch, mdim, table);
}

void quarter_sine_backward(std::int32_t m, std::int32_t n, double* data, double* scratch,
                           std::int32_t mdim, const double* table) {
  backward<true>(m, n, data, scratch, mdim, table);
}
