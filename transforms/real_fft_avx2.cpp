// The real FFT's driver built for AVX2: vectors of four doubles, without FMA.
#include "transforms/real_fft_driver.h"

#if defined(FFT_TARGETS)
namespace fft_driver {

FFT_AVX2 void transform_avx2(direction dir, idx m, idx n, double* data, double* scratch, idx mdim,
                             const double* tw, const double* record) {
  transform_in<f64x4>(dir, m, n, data, scratch, mdim, tw, record);
}

FFT_AVX2 void one_pass_avx2(direction dir, idx p, idx m, idx D, idx L, double* a, double* b,
                            idx mdim, const twiddles& tw) {
  one_pass_in<f64x4>(dir, p, m, D, L, a, b, mdim, tw);
}

}  // namespace fft_driver
#endif
