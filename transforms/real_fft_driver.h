// The real FFT's pass driver, for both directions, and the layer that
// chooses how the passes meet the storage: for a single sequence held
// alone, four or eight of its groups side by side in the lanes of a vector
// and the form each pass takes there; blocks of many sequences. Generic
// over the instruction set of a code path (vector_types.h); each path's own
// file (real_fft_plain.cpp, real_fft_avx2.cpp, real_fft_avx512.cpp) builds
// it for that path with driver_for, so that the paths compile side by
// side, and the table of paths (code_path.cpp) chooses among them.
//
// The forward transform runs one pass per factor, last factor first; the
// backward transform runs them first factor first. Each pass reads the
// array holding the data and writes the other; the passes alternate
// between the data and the scratch array, and the result, times 1/sqrt(n),
// lands in the data array: stored so by the last pass where it can write
// there, else scaled on its own.
#pragma once

#include <cmath>

#include "transforms/code_path.h"
#include "transforms/radix_passes.h"
#include "transforms/sequence_storage.h"
#include "transforms/vector_types.h"

namespace fft_driver {

using fft_passes::direction;

// Each code path's file builds its own copy of what follows, with internal
// linkage: the compiler then sees every call of each pass function and
// specialises it for the constants its callers pass.
namespace {

using fft_passes::pass_form;
using fft_passes::twiddles;
using fft_simd::f64x4;
using fft_simd::f64x8;
using fft_simd::idx;
using fft_simd::lanes;
using fft_simd::load;
using fft_simd::store;
using fft_storage::each_sequence;

// The passes of length n in list order: radix p, inner length D, group
// count L and the factor's twiddle block (w_q starts (q-1)D further on).
struct pass_geometry {
  idx p, D, L;
  const double* w;
};
struct factor_walk {
  int count;
  pass_geometry pass[32];
};

// L is the product of the factors before a pass, D that of the factors
// after it (formed so, without dividing: the walk runs on every transform).
inline factor_walk walk(const double* twiddles_at, const double* record) {
  factor_walk f;
  f.count = static_cast<int>(record[1]);
  idx L = 1;
  for (int k = 0; k < f.count; ++k) {
    f.pass[k].p = static_cast<idx>(record[2 + k]);
    f.pass[k].L = L;
    L *= f.pass[k].p;
  }
  idx D = 1;
  for (int k = f.count - 1; k >= 0; --k) {
    f.pass[k].D = D;
    D *= f.pass[k].p;
  }
  const double* w = twiddles_at;
  for (int k = 0; k < f.count; ++k) {
    f.pass[k].w = w;
    w += (f.pass[k].p - 1) * f.pass[k].D;
  }
  return f;
}

inline twiddles vectors_of(const pass_geometry& g) {
  twiddles tw;
  for (idx q = 1; q < g.p && q <= 16; ++q)
    tw.w[q - 1] = g.w + (q - 1) * g.D;
  return tw;
}

// The arrays of a run: current holds the data, rows current_dim apart; the
// passes alternate between x and y (rows xy_dim apart). The first pass
// reads the input, which may be x itself.
struct pass_arrays {
  double* current;
  idx current_dim;
  double* x;
  double* y;
  idx xy_dim;

  double* other() const { return current == x ? y : x; }
  void advance() {
    current = other();
    current_dim = xy_dim;
  }
};

// One pass, built out of line for each code path, radix, count of
// sequences the compiler is told (M; 0 for any count m) and form
// (radix_passes.h): the compiler's time grows faster than the size of a
// function, and each of these holds one pass body.
template <direction dir, class Target, idx M, pass_form form, int p>
FFT_INLINE inline void radix_on(idx m, idx D, idx L, const double* a, idx mdim_a, double* b,
                                idx mdim_b, const twiddles& tw, double scale) {
  Target::run_apart([&]<class T>() FFT_INLINE {
    fft_passes::radix_pass<dir, T, form>(fft_radix::radix<p>{}, M > 0 ? M : m, D, L, a, mdim_a, b,
                                         mdim_b, tw, scale);
  });
}
template <direction dir, class Target, idx M>
FFT_INLINE inline void general_on(idx p, idx m, idx D, idx L, double* a, idx mdim_a, double* b,
                                  idx mdim_b, const double* w) {
  Target::run_apart([&]<class T>() FFT_INLINE {
    fft_passes::general_pass<dir, T>(M > 0 ? M : m, D, p, L, a, mdim_a, b, mdim_b, w);
  });
}

// The pass of radix p (2, 3, 4, 5 or odd p >= 7), from a into b, in the
// given form (four_lanes for radix 4 only; the general pass only plain).
template <direction dir, class Target, idx M, pass_form form = pass_form{}>
FFT_INLINE inline void pass_on(idx p, idx m, idx D, idx L, double* a, idx mdim_a, double* b,
                               idx mdim_b, const twiddles& tw, double scale = 1.0) {
  if constexpr (form.four_lanes) {
    return radix_on<dir, Target, M, form, 4>(m, D, L, a, mdim_a, b, mdim_b, tw, scale);
  } else {
    switch (p) {
      case 2:
        return radix_on<dir, Target, M, form, 2>(m, D, L, a, mdim_a, b, mdim_b, tw, scale);
      case 3:
        return radix_on<dir, Target, M, form, 3>(m, D, L, a, mdim_a, b, mdim_b, tw, scale);
      case 4:
        return radix_on<dir, Target, M, form, 4>(m, D, L, a, mdim_a, b, mdim_b, tw, scale);
      case 5:
        return radix_on<dir, Target, M, form, 5>(m, D, L, a, mdim_a, b, mdim_b, tw, scale);
      default:
        // The driver gives the forms to the radix passes only.
        if constexpr (form.halves || form.scaled || form.four_lanes)
          __builtin_trap();
        else
          general_on<dir, Target, M>(p, m, D, L, a, mdim_a, b, mdim_b, tw.w[0]);
    }
  }
}

// The pass of geometry g on the m sequences of a, into the other array.
template <direction dir, class Target, idx M = 0, pass_form form = pass_form{}>
FFT_INLINE inline void run_pass(idx m, const pass_geometry& g, pass_arrays& a, double scale = 1.0) {
  pass_on<dir, Target, M, form>(g.p, m, g.D, g.L, a.current, a.current_dim, a.other(), a.xy_dim,
                                vectors_of(g), scale);
  a.advance();
}

// The same pass on W groups side by side, where a single sequence is seen
// as W sequences of length n/W (mdim = W).
template <direction dir, class Target, idx W, pass_form form = pass_form{}>
FFT_INLINE inline void run_pass_in_lanes(const pass_geometry& g, pass_arrays& a,
                                         double scale = 1.0) {
  pass_on<dir, Target, W, form>(g.p, W, g.D, g.L / W, a.current, W, a.other(), W, vectors_of(g),
                                scale);
  a.advance();
}

// A single sequence held alone, with W = 4 or 8 of its groups side by side.
// Seen as W sequences of length n/W side by side (mdim = W), one sequence is
// already the input of its forward pass with D = 1 for groups k = Wk' + g
// (lane g); and the output of a pass with group count L so seen is the
// input of the next, for every pass whose L is a multiple of W. Forward,
// those passes come first, on eight groups while L allows, then on four;
// then the elements go back to one sequence and the passes with fewer
// groups run along it. Backward, the other way round, the last pass leaving
// the lanes as one sequence again.
//
// regroup moves the output of a pass (groups of R = D p elements, L of them)
// between the arrangements: lane g of element a of set kb, at W(a + R kb) +
// g, is element a of group W kb + g, at a + R(W kb + g) of the sequence.
// From eight lanes to four, the lanes 0-3 and 4-7 of each element are
// whole vectors of sets 2kb and 2kb + 1.
template <idx from_w, idx to_w>
FFT_INLINE inline void regroup(idx R, idx L, const double* from, double* to) {
  if constexpr (from_w == 8 && to_w == 4) {
    for (idx kb = 0; kb < L / 8; ++kb) {
      for (idx a = 0; a < R; ++a) {
        f64x4 lo, hi;
        load(lo, from + 8 * (a + R * kb));
        load(hi, from + 8 * (a + R * kb) + 4);
        store(to + 4 * (a + R * 2 * kb), lo);
        store(to + 4 * (a + R * (2 * kb + 1)), hi);
      }
    }
  } else if constexpr (from_w == 4 && to_w == 8) {
    for (idx kb = 0; kb < L / 8; ++kb) {
      for (idx a = 0; a < R; ++a) {
        f64x4 lo, hi;
        load(lo, from + 4 * (a + R * 2 * kb));
        load(hi, from + 4 * (a + R * (2 * kb + 1)));
        store(to + 8 * (a + R * kb), lo);
        store(to + 8 * (a + R * kb) + 4, hi);
      }
    }
  } else {
    // Between W lanes and one sequence: four elements of four groups at a
    // time, a 4 x 4 transpose.
    constexpr bool to_lanes = from_w == 1;
    constexpr idx W = to_lanes ? to_w : from_w;
    for (idx kb = 0; kb < L / W; ++kb) {
      idx a = 0;
      for (; a + 4 <= R; a += 4) {
        for (idx h = 0; h < W; h += 4) {
          f64x4 v[4];
          for (idx t = 0; t < 4; ++t)
            load(v[t], from + (to_lanes ? a + R * (W * kb + h + t) : W * (a + t + R * kb) + h));
          fft_simd::transpose4(v[0], v[1], v[2], v[3]);
          for (idx t = 0; t < 4; ++t)
            store(to + (to_lanes ? W * (a + t + R * kb) + h : a + R * (W * kb + h + t)), v[t]);
        }
      }
      for (; a < R; ++a) {
        for (idx g = 0; g < W; ++g) {
          const idx lane = W * (a + R * kb) + g;
          const idx row = a + R * (W * kb + g);
          if constexpr (to_lanes)
            to[lane] = from[row];
          else
            to[row] = from[lane];
        }
      }
    }
  }
}

// The output of the pass g, in the arrangement of from_w lanes, into that
// of to_w lanes (one sequence for 1), in the other array.
FFT_INLINE inline void rearrange(idx from_w, idx to_w, const pass_geometry& g, pass_arrays& a) {
  const idx R = g.D * g.p;
  if (from_w == 8 && to_w == 4)
    regroup<8, 4>(R, g.L, a.current, a.other());
  else if (from_w == 4 && to_w == 8)
    regroup<4, 8>(R, g.L, a.current, a.other());
  else if (from_w == 8)
    regroup<8, 1>(R, g.L, a.current, a.other());
  else if (from_w == 4)
    regroup<4, 1>(R, g.L, a.current, a.other());
  else if (to_w == 8)
    regroup<1, 8>(R, g.L, a.current, a.other());
  else
    regroup<1, 4>(R, g.L, a.current, a.other());
  a.advance();
}

// Whether a pass can store its result scaled: the radix passes can, the
// general pass leaves that to scale_rows.
inline bool takes_scale(const pass_geometry& g) {
  return g.p <= 5;
}

// The passes alternate between the two arrays, and so do the regroupings:
// an even count of steps ends in the data array, and then the last pass
// stores the result scaled there. The passes on eight groups keep their
// packed side in the arrangement of four lanes where a pass on four groups
// meets them, and a radix-4 pass with one group (the first factor is a 4)
// takes the sequence from four lanes, or leaves it there (radix_passes.h):
// regroupings remain only where a pass of those forms is missing. Returns
// whether the result is scaled.
template <direction dir, class Target>
FFT_INLINE inline bool run_alone(const factor_walk& f, pass_arrays& a, double scale) {
  using T = typename Target::element;
  constexpr bool fwd = dir == direction::forward;
  const bool four_lanes = f.count >= 2 && f.pass[0].p == 4;
  const auto width = [&](int q) -> idx {
    const pass_geometry& g = f.pass[q];
    if (lanes<T> >= 8 && g.L % 8 == 0)
      return 8;
    return g.L % 4 == 0 ? 4 : 1;
  };
  // The arrangement of four lanes that pass q takes and leaves: its own
  // width, four for the radix-4 pass with one group on its lane side, and
  // four for a pass on eight groups in halves, which it keeps where the
  // pass beside it (q - 1) runs on four lanes.
  const auto halves = [&](int q) {
    return width(q) == 8 && f.pass[q].p <= 5 && q >= 1 &&
           (width(q - 1) == 4 || (four_lanes && q - 1 == 0));
  };
  // Each step in turn, counted and, when go, run: the arrangement the data
  // is in starts as one sequence, which is also the input of the first
  // forward pass in lanes.
  const auto steps = [&](bool go, bool scale_last) FFT_INLINE {
    int count = 0;
    idx now = fwd ? width(f.count - 1) : 1;
    for (int t = 0; t < f.count; ++t) {
      const int q = fwd ? f.count - 1 - t : t;
      const pass_geometry& g = f.pass[q];
      const bool from_lanes = four_lanes && q == 0;
      const bool in_halves = halves(q);
      const idx w = from_lanes ? 4 : width(q);
      // The arrangement the pass takes and the one it leaves (its packed
      // side is its output forward and its input backward).
      const idx straight = from_lanes ? 4 : w;
      const idx packed = from_lanes ? 1 : (in_halves ? 4 : w);
      const idx takes = fwd ? straight : packed;
      const idx leaves = fwd ? packed : straight;
      // Forward, the data is the output of the pass before (one more group
      // count in the list); backward, in the input shape of this pass,
      // which is the output shape of its forward twin.
      if (takes != now) {
        ++count;
        if (go)
          rearrange(now, takes, fwd ? f.pass[q + 1] : g, a);
      }
      now = leaves;
      ++count;
      if (!go)
        continue;
      const auto run = [&]<bool scaled>() FFT_INLINE {
        if (from_lanes)
          run_pass<dir, Target, 1, pass_form{.four_lanes = true, .scaled = scaled}>(1, g, a, scale);
        else if (in_halves)
          run_pass_in_lanes<dir, Target, 8, pass_form{.halves = true, .scaled = scaled}>(g, a,
                                                                                         scale);
        else if (w == 8)
          run_pass_in_lanes<dir, Target, 8, pass_form{.scaled = scaled}>(g, a, scale);
        else if (w == 4)
          run_pass_in_lanes<dir, Target, 4, pass_form{.scaled = scaled}>(g, a, scale);
        else
          run_pass<dir, Target, 1, pass_form{.alone = true, .scaled = scaled}>(1, g, a, scale);
      };
      if (scale_last && t == f.count - 1)
        run.template operator()<true>();
      else
        run.template operator()<false>();
    }
    return count;
  };
  const bool scaled = steps(false, false) % 2 == 0 && takes_scale(f.pass[fwd ? 0 : f.count - 1]);
  steps(true, scaled);
  return scaled;
}

// The passes of m sequences, the last one storing its result scaled into
// result (rows result_dim apart) unless it would read that array itself.
// Returns whether the result is scaled there. (A sequence held alone:
// run_alone, with result the data array.)
template <direction dir, class Target>
FFT_INLINE inline bool run_passes(idx m, const factor_walk& f, pass_arrays& a, double* result,
                                  idx result_dim, double scale) {
  using T = typename Target::element;
  constexpr bool fwd = dir == direction::forward;
  if constexpr (lanes < T >> 1) {
    if (m == 1 && a.current_dim == 1 && a.xy_dim == 1)
      return run_alone<dir, Target>(f, a, scale);
  }
  for (int t = 0; t + 1 < f.count; ++t)
    run_pass<dir, Target>(m, f.pass[fwd ? f.count - 1 - t : t], a);
  const pass_geometry& last = f.pass[fwd ? 0 : f.count - 1];
  if (a.current == result || !takes_scale(last)) {
    run_pass<dir, Target>(m, last, a);
    return false;
  }
  pass_on<dir, Target, 0, pass_form{.scaled = true}>(last.p, m, last.D, last.L, a.current,
                                                     a.current_dim, result, result_dim,
                                                     vectors_of(last), scale);
  return true;
}

// data(s, j) = scale * current(s, j) for every sequence and element.
template <class T>
FFT_INLINE inline void scale_rows(idx m, idx n, const double* current, idx current_dim,
                                  double* data, idx mdim, double scale) {
  const auto scaled = [&](idx count, const double* c, double* d) FFT_INLINE {
    each_sequence<T>(count, [=]<class U>(idx s) FFT_INLINE {
      U v;
      load(v, c + s);
      v = scale * v;
      store(d + s, v);
    });
  };
  if (mdim == m && current_dim == m)
    return scaled(m * n, current, data);  // the rows are back to back
  for (idx j = 0; j < n; ++j)
    scaled(m, current + current_dim * j, data + mdim * j);
}

// Many sequences side by side (mdim = m) fill more cache than the passes
// can stream through fast. They then run in blocks of sequence_block
// sequences at a time, copied into two parts of the scratch array (which
// holds m n doubles, room for two blocks when m >= 2 block), so that each
// pass runs over a small contiguous block: the first pass reads the block's
// rows of data, the last stores its result scaled straight back into them.
// Each sequence sees the same operations as without blocks. The two parts
// of a block take 512 n bytes of cache (32 sequences were the fastest
// measured, against 16, 64 and 32768 / n); above n = 1024 they would not
// fit the second-level cache, and such lengths run without.
constexpr idx sequence_block = 32;
inline bool use_blocks(idx m, idx n, idx mdim) {
  return mdim == m && n <= 1024 && m * n > 32768 && m >= 2 * sequence_block;
}

template <direction dir, class Target>
FFT_INLINE inline void transform(idx m, idx n, double* data, double* scratch, idx mdim,
                                 const double* twiddles_at, const double* record) {
  using T = typename Target::element;
  const factor_walk f = walk(twiddles_at, record);
  const double scale = std::sqrt(1.0 / static_cast<double>(n));
  if (!use_blocks(m, n, mdim)) {
    pass_arrays a{data, mdim, scratch, data, mdim};
    if (!run_passes<dir, Target>(m, f, a, data, mdim, scale))
      scale_rows<T>(m, n, a.current, a.current_dim, data, mdim, scale);
    return;
  }
  const idx block = sequence_block;
  double* const x = scratch;
  double* const y = scratch + n * block;
  for (idx s0 = 0; s0 < m; s0 += block) {
    const idx mb = m - s0 < block ? m - s0 : block;
    pass_arrays a{data + s0, mdim, x, y, mb};
    if (!run_passes<dir, Target>(mb, f, a, data + s0, mdim, scale))
      scale_rows<T>(mb, n, a.current, a.current_dim, data + s0, mdim, scale);
  }
}

// The transform in the direction asked, in a function built for the
// instruction set of Target.
template <class Target>
void transform_on(bool forward, idx m, idx n, double* data, double* scratch, idx mdim,
                  const double* tw, const double* record) {
  if (forward)
    Target::run([&]<class>() FFT_INLINE {
      transform<direction::forward, Target>(m, n, data, scratch, mdim, tw, record);
    });
  else
    Target::run([&]<class>() FFT_INLINE {
      transform<direction::backward, Target>(m, n, data, scratch, mdim, tw, record);
    });
}

// One pass on its own, for the passes' test interface.
template <class Target>
void one_pass_on(bool forward, idx p, idx m, idx D, idx L, double* a, double* b, idx mdim,
                 const double* const* w) {
  twiddles tw;
  for (int q = 0; q < 16; ++q)
    tw.w[q] = w[q];
  constexpr pass_form alone{.alone = true};
  if (m == 1 && mdim == 1 && forward)
    pass_on<direction::forward, Target, 1, alone>(p, 1, D, L, a, 1, b, 1, tw);
  else if (m == 1 && mdim == 1)
    pass_on<direction::backward, Target, 1, alone>(p, 1, D, L, a, 1, b, 1, tw);
  else if (forward)
    pass_on<direction::forward, Target, 0>(p, m, D, L, a, mdim, b, mdim, tw);
  else
    pass_on<direction::backward, Target, 0>(p, m, D, L, a, mdim, b, mdim, tw);
}

// The driver built for the instruction set of Target, for its row in the
// table of paths; empty where the build has no such path.
template <class Target>
constexpr fft_path::path_driver driver_for() {
  if constexpr (Target::built)
    return {&transform_on<Target>, &one_pass_on<Target>};
  else
    return {nullptr, nullptr};
}

}  // namespace
}  // namespace fft_driver
