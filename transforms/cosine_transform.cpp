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
#include "transforms/two_point.h"

namespace {

using fft_simd::idx;
using fft_simd::lanes;
using fft_simd::load;
using fft_simd::store;
using fft_storage::in_groups;
using fft_storage::row;

// Fold the mirror pairs in place for the FFT of x(1..n-1); the weighted
// differences are gathered into x(n). The sums of c elements U of
// sequences side by side (fft_storage::in_groups), and the running values
// of the unpacking below, stay in registers.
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
FFT_INLINE inline void fold(idx m, idx n, double* x, idx mdim, const double* table) {
  in_groups<T>(m,
               [=]<class U, idx c>(idx s0) FFT_INLINE { fold_some<U, c>(n, x, mdim, table, s0); });
}
template <class T>
FFT_INLINE inline void unpack(idx m, idx n, double* x, idx mdim, double r, double q) {
  in_groups<T>(m,
               [=]<class U, idx c>(idx s0) FFT_INLINE { unpack_some<U, c>(n, x, mdim, r, q, s0); });
}

// Length n >= 4: fold, one FFT of length n-1 on elements 1..n-1 (element n
// keeps the gathered sum), unpack. Inlined with m = mdim = 1 for a sequence
// held alone, so that its loops lose the loop over sequences.
template <class T>
FFT_INLINE inline void through_fft(idx m, idx n, double* data, double* scratch, idx mdim,
                                   const double* table) {
  fold<T>(m, n, data, mdim, table);
  real_fft_forward(static_cast<std::int32_t>(m), static_cast<std::int32_t>(n - 1), data, scratch,
                   static_cast<std::int32_t>(mdim), table + n);
  unpack<T>(m, n, data, mdim, std::sqrt(0.5), 1.0 / std::sqrt(static_cast<double>(n - 1)));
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
