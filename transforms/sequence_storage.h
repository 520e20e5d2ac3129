// Index views of the multi-sequence storage shared by every transform, and
// the loops along its rows: element j (from 1) of sequence s (from 1) lies
// at offset (s - 1) + mdim * (j - 1), so the elements j of all sequences are
// one row of neighbours and a loop over the sequences runs along a row.
#pragma once

#include "transforms/vector_types.h"

namespace fft_storage {

using fft_simd::idx;

// Row j (from 1): element j of every sequence.
inline double* row(double* x, idx mdim, idx j) {
  return x + mdim * (j - 1);
}
inline const double* row(const double* x, idx mdim, idx j) {
  return x + mdim * (j - 1);
}

// A three-index view: (a, b, c), each counted from 1, names the row at
// x + step_a (a-1) + step_b (b-1) + step_c (c-1). In the multi-sequence
// storage (rows_view) that is element a + D(b-1) + E(c-1) of every
// sequence. The passes of the real FFT see their input and output in the
// shapes (i, k, j) and (i, j, k) through views like these; a single
// sequence spread over the lanes of vectors has steps of its own.
template <class P>
struct view {
  P x;
  idx step_a, step_b, step_c;
  P operator()(idx a, idx b, idx c) const {
    return x + step_a * (a - 1) + step_b * (b - 1) + step_c * (c - 1);
  }
};
template <class P>
view<P> rows_view(P x, idx mdim, idx D, idx E) {
  return {x, mdim, mdim * D, mdim * E};
}

// The loops over the sequences of a row, in the element types of a code
// path (vector_types.h): each lane does the operations of the scalar code
// on its own sequence, so how the sequences are split among vectors does not
// change a bit.

// f.template operator()<U>(s) for the sequences s = 0 .. m-1, s stepping by
// the lanes of U: U = T while a whole T fits, then four lanes, then one.
// Where the caller knows m = N of one, four or eight, only the element that
// loop would take is built.
template <class T, idx N = 0, class F>
FFT_INLINE inline void each_sequence(idx m, const F& f) {
  if constexpr (N == 1) {
    return f.template operator()<double>(0);
  } else if constexpr (N == 4 && fft_simd::lanes<T> >= 4) {
    return f.template operator()<fft_simd::f64x4>(0);
  } else if constexpr (N == 8 && fft_simd::lanes<T> >= 8) {
    return f.template operator()<fft_simd::f64x8>(0);
  }
  idx s = 0;
  if constexpr (fft_simd::lanes<T> >= 8)
    for (; s + 8 <= m; s += 8)
      f.template operator()<fft_simd::f64x8>(s);
  if constexpr (fft_simd::lanes<T> >= 4)
    for (; s + 4 <= m; s += 4)
      f.template operator()<fft_simd::f64x4>(s);
  for (; s < m; ++s)
    f.template operator()<double>(s);
}

// Copies of whole rows, for every sequence (m = N where N is not 0).
template <class T, idx N = 0>
FFT_INLINE inline void copy_row(idx m, const double* from, double* to) {
  each_sequence<T, N>(m, [=]<class U>(idx s) FFT_INLINE {
    U v;
    fft_simd::load(v, from + s);
    fft_simd::store(to + s, v);
  });
}

// f.template operator()<U, c>(s0) over groups of c elements U of
// sequences side by side, s0 .. s0 + c lanes(U) - 1: sixteen sequences at a
// time on vectors (eight on the plain path), then the rest a vector or one
// at a time. Bodies that walk down the rows of their group then carry their
// values in registers, and each row of the group is one stretch of memory.
template <class T, class F>
FFT_INLINE inline void in_groups(idx m, const F& f) {
  constexpr idx c = fft_simd::lanes<T> == 1 ? 8 : 16 / fft_simd::lanes<T>;
  constexpr idx group = c * fft_simd::lanes<T>;
  idx s0 = 0;
  for (; s0 + group <= m; s0 += group)
    f.template operator()<T, c>(s0);
  each_sequence<T>(m - s0, [=]<class U>(idx s) FFT_INLINE { f.template operator()<U, 1>(s0 + s); });
}

}  // namespace fft_storage
