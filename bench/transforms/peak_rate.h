// This core's peak rate of double-precision adds and multiplies, not fused,
// on the vectors of each code path: the yardstick for how much of the
// processor a transform keeps busy.
//
// The kernel runs `chains` independent chains of vector adds and as many of
// vector multiplies, nothing else: each chain depends only on itself, so
// the processor can issue an add and a multiply from different chains every
// cycle its pipes allow. Six chains of each hide a latency of three cycles
// on two pipes per operation; the sixteen vector registers of SSE2 and AVX2
// then hold the twelve chains and the two operands, and AVX-512's 32 hold
// twice as many. The values never change (x + 2^-60 rounds back to x for
// the values used, x * 1 is x), so they stay normal numbers however long it
// runs; the operands reach the kernel as arguments the compiler cannot see
// through, so it cannot drop the operations.
//
//   plain    two doubles a vector (SSE2 on x86-64, the widest the base
//            instruction set has; the plain path's passes may be
//            vectorised by the compiler to it)
//   avx2     four doubles a vector, built for AVX2
//   avx512   eight doubles a vector, built for AVX-512
#pragma once

#include "transforms/code_path.h"

namespace peak_rate {

template <int lanes>
struct vec {
  typedef double type __attribute__((vector_size(8 * lanes)));
};

// rounds rounds of `chains` adds and `chains` multiplies of `lanes`
// doubles; returns a sum of every chain, to keep them all alive.
template <int lanes, int chains>
__attribute__((always_inline)) inline double chains_of(long rounds, double add, double mul) {
  using V = typename vec<lanes>::type;
  const V a = V{} + add, b = V{} + mul;
  V sums[chains], products[chains];
#pragma GCC unroll 16
  for (int c = 0; c < chains; ++c) {
    sums[c] = V{} + (1.0 + c);
    products[c] = V{} + (1.0 + c);
  }
  for (long r = 0; r < rounds; ++r) {
#pragma GCC unroll 16
    for (int c = 0; c < chains; ++c) {
      sums[c] = sums[c] + a;
      products[c] = products[c] * b;
    }
  }
  V all = V{};
#pragma GCC unroll 16
  for (int c = 0; c < chains; ++c)
    all = all + sums[c] + products[c];
  double total = 0.0;
  for (int i = 0; i < lanes; ++i)
    total += all[i];
  return total;
}

struct kernel {
  int lanes, chains;
  double (*run)(long rounds, double add, double mul);
  double ops(long rounds) const { return 2.0 * chains * lanes * rounds; }
};

template <int lanes, int chains>
[[gnu::noinline]] double plain(long rounds, double add, double mul) {
  return chains_of<lanes, chains>(rounds, add, mul);
}
#if defined(__x86_64__)
template <int lanes, int chains>
[[gnu::noinline, gnu::target("avx2")]] double avx2(long rounds, double add, double mul) {
  return chains_of<lanes, chains>(rounds, add, mul);
}
template <int lanes, int chains>
[[gnu::noinline, gnu::target("avx512f")]] double avx512(long rounds, double add, double mul) {
  return chains_of<lanes, chains>(rounds, add, mul);
}
#endif

// The kernel of path p (which must be available).
inline kernel for_path(fft_path::code_path p) {
#if defined(__x86_64__)
  if (p == fft_path::code_path::avx512)
    return {8, 12, avx512<8, 12>};
  if (p == fft_path::code_path::avx2)
    return {4, 6, avx2<4, 6>};
#endif
  (void)p;
  return {2, 6, plain<2, 6>};
}

}  // namespace peak_rate
