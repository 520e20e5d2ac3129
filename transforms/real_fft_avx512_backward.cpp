// The real FFT's driver built for AVX-512: vectors of eight doubles, without FMA: the
// backward transform of many sequences.
#include "transforms/real_fft_driver.h"

constinit const fft_path::driver_part fft_path::avx512_backward =
    fft_driver::part_for<fft_simd::avx512_target, fft_driver::direction::backward, false>();
