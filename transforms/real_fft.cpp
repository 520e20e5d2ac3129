// The real FFT's entry points (real_fft.h) and the passes' test interface
// (real_fft_passes.h): each runs the driver built for the current code path
// (code_path.h).
#include "transforms/real_fft.h"

#include <cstdint>
#include <initializer_list>

#include "transforms/code_path.h"
#include "transforms/real_fft_passes.h"
#include "transforms/real_fft_plan.h"
#include "transforms/vector_types.h"

namespace {

using fft_simd::idx;

// Sends each transform or single pass to the driver of the current code path. The direction is
// fixed at compile time, while the choice between a sequence held alone and many is made anew in
// each call from m, mdim and the driver's lane count. The whole transforms split their table at n
// into twiddles and factor record and pass both on; the single passes first bundle their twiddle
// pointers. The two partial transforms skip that choice and use the part for many sequences.
enum class direction { forward, backward };

// The part of the current path's driver for the direction and layout: a
// sequence held alone (m = mdim = 1) on a path with vectors, or many.
template <direction dir>
const fft_path::driver_part& part_for(idx m, idx mdim) {
  const fft_path::path_driver& d = fft_path::current_driver();
  // The lane count takes part, so equal m and mdim can select different parts on different paths.
  // Any layout other than alone goes to the part for many.
  const bool alone = fft_plan::layout_of(m, 0, mdim, d.lanes) == fft_plan::layout::alone;
  if constexpr (dir == direction::forward)
    return alone ? *d.forward_alone : *d.forward;
  else
    return alone ? *d.backward_alone : *d.backward;
}

template <direction dir>
void dispatch(std::int32_t m, std::int32_t n, double* data, double* scratch, std::int32_t mdim,
              const double* tw, const double* record) {
  // Tested here too because the _passes entry points arrive without a check of their own; no
  // pointer has been read yet.
  if (m <= 0 || n <= 1)
    return;
  part_for<dir>(m, mdim).transform(m, n, data, scratch, mdim, tw, record);
}

// The twiddle vectors of a pass: w[q - 1] is w_q.
struct twiddles {
  // A radix-p pass fills the first p - 1 entries; the general pass fills only w[0], whatever its
  // p.
  const double* w[16];
};

template <direction dir>
void dispatch_pass(idx p, idx m, idx D, idx L, const double* a, double* b, idx mdim,
                   const twiddles& tw) {
  // Only m is checked: p, D and L go to the driver as given.
  if (m <= 0)
    return;
  // Only the general pass works in its input, and the test interface
  // hands it writable arrays; the radix passes only read theirs.
  double* const in = const_cast<double*>(a);
  part_for<dir>(m, mdim).one_pass(p, m, D, L, in, b, mdim, tw.w);
}

// List order sets q, so w1 must come first. Only pointers are stored, and the list may hold at
// most 16, since q is not checked.
twiddles vectors(std::initializer_list<const double*> w) {
  // The braces null all 16 entries, so those past the list are null rather than indeterminate.
  twiddles tw{};
  int q = 0;
  for (const double* v : w)
    tw.w[q++] = v;
  return tw;
}

// Rows 1..m of n elements from one array to the other.
void copy_sequences(idx m, idx n, const double* from, double* to, idx mdim) {
  // Sequences are the inner loop because their elements j are neighbours. With m = 2 and mdim = 4,
  // j = 1 copies offsets 4 and 5 and leaves 6 and 7 alone.
  for (idx j = 0; j < n; ++j)
    for (idx s = 0; s < m; ++s)
      to[s + mdim * j] = from[s + mdim * j];
}

}  // namespace

// Twiddles and record are separate pointers, so they need not lie in one table.
void real_fft_forward_passes(std::int32_t m, std::int32_t n, double* data, double* scratch,
                             std::int32_t mdim, const double* twiddles_at, const double* record) {
  dispatch<direction::forward>(m, n, data, scratch, mdim, twiddles_at, record);
}

void real_fft_backward_passes(std::int32_t m, std::int32_t n, double* data, double* scratch,
                              std::int32_t mdim, const double* twiddles_at, const double* record) {
  dispatch<direction::backward>(m, n, data, scratch, mdim, twiddles_at, record);
}

void real_fft_forward(std::int32_t m, std::int32_t n, double* data, double* scratch,
                      std::int32_t mdim, const double* table) {
  // Returning here keeps table + n from being formed when there is no table, as for n = 1.
  if (m <= 0 || n <= 1)
    return;
  // The record follows the n twiddle positions: for n = 8 it starts at table[8] and reads 8, 2, 2,
  // 4, that is n, nf and the factors.
  real_fft_forward_passes(m, n, data, scratch, mdim, table, table + n);
}

void real_fft_forward_after_first(std::int32_t m, std::int32_t n, double* data, double* scratch,
                                  std::int32_t mdim, const double* table) {
  // Unlike real_fft_forward, n is not tested, so it must be a length whose table has been filled.
  if (m <= 0)
    return;
  fft_path::current_driver().forward->after_first(m, n, data, scratch, mdim, table, table + n);
}

// Callers must go on from the returned pointer, not assume it is data; only for m <= 0 is data
// itself returned here.
double* real_fft_backward_before_last(std::int32_t m, std::int32_t n, double* data, double* scratch,
                                      std::int32_t mdim, const double* table) {
  if (m <= 0)
    return data;
  return fft_path::current_driver().backward->before_last(m, n, data, scratch, mdim, table,
                                                          table + n);
}

void real_fft_backward(std::int32_t m, std::int32_t n, double* data, double* scratch,
                       std::int32_t mdim, const double* table) {
  if (m <= 0 || n <= 1)
    return;
  real_fft_backward_passes(m, n, data, scratch, mdim, table, table + n);
}

// In the radix passes A is the input and B the output, both with row distance mdim; the literal
// radix must match the number of twiddle vectors plus one.
void forward_pass_radix2(std::int32_t m, std::int32_t D, std::int32_t L, const double* A, double* B,
                         std::int32_t mdim, const double* w1) {
  dispatch_pass<direction::forward>(2, m, D, L, A, B, mdim, vectors({w1}));
}
void forward_pass_radix3(std::int32_t m, std::int32_t D, std::int32_t L, const double* A, double* B,
                         std::int32_t mdim, const double* w1, const double* w2) {
  dispatch_pass<direction::forward>(3, m, D, L, A, B, mdim, vectors({w1, w2}));
}
void forward_pass_radix4(std::int32_t m, std::int32_t D, std::int32_t L, const double* A, double* B,
                         std::int32_t mdim, const double* w1, const double* w2, const double* w3) {
  dispatch_pass<direction::forward>(4, m, D, L, A, B, mdim, vectors({w1, w2, w3}));
}
void forward_pass_radix5(std::int32_t m, std::int32_t D, std::int32_t L, const double* A, double* B,
                         std::int32_t mdim, const double* w1, const double* w2, const double* w3,
                         const double* w4) {
  dispatch_pass<direction::forward>(5, m, D, L, A, B, mdim, vectors({w1, w2, w3, w4}));
}
void backward_pass_radix2(std::int32_t m, std::int32_t D, std::int32_t L, const double* A,
                          double* B, std::int32_t mdim, const double* w1) {
  dispatch_pass<direction::backward>(2, m, D, L, A, B, mdim, vectors({w1}));
}
void backward_pass_radix3(std::int32_t m, std::int32_t D, std::int32_t L, const double* A,
                          double* B, std::int32_t mdim, const double* w1, const double* w2) {
  dispatch_pass<direction::backward>(3, m, D, L, A, B, mdim, vectors({w1, w2}));
}
void backward_pass_radix4(std::int32_t m, std::int32_t D, std::int32_t L, const double* A,
                          double* B, std::int32_t mdim, const double* w1, const double* w2,
                          const double* w3) {
  dispatch_pass<direction::backward>(4, m, D, L, A, B, mdim, vectors({w1, w2, w3}));
}
void backward_pass_radix5(std::int32_t m, std::int32_t D, std::int32_t L, const double* A,
                          double* B, std::int32_t mdim, const double* w1, const double* w2,
                          const double* w3, const double* w4) {
  dispatch_pass<direction::backward>(5, m, D, L, A, B, mdim, vectors({w1, w2, w3, w4}));
}

// The general pass runs from one array into the other; these keep the
// roles the test interface gives first and second.
void forward_pass_general(std::int32_t m, std::int32_t D, std::int32_t p, std::int32_t L,
                          double* first, double* second, std::int32_t mdim, const double* w) {
  // With D = 1 the input is taken from second and the result lands in first, so the arrays are
  // swapped and no copy is needed.
  if (D == 1)
    return dispatch_pass<direction::forward>(p, m, D, L, second, first, mdim, vectors({w}));
  dispatch_pass<direction::forward>(p, m, D, L, first, second, mdim, vectors({w}));
  // For D > 1 the pass leaves its result in second, and the copy brings it to first, where the D =
  // 1 case also ends. D = 3, L = 2, p = 7 copies 42 elements per sequence; the cast makes the
  // product idx arithmetic.
  copy_sequences(m, static_cast<idx>(D) * L * p, second, first, mdim);
}
void backward_pass_general(std::int32_t m, std::int32_t D, std::int32_t p, std::int32_t L,
                           double* first, double* second, std::int32_t mdim, const double* w) {
  dispatch_pass<direction::backward>(p, m, D, L, first, second, mdim, vectors({w}));
  // The input is in first for every D here, but the result's place differs: second for D = 1,
  // first after this copy for larger D.
  if (D > 1)
    copy_sequences(m, static_cast<idx>(D) * L * p, second, first, mdim);
}
