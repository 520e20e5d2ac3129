// The real FFT's driver built for AVX2: vectors of four doubles, without FMA.
#include "transforms/real_fft_driver.h"

constinit const fft_path::path_driver fft_path::avx2_driver =
    fft_driver::driver_for<fft_simd::avx2_target>();
