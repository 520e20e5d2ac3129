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
#include "transforms/trig_blocks.h"
#include "transforms/two_point.h"

namespace {

using fft_blocks::each_column;
using fft_simd::idx;
using fft_simd::lanes;
using fft_simd::load;
using fft_simd::store;
using fft_storage::each_sequence;
using fft_storage::in_groups;
using fft_storage::row;

// Each pass of many sequences runs between the data array x (rows mdim_x
// apart) and t (rows mdim_t apart, skip further between parts), a sequence
// at offset s in the rows of x and at in those of t
// (fft_blocks::each_column): t is a group's parts in the scratch array, or
// the scratch array itself. The passes run along the rows, up to chunk
// sequences at a time, whose running sums wait in an array of that size.
constexpr idx chunk = fft_blocks::most_parts * fft_blocks::block;

// Fold x into the FFT input t(1..n+1): t(1) = 0, and each mirror pair
// x_k, x_(n+1-k) gives t(k+1) and t(n+2-k); the middle element of an odd
// length has no partner, and its weight 2 sin(pi/2) = 2 applies to both
// halves of the pair at once.
template <class T>
FFT_INLINE inline void fold(idx m, idx n, const double* x, idx mdim_x, double* t, idx mdim_t,
                            idx skip, const double* weight) {
  const idx h = n / 2;
  double* t1 = row(t, mdim_t, 1);
  each_column<T>(m, skip, [=]<class U>(idx, idx at) FFT_INLINE { store(t1 + at, U{}); });
  for (idx k = 1; k <= h; ++k) {
    const idx kc = n + 1 - k;
    const double* xk = row(x, mdim_x, k);
    const double* xkc = row(x, mdim_x, kc);
    double* tk = row(t, mdim_t, k + 1);
    double* tkc = row(t, mdim_t, kc + 1);
    const double w = weight[k - 1];
    each_column<T>(m, skip, [=]<class U>(idx s, idx at) FFT_INLINE {
      U a, b;
      load(a, xk + s);
      load(b, xkc + s);
      const U u = a - b;
      const U v = w * (a + b);
      store(tk + at, u + v);
      store(tkc + at, v - u);
    });
  }
  if (n % 2 == 1) {
    const double* xm = row(x, mdim_x, h + 1);
    double* tm = row(t, mdim_t, h + 2);
    each_column<T>(m, skip, [=]<class U>(idx s, idx at) FFT_INLINE {
      U a;
      load(a, xm + s);
      store(tm + at, 4.0 * a);
    });
  }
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

// The operations of fold on each row, for the FFT's first pass
// (fft_blocks::fold_first_pass): row 1 is 0, the middle row of an odd
// length (an even FFT length) four times its element, and each mirror pair
// from u = x_k - x_(n+1-k) and v = 2 sin(k pi/(n+1)) (x_k + x_(n+1-k)).
struct fold_formula {
  template <class U>
  FFT_INLINE static void first(U& v, const double*, double) {
    v = U{};
  }
  template <class U>
  FFT_INLINE static void middle(U& v, const double* xm, double) {
    U a;
    load(a, xm);
    v = 4.0 * a;
  }
  template <class U>
  FFT_INLINE static void pair(U& lo, U& hi, const U& a, const U& b, double w, double) {
    const U u = a - b;
    const U v = w * (a + b);
    lo = u + v;
    hi = v - u;
  }
};

// The rows of fold of the sequences of x, for the FFT's first pass: rows k
// and n + 1 - k (from 0) from the mirror pair x_k, x_(n+1-k).
FFT_INLINE inline auto fold_rows(idx n, const double* x, idx mdim, const double* weight) {
  using fft_blocks::row_kind;
  using site = fft_blocks::fold_site<fold_formula>;
  const auto pair_of = [=](idx k) {
    return site{row(x, mdim, k), row(x, mdim, n + 1 - k), weight[k - 1], 0.0, row_kind::low};
  };
  const site first{row(x, mdim, 1), nullptr, 0.0, 0.0, row_kind::first};
  const site middle{row(x, mdim, n / 2 + 1), nullptr, 0.0, 0.0, row_kind::middle};
  return fft_blocks::fold_rows<fold_formula, decltype(pair_of)>{n + 1, first, middle, pair_of};
}

// Unpack the FFT result t into x: y_(2q) = -Im T_q, and the odd outputs are
// the running sums y_1 = T_0 / 2, y_(2q+1) = y_(2q-1) + Re T_q, each scaled
// by r = sqrt(0.5) once the next sum is formed.
template <class T>
FFT_INLINE inline void unpack(idx m, idx n, const double* t, idx mdim_t, idx skip, double* x,
                              idx mdim_x, double r) {
  alignas(64) double odd[chunk];  // y_(i-2) before scaling
  const double* t1 = row(t, mdim_t, 1);
  each_column<T>(m, skip, [=, &odd]<class U>(idx s, idx at) FFT_INLINE {
    U v;
    load(v, t1 + at);
    store(odd + s, 0.5 * v);
  });
  idx i = 3;
  for (; i <= n; i += 2) {
    double* xa = row(x, mdim_x, i - 2);
    double* xb = row(x, mdim_x, i - 1);
    const double* tb = row(t, mdim_t, i - 1);
    const double* tc = row(t, mdim_t, i);
    each_column<T>(m, skip, [=, &odd]<class U>(idx s, idx at) FFT_INLINE {
      U vb, vc, o;
      load(vc, tc + at);
      load(vb, tb + at);
      load(o, odd + s);
      store(xb + s, r * -vc);
      store(xa + s, r * o);
      store(odd + s, o + vb);
    });
  }
  double* xl = row(x, mdim_x, i - 2);
  each_column<T>(m, skip, [=, &odd]<class U>(idx s, idx) FFT_INLINE {
    U o;
    load(o, odd + s);
    store(xl + s, r * o);
  });
  if (n % 2 == 0) {
    double* xn = row(x, mdim_x, n);
    const double* tn = row(t, mdim_t, n + 1);
    each_column<T>(m, skip, [=]<class U>(idx s, idx at) FFT_INLINE {
      U v;
      load(v, tn + at);
      store(xn + s, r * -v);
    });
  }
}

// The same unpacking of all the sequences, for fewer than run in groups on
// the paths with vectors: the running sums of c elements U of sequences
// side by side (fft_storage::in_groups) stay in registers. (Measured at
// n = 255 and 1023, m = 8 .. 100: up to 1.45 times as fast on AVX-512 as
// the unpacking above, whose running sums wait in memory.)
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
FFT_INLINE inline void unpack_in_registers(idx m, idx n, double* x, idx mdim_x, const double* t,
                                           idx mdim_t, double r) {
  const auto some = [=]<class U, idx c>(idx s0)
                        FFT_INLINE { unpack_some<U, c>(n, x, mdim_x, t, mdim_t, r, s0); };
  in_groups<T>(m, some);
}

// The fold of m sequences between arrays of one part each (skip 0), c
// elements U side by side at a time (fft_storage::in_groups): the loops
// along each row then have a count fixed at compile time. (Measured at
// n = 255, m = 8 and 40 on AVX-512: the rows in loops of a count known
// only at run time took 6 to 9% longer.)
template <class T>
FFT_INLINE inline void fold_in_groups(idx m, idx n, const double* x, idx mdim_x, double* t,
                                      idx mdim_t, const double* weight) {
  in_groups<T>(m, [=]<class U, idx c>(idx s0) FFT_INLINE {
    fold<U>(c * lanes<U>, n, x + s0, mdim_x, t + s0, mdim_t, 0, weight);
  });
}

// Sequences at least, on the paths with vectors, for groups of two parts
// unpacked along the rows of the whole group; fewer run a part a group,
// folded and unpacked with their running sums in registers, the unpacking
// into its columns of the data array. Measured at n = 255 and 1023,
// m = 32 .. 100, on AVX-512: two parts unpacked along the rows took up to
// 16% longer than one part a group, the way of the transform before
// groups; at m = 256 two parts took 0.92 to 0.96 of its time.
constexpr idx rows_of_groups = 128;

// Length n >= 3: fold, one FFT of length n+1, unpack; in groups of parts
// (trig_blocks.h), or else with the FFT on the scratch array, the data
// array as its scratch.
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
    unpack<T>(1, n, scratch, 1, 0, data, 1, r);
    return;
  }
  if (!fft_blocks::runs_in_groups(m, mdim) && lanes<T> != 1) {
    fold_in_groups<T>(m, n, data, mdim, scratch, mdim, table);
    fft(m, scratch, data, mdim);
    unpack_in_registers<T>(m, n, data, mdim, scratch, mdim, r);
    return;
  }
  if (!fft_blocks::runs_in_groups(m, mdim)) {
    for (idx c0 = 0; c0 < m; c0 += chunk)
      fold<T>(m - c0 < chunk ? m - c0 : chunk, n, data + c0, mdim, scratch + c0, mdim, 0, table);
    fft(m, scratch, data, mdim);
    for (idx c0 = 0; c0 < m; c0 += chunk)
      unpack<T>(m - c0 < chunk ? m - c0 : chunk, n, scratch + c0, mdim, 0, data + c0, mdim, r);
    return;
  }
  constexpr idx B = fft_blocks::block;
  const bool by_parts = lanes<T> != 1 && m < rows_of_groups;
  // On the paths with vectors the fold goes straight into the FFT's first
  // pass where it can (fft_blocks::through_folded_fft): it then stores
  // nothing, and the first pass reads no part.
  const idx first_p = lanes<T> != 1 ? fft_blocks::first_pass_radix(fft_table + n + 1) : 0;
  fft_blocks::each_group(
      m, n + 1, data, scratch,
      [=](idx count, idx s0, double* parts, idx skip, double* other) FFT_INLINE {
        if (first_p != 0) {
          fft_blocks::through_folded_fft<T>(
              count, n + 1, first_p, fold_rows(n, data + s0, mdim, table), parts, skip, other,
              fft_table, [=](double* result, idx result_skip) FFT_INLINE {
                if (by_parts)
                  unpack_in_registers<T>(count, n, data + s0, mdim, result, B, r);
                else
                  unpack<T>(count, n, result, B, result_skip, data + s0, mdim, r);
              });
          return;
        }
        if (by_parts) {
          // One part (count <= B), its rows count doubles apart, so that a
          // short last part fills the cache lines it takes.
          fold_in_groups<T>(count, n, data + s0, mdim, parts, count, table);
          fft(count, parts, other, count);
          unpack_in_registers<T>(count, n, data + s0, mdim, parts, count, r);
          return;
        }
        fold<T>(count, n, data + s0, mdim, parts, B, skip, table);
        fft_blocks::each_part(count, parts, skip, other, fft);
        unpack<T>(count, n, parts, B, skip, data + s0, mdim, r);
      },
      by_parts ? 1 : fft_blocks::most_parts);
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
