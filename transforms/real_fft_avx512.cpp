// The real FFT's driver built for AVX-512: vectors of eight doubles, without FMA.
#include "transforms/real_fft_driver.h"

#if defined(FFT_TARGETS)
namespace fft_driver {

FFT_AVX512 void transform_avx512(direction dir, idx m, idx n, double* data, double* scratch,
                                 idx mdim, const double* tw, const double* record) {
  transform_in<f64x8>(dir, m, n, data, scratch, mdim, tw, record);
}

FFT_AVX512 void one_pass_avx512(direction dir, idx p, idx m, idx D, idx L, double* a, double* b,
                                idx mdim, const twiddles& tw) {
  one_pass_in<f64x8>(dir, p, m, D, L, a, b, mdim, tw);
}

}  // namespace fft_driver
#endif
