// Cosine transform through one real FFT of length n-1.
//
// Pre-processing folds each mirror pair x_k, x_(n+1-k) into its sum u and
// difference v. The sums, corrected by v 2 sin((k-1) pi/(n-1)), go into the
// FFT, whose real parts are the outputs y_1, y_3, y_5, ... and whose
// imaginary parts are the differences of consecutive outputs y_2, y_4, ...
// The first of those, y_2, is the sum of the differences v weighted by
// 2 cos((k-1) pi/(n-1)); it waits in element n while the FFT runs.
#include "transforms/cosine_transform.h"

#include <cmath>
#include <cstdint>

#include "transforms/code_path.h"
#include "transforms/real_fft.h"
#include "transforms/rounded_trig.h"
#include "transforms/sequence_storage.h"
#include "transforms/trig_blocks.h"
#include "transforms/two_point.h"

namespace {

using fft_blocks::each_column;
using fft_simd::idx;
using fft_simd::lanes;
using fft_simd::load;
using fft_simd::store;
using fft_storage::in_groups;
using fft_storage::row;

// Each pass runs between the data array x (rows mdim_x apart) and t (rows
// mdim_t apart, skip further between parts), a sequence at offset s in the
// rows of x and at in those of t (fft_blocks::each_column): t is a group's
// parts in the scratch array, or x itself. The passes run along the rows,
// up to chunk sequences at a time, whose running values wait in arrays of
// that size.
constexpr idx chunk = fft_blocks::most_parts * fft_blocks::block;

// Fold the mirror pairs for the FFT of t(1..n-1); the weighted
// differences are gathered into x(n), which is read before.
template <class T>
FFT_INLINE inline void fold(idx m, idx n, double* x, idx mdim_x, double* t, idx mdim_t, idx skip,
                            const double* table) {
  const idx h = n / 2;
  alignas(64) double gathered[chunk];
  double* x1 = row(x, mdim_x, 1);
  double* xn = row(x, mdim_x, n);
  double* t1 = row(t, mdim_t, 1);
  each_column<T>(m, skip, [=, &gathered]<class U>(idx s, idx at) FFT_INLINE {
    U a, b;
    load(a, x1 + s);
    load(b, xn + s);
    store(gathered + s, a - b);
    store(t1 + at, a + b);
  });
  for (idx k = 2; k <= h; ++k) {
    const idx kc = n + 1 - k;
    const double* xk = row(x, mdim_x, k);
    const double* xkc = row(x, mdim_x, kc);
    double* tk = row(t, mdim_t, k);
    double* tkc = row(t, mdim_t, kc);
    const double wsin = table[k - 1];
    const double wcos = table[kc - 1];
    each_column<T>(m, skip, [=, &gathered]<class U>(idx s, idx at) FFT_INLINE {
      U a, b, g;
      load(a, xk + s);
      load(b, xkc + s);
      load(g, gathered + s);
      const U u = a + b;
      U v = a - b;
      store(gathered + s, v * wcos + g);
      v = v * wsin;
      store(tk + at, u - v);
      store(tkc + at, u + v);
    });
  }
  if (n % 2 == 1) {
    const double* xm = row(x, mdim_x, h + 1);
    double* tm = row(t, mdim_t, h + 1);
    each_column<T>(m, skip, [=]<class U>(idx s, idx at) FFT_INLINE {
      U a;
      load(a, xm + s);
      store(tm + at, a * 2.0);
    });
  }
  each_column<T>(m, skip, [=, &gathered]<class U>(idx s, idx) FFT_INLINE {
    U g;
    load(g, gathered + s);
    store(xn + s, g);
  });
}

// Unpack the FFT result: y_1 = X_0, y_2 = the gathered sum (scaled like the
// FFT by q = 1/sqrt(n-1)), then y_(2p+1) = Re X_p and y_(2p+2) = y_(2p) -
// Im X_p: the real parts move up by one row. Each output is scaled by
// r = sqrt(0.5) as soon as nothing reads it any more. Every row of t is
// read before the row of x at its place is written.
template <class T>
FFT_INLINE inline void unpack(idx m, idx n, const double* t, idx mdim_t, idx skip, double* x,
                              idx mdim_x, double r, double q) {
  alignas(64) double even[chunk];  // y_(i-2) unscaled
  const double* t1 = row(t, mdim_t, 1);
  double* x1 = row(x, mdim_x, 1);
  const double* xn = row(x, mdim_x, n);
  each_column<T>(m, skip, [=, &even]<class U>(idx s, idx at) FFT_INLINE {
    U a, v;
    load(v, xn + s);
    load(a, t1 + at);
    store(even + s, q * v);
    store(x1 + s, r * a);
  });
  // Rows i-2 and i-1 out: y_(i-2), and Re X_p from row i-2; the next even
  // output takes Im X_p from row i-1.
  idx i = 4;
  for (; i <= n; i += 2) {
    double* xa = row(x, mdim_x, i - 2);
    double* xb = row(x, mdim_x, i - 1);
    const double* ta = row(t, mdim_t, i - 2);
    const double* tb = row(t, mdim_t, i - 1);
    each_column<T>(m, skip, [=, &even]<class U>(idx s, idx at) FFT_INLINE {
      U b, c, e;
      load(c, ta + at);
      load(b, tb + at);
      load(e, even + s);
      store(even + s, e - b);
      store(xa + s, r * e);
      store(xb + s, r * c);
    });
  }
  if (n % 2 == 1) {
    // Re X_((n-1)/2) from row n-1, before y_(n-1) takes its place.
    double* xlast = row(x, mdim_x, n);
    const double* tl = row(t, mdim_t, n - 1);
    each_column<T>(m, skip, [=]<class U>(idx s, idx at) FFT_INLINE {
      U c;
      load(c, tl + at);
      store(xlast + s, r * c);
    });
  }
  double* xl = row(x, mdim_x, i - 2);
  each_column<T>(m, skip, [=, &even]<class U>(idx s, idx) FFT_INLINE {
    U e;
    load(e, even + s);
    store(xl + s, r * e);
  });
}

// The transform of all the sequences on the data array itself, for fewer
// sequences than run in groups on the paths with vectors: the same
// operations as fold and unpack above, in place, with the sums of c
// elements U of sequences side by side (fft_storage::in_groups) and the
// running values of the unpacking in registers. (Measured at n = 257 and
// 1025, m = 8 .. 100: up to 1.7 times as fast on AVX-512 as the passes
// above, whose running values wait in memory, with the FFT of the whole
// array.)
template <class U, idx c>
FFT_INLINE inline void fold_some(idx n, double* x, idx mdim, const double* table, idx s0) {
  constexpr idx W = lanes<U>;
  const idx h = n / 2;
  U gathered[c];
  double* x1 = row(x, mdim, 1) + s0;
  double* xn = row(x, mdim, n) + s0;
  for (idx g = 0; g < c; ++g) {
    U a, b;
    load(a, x1 + W * g);
    load(b, xn + W * g);
    gathered[g] = a - b;
    store(x1 + W * g, a + b);
  }
  for (idx k = 2; k <= h; ++k) {
    const idx kc = n + 1 - k;
    double* xk = row(x, mdim, k) + s0;
    double* xkc = row(x, mdim, kc) + s0;
    const double wsin = table[k - 1];
    const double wcos = table[kc - 1];
    for (idx g = 0; g < c; ++g) {
      U a, b;
      load(a, xk + W * g);
      load(b, xkc + W * g);
      const U u = a + b;
      U v = a - b;
      gathered[g] = v * wcos + gathered[g];
      v = v * wsin;
      store(xk + W * g, u - v);
      store(xkc + W * g, u + v);
    }
  }
  if (n % 2 == 1) {
    double* xm = row(x, mdim, h + 1) + s0;
    for (idx g = 0; g < c; ++g) {
      U a;
      load(a, xm + W * g);
      store(xm + W * g, a * 2.0);
    }
  }
  for (idx g = 0; g < c; ++g)
    store(xn + W * g, gathered[g]);
}

// Unpack the FFT result: y_1 = X_0, y_2 = the gathered sum (scaled like the
// FFT by q = 1/sqrt(n-1)), then y_(2p+1) = Re X_p and y_(2p+2) = y_(2p) -
// Im X_p, shifting the real parts up by one row with a carry. Each output
// is scaled by r = sqrt(0.5) as soon as nothing reads it any more.
template <class U, idx c>
FFT_INLINE inline void unpack_some(idx n, double* x, idx mdim, double r, double q, idx s0) {
  constexpr idx W = lanes<U>;
  U carry[c], even[c];  // the real part waiting, y_(i-2) unscaled
  double* x1 = row(x, mdim, 1) + s0;
  const double* x2 = row(x, mdim, 2) + s0;
  const double* xn = row(x, mdim, n) + s0;
  for (idx g = 0; g < c; ++g) {
    U a, v;
    load(carry[g], x2 + W * g);
    load(v, xn + W * g);
    even[g] = q * v;
    load(a, x1 + W * g);
    store(x1 + W * g, r * a);
  }
  idx i = 4;
  for (; i <= n; i += 2) {
    double* xa = row(x, mdim, i - 2) + s0;
    double* xb = row(x, mdim, i - 1) + s0;
    const double* xc = row(x, mdim, i) + s0;
    for (idx g = 0; g < c; ++g) {
      U v, b;
      load(v, xc + W * g);
      load(b, xb + W * g);
      const U next = even[g] - b;
      store(xa + W * g, r * even[g]);
      store(xb + W * g, r * carry[g]);
      carry[g] = v;
      even[g] = next;
    }
  }
  double* xl = row(x, mdim, i - 2) + s0;
  for (idx g = 0; g < c; ++g)
    store(xl + W * g, r * even[g]);
  if (n % 2 == 1) {
    double* xlast = row(x, mdim, n) + s0;
    for (idx g = 0; g < c; ++g)
      store(xlast + W * g, r * carry[g]);
  }
}

template <class T>
FFT_INLINE inline void fold_in_place(idx m, idx n, double* x, idx mdim, const double* table) {
  in_groups<T>(m,
               [=]<class U, idx c>(idx s0) FFT_INLINE { fold_some<U, c>(n, x, mdim, table, s0); });
}
template <class T>
FFT_INLINE inline void unpack_in_place(idx m, idx n, double* x, idx mdim, double r, double q) {
  in_groups<T>(m,
               [=]<class U, idx c>(idx s0) FFT_INLINE { unpack_some<U, c>(n, x, mdim, r, q, s0); });
}

// Sequences at least for groups on the paths with vectors; fewer run on
// the data array in place. Measured at n = 257 and 1025 against the
// transform in place: groups took up to 20% longer at m = 32 .. 100 on
// AVX-512 and AVX2, and 0.5 to 0.65 of its time at m = 256. The plain path
// runs in groups from two blocks on, as fast as in place or faster.
constexpr idx least_in_groups = 128;

// Length n >= 4: fold, one FFT of length n-1 (element n keeps the gathered
// sum), unpack; in groups of parts (trig_blocks.h), or on the data array
// itself, with the scratch array as the FFT's scratch: in place on the
// paths with vectors, a chunk at a time on the plain path.
// Inlined with m = mdim = 1 for a sequence held alone, so that its loops
// lose the loop over sequences.
template <class T>
FFT_INLINE inline void through_fft(idx m, idx n, double* data, double* scratch, idx mdim,
                                   const double* table) {
  const double r = std::sqrt(0.5);
  const double q = 1.0 / std::sqrt(static_cast<double>(n - 1));
  const auto fft = [=](idx count, double* x, double* y, idx dim) FFT_INLINE {
    real_fft_forward(static_cast<std::int32_t>(count), static_cast<std::int32_t>(n - 1), x, y,
                     static_cast<std::int32_t>(dim), table + n);
  };
  if (lanes<T> != 1 && !(fft_blocks::runs_in_groups(m, mdim) && m >= least_in_groups)) {
    fold_in_place<T>(m, n, data, mdim, table);
    fft(m, data, scratch, mdim);
    unpack_in_place<T>(m, n, data, mdim, r, q);
    return;
  }
  if (!fft_blocks::runs_in_groups(m, mdim)) {
    for (idx c0 = 0; c0 < m; c0 += chunk)
      fold<T>(m - c0 < chunk ? m - c0 : chunk, n, data + c0, mdim, data + c0, mdim, 0, table);
    fft(m, data, scratch, mdim);
    for (idx c0 = 0; c0 < m; c0 += chunk)
      unpack<T>(m - c0 < chunk ? m - c0 : chunk, n, data + c0, mdim, 0, data + c0, mdim, r, q);
    return;
  }
  constexpr idx B = fft_blocks::block;
  fft_blocks::each_group(m, n - 1, data, scratch,
                         [=](idx count, idx s0, double* parts, idx skip, double* other) FFT_INLINE {
                           fold<T>(count, n, data + s0, mdim, parts, B, skip, table);
                           fft_blocks::each_part(count, parts, skip, other, fft);
                           unpack<T>(count, n, parts, B, skip, data + s0, mdim, r, q);
                         });
}

// The transform on the code path's elements T (code_path.h).
struct through_fft_body {
  template <class T>
  FFT_INLINE void operator()(idx m, idx n, double* data, double* scratch, idx mdim,
                             const double* table) const {
    if (m == 1 && mdim == 1)
      through_fft<T>(1, n, data, scratch, 1, table);
    else
      through_fft<T>(m, n, data, scratch, mdim, table);
  }
};

}  // namespace

void cosine_transform_init(std::int32_t n, double* table) {
  if (n <= 3) {
    return;
  }
  const double dt = transform_pi() / static_cast<double>(n - 1);
  const std::int32_t h = n / 2;
  double counter = 0.0;
  for (std::int32_t k = 2; k <= h; ++k) {
    counter += 1.0;
    table[k - 1] = 2.0 * rounded_sin(counter * dt);
  }
  counter = 0.0;
  for (std::int32_t k = 2; k <= h; ++k) {
    counter += 1.0;
    table[n - k] = 2.0 * rounded_cos(counter * dt);
  }
  real_fft_init(n - 1, table + n);
}

void cosine_transform(std::int32_t m, std::int32_t n, double* data, double* scratch,
                      std::int32_t mdim, const double* table) {
  if (m <= 0 || n <= 1) {
    return;
  }
  if (n == 2) {
    two_point::orthonormal(m, data, mdim);
    return;
  }
  if (n == 3) {
    // y = ((x1 + 2 x2 + x3)/2, (x1 - x3)/2, (x1 - 2 x2 + x3)/2).
    double* x1 = row(data, mdim, 1);
    double* x2 = row(data, mdim, 2);
    double* x3 = row(data, mdim, 3);
    for (std::int32_t s = 0; s < m; ++s) {
      const double a = x1[s] + x3[s];
      const double b = x2[s] * 2.0;
      x2[s] = (x1[s] - x3[s]) * 0.5;
      x1[s] = (a + b) * 0.5;
      x3[s] = (a - b) * 0.5;
    }
    return;
  }
  fft_path::on_current_path<through_fft_body>(idx{m}, idx{n}, data, scratch, idx{mdim}, table);
}
