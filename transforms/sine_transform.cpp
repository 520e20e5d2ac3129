// Sine transform through one real FFT of length n+1.
//
// Pre-processing folds each mirror pair x_k, x_(n+1-k) into the pair
// (u + v, v - u) at positions k+1 and n+2-k of a sequence of length n+1, with
// u = x_k - x_(n+1-k) and v = 2 sin(k pi/(n+1)) (x_k + x_(n+1-k)). The
// imaginary parts of its real FFT are the even-indexed outputs (negated);
// the real parts are the differences of consecutive odd-indexed outputs,
// which a running sum recovers.
#include "transforms/sine_transform.h"

#include <cmath>
#include <cstdint>

#include "transforms/code_path.h"
#include "transforms/real_fft.h"
#include "transforms/rounded_trig.h"
#include "transforms/sequence_storage.h"
#include "transforms/two_point.h"

namespace {

using fft_simd::idx;
using fft_simd::lanes;
using fft_simd::load;
using fft_simd::store;
using fft_storage::copy_row;
using fft_storage::each_sequence;
using fft_storage::in_groups;
using fft_storage::row;

// Fold x into the FFT input t(1..n+1): t(1) = 0, and each mirror pair
// x_k, x_(n+1-k) gives t(k+1) and t(n+2-k); the middle element of an odd
// length has no partner, and its weight 2 sin(pi/2) = 2 applies to both
// halves of the pair at once.
template <class U, idx c>
FFT_INLINE inline void fold_some(idx n, const double* x, idx mdim_x, double* t, idx mdim_t,
                                 const double* weight, idx s0) {
  constexpr idx W = lanes<U>;
  const idx h = n / 2;
  double* t1 = row(t, mdim_t, 1) + s0;
  for (idx g = 0; g < c; ++g)
    store(t1 + W * g, U{});
  for (idx k = 1; k <= h; ++k) {
    const idx kc = n + 1 - k;
    const double* xk = row(x, mdim_x, k) + s0;
    const double* xkc = row(x, mdim_x, kc) + s0;
    double* tk = row(t, mdim_t, k + 1) + s0;
    double* tkc = row(t, mdim_t, kc + 1) + s0;
    const double w = weight[k - 1];
    for (idx g = 0; g < c; ++g) {
      U a, b;
      load(a, xk + W * g);
      load(b, xkc + W * g);
      const U u = a - b;
      const U v = w * (a + b);
      store(tk + W * g, u + v);
      store(tkc + W * g, v - u);
    }
  }
  if (n % 2 == 1) {
    const double* xm = row(x, mdim_x, h + 1) + s0;
    double* tm = row(t, mdim_t, h + 2) + s0;
    for (idx g = 0; g < c; ++g) {
      U a;
      load(a, xm + W * g);
      store(tm + W * g, 4.0 * a);
    }
  }
}

template <class T>
FFT_INLINE inline void fold(idx m, idx n, const double* x, idx mdim_x, double* t, idx mdim_t,
                            const double* weight) {
  const auto some = [=]<class U, idx c>(idx s0)
                        FFT_INLINE { fold_some<U, c>(n, x, mdim_x, t, mdim_t, weight, s0); };
  in_groups<T>(m, some);
}

// The same fold for a sequence held alone: lanes(T) pairs at a time, their
// first halves x_k, .., x_(k+W-1) loaded up the sequence and their mirrors
// x_(n+1-k), .., x_(n+2-k-W) down it, and stored the same two ways.
template <class T>
FFT_INLINE inline void fold_alone(idx n, const double* x, double* t, const double* weight) {
  const idx h = n / 2;
  t[0] = 0.0;
  each_sequence<T>(h, [=]<class U>(idx s) FFT_INLINE {
    constexpr idx W = lanes<U>;  // pairs k = s+1 .. s+W, at x(k) and x(n+1-k)
    U a, b, w;
    load(a, x + s);
    fft_simd::load_reversed(b, x + (n - s - W));
    load(w, weight + s);
    const U u = a - b;
    const U v = w * (a + b);
    store(t + s + 1, u + v);
    fft_simd::store_reversed(t + (n + 1 - s - W), v - u);
  });
  if (n % 2 == 1)
    t[h + 1] = 4.0 * x[h];
}

// Unpack the FFT result t into x: y_(2q) = -Im T_q, and the odd outputs are
// the running sums y_1 = T_0 / 2, y_(2q+1) = y_(2q-1) + Re T_q, each scaled
// by r = sqrt(0.5) once the next sum is formed. The running sums of c
// elements U of sequences side by side stay in registers. Every row of t is
// read before the row of x at the same place is written, so x may be t
// itself (with mdim_x = mdim_t).
template <class U, idx c>
FFT_INLINE inline void unpack_some(idx n, double* x, idx mdim_x, const double* t, idx mdim_t,
                                   double r, idx s0) {
  constexpr idx W = lanes<U>;
  U odd[c];  // y_(i-2) before scaling
  const double* t1 = row(t, mdim_t, 1) + s0;
  for (idx g = 0; g < c; ++g) {
    load(odd[g], t1 + W * g);
    odd[g] = 0.5 * odd[g];
  }
  idx i = 3;
  for (; i <= n; i += 2) {
    double* xa = row(x, mdim_x, i - 2) + s0;
    double* xb = row(x, mdim_x, i - 1) + s0;
    const double* tb = row(t, mdim_t, i - 1) + s0;
    const double* tc = row(t, mdim_t, i) + s0;
    for (idx g = 0; g < c; ++g) {
      U vb, vc;
      load(vc, tc + W * g);
      load(vb, tb + W * g);
      store(xb + W * g, r * -vc);
      store(xa + W * g, r * odd[g]);
      odd[g] = odd[g] + vb;
    }
  }
  double* xl = row(x, mdim_x, i - 2) + s0;
  for (idx g = 0; g < c; ++g)
    store(xl + W * g, r * odd[g]);
  if (n % 2 == 0) {
    double* xn = row(x, mdim_x, n) + s0;
    const double* tn = row(t, mdim_t, n + 1) + s0;
    for (idx g = 0; g < c; ++g) {
      U v;
      load(v, tn + W * g);
      store(xn + W * g, r * -v);
    }
  }
}

template <class T>
FFT_INLINE inline void unpack(idx m, idx n, double* x, idx mdim_x, const double* t, idx mdim_t,
                              double r) {
  const auto some = [=]<class U, idx c>(idx s0)
                        FFT_INLINE { unpack_some<U, c>(n, x, mdim_x, t, mdim_t, r, s0); };
  in_groups<T>(m, some);
}

// Many sequences run in blocks of this many, each folded into a part of the
// scratch array with its rows side by side (mdim = the block) and put
// through the FFT there, so that its rows stay in cache from one step to
// the next. Measured at n = 59 to 4095 and m = 256, sixteen sequences, two
// vectors a row, are best on AVX-512 by far; the plain and AVX2 paths,
// whose time goes mostly into the FFT, gain a little from 32 to 128 and
// take 64. (Blocks left in their columns of the data array measured slower
// than none.)
template <class T>
constexpr idx sequence_block = lanes<T> >= 8 ? 16 : 64;

// A block is unpacked straight into its columns of the data array, unless
// the rows of that array are a multiple of rows_in_few_sets doubles (2 KiB)
// apart: then all rows of a block's columns fall in one or two of the 64
// cache sets that a 4 KiB span covers, and the stores into them took more
// time than the FFT (n = 255, m = 256 and 512). Such blocks are unpacked in
// place instead, and every parts_together of them are copied into the data
// array together, in runs of that many blocks a row. (The plain path, whose
// time goes mostly into the FFT, measured slower that way.)
constexpr idx rows_in_few_sets = 256;
constexpr idx parts_together = 4;

// Rows 1..n of sequences s0 .. s0+count-1 of the data array from their
// parts in scratch: the part of the block that starts at sequence s0 + q
// holds its rows at scratch + q (n+1), block elements apart (fewer in a
// short last part).
template <class T>
FFT_INLINE inline void rows_from_parts(idx count, idx n, double* data, idx mdim,
                                       const double* scratch, idx block) {
  for (idx j = 1; j <= n; ++j) {
    double* const to = row(data, mdim, j);
    for (idx q = 0; q < count; q += block) {
      const idx mb = count - q < block ? count - q : block;
      copy_row<T>(mb, row(scratch + q * (n + 1), mb, j), to + q);
    }
  }
}

// Length n >= 3: fold, one FFT of length n+1, unpack. The FFT runs on the
// scratch array with the data array as its scratch, or block by block when
// there is room for two blocks in it: with mdim = m the scratch array is
// m (n+1) doubles, all of them the transform's (with a larger mdim, rows
// m+1..mdim are the caller's).
template <class T>
FFT_INLINE inline void through_fft(idx m, idx n, double* data, double* scratch, idx mdim,
                                   const double* table) {
  const idx h = n / 2;
  const double* fft_table = table + h;  // after the weights 2 sin(k pi/(n+1)), k = 1..h
  const double r = std::sqrt(0.5);
  const auto fft = [=](idx count, double* x, double* y, idx dim) FFT_INLINE {
    real_fft_forward(static_cast<std::int32_t>(count), static_cast<std::int32_t>(n + 1), x, y,
                     static_cast<std::int32_t>(dim), fft_table);
  };
  if (m == 1 && mdim == 1) {
    // The running sum of the unpacking is a chain of n/2 dependent
    // additions, which sets the time of that step; the even outputs,
    // unpacked in vectors before it, measured slower than in the same loop,
    // where they fill the time the chain leaves idle.
    fold_alone<T>(n, data, scratch, table);
    fft(1, scratch, data, 1);
    unpack<T>(1, n, data, 1, scratch, 1, r);
    return;
  }
  constexpr idx block = sequence_block<T>;
  if (mdim != m || m < 2 * block) {
    fold<T>(m, n, data, mdim, scratch, mdim, table);
    fft(m, scratch, data, mdim);
    unpack<T>(m, n, data, mdim, scratch, mdim, r);
    return;
  }
  // Parts of up to parts_together blocks at the start of the scratch array
  // (one when the blocks are unpacked straight into the data array), and a
  // block's room after them for the FFT's scratch.
  const bool in_place = lanes<T> > 1 && mdim % rows_in_few_sets == 0;
  const idx most = in_place ? parts_together : 1;
  const idx parts = m / block - 1 < most ? m / block - 1 : most;
  const idx group = parts * block;
  double* const fft_scratch = scratch + group * (n + 1);
  for (idx g0 = 0; g0 < m; g0 += group) {
    const idx gm = m - g0 < group ? m - g0 : group;
    for (idx q = 0; q < gm; q += block) {
      const idx mb = gm - q < block ? gm - q : block;
      double* const part = scratch + q * (n + 1);
      fold<T>(mb, n, data + g0 + q, mdim, part, mb, table);
      fft(mb, part, fft_scratch, mb);
      if (in_place)
        unpack<T>(mb, n, part, mb, part, mb, r);
      else
        unpack<T>(mb, n, data + g0 + q, mdim, part, mb, r);
    }
    if (in_place)
      rows_from_parts<T>(gm, n, data + g0, mdim, scratch, block);
  }
}

struct through_fft_body {
  template <class T>
  FFT_INLINE void operator()(idx m, idx n, double* data, double* scratch, idx mdim,
                             const double* table) const {
    through_fft<T>(m, n, data, scratch, mdim, table);
  }
};

}  // namespace

void sine_transform_init(std::int32_t n, double* table) {
  if (n <= 1) {
    return;
  }
  const double dt = transform_pi() / static_cast<double>(n + 1);
  const std::int32_t h = n / 2;
  double counter = 0.0;
  for (std::int32_t k = 1; k <= h; ++k) {
    counter += 1.0;
    table[k - 1] = 2.0 * rounded_sin(counter * dt);
  }
  real_fft_init(n + 1, table + h);
}

void sine_transform(std::int32_t m, std::int32_t n, double* data, double* scratch,
                    std::int32_t mdim, const double* table) {
  if (m <= 0 || n <= 1) {
    return;
  }
  if (n == 2) {
    two_point::orthonormal(m, data, mdim);
    return;
  }

  fft_path::on_current_path<through_fft_body>(idx{m}, idx{n}, data, scratch, idx{mdim}, table);
}
