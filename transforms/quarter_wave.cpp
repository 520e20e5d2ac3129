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

#include "transforms/real_fft.h"
#include "transforms/rounded_trig.h"
#include "transforms/sequence_storage.h"

namespace {

using fft_storage::row;

// The passes run from one array into the other, so that the reversal and
// the sign changes that turn the cosine pair into the sine pair cost nothing:
// they only choose which row is read or written and whether it is negated.
// The passes are inlined into each transform with the choices as constants,
// and once more with m = mdim = 1 for a sequence held alone, so that its
// loops lose the loop over sequences.

// Forward pre-processing, x into t, with y = x (cosine) or x reversed
// (sine): t(1) = y(1); each mirror pair y(k), y(n+2-k) becomes its sum a and
// difference b, rotated by the angle (k-1) pi/(2n) with c and d its cosine
// and sine; the middle element of an even length is its own mirror.
FFT_INLINE inline void fold_forward(std::int32_t m, std::int32_t n, const double* x, double* t,
                                    std::int32_t mdim, const double* table, bool reversed) {
  auto y = [=](std::int32_t j) { return row(x, mdim, reversed ? n + 1 - j : j); };
  const std::int32_t g = (n + 1) / 2;
  const double* y1 = y(1);
  double* t1 = row(t, mdim, 1);
  for (std::int32_t s = 0; s < m; ++s) {
    t1[s] = y1[s];
  }
  for (std::int32_t k = 2; k <= g; ++k) {
    const std::int32_t kc = n + 2 - k;
    const double* yk = y(k);
    const double* ykc = y(kc);
    double* tk = row(t, mdim, k);
    double* tkc = row(t, mdim, kc);
    const double c = table[k - 2];
    const double d = table[kc - 2];
    for (std::int32_t s = 0; s < m; ++s) {
      const double a = yk[s] + ykc[s];
      const double b = yk[s] - ykc[s];
      tk[s] = c * b + d * a;
      tkc[s] = c * a - d * b;
    }
  }
  if (n % 2 == 0) {
    const double* ym = y(g + 1);
    double* tm = row(t, mdim, g + 1);
    const double c = table[g - 1];
    for (std::int32_t s = 0; s < m; ++s) {
      tm[s] = c * (ym[s] + ym[s]);
    }
  }
}

// Forward post-processing, t into x: butterflies on each packed (Re, Im)
// pair and the factor 1/2; the sine negates every even-numbered output.
FFT_INLINE inline void unfold_forward(std::int32_t m, std::int32_t n, const double* t, double* x,
                                      std::int32_t mdim, bool negate_even) {
  const double* t1 = row(t, mdim, 1);
  double* x1 = row(x, mdim, 1);
  for (std::int32_t s = 0; s < m; ++s) {
    x1[s] = 0.5 * t1[s];
  }
  for (std::int32_t i = 3; i <= n; i += 2) {
    const double* re = row(t, mdim, i - 1);
    const double* im = row(t, mdim, i);
    double* xe = row(x, mdim, i - 1);
    double* xo = row(x, mdim, i);
    for (std::int32_t s = 0; s < m; ++s) {
      const double v = re[s] - im[s];
      xo[s] = 0.5 * (re[s] + im[s]);
      xe[s] = negate_even ? -(0.5 * v) : 0.5 * v;
    }
  }
  if (n % 2 == 0) {
    const double* tn = row(t, mdim, n);
    double* xn = row(x, mdim, n);
    for (std::int32_t s = 0; s < m; ++s) {
      xn[s] = negate_even ? -(0.5 * tn[s]) : 0.5 * tn[s];
    }
  }
}

// Backward pre-processing, x into t, with y = x (cosine) or x with every
// even-numbered element negated (sine): undo the butterflies on each packed
// (Re, Im) pair; the terms that have no partner count twice.
FFT_INLINE inline void fold_backward(std::int32_t m, std::int32_t n, const double* x, double* t,
                                     std::int32_t mdim, bool negate_even) {
  const double* x1 = row(x, mdim, 1);
  double* t1 = row(t, mdim, 1);
  for (std::int32_t s = 0; s < m; ++s) {
    t1[s] = x1[s] + x1[s];
  }
  for (std::int32_t i = 3; i <= n; i += 2) {
    const double* xe = row(x, mdim, i - 1);
    const double* xo = row(x, mdim, i);
    double* re = row(t, mdim, i - 1);
    double* im = row(t, mdim, i);
    for (std::int32_t s = 0; s < m; ++s) {
      const double e = negate_even ? -xe[s] : xe[s];
      re[s] = e + xo[s];
      im[s] = xo[s] - e;
    }
  }
  if (n % 2 == 0) {
    const double* xn = row(x, mdim, n);
    double* tn = row(t, mdim, n);
    for (std::int32_t s = 0; s < m; ++s) {
      const double e = negate_even ? -xn[s] : xn[s];
      tn[s] = e + e;
    }
  }
}

// Backward post-processing, t into z = x (cosine) or x reversed (sine):
// rotate each mirror pair back by the quarter-wave angle, unfold sum and
// difference, and apply the factor 1/2.
FFT_INLINE inline void unfold_backward(std::int32_t m, std::int32_t n, const double* t, double* x,
                                       std::int32_t mdim, const double* table, bool reversed) {
  auto z = [=](std::int32_t j) { return row(x, mdim, reversed ? n + 1 - j : j); };
  const std::int32_t g = (n + 1) / 2;
  const double* t1 = row(t, mdim, 1);
  double* z1 = z(1);
  for (std::int32_t s = 0; s < m; ++s) {
    z1[s] = 0.5 * (t1[s] + t1[s]);
  }
  for (std::int32_t k = 2; k <= g; ++k) {
    const std::int32_t kc = n + 2 - k;
    const double* tk = row(t, mdim, k);
    const double* tkc = row(t, mdim, kc);
    double* zk = z(k);
    double* zkc = z(kc);
    const double c = table[k - 2];
    const double d = table[kc - 2];
    for (std::int32_t s = 0; s < m; ++s) {
      const double a = c * tkc[s] + d * tk[s];
      const double b = c * tk[s] - d * tkc[s];
      zk[s] = 0.5 * (a + b);
      zkc[s] = 0.5 * (a - b);
    }
  }
  if (n % 2 == 0) {
    const double* tm = row(t, mdim, g + 1);
    double* zm = z(g + 1);
    const double c = table[g - 1];
    for (std::int32_t s = 0; s < m; ++s) {
      zm[s] = 0.5 * (c * (tm[s] + tm[s]));
    }
  }
}

// Length n >= 3: the FFT runs on the scratch array, with the data array as
// its scratch.
FFT_INLINE inline void forward_fft(std::int32_t m, std::int32_t n, double* data, double* scratch,
                                   std::int32_t mdim, const double* table, bool sine) {
  fold_forward(m, n, data, scratch, mdim, table, sine);
  real_fft_forward(m, n, scratch, data, mdim, table + n);
  unfold_forward(m, n, scratch, data, mdim, sine);
}

FFT_INLINE inline void backward_fft(std::int32_t m, std::int32_t n, double* data, double* scratch,
                                    std::int32_t mdim, const double* table, bool sine) {
  fold_backward(m, n, data, scratch, mdim, sine);
  real_fft_backward(m, n, scratch, data, mdim, table + n);
  unfold_backward(m, n, scratch, data, mdim, table, sine);
}

// The forward transforms. For n = 2 the cosine transform is the matrix
// y = (x1/(2 sqrt 2) + x2/2, x1/(2 sqrt 2) - x2/2), which the sine transform
// applies to (x2, x1) before negating the second output.
FFT_INLINE inline void forward(std::int32_t m, std::int32_t n, double* data, double* scratch,
                               std::int32_t mdim, const double* table, bool sine) {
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
  if (m == 1 && mdim == 1) {
    forward_fft(1, n, data, scratch, 1, table, sine);
  } else {
    forward_fft(m, n, data, scratch, mdim, table, sine);
  }
}

// The backward transforms. For n = 2 the cosine transform is the matrix
// y = (sqrt 2 (x1 + x2), x1 - x2), which the sine transform applies to
// (x1, -x2) before exchanging the outputs.
FFT_INLINE inline void backward(std::int32_t m, std::int32_t n, double* data, double* scratch,
                                std::int32_t mdim, const double* table, bool sine) {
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
  if (m == 1 && mdim == 1) {
    backward_fft(1, n, data, scratch, 1, table, sine);
  } else {
    backward_fft(m, n, data, scratch, mdim, table, sine);
  }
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
  forward(m, n, data, scratch, mdim, table, false);
}

void quarter_cosine_backward(std::int32_t m, std::int32_t n, double* data, double* scratch,
                             std::int32_t mdim, const double* table) {
  backward(m, n, data, scratch, mdim, table, false);
}

void quarter_sine_forward(std::int32_t m, std::int32_t n, double* data, double* scratch,
                          std::int32_t mdim, const double* table) {
  forward(m, n, data, scratch, mdim, table, true);
}

void quarter_sine_backward(std::int32_t m, std::int32_t n, double* data, double* scratch,
                           std::int32_t mdim, const double* table) {
  backward(m, n, data, scratch, mdim, table, true);
}
