// The real FFT's driver built for AVX-512: vectors of eight doubles, without FMA.
#include "transforms/real_fft_driver.h"

constinit const fft_path::path_driver fft_path::avx512_driver =
    fft_driver::driver_for<fft_simd::avx512_target>();
