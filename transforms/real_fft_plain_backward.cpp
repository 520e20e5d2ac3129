// The real FFT's driver built for the base instruction set, one double at a
// time: the backward transform of many sequences, which on this path also
// holds a sequence alone.
#include "transforms/real_fft_driver.h"

constinit const fft_path::driver_part fft_path::plain_backward =
    fft_driver::part_for<fft_simd::plain_target, fft_driver::direction::backward, false>();
constinit const fft_path::driver_part fft_path::plain_backward_alone =
    fft_driver::part_for<fft_simd::plain_target, fft_driver::direction::backward, false>();
