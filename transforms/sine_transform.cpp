// Sine transform through one real FFT of length n+1.
//
// Pre-processing folds each mirror pair x_k, x_(n+1-k) into the pair
// (u + v, v - u) at positions k+1 and n+2-k of a sequence of length n+1, with
// u = x_k - x_(n+1-k) and v = 2 sin(k pi/(n+1)) (x_k + x_(n+1-k)). The
// imaginary parts of its real FFT are the even-indexed outputs (negated);
// the real parts are the differences of consecutive odd-indexed outputs,
// which a running sum recovers.
#include "transforms/sine_transform.h"

#include <cmath>
#include <cstddef>

#include "transforms/real_fft.h"
#include "transforms/rounded_trig.h"

namespace {

// Row j (from 1) of the multi-sequence storage: element j of every sequence.
inline double* row(double* x, std::int32_t mdim, std::int32_t j) {
  return x + static_cast<std::ptrdiff_t>(mdim) * (j - 1);
}
inline const double* row(const double* x, std::int32_t mdim, std::int32_t j) {
  return x + static_cast<std::ptrdiff_t>(mdim) * (j - 1);
}

// Fold x into the FFT input t(1..n+1): t(1) = 0, and each mirror pair
// x_k, x_(n+1-k) gives t(k+1) and t(n+2-k); the middle element of an odd
// length has no partner, and its weight 2 sin(pi/2) = 2 applies to both
// halves of the pair at once.
void fold(std::int32_t m, std::int32_t n, double* x, double* t, std::int32_t mdim,
          const double* weight) {
  const std::int32_t h = n / 2;
  double* t1 = row(t, mdim, 1);
  for (std::int32_t s = 0; s < m; ++s) {
    t1[s] = 0.0;
  }
  for (std::int32_t k = 1; k <= h; ++k) {
    const std::int32_t kc = n + 1 - k;
    const double* xk = row(x, mdim, k);
    const double* xkc = row(x, mdim, kc);
    double* tk = row(t, mdim, k + 1);
    double* tkc = row(t, mdim, kc + 1);
    const double w = weight[k - 1];
    for (std::int32_t s = 0; s < m; ++s) {
      const double u = xk[s] - xkc[s];
      const double v = w * (xk[s] + xkc[s]);
      tk[s] = u + v;
      tkc[s] = v - u;
    }
  }
  if (n % 2 == 1) {
    const double* xm = row(x, mdim, h + 1);
    double* tm = row(t, mdim, h + 2);
    for (std::int32_t s = 0; s < m; ++s) {
      tm[s] = 4.0 * xm[s];
    }
  }
}

// Unpack the FFT result t into x: y_(2q) = -Im T_q, and the odd outputs are
// the running sums y_1 = T_0 / 2, y_(2q+1) = y_(2q-1) + Re T_q. The scaling
// by sqrt(0.5) follows each row as soon as the recurrence has read it.
void unpack(std::int32_t m, std::int32_t n, double* x, const double* t, std::int32_t mdim,
            double r) {
  double* x1 = row(x, mdim, 1);
  const double* t1 = row(t, mdim, 1);
  for (std::int32_t s = 0; s < m; ++s) {
    x1[s] = 0.5 * t1[s];
  }
  std::int32_t last_odd = 1;
  for (std::int32_t i = 3; i <= n; i += 2) {
    double* xa = row(x, mdim, i - 2);
    double* xb = row(x, mdim, i - 1);
    double* xc = row(x, mdim, i);
    const double* tb = row(t, mdim, i - 1);
    const double* tc = row(t, mdim, i);
    for (std::int32_t s = 0; s < m; ++s) {
      const double a = xa[s];
      xc[s] = a + tb[s];
      xa[s] = r * a;
      xb[s] = r * -tc[s];
    }
    last_odd = i;
  }
  double* xl = row(x, mdim, last_odd);
  for (std::int32_t s = 0; s < m; ++s) {
    xl[s] = r * xl[s];
  }
  if (n % 2 == 0) {
    double* xn = row(x, mdim, n);
    const double* tn = row(t, mdim, n + 1);
    for (std::int32_t s = 0; s < m; ++s) {
      xn[s] = r * -tn[s];
    }
  }
}

// fold and unpack for a single sequence (elements step apart): the same
// arithmetic in the same order, with the running sum kept in a register
// instead of being stored and reloaded row by row. Inlined with step 1 for a
// sequence held alone, so that the compiler can vectorise along it.
[[gnu::always_inline]] inline void fold_one(std::int32_t n, const double* x, double* t,
                                            std::ptrdiff_t step, const double* weight) {
  const std::int32_t h = n / 2;
  t[0] = 0.0;
  for (std::int32_t k = 1; k <= h; ++k) {
    const double xk = x[step * (k - 1)];
    const double xkc = x[step * (n - k)];
    const double u = xk - xkc;
    const double v = weight[k - 1] * (xk + xkc);
    t[step * k] = u + v;
    t[step * (n + 1 - k)] = v - u;
  }
  if (n % 2 == 1) {
    t[step * (h + 1)] = 4.0 * x[step * h];
  }
}

[[gnu::always_inline]] inline void unpack_one(std::int32_t n, double* x, const double* t,
                                              std::ptrdiff_t step, double r) {
  double odd = 0.5 * t[0];  // y_(i-2) before scaling
  std::int32_t i = 3;
  for (; i <= n; i += 2) {
    x[step * (i - 2)] = r * -t[step * (i - 1)];
    x[step * (i - 3)] = r * odd;
    odd = odd + t[step * (i - 2)];
  }
  x[step * (i - 3)] = r * odd;
  if (n % 2 == 0) {
    x[step * (n - 1)] = r * -t[step * n];
  }
}

}  // namespace

void sine_transform_init(std::int32_t n, double* table) {
  if (n <= 1) {
    return;
  }
  const double dt = transform_pi() / static_cast<double>(n + 1);
  const std::int32_t h = n / 2;
  double counter = 0.0;
  for (std::int32_t k = 1; k <= h; ++k) {
    counter += 1.0;
    table[k - 1] = 2.0 * rounded_sin(counter * dt);
  }
  real_fft_init(n + 1, table + h);
}

void sine_transform(std::int32_t m, std::int32_t n, double* data, double* scratch,
                    std::int32_t mdim, const double* table) {
  if (m <= 0 || n <= 1) {
    return;
  }
  const double r = std::sqrt(0.5);

  if (n == 2) {
    // The 2 x 2 orthonormal matrix [1 1; 1 -1] / sqrt(2).
    double* x1 = row(data, mdim, 1);
    double* x2 = row(data, mdim, 2);
    for (std::int32_t s = 0; s < m; ++s) {
      const double v = (x1[s] + x2[s]) * r;
      x2[s] = r * (x1[s] - x2[s]);
      x1[s] = v;
    }
    return;
  }

  const std::int32_t h = n / 2;
  const double* weight = table;  // 2 sin(k pi/(n+1)), k = 1..h
  if (m == 1 && mdim == 1) {
    fold_one(n, data, scratch, 1, weight);
    real_fft_forward(1, n + 1, scratch, data, 1, table + h);
    unpack_one(n, data, scratch, 1, r);
  } else if (m == 1) {
    fold_one(n, data, scratch, mdim, weight);
    real_fft_forward(1, n + 1, scratch, data, mdim, table + h);
    unpack_one(n, data, scratch, mdim, r);
  } else {
    fold(m, n, data, scratch, mdim, weight);
    real_fft_forward(m, n + 1, scratch, data, mdim, table + h);
    unpack(m, n, data, scratch, mdim, r);
  }
}
