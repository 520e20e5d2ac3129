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

#include "transforms/real_fft.h"
#include "transforms/rounded_trig.h"
#include "transforms/sequence_storage.h"

namespace {

using fft_storage::idx;
using fft_storage::row;

// Fold the mirror pairs in place for the FFT of x(1..n-1); t(1) gathers the
// weighted differences, which end up in x(n).
FFT_INLINE inline void fold(idx m, idx n, double* x, double* t, idx mdim, const double* table) {
  const idx h = n / 2;
  double* x1 = row(x, mdim, 1);
  double* xn = row(x, mdim, n);
  double* t1 = row(t, mdim, 1);
  for (idx s = 0; s < m; ++s) {
    t1[s] = x1[s] - xn[s];
    x1[s] = x1[s] + xn[s];
  }
  for (idx k = 2; k <= h; ++k) {
    const idx kc = n + 1 - k;
    double* xk = row(x, mdim, k);
    double* xkc = row(x, mdim, kc);
    const double wsin = table[k - 1];
    const double wcos = table[kc - 1];
    for (idx s = 0; s < m; ++s) {
      const double u = xk[s] + xkc[s];
      double v = xk[s] - xkc[s];
      t1[s] = v * wcos + t1[s];
      v = v * wsin;
      xk[s] = u - v;
      xkc[s] = u + v;
    }
  }
  if (n % 2 == 1) {
    double* xm = row(x, mdim, h + 1);
    for (idx s = 0; s < m; ++s)
      xm[s] = xm[s] * 2.0;
  }
  for (idx s = 0; s < m; ++s)
    xn[s] = t1[s];
}

// Unpack the FFT result: y_1 = X_0, y_2 = the gathered sum (scaled like the
// FFT by q = 1/sqrt(n-1)), then y_(2p+1) = Re X_p and y_(2p+2) = y_(2p) -
// Im X_p, shifting the real parts up by one row with t(1) as the carry. The
// scaling by r = sqrt(0.5) follows each row as soon as nothing reads it any
// more.
FFT_INLINE inline void unpack(idx m, idx n, double* x, double* t, idx mdim, double r, double q) {
  double* x1 = row(x, mdim, 1);
  double* x2 = row(x, mdim, 2);
  double* xn = row(x, mdim, n);
  double* t1 = row(t, mdim, 1);
  for (idx s = 0; s < m; ++s) {
    t1[s] = x2[s];
    x2[s] = q * xn[s];
    x1[s] = r * x1[s];
  }
  idx last_even = 2;
  for (idx i = 4; i <= n; i += 2) {
    double* xa = row(x, mdim, i - 2);
    double* xb = row(x, mdim, i - 1);
    double* xc = row(x, mdim, i);
    for (idx s = 0; s < m; ++s) {
      const double a = xa[s];
      const double v = xc[s];
      xc[s] = a - xb[s];
      xa[s] = r * a;
      xb[s] = r * t1[s];
      t1[s] = v;
    }
    last_even = i;
  }
  double* xl = row(x, mdim, last_even);
  for (idx s = 0; s < m; ++s)
    xl[s] = r * xl[s];
  if (n % 2 == 1) {
    for (idx s = 0; s < m; ++s)
      xn[s] = r * t1[s];
  }
}

// Length n >= 4: fold, one FFT of length n-1 on elements 1..n-1 (element n
// keeps the gathered sum), unpack. Inlined with m = mdim = 1 for a sequence
// held alone, so that its loops lose the loop over sequences.
FFT_INLINE inline void through_fft(idx m, idx n, double* data, double* scratch, idx mdim,
                                   const double* table) {
  fold(m, n, data, scratch, mdim, table);
  real_fft_forward(static_cast<std::int32_t>(m), static_cast<std::int32_t>(n - 1), data, scratch,
                   static_cast<std::int32_t>(mdim), table + n);
  unpack(m, n, data, scratch, mdim, std::sqrt(0.5), 1.0 / std::sqrt(static_cast<double>(n - 1)));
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
