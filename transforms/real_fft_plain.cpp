// The real FFT's driver built for the base instruction set, one double at a time.
#include "transforms/real_fft_driver.h"

constinit const fft_path::path_driver fft_path::plain_driver =
    fft_driver::driver_for<fft_simd::plain_target>();
