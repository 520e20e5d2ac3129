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

#include "transforms/real_fft.h"
#include "transforms/rounded_trig.h"
#include "transforms/sequence_storage.h"

namespace {

using fft_storage::idx;
using fft_storage::row;

// Fold the mirror pairs in place for the FFT of x(1..n-1); the weighted
// differences are gathered into x(n). The sums of up to eight sequences at a
// time, and the running values of the unpacking below, stay in registers.
template <idx c>
FFT_INLINE inline void fold_some(idx n, double* x, idx mdim, const double* table, idx s0) {
  const idx h = n / 2;
  double gathered[c];
  double* x1 = row(x, mdim, 1) + s0;
  double* xn = row(x, mdim, n) + s0;
  for (idx s = 0; s < c; ++s) {
    gathered[s] = x1[s] - xn[s];
    x1[s] = x1[s] + xn[s];
  }
  for (idx k = 2; k <= h; ++k) {
    const idx kc = n + 1 - k;
    double* xk = row(x, mdim, k) + s0;
    double* xkc = row(x, mdim, kc) + s0;
    const double wsin = table[k - 1];
    const double wcos = table[kc - 1];
    for (idx s = 0; s < c; ++s) {
      const double u = xk[s] + xkc[s];
      double v = xk[s] - xkc[s];
      gathered[s] = v * wcos + gathered[s];
      v = v * wsin;
      xk[s] = u - v;
      xkc[s] = u + v;
    }
  }
  if (n % 2 == 1) {
    double* xm = row(x, mdim, h + 1) + s0;
    for (idx s = 0; s < c; ++s)
      xm[s] = xm[s] * 2.0;
  }
  for (idx s = 0; s < c; ++s)
    xn[s] = gathered[s];
}

// Unpack the FFT result: y_1 = X_0, y_2 = the gathered sum (scaled like the
// FFT by q = 1/sqrt(n-1)), then y_(2p+1) = Re X_p and y_(2p+2) = y_(2p) -
// Im X_p, shifting the real parts up by one row with a carry. Each output
// is scaled by r = sqrt(0.5) as soon as nothing reads it any more.
template <idx c>
FFT_INLINE inline void unpack_some(idx n, double* x, idx mdim, double r, double q, idx s0) {
  double carry[c], even[c];  // the real part waiting, y_(i-2) unscaled
  double* x1 = row(x, mdim, 1) + s0;
  const double* x2 = row(x, mdim, 2) + s0;
  const double* xn = row(x, mdim, n) + s0;
  for (idx s = 0; s < c; ++s) {
    carry[s] = x2[s];
    even[s] = q * xn[s];
    x1[s] = r * x1[s];
  }
  idx i = 4;
  for (; i <= n; i += 2) {
    double* xa = row(x, mdim, i - 2) + s0;
    double* xb = row(x, mdim, i - 1) + s0;
    const double* xc = row(x, mdim, i) + s0;
    for (idx s = 0; s < c; ++s) {
      const double v = xc[s];
      const double next = even[s] - xb[s];
      xa[s] = r * even[s];
      xb[s] = r * carry[s];
      carry[s] = v;
      even[s] = next;
    }
  }
  double* xl = row(x, mdim, i - 2) + s0;
  for (idx s = 0; s < c; ++s)
    xl[s] = r * even[s];
  if (n % 2 == 1) {
    double* xlast = row(x, mdim, n) + s0;
    for (idx s = 0; s < c; ++s)
      xlast[s] = r * carry[s];
  }
}

FFT_INLINE inline void fold(idx m, idx n, double* x, idx mdim, const double* table) {
  fft_storage::by_eights(m, [=]<idx c>(idx s0) FFT_INLINE { fold_some<c>(n, x, mdim, table, s0); });
}
FFT_INLINE inline void unpack(idx m, idx n, double* x, idx mdim, double r, double q) {
  fft_storage::by_eights(m,
                         [=]<idx c>(idx s0) FFT_INLINE { unpack_some<c>(n, x, mdim, r, q, s0); });
}

// Length n >= 4: fold, one FFT of length n-1 on elements 1..n-1 (element n
// keeps the gathered sum), unpack. Inlined with m = mdim = 1 for a sequence
// held alone, so that its loops lose the loop over sequences.
FFT_INLINE inline void through_fft(idx m, idx n, double* data, double* scratch, idx mdim,
                                   const double* table) {
  fold(m, n, data, mdim, table);
  real_fft_forward(static_cast<std::int32_t>(m), static_cast<std::int32_t>(n - 1), data, scratch,
                   static_cast<std::int32_t>(mdim), table + n);
  unpack(m, n, data, mdim, std::sqrt(0.5), 1.0 / std::sqrt(static_cast<double>(n - 1)));
}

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
  const double r = std::sqrt(0.5);
  double* x1 = row(data, mdim, 1);
  double* x2 = row(data, mdim, 2);

  if (n == 2) {
    // The 2 x 2 orthonormal matrix [1 1; 1 -1] / sqrt(2).
    for (std::int32_t s = 0; s < m; ++s) {
      const double v = (x1[s] + x2[s]) * r;
      x2[s] = r * (x1[s] - x2[s]);
      x1[s] = v;
    }
    return;
  }
  if (n == 3) {
    // y = ((x1 + 2 x2 + x3)/2, (x1 - x3)/2, (x1 - 2 x2 + x3)/2).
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

  if (m == 1 && mdim == 1)
    through_fft(1, n, data, scratch, 1, table);
  else
    through_fft(m, n, data, scratch, mdim, table);
}
