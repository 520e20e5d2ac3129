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

#include "transforms/real_fft.h"
#include "transforms/rounded_trig.h"
#include "transforms/sequence_storage.h"

namespace {

using fft_storage::idx;
using fft_storage::row;

// Fold x into the FFT input t(1..n+1): t(1) = 0, and each mirror pair
// x_k, x_(n+1-k) gives t(k+1) and t(n+2-k); the middle element of an odd
// length has no partner, and its weight 2 sin(pi/2) = 2 applies to both
// halves of the pair at once.
FFT_INLINE inline void fold(idx m, idx n, const double* x, double* t, idx mdim,
                            const double* weight) {
  const idx h = n / 2;
  double* t1 = row(t, mdim, 1);
  for (idx s = 0; s < m; ++s)
    t1[s] = 0.0;
  for (idx k = 1; k <= h; ++k) {
    const idx kc = n + 1 - k;
    const double* xk = row(x, mdim, k);
    const double* xkc = row(x, mdim, kc);
    double* tk = row(t, mdim, k + 1);
    double* tkc = row(t, mdim, kc + 1);
    const double w = weight[k - 1];
    for (idx s = 0; s < m; ++s) {
      const double u = xk[s] - xkc[s];
      const double v = w * (xk[s] + xkc[s]);
      tk[s] = u + v;
      tkc[s] = v - u;
    }
  }
  if (n % 2 == 1) {
    const double* xm = row(x, mdim, h + 1);
    double* tm = row(t, mdim, h + 2);
    for (idx s = 0; s < m; ++s)
      tm[s] = 4.0 * xm[s];
  }
}

// Unpack the FFT result t into x: y_(2q) = -Im T_q, and the odd outputs are
// the running sums y_1 = T_0 / 2, y_(2q+1) = y_(2q-1) + Re T_q, each scaled
// by r = sqrt(0.5) once the next sum is formed. The running sums of up to
// eight sequences at a time stay in registers.
template <idx c>
FFT_INLINE inline void unpack_some(idx n, double* x, const double* t, idx mdim, double r, idx s0) {
  double odd[c];  // y_(i-2) before scaling
  const double* t1 = row(t, mdim, 1) + s0;
  for (idx s = 0; s < c; ++s)
    odd[s] = 0.5 * t1[s];
  idx i = 3;
  for (; i <= n; i += 2) {
    double* xa = row(x, mdim, i - 2) + s0;
    double* xb = row(x, mdim, i - 1) + s0;
    const double* tb = row(t, mdim, i - 1) + s0;
    const double* tc = row(t, mdim, i) + s0;
    for (idx s = 0; s < c; ++s) {
      xb[s] = r * -tc[s];
      xa[s] = r * odd[s];
      odd[s] = odd[s] + tb[s];
    }
  }
  double* xl = row(x, mdim, i - 2) + s0;
  for (idx s = 0; s < c; ++s)
    xl[s] = r * odd[s];
  if (n % 2 == 0) {
    double* xn = row(x, mdim, n) + s0;
    const double* tn = row(t, mdim, n + 1) + s0;
    for (idx s = 0; s < c; ++s)
      xn[s] = r * -tn[s];
  }
}

FFT_INLINE inline void unpack(idx m, idx n, double* x, const double* t, idx mdim, double r) {
  fft_storage::by_eights(m,
                         [=]<idx c>(idx s0) FFT_INLINE { unpack_some<c>(n, x, t, mdim, r, s0); });
}

// Length n >= 3: fold, one FFT of length n+1 on the scratch array (the data
// array as its scratch), unpack. Inlined with m = mdim = 1 for a sequence
// held alone, so that its loops lose the loop over sequences.
FFT_INLINE inline void through_fft(idx m, idx n, double* data, double* scratch, idx mdim,
                                   const double* table) {
  const idx h = n / 2;
  fold(m, n, data, scratch, mdim, table);  // weights 2 sin(k pi/(n+1)), k = 1..h
  real_fft_forward(static_cast<std::int32_t>(m), static_cast<std::int32_t>(n + 1), scratch, data,
                   static_cast<std::int32_t>(mdim), table + h);
  unpack(m, n, data, scratch, mdim, std::sqrt(0.5));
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
  if (n == 2) {
    // The 2 x 2 orthonormal matrix [1 1; 1 -1] / sqrt(2).
    const double r = std::sqrt(0.5);
    double* x1 = row(data, mdim, 1);
    double* x2 = row(data, mdim, 2);
    for (std::int32_t s = 0; s < m; ++s) {
      const double v = (x1[s] + x2[s]) * r;
      x2[s] = r * (x1[s] - x2[s]);
      x1[s] = v;
    }
    return;
  }

  if (m == 1 && mdim == 1)
    through_fft(1, n, data, scratch, 1, table);
  else
    through_fft(m, n, data, scratch, mdim, table);
}
