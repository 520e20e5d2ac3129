// The block schedule of the transforms built on the real FFT (sine,
// cosine, quarter-wave): many sequences run a group at a time, each group
// folded from its columns of the data array into parts of the scratch
// array, a block of sequences a part with its rows side by side (mdim =
// the block), each part put through the FFT there with the part after the
// last as the FFT's scratch, and the group unfolded from its parts back
// into its columns of the data array. A part's rows then stay in cache
// from the fold through the FFT's passes, and the data array is read once
// and written once, as by the FFT alone, in rows of a whole group.
#pragma once

#include <cmath>

#include "transforms/radix_butterflies.h"
#include "transforms/real_fft_passes.h"
#include "transforms/real_fft_plan.h"
#include "transforms/sequence_storage.h"
#include "transforms/vector_types.h"

namespace fft_blocks {

using fft_simd::idx;

// Sequences a part. Measured at n = 256, m = 256, the FFT of blocks of 16
// in cache takes 0.76 (AVX-512) and 0.94 (AVX2) of the FFT of all the
// sequences at once, and blocks of 32 and more take longer on both; the
// plain path, one double at a time, takes the same at any size.
constexpr idx block = 16;

// Parts a group, at most. Stores into the columns of one block alone of
// the data array, when its rows are 2 KiB apart (all rows of a block's
// columns then fall in a few of the 64 sets of the first-level cache),
// took up to three times as long as into those of four blocks. Measured
// at n = 256, m = 256, groups of two blocks ran every transform within 4%
// of its best on AVX-512 and AVX2, with arrays on pages and 16 bytes past;
// one block ran some of them 20% slower, four blocks all of them up to 8%
// slower.
constexpr idx most_parts = 2;

// True when m sequences run in groups: two blocks or more, and so room for
// a part and the FFT's scratch in the scratch array, whose m len doubles
// are all the transform's when mdim = m (with a larger mdim, rows
// m+1..mdim of it are the caller's). On the paths with vectors each
// transform asks for more sequences than this before it runs groups of two
// parts, as measured for it (its least_in_groups or rows_of_groups).
inline bool runs_in_groups(idx m, idx mdim) {
  return mdim == m && m >= 2 * block;
}

// Where a group's sequences lie on the side of the parts: sequence s (from
// 0) at column s % block of part s / block, the parts skip doubles further
// apart than a part's rows alone would put them. The data array itself,
// rows mdim apart, is one part of any width with skip 0.
//
// f.template operator()<U>(s, at) for the sequences s = 0 .. m-1 of a
// group, at the offset of s in its part's rows, in elements U as
// fft_storage::each_sequence gives them within each block.
//
// each_column_in_parts runs a loop a block for any skip, 0 too: the FFT's
// passes fed by a fold or feeding an unfold take it, so that their large
// bodies are built once, not twice (the fuzzing build of quarter_wave.cpp
// took minutes with both).
template <class T, class F>
FFT_INLINE inline void each_column_in_parts(idx m, idx skip, const F& f) {
  idx at = 0;
  for (idx q0 = 0; q0 < m; q0 += block, at += block + skip) {
    const idx count = m - q0 < block ? m - q0 : block;
    fft_storage::each_sequence<T>(
        count, [=]<class U>(idx s) FFT_INLINE { f.template operator()<U>(q0 + s, at + s); });
  }
}
template <class T, class F>
FFT_INLINE inline void each_column(idx m, idx skip, const F& f) {
  if (skip == 0) {
    // One part: the whole row in one loop, as fft_storage::each_sequence
    // alone runs it. (Measured on the transforms in place at m = 8 and 24:
    // a loop a block took up to 20% longer.)
    fft_storage::each_sequence<T>(
        m, [=]<class U>(idx s) FFT_INLINE { f.template operator()<U>(s, s); });
    return;
  }
  each_column_in_parts<T>(m, skip, f);
}

// f(count, s0, parts, skip, other) for the groups of sequences s0 ..
// s0+count-1 in turn: parts holds the group's parts, len rows of block
// doubles each and block len doubles apart (skip = block len - block),
// and other, after them, is the FFT's scratch. The parts start on a cache
// line where the scratch array has room to spare, and so do their rows. A
// vector load or store that straddles two lines costs two: where the rows
// of the data array (m doubles apart) all start at the same place in a
// line, and not on its start, the sequences up to the next line of data
// run first as a group of their own, so that the groups after it start on
// lines. (Measured with the data array 16 bytes past a page, m = 256: the
// cosine transform of 257 took 4% less time on AVX-512 and AVX2, the
// others the same.)
// Groups hold up to most parts.
template <class F>
FFT_INLINE inline void each_group(idx m, idx len, const double* data, double* scratch, const F& f,
                                  idx most = most_parts) {
  const idx part_size = block * len;
  const idx room = m / block - 1;  // one part or more, where runs_in_groups
  const idx parts = room < 1 ? 1 : (room < most ? room : most);
  const idx spare = m * len - (parts + 1) * part_size;
  const idx shift = fft_plan::to_line(scratch);
  double* const first = scratch + (shift <= spare ? shift : 0);
  double* const other = first + parts * part_size;
  const idx skip = part_size - block;
  const idx group = parts * block;
  const idx lead = m % 8 == 0 ? fft_plan::to_line(data) : 0;
  if (lead > 0)
    f(lead, 0, first, skip, other);
  for (idx s0 = lead; s0 < m; s0 += group)
    f(m - s0 < group ? m - s0 : group, s0, first, skip, other);
}

// fft(count, x, y, mdim) on each part of a group of count sequences, as
// each_group gives it.
template <class F>
FFT_INLINE inline void each_part(idx count, double* parts, idx skip, double* other, const F& fft) {
  for (idx q0 = 0; q0 < count; q0 += block, parts += block + skip)
    fft(count - q0 < block ? count - q0 : block, parts, other, block);
}

// The last factor of the FFT whose factor record (real_fft.h) is at
// record, where the pass of this factor with inner length 1 (the first
// forward, the last backward) can take its input from a fold
// (fold_first_pass below) or give its output to an unfold
// (unfold_last_pass): a radix pass (3, 4 or 5; a 2 is only ever the
// first factor) and not the only one; else 0.
inline idx first_pass_radix(const double* record) {
  const int count = static_cast<int>(record[1]);
  const idx p = static_cast<idx>(record[1 + count]);
  return count >= 2 && p >= 3 && p <= 5 ? p : 0;
}

// A row of a fold's output, or a mirror pair of them, as fold_first_pass
// forms it: from the rows a and b of the data (b for a pair only) and the
// fold's weights c and d, by the fold's own operations, Formula's:
// first(v, a, c) and middle(v, a, c) for row 0 and, for even N, row N/2,
// each its own mirror, and pair(lo, hi, x_a, x_b, c, d) for the rows r and
// N - r below and above the middle.
enum class row_kind : unsigned char { first, middle, low, high };
template <class Formula>
struct fold_site {
  const double* a;
  const double* b;
  double c, d;
  row_kind what;

  template <class U>
  FFT_INLINE void values(U& lo, U& hi, idx s) const {
    U p, q;
    fft_simd::load(p, a + s);
    fft_simd::load(q, b + s);
    Formula::pair(lo, hi, p, q, c, d);
  }
  template <class U>
  FFT_INLINE void value(U& v, idx s) const {
    if (what == row_kind::first) {
      Formula::first(v, a + s, c);
    } else if (what == row_kind::middle) {
      Formula::middle(v, a + s, c);
    } else {
      U lo, hi;
      values(lo, hi, s);
      v = what == row_kind::low ? lo : hi;
    }
  }
};

// The rows of a fold of length N for fold_first_pass: first and middle
// (row N/2, for even N), and pair_of(r) the site of rows r and N - r
// (0 < r < N - r).
template <class Formula, class PairOf>
struct fold_rows {
  idx N;
  fold_site<Formula> first, middle;
  PairOf pair_of;

  fold_site<Formula> pair(idx r) const { return pair_of(r); }
  fold_site<Formula> row(idx r) const {
    if (r == 0)
      return first;
    if (2 * r == N)
      return middle;
    if (2 * r < N)
      return pair_of(r);
    fold_site<Formula> high = pair_of(N - r);
    high.what = row_kind::high;
    return high;
  }
};

// The first forward pass of the FFT of length N = p L on the count
// sequences of a group (that of its last factor p, inner length 1: the
// butterfly of group k takes rows k + L j, j = 0 .. p-1, and gives rows
// p k + j, all from 0), into parts of rows block doubles apart, skip
// further between parts (each_column), its input rows formed by the fold
// of a transform as the pass reads them, instead of stored by the fold and
// read back. The fold forms rows r and N - r from the same two rows of its
// data: fold.pair(r), for 0 < r < N - r, gives a site whose values(lo, hi,
// s) forms both for the sequences from s, and fold.row(r) a site whose
// value(v, s) forms row r alone (also row 0 and, for even N, row N/2),
// each by the fold's operations on the same operands. Groups k and L - k
// hold each other's mirrors and run together from one formed pair a
// row; groups 0 and L/2, their own mirrors, form their rows one at a time.
template <class T, int p, class Fold>
FFT_INLINE inline void fold_first_pass_of(idx count, idx L, const Fold& fold, double* out,
                                          idx skip) {
  const fft_radix::radix<p> r;
  const auto at_row = [=](idx row) { return out + block * row; };
  const auto alone = [&](idx k) FFT_INLINE {
    decltype(fold.row(0)) site[p];
    for (int j = 0; j < p; ++j)
      site[j] = fold.row(k + L * j);
    double* const y = at_row(p * k);
    each_column_in_parts<T>(count, skip, [&]<class U>(idx s, idx at) FFT_INLINE {
      U u[p], v[p];
      for (int j = 0; j < p; ++j)
        site[j].value(u[j], s);
      r.forward_first(u, v);
      for (int j = 0; j < p; ++j)
        fft_simd::store(y + block * j + at, v[j]);
    });
  };
  // Row k + L j of group k is the mirror of row L - k + L (p-1-j) of group
  // L - k, and the lower of the two for j < (p+1)/2 (0 < k < L/2).
  const auto together = [&](idx k) FFT_INLINE {
    decltype(fold.pair(1)) site[p];
    for (int j = 0; j < p; ++j)
      site[j] = fold.pair(2 * j < p ? k + L * j : L - k + L * (p - 1 - j));
    double* const y1 = at_row(p * k);
    double* const y2 = at_row(p * (L - k));
    each_column_in_parts<T>(count, skip, [&]<class U>(idx s, idx at) FFT_INLINE {
      // Every element of u1 and u2 is formed below; the braces only tell
      // the compiler so where it cannot see it.
      U u1[p]{}, u2[p]{}, v[p];
      for (int j = 0; j < p; ++j) {
        if (2 * j < p)
          site[j].values(u1[j], u2[p - 1 - j], s);
        else
          site[j].values(u2[p - 1 - j], u1[j], s);
      }
      r.forward_first(u1, v);
      for (int j = 0; j < p; ++j)
        fft_simd::store(y1 + block * j + at, v[j]);
      r.forward_first(u2, v);
      for (int j = 0; j < p; ++j)
        fft_simd::store(y2 + block * j + at, v[j]);
    });
  };
  alone(0);
  for (idx k = 1; 2 * k < L; ++k)
    together(k);
  if (L % 2 == 0 && L > 1)
    alone(L / 2);
}
template <class T, class Fold>
FFT_INLINE inline void fold_first_pass(idx count, idx N, idx p, const Fold& fold, double* out,
                                       idx skip) {
  switch (p) {
    case 3:
      return fold_first_pass_of<T, 3>(count, N / 3, fold, out, skip);
    case 4:
      return fold_first_pass_of<T, 4>(count, N / 4, fold, out, skip);
    default:
      return fold_first_pass_of<T, 5>(count, N / 5, fold, out, skip);
  }
}

// A group of count sequences (each_group: its parts from parts on, skip
// apart, and other after them) through the forward FFT of length N (its
// table at fft_table) with its first pass fed by fold (fold_first_pass),
// then unfold(parts, skip_out) on the result, whose parts lie skip_out
// apart. The first pass stores the first part's rows in other and the
// second's in the second part; the second part's FFT, after the first's,
// then runs from there into other.
template <class T, class Fold, class Unfold>
FFT_INLINE inline void through_folded_fft(idx count, idx N, idx p, const Fold& fold, double* parts,
                                          idx skip, double* other, const double* fft_table,
                                          const Unfold& unfold) {
  static_assert(most_parts == 2, "a group holds two parts at most");
  const idx part_size = skip + block;
  fold_first_pass<T>(count, N, p, fold, other, -part_size - block);
  const auto rest = [=](idx c, double* data, double* scratch) FFT_INLINE {
    real_fft_forward_after_first(static_cast<std::int32_t>(c), static_cast<std::int32_t>(N), data,
                                 scratch, static_cast<std::int32_t>(block), fft_table);
  };
  rest(count < block ? count : block, parts, other);
  if (count > block)
    rest(count - block, other, parts + part_size);
  unfold(parts, 2 * part_size - block);
}

// The output rows of an unfold, and the operations that form them from a
// row of its input (the FFT's output) or a mirror pair of them, as
// unfold_last_pass gives those: the rows a and b (b for a pair only) and
// the unfold's weights c and d, by Formula's first(z, v, c) and
// middle(z, v, c) for rows 0 and N/2 and pair(za, zb, lo, hi, c, d) for the
// rows r and N - r below and above the middle.
template <class Formula>
struct unfold_site {
  double* a;
  double* b;
  double c, d;
  row_kind what;

  template <class U>
  FFT_INLINE void put_pair(const U& lo, const U& hi, idx s) const {
    U za, zb;
    Formula::pair(za, zb, lo, hi, c, d);
    fft_simd::store(a + s, za);
    fft_simd::store(b + s, zb);
  }
  template <class U>
  FFT_INLINE void put(const U& v, idx s) const {
    U z;
    if (what == row_kind::first)
      Formula::first(z, v, c);
    else
      Formula::middle(z, v, c);
    fft_simd::store(a + s, z);
  }
};

// The rows of an unfold of length N for unfold_last_pass: first and middle
// (row N/2, for even N), and pair_of(r) the site of rows r and N - r
// (0 < r < N - r).
template <class Formula, class PairOf>
struct unfold_rows {
  idx N;
  unfold_site<Formula> first, middle;
  PairOf pair_of;
};

// The last backward pass of the FFT of length N = p L on the count
// sequences of a group (that of its last factor p, inner length 1: the
// butterfly of group k takes rows p k + j, j = 0 .. p-1, and gives rows
// k + L j, all from 0), from parts of rows block doubles apart, skip
// further between parts (each_column), with its output, scaled by scale as
// the pass scales it, handed to the unfold of a transform instead of
// stored and read back: unfold.first, unfold.middle and unfold.pair_of
// (unfold_rows). Groups k and L - k hold each other's mirrors and run
// together; groups 0 and L/2, their own mirrors, on their own.
template <class T, int p, class Unfold>
FFT_INLINE inline void unfold_last_pass_of(idx count, idx L, const Unfold& unfold, const double* in,
                                           idx skip, double scale) {
  const fft_radix::radix<p> r;
  const idx N = p * L;
  const auto butterfly = [&]<class U>(idx k, idx at, U(&v)[p]) FFT_INLINE {
    U u[p];
    const double* const x = in + block * p * k + at;
    for (int j = 0; j < p; ++j)
      fft_simd::load(u[j], x + block * j);
    r.backward_first(u, v);
    for (int j = 0; j < p; ++j)
      v[j] = scale * v[j];
  };
  using site = decltype(unfold.first);
  // Group k, its own mirror: row k + L j pairs with row k + L mirror[j].
  const auto alone = [&](idx k) FFT_INLINE {
    site out[p];
    int mirror[p];
    for (int j = 0; j < p; ++j) {
      const idx row = k + L * j;
      const idx other = (N - row) % N;
      mirror[j] = static_cast<int>((other - k) / L);
      out[j] = row == 0 ? unfold.first : (row == other ? unfold.middle : unfold.pair_of(row));
      if (row > other)
        mirror[j] = -1;  // formed with its mirror
    }
    each_column_in_parts<T>(count, skip, [&]<class U>(idx s, idx at) FFT_INLINE {
      U v[p];
      butterfly(k, at, v);
      for (int j = 0; j < p; ++j) {
        if (mirror[j] == j)
          out[j].put(v[j], s);
        else if (mirror[j] >= 0)
          out[j].put_pair(v[j], v[mirror[j]], s);
      }
    });
  };
  // Row k + L j of group k is the mirror of row L - k + L (p-1-j) of group
  // L - k, and the lower of the two for j < (p+1)/2 (0 < k < L/2).
  const auto together = [&](idx k) FFT_INLINE {
    site out[p];
    for (int j = 0; j < p; ++j)
      out[j] = unfold.pair_of(2 * j < p ? k + L * j : L - k + L * (p - 1 - j));
    each_column_in_parts<T>(count, skip, [&]<class U>(idx s, idx at) FFT_INLINE {
      U v1[p], v2[p];
      butterfly(k, at, v1);
      butterfly(L - k, at, v2);
      for (int j = 0; j < p; ++j) {
        if (2 * j < p)
          out[j].put_pair(v1[j], v2[p - 1 - j], s);
        else
          out[j].put_pair(v2[p - 1 - j], v1[j], s);
      }
    });
  };
  alone(0);
  for (idx k = 1; 2 * k < L; ++k)
    together(k);
  if (L % 2 == 0)
    alone(L / 2);
}
template <class T, class Unfold>
FFT_INLINE inline void unfold_last_pass(idx count, idx N, idx p, const Unfold& unfold,
                                        const double* in, idx skip, double scale) {
  switch (p) {
    case 3:
      return unfold_last_pass_of<T, 3>(count, N / 3, unfold, in, skip, scale);
    case 4:
      return unfold_last_pass_of<T, 4>(count, N / 4, unfold, in, skip, scale);
    default:
      return unfold_last_pass_of<T, 5>(count, N / 5, unfold, in, skip, scale);
  }
}

// A group of count sequences (each_group: its parts from parts on, skip
// apart, and other after them), folded into its parts by fold(parts,
// skip), through the backward FFT of length N (its table at fft_table)
// with its last pass handing its output to unfold (unfold_last_pass). The
// passes before the last leave the first part in its place or in other,
// and the second part, run after the first, in its place or in the one of
// those two the first left free.
template <class T, class Fold, class Unfold>
FFT_INLINE inline void through_unfolded_fft(idx count, idx N, idx p, const Fold& fold,
                                            double* parts, idx skip, double* other,
                                            const double* fft_table, const Unfold& unfold) {
  static_assert(most_parts == 2, "a group holds two parts at most");
  fold(parts, skip);
  const auto before_last = [=](idx c, double* data, double* scratch) FFT_INLINE {
    return real_fft_backward_before_last(static_cast<std::int32_t>(c), static_cast<std::int32_t>(N),
                                         data, scratch, static_cast<std::int32_t>(block),
                                         fft_table);
  };
  double* const first = before_last(count < block ? count : block, parts, other);
  double* second = first + block;
  if (count > block)
    second = before_last(count - block, parts + skip + block, first == parts ? other : parts);
  const double scale = std::sqrt(1.0 / static_cast<double>(N));
  unfold_last_pass<T>(count, N, p, unfold, first, second - first - block, scale);
}

}  // namespace fft_blocks
