// The real FFT's driver built for AVX2: vectors of four doubles, without FMA: the
// forward transform of a sequence held alone.
#include "transforms/real_fft_driver.h"

constinit const fft_path::driver_part fft_path::avx2_forward_alone =
    fft_driver::part_for<fft_simd::avx2_target, fft_driver::direction::forward, true>();
