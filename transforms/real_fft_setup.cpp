// Set-up of the real FFT: the factor list of n and the twiddle factors.
#include <cstdint>

#include "transforms/radix_butterflies.h"
#include "transforms/real_fft.h"
#include "transforms/real_fft_plan.h"
#include "transforms/rounded_trig.h"

double transform_pi() {
  return 3.14159265358979;
}

void real_fft_init(std::int32_t n, double* table) {
  // Length 1 needs no table; shorter lengths have no factorisation.
  if (n < 2)
    return;
  real_fft_tables(n, table, table + n);
}

void real_fft_tables(std::int32_t n, double* twiddles, double* record) {
  // record[0] = n, record[1] = nf, record[1 + k] = f_k.
  double* const f = record + 1;
  const std::int32_t nf = fft_plan::factor_list(n, f);
  record[0] = n;
  record[1] = nf;

  // Factor f_k (k < nf) owns f_k - 1 sub-blocks of D_k positions; sub-block
  // q holds cos and sin of u * q * L_k * 2pi/n at positions 2u-1 and 2u for
  // u = 1 .. (D_k - 1)/2. Each angle is rounded as built: h, then a, then
  // theta, every step a double.
  const double h = (2.0 * transform_pi()) / n;
  std::int32_t o = 0;
  std::int32_t L = 1;
  for (std::int32_t k = 1; k <= nf - 1; ++k) {
    const std::int32_t p = static_cast<std::int32_t>(f[k]);
    const std::int32_t D = n / (L * p);
    for (std::int32_t q = 1; q <= p - 1; ++q) {
      const double a = static_cast<double>(q * L) * h;
      double counter = 0.0;
      for (std::int32_t u = 1; u <= (D - 1) / 2; ++u) {
        counter += 1.0;
        const double theta = counter * a;
        twiddles[o + 2 * u - 2] = rounded_cos(theta);
        twiddles[o + 2 * u - 1] = rounded_sin(theta);
      }
      o += D;
    }
    L *= p;
  }
}

const fft_radix::radix3_constants& fft_radix::radix3_angles() {
  static const radix3_constants c = [] {
    const double a = (2.0 * transform_pi()) / 3.0;
    return radix3_constants{rounded_cos(a), rounded_sin(a)};
  }();
  return c;
}

const fft_radix::radix5_constants& fft_radix::radix5_angles() {
  static const radix5_constants c = [] {
    const double a = (2.0 * transform_pi()) / 5.0;
    return radix5_constants{rounded_cos(a), rounded_sin(a), rounded_cos(2.0 * a),
                            rounded_sin(2.0 * a)};
  }();
  return c;
}
