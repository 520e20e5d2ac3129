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
  idx at = 0;
  for (idx q0 = 0; q0 < m; q0 += block, at += block + skip) {
    const idx count = m - q0 < block ? m - q0 : block;
    fft_storage::each_sequence<T>(
        count, [=]<class U>(idx s) FFT_INLINE { f.template operator()<U>(q0 + s, at + s); });
  }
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

}  // namespace fft_blocks
