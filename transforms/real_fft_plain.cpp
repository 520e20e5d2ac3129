// The real FFT's driver built for the base instruction set, one double at a time.
#include "transforms/real_fft_driver.h"

namespace fft_driver {

void transform_plain(direction dir, idx m, idx n, double* data, double* scratch, idx mdim,
                     const double* tw, const double* record) {
  transform_in<double>(dir, m, n, data, scratch, mdim, tw, record);
}

void one_pass_plain(direction dir, idx p, idx m, idx D, idx L, double* a, double* b, idx mdim,
                    const twiddles& tw) {
  one_pass_in<double>(dir, p, m, D, L, a, b, mdim, tw);
}

}  // namespace fft_driver
