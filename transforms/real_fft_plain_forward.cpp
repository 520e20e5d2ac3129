// The real FFT's driver built for the base instruction set, one double at a
// time: the forward transform of many sequences, which on this path also
// holds a sequence alone.
#include "transforms/real_fft_driver.h"

constinit const fft_path::driver_part fft_path::plain_forward =
    fft_driver::part_for<fft_simd::plain_target, fft_driver::direction::forward, false>();
constinit const fft_path::driver_part fft_path::plain_forward_alone =
    fft_driver::part_for<fft_simd::plain_target, fft_driver::direction::forward, false>();
