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
#include <cstddef>

#include "transforms/real_fft.h"
#include "transforms/rounded_trig.h"

namespace {

// Row j (from 1) of the multi-sequence storage: element j of every sequence.
inline double* row(double* x, std::int32_t mdim, std::int32_t j) {
  return x + static_cast<std::ptrdiff_t>(mdim) * (j - 1);
}

// Fold the mirror pairs in place for the FFT of x(1..n-1); t(1) gathers the
// weighted differences, which end up in x(n).
void fold(std::int32_t m, std::int32_t n, double* x, double* t, std::int32_t mdim,
          const double* table) {
  const std::int32_t h = n / 2;
  double* x1 = row(x, mdim, 1);
  double* xn = row(x, mdim, n);
  double* t1 = row(t, mdim, 1);
  for (std::int32_t s = 0; s < m; ++s) {
    t1[s] = x1[s] - xn[s];
    x1[s] = x1[s] + xn[s];
  }
  for (std::int32_t k = 2; k <= h; ++k) {
    const std::int32_t kc = n + 1 - k;
    double* xk = row(x, mdim, k);
    double* xkc = row(x, mdim, kc);
    const double wsin = table[k - 1];
    const double wcos = table[kc - 1];
    for (std::int32_t s = 0; s < m; ++s) {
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
    for (std::int32_t s = 0; s < m; ++s) {
      xm[s] = xm[s] * 2.0;
    }
  }
  for (std::int32_t s = 0; s < m; ++s) {
    xn[s] = t1[s];
  }
}

// Unpack the FFT result: y_1 = X_0, y_2 = the gathered sum (scaled like the
// FFT by q = 1/sqrt(n-1)), then y_(2p+1) = Re X_p and y_(2p+2) = y_(2p) -
// Im X_p, shifting the real parts up by one row with t(1) as the carry. The
// scaling by sqrt(0.5) follows each row as soon as nothing reads it any more.
void unpack(std::int32_t m, std::int32_t n, double* x, double* t, std::int32_t mdim, double r,
            double q) {
  double* x1 = row(x, mdim, 1);
  double* x2 = row(x, mdim, 2);
  double* xn = row(x, mdim, n);
  double* t1 = row(t, mdim, 1);
  for (std::int32_t s = 0; s < m; ++s) {
    t1[s] = x2[s];
    x2[s] = q * xn[s];
    x1[s] = r * x1[s];
  }
  std::int32_t last_even = 2;
  for (std::int32_t i = 4; i <= n; i += 2) {
    double* xa = row(x, mdim, i - 2);
    double* xb = row(x, mdim, i - 1);
    double* xc = row(x, mdim, i);
    for (std::int32_t s = 0; s < m; ++s) {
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
  for (std::int32_t s = 0; s < m; ++s) {
    xl[s] = r * xl[s];
  }
  if (n % 2 == 1) {
    for (std::int32_t s = 0; s < m; ++s) {
      xn[s] = r * t1[s];
    }
  }
}

// fold and unpack for a single sequence (elements step apart): the same
// arithmetic in the same order, with the gathered sum and the carry kept in
// registers instead of being stored and reloaded row by row. Inlined with
// step 1 for a sequence held alone, so that the compiler can vectorise
// along it.
[[gnu::always_inline]] inline void fold_one(std::int32_t n, double* x, std::ptrdiff_t step,
                                            const double* table) {
  const std::int32_t h = n / 2;
  double* xn = x + step * (n - 1);
  double gathered = x[0] - *xn;
  x[0] = x[0] + *xn;
  for (std::int32_t k = 2; k <= h; ++k) {
    double* xk = x + step * (k - 1);
    double* xkc = x + step * (n - k);
    const double u = *xk + *xkc;
    double v = *xk - *xkc;
    gathered = v * table[n - k] + gathered;
    v = v * table[k - 1];
    *xk = u - v;
    *xkc = u + v;
  }
  if (n % 2 == 1) {
    x[step * h] = x[step * h] * 2.0;
  }
  *xn = gathered;
}

[[gnu::always_inline]] inline void unpack_one(std::int32_t n, double* x, std::ptrdiff_t step,
                                              double r, double q) {
  double carry = x[step];
  double even = q * x[step * (n - 1)];  // y_(i-2) before scaling
  x[0] = r * x[0];
  std::int32_t i = 4;
  for (; i <= n; i += 2) {
    const double v = x[step * (i - 1)];
    const double next = even - x[step * (i - 2)];
    x[step * (i - 3)] = r * even;
    x[step * (i - 2)] = r * carry;
    carry = v;
    even = next;
  }
  x[step * (i - 3)] = r * even;
  if (n % 2 == 1) {
    x[step * (n - 1)] = r * carry;
  }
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

  // Elements 1..n-1 go through the FFT; element n keeps the gathered sum.
  const double q = 1.0 / std::sqrt(static_cast<double>(n - 1));
  if (m == 1 && mdim == 1) {
    fold_one(n, data, 1, table);
    real_fft_forward(1, n - 1, data, scratch, 1, table + n);
    unpack_one(n, data, 1, r, q);
  } else if (m == 1) {
    fold_one(n, data, mdim, table);
    real_fft_forward(1, n - 1, data, scratch, mdim, table + n);
    unpack_one(n, data, mdim, r, q);
  } else {
    fold(m, n, data, scratch, mdim, table);
    real_fft_forward(m, n - 1, data, scratch, mdim, table + n);
    unpack(m, n, data, scratch, mdim, r, q);
  }
}
