// The instruction sets the passes of the real FFT are built for, and the
// switch that picks one. Every path does the same operations on the same
// operands in the same order (vector lanes round exactly as scalar
// operations, and no path fuses a multiply with an add), so every path
// gives the same bits; the switch lets the tests prove it on any processor.
#pragma once

#include "transforms/vector_types.h"

namespace fft_path {

// plain: the base instruction set of the build, one double at a time.
// avx2, avx512: the passes built once more for AVX2 and for AVX-512, on
// vectors of four and eight doubles over the sequences and, for a single
// sequence, over four or eight of its groups side by side and its
// butterflies four or eight at a time (x86-64 only).
enum class code_path { plain, avx2, avx512 };

// True when this build has path p and the processor runs it.
bool available(code_path p);

// The path the passes run on: the widest one available, unless set.
code_path current();

// Runs the passes on p from now on; p must be available. For the tests,
// which run each path in turn; not to be called while a transform runs.
void set(code_path p);

// The name of p, for test messages.
const char* name(code_path p);

// Runs body.template operator()<T>(), T the element type of the current
// path (double, f64x4, f64x8), in a function built for that path's
// instruction set: an FFT_INLINE body becomes part of it, and its vectors
// registers. For the transforms built on the real FFT, whose own passes
// choose their path themselves.
namespace built_for {
template <class F>
void plain(const F& body) {
  body.template operator()<double>();
}
#if defined(FFT_TARGETS)
template <class F>
FFT_AVX2 void avx2(const F& body) {
  body.template operator()<fft_simd::f64x4>();
}
template <class F>
FFT_AVX512 void avx512(const F& body) {
  body.template operator()<fft_simd::f64x8>();
}
#endif
}  // namespace built_for

template <class F>
void on_current_path(const F& body) {
#if defined(FFT_TARGETS)
  switch (current()) {
    case code_path::avx512:
      return built_for::avx512(body);
    case code_path::avx2:
      return built_for::avx2(body);
    case code_path::plain:
      break;
  }
#endif
  built_for::plain(body);
}

}  // namespace fft_path
