// The element types the transforms' loops are instantiated for: a double,
// and vectors of four (AVX2) and eight (AVX-512) doubles, with their loads,
// stores and lane shuffles, the attributes that build a function for each
// instruction set, the processor checks that choose one at run time, and
// the targets (plain_target, avx2_target, avx512_target) that the code
// paths (code_path.h) are built for.
//
// The vectors are the compiler's own vector types: +, - and * on them (and
// between a double and a vector, the double in every lane) are one vector
// addition, subtraction or multiplication each, rounded lane by lane exactly
// as the same operation on doubles. Nothing here fuses a multiply with an
// add (the build forbids contraction, and the AVX2 functions are built
// without FMA), so a lane gives the bits of the scalar code on its operands.
//
// Vectors are passed by reference, never by value: a by-value vector argument
// of a function built for the base instruction set would change the calling
// convention. The generic code that uses them is inlined into functions
// built with the attribute of the wider set, where the vectors become
// registers.
#pragma once

#include <cstddef>

// Inlined wherever it is called, lambdas included: the generic pass bodies
// become part of the function built for each instruction set, where their
// vectors are registers (a body left out of line would be built for the base
// set only).
#define FFT_INLINE __attribute__((always_inline))

namespace fft_simd {

using idx = std::ptrdiff_t;

typedef double f64x4 __attribute__((vector_size(32)));
typedef double f64x8 __attribute__((vector_size(64)));

// The number of doubles in an element.
template <class T>
constexpr idx lanes = sizeof(T) / sizeof(double);

// The same vectors at any double boundary, which may alias the doubles.
typedef double f64x4_at_any __attribute__((vector_size(32), aligned(8), may_alias));
typedef double f64x8_at_any __attribute__((vector_size(64), aligned(8), may_alias));

// v = the lanes(T) doubles from p on (any alignment); and the way back. One
// vector move each: a copy of the bytes (memcpy) left inside a loop that
// the compiler keeps can become two 16-byte moves, and a vector read back
// from two narrower stores waits for them to reach the cache.
FFT_INLINE inline void load(f64x4& v, const double* p) {
  v = *reinterpret_cast<const f64x4_at_any*>(p);
}
FFT_INLINE inline void store(double* p, const f64x4& v) {
  *reinterpret_cast<f64x4_at_any*>(p) = v;
}
FFT_INLINE inline void load(f64x8& v, const double* p) {
  v = *reinterpret_cast<const f64x8_at_any*>(p);
}
FFT_INLINE inline void store(double* p, const f64x8& v) {
  *reinterpret_cast<f64x8_at_any*>(p) = v;
}
FFT_INLINE inline void load(double& v, const double* p) {
  v = *p;
}
FFT_INLINE inline void store(double* p, const double& v) {
  *p = v;
}

// v = the lanes(T) doubles from p on in the opposite order (lane g from
// p + lanes(T) - 1 - g), and the way back: the mirror side of a pass along
// one sequence, which runs down while the other runs up.
FFT_INLINE inline void load_reversed(double& v, const double* p) {
  v = *p;
}
FFT_INLINE inline void store_reversed(double* p, const double& v) {
  *p = v;
}
FFT_INLINE inline void load_reversed(f64x4& v, const double* p) {
  f64x4 a;
  load(a, p);
  v = __builtin_shufflevector(a, a, 3, 2, 1, 0);
}
FFT_INLINE inline void store_reversed(double* p, const f64x4& v) {
  store(p, __builtin_shufflevector(v, v, 3, 2, 1, 0));
}
FFT_INLINE inline void load_reversed(f64x8& v, const double* p) {
  f64x8 a;
  load(a, p);
  v = __builtin_shufflevector(a, a, 7, 6, 5, 4, 3, 2, 1, 0);
}
FFT_INLINE inline void store_reversed(double* p, const f64x8& v) {
  store(p, __builtin_shufflevector(v, v, 7, 6, 5, 4, 3, 2, 1, 0));
}

// Four (eight) pairs (re, im) side by side: re and im of pair g are lanes g
// of re and im. Loaded from (stored to) the eight (sixteen) doubles from p
// on, pair g at p + 2g, or, reversed, at p + 6 - 2g (p + 14 - 2g): the
// butterflies of a pass along one sequence, and their mirrors, which run
// the other way.
FFT_INLINE inline void load_pairs(f64x4& re, f64x4& im, const double* p) {
  f64x4 a, b;
  load(a, p);
  load(b, p + 4);
  re = __builtin_shufflevector(a, b, 0, 2, 4, 6);
  im = __builtin_shufflevector(a, b, 1, 3, 5, 7);
}
FFT_INLINE inline void load_pairs_reversed(f64x4& re, f64x4& im, const double* p) {
  f64x4 a, b;
  load(a, p);
  load(b, p + 4);
  re = __builtin_shufflevector(a, b, 6, 4, 2, 0);
  im = __builtin_shufflevector(a, b, 7, 5, 3, 1);
}
FFT_INLINE inline void store_pairs(double* p, const f64x4& re, const f64x4& im) {
  const f64x4 a = __builtin_shufflevector(re, im, 0, 4, 1, 5);
  const f64x4 b = __builtin_shufflevector(re, im, 2, 6, 3, 7);
  store(p, a);
  store(p + 4, b);
}
FFT_INLINE inline void store_pairs_reversed(double* p, const f64x4& re, const f64x4& im) {
  const f64x4 a = __builtin_shufflevector(re, im, 3, 7, 2, 6);
  const f64x4 b = __builtin_shufflevector(re, im, 1, 5, 0, 4);
  store(p, a);
  store(p + 4, b);
}

FFT_INLINE inline void load_pairs(f64x8& re, f64x8& im, const double* p) {
  f64x8 a, b;
  load(a, p);
  load(b, p + 8);
  re = __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14);
  im = __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15);
}
FFT_INLINE inline void load_pairs_reversed(f64x8& re, f64x8& im, const double* p) {
  f64x8 a, b;
  load(a, p);
  load(b, p + 8);
  re = __builtin_shufflevector(a, b, 14, 12, 10, 8, 6, 4, 2, 0);
  im = __builtin_shufflevector(a, b, 15, 13, 11, 9, 7, 5, 3, 1);
}
FFT_INLINE inline void store_pairs(double* p, const f64x8& re, const f64x8& im) {
  const f64x8 a = __builtin_shufflevector(re, im, 0, 8, 1, 9, 2, 10, 3, 11);
  const f64x8 b = __builtin_shufflevector(re, im, 4, 12, 5, 13, 6, 14, 7, 15);
  store(p, a);
  store(p + 8, b);
}
FFT_INLINE inline void store_pairs_reversed(double* p, const f64x8& re, const f64x8& im) {
  const f64x8 a = __builtin_shufflevector(re, im, 7, 15, 6, 14, 5, 13, 4, 12);
  const f64x8 b = __builtin_shufflevector(re, im, 3, 11, 2, 10, 1, 9, 0, 8);
  store(p, a);
  store(p + 8, b);
}

// The 4 x 4 transpose: lane t of r_u becomes lane u of r_t.
FFT_INLINE inline void transpose4(f64x4& r0, f64x4& r1, f64x4& r2, f64x4& r3) {
  const f64x4 t0 = __builtin_shufflevector(r0, r1, 0, 4, 2, 6);
  const f64x4 t1 = __builtin_shufflevector(r0, r1, 1, 5, 3, 7);
  const f64x4 t2 = __builtin_shufflevector(r2, r3, 0, 4, 2, 6);
  const f64x4 t3 = __builtin_shufflevector(r2, r3, 1, 5, 3, 7);
  r0 = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
  r1 = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
  r2 = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
  r3 = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// Eight lanes kept as two halves of four, lanes 4-7 h doubles after lanes
// 0-3.
FFT_INLINE inline void load_halves(f64x8& v, const double* p, idx h) {
  f64x4 lo, hi;
  load(lo, p);
  load(hi, p + h);
  v = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
}
FFT_INLINE inline void store_halves(double* p, idx h, const f64x8& v) {
  const f64x4 lo = __builtin_shufflevector(v, v, 0, 1, 2, 3);
  const f64x4 hi = __builtin_shufflevector(v, v, 4, 5, 6, 7);
  store(p, lo);
  store(p + h, hi);
}

// A sequence spread over four lanes, as one group of four slices: element
// e (from 0) of slice j at p + 4e + j. The butterflies g = 0 .. W-1 side by
// side (W = lanes of the vector) take their (re, im) from elements 2g and
// 2g + 1 of each slice, the 8W doubles from p on. load_slices4 gives re[j]
// and im[j] of slice j, lane g from butterfly g; store_slices4 is the way
// back.
FFT_INLINE inline void load_slices4(f64x4 (&re)[4], f64x4 (&im)[4], const double* p) {
  for (int g = 0; g < 4; ++g) {
    load(re[g], p + 8 * g);
    load(im[g], p + 8 * g + 4);
  }
  transpose4(re[0], re[1], re[2], re[3]);
  transpose4(im[0], im[1], im[2], im[3]);
}
FFT_INLINE inline void store_slices4(double* p, const f64x4 (&re)[4], const f64x4 (&im)[4]) {
  f64x4 r[4] = {re[0], re[1], re[2], re[3]}, i[4] = {im[0], im[1], im[2], im[3]};
  transpose4(r[0], r[1], r[2], r[3]);
  transpose4(i[0], i[1], i[2], i[3]);
  for (int g = 0; g < 4; ++g) {
    store(p + 8 * g, r[g]);
    store(p + 8 * g + 4, i[g]);
  }
}
// Eight butterflies: each vector holds butterfly g in lanes 0-3 and g + 4
// in lanes 4-7, and both halves are transposed at once.
FFT_INLINE inline void transpose4_halves(f64x8& r0, f64x8& r1, f64x8& r2, f64x8& r3) {
  const f64x8 t0 = __builtin_shufflevector(r0, r1, 0, 8, 2, 10, 4, 12, 6, 14);
  const f64x8 t1 = __builtin_shufflevector(r0, r1, 1, 9, 3, 11, 5, 13, 7, 15);
  const f64x8 t2 = __builtin_shufflevector(r2, r3, 0, 8, 2, 10, 4, 12, 6, 14);
  const f64x8 t3 = __builtin_shufflevector(r2, r3, 1, 9, 3, 11, 5, 13, 7, 15);
  r0 = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
  r1 = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
  r2 = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
  r3 = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
}
FFT_INLINE inline void load_slices4(f64x8 (&re)[4], f64x8 (&im)[4], const double* p) {
  for (int g = 0; g < 4; ++g) {
    load_halves(re[g], p + 8 * g, 32);
    load_halves(im[g], p + 8 * g + 4, 32);
  }
  transpose4_halves(re[0], re[1], re[2], re[3]);
  transpose4_halves(im[0], im[1], im[2], im[3]);
}
FFT_INLINE inline void store_slices4(double* p, const f64x8 (&re)[4], const f64x8 (&im)[4]) {
  f64x8 r[4] = {re[0], re[1], re[2], re[3]}, i[4] = {im[0], im[1], im[2], im[3]};
  transpose4_halves(r[0], r[1], r[2], r[3]);
  transpose4_halves(i[0], i[1], i[2], i[3]);
  for (int g = 0; g < 4; ++g) {
    store_halves(p + 8 * g, 32, r[g]);
    store_halves(p + 8 * g + 4, 32, i[g]);
  }
}

// On x86-64, functions built for AVX2 and for AVX-512. Their own vectors
// are all the vectors they hold: the compiler does not vectorise their loops
// over single doubles (the sequences left over after the vectors) again,
// because GCC 12 turns vectorised complex products into fused
// multiply-add-subtract instructions even when contraction is off, and
// AVX-512 (like a build for a processor with FMA) has no FMA to leave out.
#if defined(__x86_64__) && defined(__GNUC__)
#define FFT_TARGETS 1
#if defined(__clang__)
#define FFT_AVX2 __attribute__((target("avx2")))
#define FFT_AVX512 __attribute__((target("avx512f")))
#else
#define FFT_AVX2 __attribute__((target("avx2"), optimize("no-tree-vectorize")))
#define FFT_AVX512 __attribute__((target("avx512f"), optimize("no-tree-vectorize")))
#endif

// True when the processor runs AVX2 (AVX-512F) code. The processor model may
// not be read yet when these run from a static initialiser, hence the
// explicit init.
inline bool processor_has_avx2() {
  static const bool yes = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return yes;
}
inline bool processor_has_avx512() {
  static const bool yes = (__builtin_cpu_init(), __builtin_cpu_supports("avx512f"));
  return yes;
}
#endif

// The instruction sets a code path is built for (code_path.h lists the
// paths). Each gives the element type of its loops, whether this build has
// it and whether the processor runs it, and two ways of running a generic
// body F (a function object without state, such as a lambda that captures
// nothing): run<F>(args...) calls F{}.template operator()<element>(args...)
// in a function built for the instruction set, into which an FFT_INLINE
// body is inlined (its vectors become registers); run_apart does the same
// in a function of its own that is never inlined into its caller, so that
// the compiler optimises each such body on its own. The arguments are
// passed by value, as the parameters of those functions: a value read
// through a reference would be read again after every vector store, which
// may alias any memory.
struct plain_target {
  using element = double;
  static constexpr bool built = true;
  static bool runs() { return true; }
  template <class F, class... A>
  static void run(A... args) {
    F{}.template operator()<double>(args...);
  }
  template <class F, class... A>
  __attribute__((noinline)) static void run_apart(A... args) {
    F{}.template operator()<double>(args...);
  }
};

#if defined(FFT_TARGETS)
struct avx2_target {
  using element = f64x4;
  static constexpr bool built = true;
  static bool runs() { return processor_has_avx2(); }
  template <class F, class... A>
  FFT_AVX2 static void run(A... args) {
    F{}.template operator()<f64x4>(args...);
  }
  template <class F, class... A>
  FFT_AVX2 __attribute__((noinline)) static void run_apart(A... args) {
    F{}.template operator()<f64x4>(args...);
  }
};
struct avx512_target {
  using element = f64x8;
  static constexpr bool built = true;
  static bool runs() { return processor_has_avx512(); }
  template <class F, class... A>
  FFT_AVX512 static void run(A... args) {
    F{}.template operator()<f64x8>(args...);
  }
  template <class F, class... A>
  FFT_AVX512 __attribute__((noinline)) static void run_apart(A... args) {
    F{}.template operator()<f64x8>(args...);
  }
};
#else
// Elsewhere the vector paths are not built, and never run.
struct absent_target {
  using element = double;
  static constexpr bool built = false;
  static bool runs() { return false; }
  template <class F, class... A>
  static void run(A...) {}
  template <class F, class... A>
  static void run_apart(A...) {}
};
using avx2_target = absent_target;
using avx512_target = absent_target;
#endif

}  // namespace fft_simd
