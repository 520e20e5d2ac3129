// The code paths of the transforms, the one list of them, and the switch
// that picks one. Every path does the same operations on the same operands
// in the same order (vector lanes round exactly as scalar operations, and no
// path fuses a multiply with an add), so every path gives the same bits; the
// switch lets the tests prove it on any processor.
#pragma once

#include "transforms/vector_types.h"

namespace fft_path {

// Every code path, narrowest first, with the instruction set it is built
// for (vector_types.h):
//   plain   the base instruction set of the build, one double at a time;
//   avx2    vectors of four doubles (x86-64);
//   avx512  vectors of eight doubles (x86-64);
// the vectors run over the sequences and, for a single sequence, over four
// or eight of its groups side by side and its butterflies four or eight at
// a time. The enum, the table of paths (code_path.cpp), on_current_path and
// the tests' per-path instantiation are all made from this list. Adding a
// path is one entry here and the files that build the parts of the real
// FFT's driver for it (FFT_PATH_PARTS below), one line each.
#define FFT_CODE_PATHS(path)                                            \
  path(plain, fft_simd::plain_target) path(avx2, fft_simd::avx2_target) \
      path(avx512, fft_simd::avx512_target)

#define FFT_PATH_ENUMERATOR(path_name, target) path_name,
enum class code_path { FFT_CODE_PATHS(FFT_PATH_ENUMERATOR) };
#undef FFT_PATH_ENUMERATOR

#define FFT_PATH_VALUE(path_name, target) code_path::path_name,
inline constexpr code_path every_path[] = {FFT_CODE_PATHS(FFT_PATH_VALUE)};
#undef FFT_PATH_VALUE

// True when this build has path p and the processor runs it.
bool available(code_path p);

// The path the transforms run on: the widest one available, unless set.
// Chosen once, on first use, however many threads ask at once.
code_path current();

// Runs the transforms on p from now on; p must be available. For the tests
// and the benchmarks, which run each path in turn: a transform running in
// another thread at the time finishes on either path, with the same bits.
void set(code_path p);

// The name of p, for test messages.
const char* name(code_path p);

// A part of the real FFT's driver built for one path (real_fft_driver.h):
// the transform in one direction, arguments as real_fft_forward_passes
// (real_fft_passes.h), and one pass on its own, for the passes' test
// interface (w[q - 1] is the twiddle vector w_q), for the layouts of the
// part: many sequences, or a sequence held alone (m = mdim = 1) on a path
// with vectors; and, for many sequences (null for a sequence held alone),
// the transform whose first pass has already run from data into scratch
// (real_fft_forward_after_first, real_fft_passes.h), and the transform but
// for its last pass, returning the array it leaves the data in
// (real_fft_backward_before_last).
struct driver_part {
  void (*transform)(fft_simd::idx m, fft_simd::idx n, double* data, double* scratch,
                    fft_simd::idx mdim, const double* twiddles_at, const double* record);
  void (*one_pass)(fft_simd::idx p, fft_simd::idx m, fft_simd::idx D, fft_simd::idx L, double* a,
                   double* b, fft_simd::idx mdim, const double* const* w);
  void (*after_first)(fft_simd::idx m, fft_simd::idx n, double* data, double* scratch,
                      fft_simd::idx mdim, const double* twiddles_at, const double* record);
  double* (*before_last)(fft_simd::idx m, fft_simd::idx n, double* data, double* scratch,
                         fft_simd::idx mdim, const double* twiddles_at, const double* record);
};

// The parts of each path's driver, each built in a file of its own so that
// they compile side by side: real_fft_NAME_forward.cpp and
// real_fft_NAME_backward.cpp for many sequences, and on a path with
// vectors real_fft_NAME_forward_alone.cpp and real_fft_NAME_backward_alone.cpp
// for a sequence held alone (a path without them holds it as one of many).
#define FFT_PATH_PARTS(path_name, target)                                                        \
  extern const driver_part path_name##_forward, path_name##_backward, path_name##_forward_alone, \
      path_name##_backward_alone;
FFT_CODE_PATHS(FFT_PATH_PARTS)
#undef FFT_PATH_PARTS

// The driver of one path: the lanes of its vectors and its parts.
struct path_driver {
  fft_simd::idx lanes;
  const driver_part* forward;
  const driver_part* backward;
  const driver_part* forward_alone;
  const driver_part* backward_alone;
};

// The driver of the current path.
const path_driver& current_driver();

// Runs F{}.template operator()<T>(args...), T the element type of the
// current path (double, f64x4, f64x8), in a function built for that path's
// instruction set (vector_types.h): an FFT_INLINE body becomes part of it,
// and its vectors registers. For the transforms built on the real FFT,
// whose loops run on the path of the real FFT's driver.
template <class F, class... A>
void on_current_path(A... args) {
#define FFT_PATH_CASE(path_name, target)       \
  case code_path::path_name:                   \
    if constexpr (target::built)               \
      return target::template run<F>(args...); \
    break;
  switch (current()) { FFT_CODE_PATHS(FFT_PATH_CASE) }
#undef FFT_PATH_CASE
}

}  // namespace fft_path
