// Index views of the multi-sequence storage shared by every transform:
// element j (from 1) of sequence s (from 1) lies at offset
// (s - 1) + mdim * (j - 1), so the elements j of all sequences are one row
// of neighbours and a loop over the sequences runs along a row.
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

// f.template operator()<c>(s0) over the sequences s0 .. s0 + c - 1, eight
// at a time and then one by one: for bodies that carry values from row to
// row, which then stay in registers.
template <class F>
FFT_INLINE inline void by_eights(idx m, const F& f) {
  idx s0 = 0;
  for (; s0 + 8 <= m; s0 += 8)
    f.template operator()<8>(s0);
  for (; s0 < m; ++s0)
    f.template operator()<1>(s0);
}

}  // namespace fft_storage
