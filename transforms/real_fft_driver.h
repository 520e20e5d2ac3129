// The real FFT's pass driver, for both directions: it forms the plan of a
// call (real_fft_plan.h) and runs its steps, each pass built out of line
// for the arrangement and form it runs in. Generic over the instruction
// set of a code path (vector_types.h); each part of a path's driver
// (code_path.h: a direction, for many sequences or for a sequence held
// alone) is built by a file of its own with part_for, so that the parts
// compile side by side, and the table of paths (code_path.cpp) holds them.
#pragma once

#include <cmath>
#include <utility>

#include "transforms/code_path.h"
#include "transforms/general_pass.h"
#include "transforms/radix_passes.h"
#include "transforms/real_fft_plan.h"
#include "transforms/sequence_storage.h"
#include "transforms/vector_types.h"

namespace fft_driver {

using fft_passes::direction;

// Each part's file builds its own copy of what follows, with internal
// linkage: the compiler then sees every call of each pass function and
// specialises it for the constants its callers pass.
namespace {

using fft_passes::first_rows;
using fft_passes::pass_form;
using fft_passes::twiddles;
using fft_plan::arrangement;
using fft_plan::factor_walk;
using fft_plan::pass_geometry;
using fft_plan::plan;
using fft_plan::step;
using fft_simd::f64x4;
using fft_simd::f64x8;
using fft_simd::idx;
using fft_simd::lanes;
using fft_simd::load;
using fft_simd::store;
using fft_storage::each_sequence;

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

template <class Target>
constexpr idx lanes_of = lanes<typename Target::element>;

// One pass, built out of line for each code path, radix, count of
// sequences the compiler is told (M; 0 for any count m) and form
// (radix_passes.h): the compiler's time grows with the code it optimises
// at once, and each of these holds one pass body.
template <direction dir, idx M, pass_form form, int p>
struct radix_body {
  template <class T>
  FFT_INLINE void operator()(idx m, idx D, idx L, const double* a, idx mdim_a, double* b,
                             idx mdim_b, twiddles tw, double scale, first_rows first) const {
    constexpr pass_form counted = [] {
      pass_form c = form;
      c.count = M;
      return c;
    }();
    fft_passes::radix_pass<dir, T, counted>(fft_radix::radix<p>{}, M > 0 ? M : m, D, L, a, mdim_a,
                                            b, mdim_b, tw, scale, first);
  }
};
template <direction dir, idx M, fft_passes::general_phase phase,
          fft_passes::alone_dft K = fft_passes::alone_dft::any>
struct general_body {
  template <class T>
  FFT_INLINE void operator()(idx p, idx m, idx D, idx L, double* a, idx mdim_a, double* b,
                             idx mdim_b, const double* w) const {
    fft_passes::general_pass<dir, T, M, phase, K>(M > 0 ? M : m, D, p, L, a, mdim_a, b, mdim_b, w);
  }
};
template <direction dir, class Target, idx M, pass_form form, int p>
FFT_INLINE inline void radix_on(idx m, idx D, idx L, const double* a, idx mdim_a, double* b,
                                idx mdim_b, const twiddles& tw, double scale, first_rows first) {
  Target::template run_apart<radix_body<dir, M, form, p>>(m, D, L, a, mdim_a, b, mdim_b, tw, scale,
                                                          first);
}
// The DFT of the general pass of a sequence held alone, in the way K.
template <direction dir, class Target, idx M, fft_passes::alone_dft K>
FFT_INLINE inline void alone_dft_on(idx p, idx m, idx D, idx L, double* a, idx mdim_a, double* b,
                                    idx mdim_b, const double* w) {
  Target::template run_apart<general_body<dir, M, fft_passes::general_phase::dft, K>>(
      p, m, D, L, a, mdim_a, b, mdim_b, w);
}
template <direction dir, class Target, idx M>
FFT_INLINE inline void general_on(idx p, idx m, idx D, idx L, double* a, idx mdim_a, double* b,
                                  idx mdim_b, const double* w) {
  using fft_passes::general_phase;
  if constexpr (M == 1) {  // a sequence held alone: each phase on its own
    Target::template run_apart<general_body<dir, M, general_phase::first>>(p, m, D, L, a, mdim_a, b,
                                                                           mdim_b, w);
    fft_passes::with_alone_dft(
        fft_passes::alone_dft_of(p, D * L, lanes_of<Target>),
        [&]<fft_passes::alone_dft K>()
            FFT_INLINE { alone_dft_on<dir, Target, M, K>(p, m, D, L, a, mdim_a, b, mdim_b, w); });
    Target::template run_apart<general_body<dir, M, general_phase::last>>(p, m, D, L, a, mdim_a, b,
                                                                          mdim_b, w);
  } else {
    Target::template run_apart<general_body<dir, M, general_phase::all>>(p, m, D, L, a, mdim_a, b,
                                                                         mdim_b, w);
  }
}

// The pass of radix p on M sequences or groups in lanes (0: any count), in
// form: radix(<p>) for p = 2 to 5, general() for odd p >= 7.
template <idx M, pass_form form, class Radix, class General>
FFT_INLINE inline void by_radix(idx p, const Radix& radix, const General& general) {
  switch (p) {
    case 2:
      // The factor 2 is always the first (real_fft_setup.cpp), with one
      // group: it never runs on groups in lanes.
      if constexpr (M == 4 || M == 8)
        __builtin_trap();
      else
        return radix.template operator()<2>();
    case 3:
      return radix.template operator()<3>();
    case 4:
      return radix.template operator()<4>();
    case 5:
      return radix.template operator()<5>();
    default:
      // The plan gives the forms to the radix passes only.
      if constexpr (form.halves || form.scaled)
        __builtin_trap();
      else
        general();
  }
}

// The pass of radix p (2, 3, 4, 5 or odd p >= 7), from a into b, in the
// given form (four_lanes for radix 4 only; the general pass only plain);
// the first rows of the two sides at a and b unless elsewhere says.
template <direction dir, class Target, idx M, pass_form form = pass_form{}>
FFT_INLINE inline void pass_on(idx p, idx m, idx D, idx L, double* a, idx mdim_a, double* b,
                               idx mdim_b, const twiddles& tw, double scale = 1.0,
                               first_rows elsewhere = {}) {
  const first_rows first{elsewhere.in != nullptr ? elsewhere.in : a,
                         elsewhere.out != nullptr ? elsewhere.out : b};
  if constexpr (form.four_lanes) {
    return radix_on<dir, Target, M, form, 4>(m, D, L, a, mdim_a, b, mdim_b, tw, scale, first);
  } else if constexpr (form.in_place) {
    // The plan runs only the passes of radix 2 and 4 in place.
    if (p == 2)
      return radix_on<dir, Target, M, form, 2>(m, D, L, a, mdim_a, b, mdim_b, tw, scale, first);
    return radix_on<dir, Target, M, form, 4>(m, D, L, a, mdim_a, b, mdim_b, tw, scale, first);
  } else {
    by_radix<M, form>(
        p,
        [&]<int r>() FFT_INLINE {
          radix_on<dir, Target, M, form, r>(m, D, L, a, mdim_a, b, mdim_b, tw, scale, first);
        },
        [&]()
            FFT_INLINE { general_on<dir, Target, M>(p, m, D, L, a, mdim_a, b, mdim_b, tw.w[0]); });
  }
}

// One pass of radix p (2 to 5) of a sequence held alone, with W of its
// groups in lanes (W = 1: along it), built out of line for each code path,
// radix, W and form. The twiddle vectors come by address and only the
// pass's own are read: the sixteen pointers passed by value would be copied
// on every call, a cost that a short sequence feels.
template <direction dir, idx W, pass_form form, int p>
struct alone_body {
  template <class T>
  FFT_INLINE void operator()(idx D, idx L, const double* a, double* b, const twiddles* vectors,
                             double scale) const {
    constexpr pass_form counted = [] {
      pass_form c = form;
      c.count = W;
      return c;
    }();
    twiddles tw{};
    for (int q = 0; q < p - 1; ++q)
      tw.w[q] = vectors->w[q];
    fft_passes::radix_pass<dir, T, counted>(fft_radix::radix<p>{}, W, D, L, a, W, b, W, tw, scale,
                                            first_rows{a, b});
  }
};

// The pass of radix p (the general pass for odd p >= 7, plain only) on W
// sequences side by side (mdim = W), the arrangement of a single sequence
// with W of its groups in lanes, from a into b.
template <direction dir, class Target, idx W, pass_form form>
FFT_INLINE inline void alone_pass(idx p, idx D, idx L, double* a, double* b, const twiddles& tw,
                                  double scale) {
  const auto on = [&]<int r>() FFT_INLINE {
    Target::template run_apart<alone_body<dir, W, form, r>>(D, L, a, b, &tw, scale);
  };
  if constexpr (form.four_lanes) {
    return on.template operator()<4>();
  } else {
    by_radix<W, form>(
        p, on, [&]() FFT_INLINE { general_on<dir, Target, W>(p, W, D, L, a, W, b, W, tw.w[0]); });
  }
}

// The pass of geometry g in the arrangement of W lanes, from the current
// array into the other.
template <direction dir, class Target, idx W, pass_form form>
FFT_INLINE inline void pass_in_lanes(const pass_geometry& g, pass_arrays& a, double scale) {
  const twiddles tw = vectors_of(g);
  alone_pass<dir, Target, W, form>(g.p, g.D, g.L / W, a.current, a.other(), tw, scale);
}

// The radix-4 pass with two groups (g4) and the radix-2 pass (g2) of a
// sequence held alone as one (four_two_pass), from the current array into
// the other, storing the result scaled when scaled.
template <direction dir, bool scaled>
struct four_two_body {
  template <class T>
  FFT_INLINE void operator()(idx D4, const double* a, double* b, const twiddles* vectors,
                             const double* w2, double scale, first_rows first) const {
    twiddles tw{};
    for (int q = 0; q < 3; ++q)
      tw.w[q] = vectors->w[q];
    fft_passes::four_two_pass<dir, T, scaled>(D4, a, b, tw, w2, scale, first);
  }
};
// From a into b, the first rows of the two sides at first.
template <direction dir, class Target>
FFT_INLINE inline void four_two_on(bool scaled, const pass_geometry& g4, const pass_geometry& g2,
                                   const double* a, double* b, first_rows first, double scale) {
  const twiddles tw = vectors_of(g4);
  if (scaled)
    Target::template run_apart<four_two_body<dir, true>>(g4.D, a, b, &tw, g2.w, scale, first);
  else
    Target::template run_apart<four_two_body<dir, false>>(g4.D, a, b, &tw, g2.w, scale, first);
}

// A pass step of a sequence held alone, in the arrangement and form the
// plan gives it. Forward, the last pass runs on one sequence (L = 1), and
// only it stores the result scaled; backward the last pass is the one with
// the most groups, and the first takes the sequence from four lanes: only
// those forms are built.
template <direction dir, class Target>
FFT_INLINE inline void alone_step(const step& s, const pass_geometry& g, pass_arrays& a,
                                  double scale) {
  constexpr pass_form four{.four_lanes = true}, halves{.halves = true}, one{.alone = true};
  constexpr pass_form four_scaled{.four_lanes = true, .scaled = true};
  constexpr pass_form halves_scaled{.halves = true, .scaled = true};
  constexpr pass_form one_scaled{.alone = true, .scaled = true}, scaled{.scaled = true};
  constexpr bool eight = lanes_of<Target> >= 8;  // eight groups side by side take eight lanes
  if (s.scaled) {
    if constexpr (dir == direction::forward) {
      if (s.in == arrangement::four_lanes)
        return pass_in_lanes<dir, Target, 1, four_scaled>(g, a, scale);
      if (s.in == arrangement::one)
        return pass_in_lanes<dir, Target, 1, one_scaled>(g, a, scale);
    } else {
      if constexpr (eight) {
        if (s.in == arrangement::lanes8_halves)
          return pass_in_lanes<dir, Target, 8, halves_scaled>(g, a, scale);
        if (s.in == arrangement::lanes8)
          return pass_in_lanes<dir, Target, 8, scaled>(g, a, scale);
      }
      if (s.in == arrangement::lanes4)
        return pass_in_lanes<dir, Target, 4, scaled>(g, a, scale);
      if (s.in == arrangement::one)
        return pass_in_lanes<dir, Target, 1, one_scaled>(g, a, scale);
    }
    __builtin_trap();  // no plan asks for another scaled form
  }
  if constexpr (eight) {
    if (s.in == arrangement::lanes8_halves)
      return pass_in_lanes<dir, Target, 8, halves>(g, a, scale);
    if (s.in == arrangement::lanes8)
      return pass_in_lanes<dir, Target, 8, pass_form{}>(g, a, scale);
  }
  if (s.in == arrangement::four_lanes)
    return pass_in_lanes<dir, Target, 1, four>(g, a, scale);
  if (s.in == arrangement::lanes4)
    return pass_in_lanes<dir, Target, 4, pass_form{}>(g, a, scale);
  if (s.in == arrangement::one)
    return pass_in_lanes<dir, Target, 1, one>(g, a, scale);
  __builtin_trap();  // no plan asks for another arrangement on this path
}

// regroup moves the output of a pass (groups of R = D p elements, L of them)
// between the arrangements: lane g of element a of set kb, at W(a + R kb) +
// g, is element a of group W kb + g, at a + R(W kb + g) of the sequence.
// From eight lanes to four, the lanes 0-3 and 4-7 of each element are
// whole vectors of sets 2kb and 2kb + 1. Between lanes and one sequence,
// the first lead elements of each group (and, with its first row elsewhere
// at first, the first four of the first set) move one at a time, so that
// the vectors along the sequence start where lead puts them.
template <idx from_w, idx to_w>
FFT_INLINE inline void regroup(idx R, idx L, const double* from, double* to, idx lead = 0,
                               double* first = nullptr) {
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
    // Element a of group g one at a time; the lanes' first row at first.
    const auto one = [&](idx a, idx kb) FFT_INLINE {
      for (idx g = 0; g < W; ++g) {
        const idx lane = W * (a + R * kb) + g;
        const idx row = a + R * (W * kb + g);
        double* const at = a + R * kb == 0 && first != nullptr ? first + g : nullptr;
        if constexpr (to_lanes)
          *(at != nullptr ? at : to + lane) = from[row];
        else
          to[row] = at != nullptr ? *at : from[lane];
      }
    };
    for (idx kb = 0; kb < L / W; ++kb) {
      idx a = 0;
      for (const idx head = kb == 0 && first != nullptr && lead == 0 ? 4 : lead; a < head && a < R;
           ++a)
        one(a, kb);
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
      // The last elements, fewer than four (counted so, the compiler sees at most 3).
      for (idx left = (R - a) % 4; left > 0; --left, ++a)
        one(a, kb);
    }
  }
}

// The output of the pass g, in the arrangement of from_w lanes, into that
// of to_w lanes (one sequence for 1), in the other array: each way built
// out of line once for both directions.
template <idx from_w, idx to_w>
struct regroup_body {
  template <class>
  FFT_INLINE void operator()(idx R, idx L, const double* from, double* to, idx lead,
                             double* first) const {
    regroup<from_w, to_w>(R, L, from, to, lead, first);
  }
};
template <class Target, idx from_w, idx to_w>
FFT_INLINE inline void regroup_on(idx R, idx L, const double* from, double* to, idx lead = 0,
                                  double* first = nullptr) {
  Target::template run_apart<regroup_body<from_w, to_w>>(R, L, from, to, lead, first);
}
template <class Target>
FFT_INLINE inline void rearrange(idx from_w, idx to_w, const pass_geometry& g, pass_arrays& a) {
  const idx R = g.D * g.p;
  if (from_w == 8 && to_w == 4)
    regroup_on<Target, 8, 4>(R, g.L, a.current, a.other());
  else if (from_w == 4 && to_w == 8)
    regroup_on<Target, 4, 8>(R, g.L, a.current, a.other());
  else if (from_w == 8)
    regroup_on<Target, 8, 1>(R, g.L, a.current, a.other());
  else if (from_w == 4)
    regroup_on<Target, 4, 1>(R, g.L, a.current, a.other());
  else if (to_w == 8)
    regroup_on<Target, 1, 8>(R, g.L, a.current, a.other());
  else
    regroup_on<Target, 1, 4>(R, g.L, a.current, a.other());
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

struct scale_body {
  template <class T>
  FFT_INLINE void operator()(idx m, idx n, const double* current, idx current_dim, double* data,
                             idx mdim, double scale) const {
    scale_rows<T>(m, n, current, current_dim, data, mdim, scale);
  }
};

// The pass g with one group in place in x (rows mdim apart), its result
// scaled when scaled: the last forward pass or the first backward one, in
// the data array (real_fft_plan.h).
template <direction dir, class Target>
FFT_INLINE inline void in_place_on(bool scaled, idx m, const pass_geometry& g, double* x, idx mdim,
                                   double scale) {
  constexpr pass_form in_place{.in_place = true}, in_place_scaled{.scaled = true, .in_place = true};
  if (scaled)
    pass_on<dir, Target, 0, in_place_scaled>(g.p, m, g.D, 1, x, mdim, x, mdim, vectors_of(g),
                                             scale);
  else
    pass_on<dir, Target, 0, in_place>(g.p, m, g.D, 1, x, mdim, x, mdim, vectors_of(g), scale);
}

// The steps of plan pl on m sequences from step from on (up to step to,
// where that is not -1), from the arrays of a into result (rows result_dim
// apart), where the passes store a scaled result.
template <direction dir, class Target>
FFT_INLINE inline void run_plan(const plan& pl, const factor_walk& f, idx m, idx n, pass_arrays& a,
                                double* result, idx result_dim, double scale, int from = 0,
                                int to = -1) {
  const int end = to < 0 ? pl.count : to;
  for (int t = from; t < end; ++t) {
    const step& s = pl.steps[t];
    const pass_geometry& g = f.pass[s.q];
    if (s.what == step::kind::scale) {
      Target::template run_apart<scale_body>(m, n, a.current, a.current_dim, result, result_dim,
                                             scale);
      continue;
    }
    if (s.in_place) {
      in_place_on<dir, Target>(s.scaled, m, g, a.current, a.current_dim, scale);
      continue;  // the data stays where it is
    } else if (s.scaled) {
      pass_on<dir, Target, 0, pass_form{.scaled = true}>(g.p, m, g.D, g.L, a.current, a.current_dim,
                                                         result, result_dim, vectors_of(g), scale);
    } else {
      pass_on<dir, Target, 0>(g.p, m, g.D, g.L, a.current, a.current_dim, a.other(), a.xy_dim,
                              vectors_of(g));
    }
    a.advance();
  }
}

// A step of a sequence held alone from the array holding it into the other,
// in the caller's layout: a regrouping, the joined radix-4 and radix-2
// pass, or a pass in its arrangement.
template <direction dir, class Target>
FFT_INLINE inline void alone_step_as_laid(const step& s, const factor_walk& f, pass_arrays& a,
                                          double scale) {
  const pass_geometry& g = f.pass[s.q];
  if (s.what == step::kind::regroup)
    rearrange<Target>(s.from, s.to, g, a);
  else if (s.in == arrangement::one_four_two)
    four_two_on<dir, Target>(s.scaled, g, f.pass[0], a.current, a.other(),
                             first_rows{a.current, a.other()}, scale);
  else
    alone_step<dir, Target>(s, g, a, scale);
}

// The steps of plan pl on a sequence held alone, from data through the
// scratch array (first through the spare array, where the plan says) into
// data, where its last pass stores the result scaled or its scale step
// puts it.
template <direction dir, class Target>
FFT_INLINE inline void run_alone(const plan& pl, const factor_walk& f, idx n, double* data,
                                 double* scratch, double scale) {
  alignas(64) double spare[fft_plan::spare_doubles];
  pass_arrays a{data, 1, pl.spare ? spare : scratch, data, 1};
  for (int t = 0; t < pl.count; ++t) {
    const step& s = pl.steps[t];
    if (s.what == step::kind::scale) {
      Target::template run_apart<scale_body>(1, n, a.current, 1, data, 1, scale);
      continue;
    }
    alone_step_as_laid<dir, Target>(s, f, a, scale);
    a.advance();
    a.x = scratch;  // after the spare array, the scratch and the data array
  }
}

// The pass of the last factor (D = 1) of a sequence held alone, on eight
// groups side by side (L of them, a whole number of sets of eight), where
// its straight side is the caller's array (the input forward, the output
// backward) and starts s = 2, 4 or 6 doubles past a line. With D = 1 that
// side holds group k of slice j at k - 1 + L(j - 1), the sets of groups one
// after another: a vector from a line holds the last 8 - s groups of one set
// and the first s of the next. So it moves by whole lines, each vector
// joined from two of them (forward) or from the results of two sets
// (backward); only the first and last set of each slice straddle a line.
// The packed side, rows of eight at lanes (the first row at lane0), is
// read or written as pass_in_lanes would.
template <idx s>
FFT_INLINE inline void join(f64x8& v, const f64x8& a, const f64x8& b) {
  v = __builtin_shufflevector(a, b, s, s + 1, s + 2, s + 3, s + 4, s + 5, s + 6, s + 7);
}
template <direction dir, int p, idx s>
FFT_INLINE inline void flat_side_pass(idx L, const double* a, double* b, double* lane0, bool scaled,
                                      double scale) {
  const fft_radix::radix<p> r;
  const idx sets = L / 8;
  f64x8 u[p], v[p], before[p] = {};
  for (idx kb = 0; kb < sets; ++kb) {
    const bool edge = kb == 0 || kb == sets - 1;
    for (int j = 0; j < p; ++j) {
      if constexpr (dir == direction::forward) {
        const double* row = a + L * j + 8 * kb;
        if (edge) {
          load(u[j], row);
        } else {
          f64x8 lo, hi;
          load(lo, row - s);
          load(hi, row - s + 8);
          join<s>(u[j], lo, hi);
        }
      } else {
        load(u[j], j == 0 && kb == 0 ? lane0 : a + 8 * (j + p * kb));
      }
    }
    if constexpr (dir == direction::forward)
      r.forward_first(u, v);
    else
      r.backward_first(u, v);
    for (int j = 0; j < p; ++j) {
      if (scaled)
        v[j] = scale * v[j];
      if constexpr (dir == direction::forward) {
        store(j == 0 && kb == 0 ? lane0 : b + 8 * (j + p * kb), v[j]);
      } else {
        double* const row = b + L * j + 8 * kb;
        if (edge)
          store(row, v[j]);
        if (kb > 0) {
          f64x8 w;
          join<8 - s>(w, before[j], v[j]);
          store(row - s, w);
        }
        before[j] = v[j];
      }
    }
  }
}
template <direction dir, idx s>
struct flat_side_body {
  template <class>
  FFT_INLINE void operator()(idx p, idx L, const double* a, double* b, double* lane0, bool scaled,
                             double scale) const {
    if (p == 3)
      return flat_side_pass<dir, 3, s>(L, a, b, lane0, scaled, scale);
    if (p == 4)
      return flat_side_pass<dir, 4, s>(L, a, b, lane0, scaled, scale);
    flat_side_pass<dir, 5, s>(L, a, b, lane0, scaled, scale);
  }
};
// Whether step s, from now into other, is such a pass, with eight sets or
// more (with fewer, the sets at the two ends, which straddle and store
// twice, cost more than the lines save).
inline bool flat_side_fits(const step& s, const pass_geometry& g, bool fwd, const double* now,
                           const double* other) {
  const idx past = fft_plan::doubles_past_line(fwd ? now : other);
  return s.what == step::kind::pass && s.in == arrangement::lanes8 && g.D == 1 && g.p >= 3 &&
         g.p <= 5 && g.L % 8 == 0 && g.L >= 64 && past % 2 == 0 && past != 0;
}
template <direction dir, class Target>
FFT_INLINE inline void flat_side_on(const step& s, const pass_geometry& g, const double* a,
                                    double* b, double* lane0, double scale) {
  const idx past = fft_plan::doubles_past_line(dir == direction::forward ? a : b);
  if (past == 2)
    Target::template run_apart<flat_side_body<dir, 2>>(g.p, g.L, a, b, lane0, s.scaled, scale);
  else if (past == 4)
    Target::template run_apart<flat_side_body<dir, 4>>(g.p, g.L, a, b, lane0, s.scaled, scale);
  else
    Target::template run_apart<flat_side_body<dir, 6>>(g.p, g.L, a, b, lane0, s.scaled, scale);
}

// The lengths whose sequence held alone runs a plan formed while
// compiling, its passes inlined into one function with their lengths
// known: the same passes in the same forms as run_alone runs them, without
// forming the plan or calling each pass apart, a cost that counts at these
// lengths (transform lists them: the powers of two from 64 to 65536 and
// 240, 360 and 1000; their factors are at most 5, the radix passes').

// The factor record of n as the set-up forms it.
struct fixed_factors {
  double r[2 + 32];
};
constexpr fixed_factors record_of(idx n) {
  fixed_factors rec{};
  rec.r[0] = static_cast<double>(n);
  rec.r[1] = fft_plan::factor_list(static_cast<std::int32_t>(n), rec.r + 1);
  return rec;
}

template <idx n>
constexpr fixed_factors fixed_record = record_of(n);
template <idx n>
constexpr factor_walk fixed_walk = fft_plan::walk_shape(fixed_record<n>.r);
// The passes joined (joined_passes, joined_three) in a plan formed while
// compiling: bit q for the pass of factor q with the one of factor q - 1
// (plan_alone). From 4096 on, where the sequence no longer fits the
// first-level cache, the first joins of these whose plan needs no scale
// step of its own (which an odd count of steps takes): the passes with
// inner lengths 1 and 4, and 16 and 64; on four lanes, 1, 4 and 16, and
// 64 and 256 (which keep 16 and 32 KiB between them); 1 and 4 alone.
template <bool forward, idx n, idx lanes>
constexpr std::uint32_t fixed_joins() {
  if constexpr (n < 4096) {
    return 0;
  } else {
    constexpr factor_walk f = fixed_walk<n>;
    const auto bit = [&](idx D) -> std::uint32_t {
      for (int q = 1; q < f.count; ++q)
        if (f.pass[q].D == D)
          return std::uint32_t{1} << q;
      return 0;
    };
    const auto scales_apart = [&](std::uint32_t joins) {
      const plan pl = fft_plan::plan_alone(f, forward, lanes, true, joins);
      return pl.steps[pl.count - 1].what == step::kind::scale;
    };
    const std::uint32_t threes = lanes == 4 ? bit(1) | bit(4) | bit(64) : 0;
    for (const std::uint32_t joins : {bit(1) | bit(16), threes, bit(1)})
      if (joins != 0 && !scales_apart(joins))
        return joins;
    return 0;
  }
}
template <bool forward, idx n, idx lanes>
constexpr plan fixed_plan = fft_plan::plan_alone(fixed_walk<n>, forward, lanes, true,
                                                 fixed_joins<forward, n, lanes>());

// Where the twiddle block of factor q starts in the table's twiddles.
template <idx n>
constexpr idx fixed_twiddles(int q) {
  idx at = 0;
  for (int k = 0; k < q; ++k)
    at += (fixed_walk<n>.pass[k].p - 1) * fixed_walk<n>.pass[k].D;
  return at;
}

// The pass of the last factor (D = 1) of a plan formed while compiling,
// on eight groups side by side, where its straight side (the data array)
// starts off a line: on whole lines of it, as run_alone_lined runs it;
// false where that side starts on a line.
template <direction dir, int p, idx L, bool scaled>
FFT_INLINE inline bool fixed_flat_side(double* in, double* out, double scale) {
  constexpr bool fwd = dir == direction::forward;
  double* const lane0 = fwd ? out : in;
  switch (fft_plan::doubles_past_line(fwd ? in : out)) {
    case 2:
      flat_side_pass<dir, p, 2>(L, in, out, lane0, scaled, scale);
      return true;
    case 4:
      flat_side_pass<dir, p, 4>(L, in, out, lane0, scaled, scale);
      return true;
    case 6:
      flat_side_pass<dir, p, 6>(L, in, out, lane0, scaled, scale);
      return true;
    default:
      return false;
  }
}

// The passes of factors q (a: radix pa, inner length D, La groups) and
// q - 1 (b: radix pb, inner length Db = D pa, Lb = La / pb groups) of a
// sequence held alone, on W groups side by side (so seen as W sequences,
// the group counts those of each), as one step from in to out. Group kb of
// pass b takes what groups kb + Lb j (j = 0 .. pb - 1) of pass a leave:
// so K groups of pass b at a time, forward, pass a runs on the pb runs of
// K groups that feed them (their straight side spread as in the whole
// pass) into a small array laid out as the input of pass b on K groups,
// and pass b from there into its place in out; backward, the other way
// round. The same butterflies in the same order per element as the two
// passes apart, on the same values; only the array between them differs,
// one that stays in the first-level cache (up to 8 KiB, or one group of
// pass b where that is larger). The second pass run stores the result
// scaled when scaled.
//
// The K groups of pass b from kb on, through between: forward, from the
// straight side of pass a at in into their packed side at out; backward,
// from their packed side at in into the straight side of pass a at out.
// Pass b stores the result scaled when scaled, forward; pass a, backward.
// The first row of in lies at ends.in and that of out at ends.out (they
// differ from in and out where the rows lie moved onto lines).
template <idx W, idx Db, idx pb, idx K>
constexpr idx block_doubles = W* Db* pb* K;
template <direction dir, class T, idx W, int pa, int pb, idx D, idx La, idx K, bool scaled>
FFT_INLINE inline void pair_block(idx kb, const double* in, double* out, first_rows ends,
                                  const twiddles& tw_a, const twiddles& tw_b, double scale) {
  constexpr idx Db = D * pa, Lb = La / pb;
  constexpr pass_form plain{.count = W}, last{.count = W, .scaled = scaled};
  alignas(64) double between[block_doubles<W, Db, pb, K>];
  if constexpr (dir == direction::forward) {
    for (idx j = 0; j < pb; ++j) {
      const double* const a = in + W * D * (kb + Lb * j);
      double* const t = between + W * Db * K * j;
      fft_passes::radix_pass<dir, T, plain>(fft_radix::radix<pa>{}, W, D, K, a, W, t, W, tw_a,
                                            scale, first_rows{a == in ? ends.in : a, t}, La);
    }
    fft_passes::radix_pass<dir, T, last>(fft_radix::radix<pb>{}, W, Db, K, between, W, out, W, tw_b,
                                         scale, first_rows{between, ends.out});
  } else {
    fft_passes::radix_pass<dir, T, plain>(fft_radix::radix<pb>{}, W, Db, K, in, W, between, W, tw_b,
                                          scale, first_rows{ends.in, between});
    for (idx j = 0; j < pb; ++j) {
      double* const a = out + W * D * (kb + Lb * j);
      const double* const t = between + W * Db * K * j;
      fft_passes::radix_pass<dir, T, last>(fft_radix::radix<pa>{}, W, D, K, t, W, a, W, tw_a, scale,
                                           first_rows{t, a == out ? ends.out : a}, La);
    }
  }
}
// The groups of a pass of Lb groups, block doubles each, taken K at a time
// (whole blocks of at most most doubles, or one group).
constexpr idx groups_at_once(idx block, idx Lb, idx most) {
  return block * Lb <= most ? Lb : (block >= most ? 1 : most / block);
}
template <direction dir, class T, idx W, int pa, int pb, idx D, idx La, bool scaled>
FFT_INLINE inline void joined_passes(const double* in, double* out, first_rows ends,
                                     const twiddles& tw_a, const twiddles& tw_b, double scale) {
  constexpr idx Db = D * pa, Lb = La / pb;
  constexpr idx group = block_doubles<W, Db, pb, 1>;
  constexpr idx K = groups_at_once(group, Lb, 1024);
  static_assert(Lb % K == 0, "the blocks of groups fill the pass");
  for (idx kb = 0; kb < Lb; kb += K) {
    if constexpr (dir == direction::forward) {
      double* const o = out + group * kb;
      pair_block<dir, T, W, pa, pb, D, La, K, scaled>(kb, in, o, {ends.in, kb == 0 ? ends.out : o},
                                                      tw_a, tw_b, scale);
    } else {
      const double* const i = in + group * kb;
      pair_block<dir, T, W, pa, pb, D, La, K, scaled>(kb, i, out, {kb == 0 ? ends.in : i, ends.out},
                                                      tw_a, tw_b, scale);
    }
  }
}
// Three passes so: those of factors q (a) and q - 1 (b) as pair_block
// runs them, on the groups of pass b that feed K groups of pass c (factor
// q - 2, radix pc, inner length Dc = Db pb, Lc = Lb / pc groups), through
// an array between them and pass c of up to 16 KiB (8 KiB measured 5%
// slower backward at 16384 and 32768, the same forward).
template <direction dir, class T, idx W, int pa, int pb, int pc, idx D, idx La, bool scaled>
FFT_INLINE inline void joined_three(const double* in, double* out, first_rows ends,
                                    const twiddles& tw_a, const twiddles& tw_b,
                                    const twiddles& tw_c, double scale) {
  constexpr idx Dc = D * pa * pb, Lc = La / pb / pc;
  constexpr idx group = block_doubles<W, Dc, pc, 1>;
  constexpr idx K = groups_at_once(group, Lc, 2048);
  static_assert(Lc % K == 0, "the blocks of groups fill the pass");
  constexpr pass_form plain{.count = W}, last{.count = W, .scaled = scaled};
  alignas(64) double between[group * K];
  for (idx kc = 0; kc < Lc; kc += K) {
    if constexpr (dir == direction::forward) {
      for (idx j = 0; j < pc; ++j) {
        double* const t = between + W * Dc * K * j;
        pair_block<dir, T, W, pa, pb, D, La, K, false>(kc + Lc * j, in, t, {ends.in, t}, tw_a, tw_b,
                                                       scale);
      }
      double* const c = out + group * kc;
      fft_passes::radix_pass<dir, T, last>(fft_radix::radix<pc>{}, W, Dc, K, between, W, c, W, tw_c,
                                           scale, first_rows{between, kc == 0 ? ends.out : c});
    } else {
      const double* const c = in + group * kc;
      fft_passes::radix_pass<dir, T, plain>(fft_radix::radix<pc>{}, W, Dc, K, c, W, between, W,
                                            tw_c, scale,
                                            first_rows{kc == 0 ? ends.in : c, between});
      for (idx j = 0; j < pc; ++j) {
        const double* const t = between + W * Dc * K * j;
        pair_block<dir, T, W, pa, pb, D, La, K, scaled>(kc + Lc * j, t, out, {t, ends.out}, tw_a,
                                                        tw_b, scale);
      }
    }
  }
}

// Step t of the plan of length n: the pass or the scaling inlined, the pass
// in the arrangement and form alone_step gives it, or the regrouping (the
// one run_alone calls), from in into out (the data array for the scaling),
// the first rows of the pass's two sides at first.
template <direction dir, class Target, class T, idx n, int t>
FFT_INLINE inline void fixed_step_on(double* in, double* out, first_rows first,
                                     const double* twiddles_at, double scale) {
  constexpr bool fwd = dir == direction::forward;
  constexpr step s = fixed_plan<fwd, n, fft_simd::lanes<T>>.steps[t];
  constexpr pass_geometry g = fixed_walk<n>.pass[s.q];
  if constexpr (s.what == step::kind::scale) {
    // scale_rows in whole vectors, n being a multiple of their lanes.
    for (idx j = 0; j < n; j += fft_simd::lanes<T>) {
      T v;
      load(v, in + j);
      v = scale * v;
      store(out + j, v);
    }
  } else if constexpr (s.what == step::kind::regroup) {
    regroup_on<Target, s.from, s.to>(g.D * g.p, g.L, in, out);
  } else if constexpr (s.in == arrangement::lanes4_joined || s.in == arrangement::lanes8_joined ||
                       s.in == arrangement::lanes4_joined3 || s.in == arrangement::lanes8_joined3) {
    constexpr idx W =
        s.in == arrangement::lanes8_joined || s.in == arrangement::lanes8_joined3 ? 8 : 4;
    constexpr bool three =
        s.in == arrangement::lanes4_joined3 || s.in == arrangement::lanes8_joined3;
    // The twiddle vectors of factor q - r.
    const auto vectors = [&](int r) {
      twiddles tw{};
      const pass_geometry& gr = fixed_walk<n>.pass[s.q - r];
      for (int q = 0; q < gr.p - 1; ++q)
        tw.w[q] = twiddles_at + fixed_twiddles<n>(s.q - r) + q * gr.D;
      return tw;
    };
    constexpr int pb = fixed_walk<n>.pass[s.q - 1].p;
    if constexpr (three)
      joined_three<dir, T, W, g.p, pb, fixed_walk<n>.pass[s.q - 2].p, g.D, g.L / W, s.scaled>(
          in, out, first, vectors(0), vectors(1), vectors(2), scale);
    else
      joined_passes<dir, T, W, g.p, pb, g.D, g.L / W, s.scaled>(in, out, first, vectors(0),
                                                                vectors(1), scale);
  } else if constexpr (s.in == arrangement::one_four_two) {
    twiddles tw{};
    for (int q = 0; q < 3; ++q)
      tw.w[q] = twiddles_at + fixed_twiddles<n>(1) + q * g.D;
    fft_passes::four_two_pass<dir, T, s.scaled>(g.D, in, out, tw,
                                                twiddles_at + fixed_twiddles<n>(0), scale, first);
  } else {
    constexpr idx W = s.in == arrangement::lanes8 || s.in == arrangement::lanes8_halves ? 8
                      : s.in == arrangement::lanes4                                     ? 4
                                                                                        : 1;
    constexpr pass_form form{.count = W,
                             .alone = s.in == arrangement::one,
                             .four_lanes = s.in == arrangement::four_lanes,
                             .halves = s.in == arrangement::lanes8_halves,
                             .scaled = s.scaled};
    // From 128 groups on backward and 256 forward, and for n = 256 forward
    // (64 groups, about 5% faster off a line): below, and forward at 72
    // and 128 groups (360, 512), the sets at the two ends cost about what
    // the lines save, or more.
    constexpr idx fewest = fwd ? (n == 256 ? 64 : 256) : 128;
    if constexpr (fft_simd::lanes<T> == 8 && s.in == arrangement::lanes8 && g.D == 1 && g.p >= 3 &&
                  g.p <= 5 && g.L % 8 == 0 && g.L >= fewest) {
      // It reads and writes whole arrays: not where a row lies apart.
      if (first.in == in && first.out == out &&
          fixed_flat_side<dir, g.p, g.L, s.scaled>(in, out, scale))
        return;
    }
    twiddles tw{};
    for (int q = 0; q < g.p - 1; ++q)
      tw.w[q] = twiddles_at + fixed_twiddles<n>(s.q) + q * g.D;
    fft_passes::radix_pass<dir, T, form>(fft_radix::radix<g.p>{}, W, g.D, g.L / W, in, W, out, W,
                                         tw, scale, first);
  }
}

// Step t from the current array of a into the other (the data array for
// the scaling), in the caller's layout.
template <direction dir, class Target, class T, idx n, int t>
FFT_INLINE inline void fixed_step(pass_arrays& a, double* data, const double* twiddles_at,
                                  double scale) {
  constexpr step s = fixed_plan<dir == direction::forward, n, fft_simd::lanes<T>>.steps[t];
  if constexpr (s.what == step::kind::scale) {
    fixed_step_on<dir, Target, T, n, t>(a.current, data, {}, twiddles_at, scale);
  } else {
    double* const out = a.other();
    fixed_step_on<dir, Target, T, n, t>(a.current, out, first_rows{a.current, out}, twiddles_at,
                                        scale);
    a.advance();
  }
}

// Whether the plan of length n runs with the rows of its arrays moved onto
// lines where an array starts off a line (fixed_body): n longer than two
// spare arrays hold, an even count of steps, all of them passes. Up to
// 4096 (32 KiB), through one spare array of its length and the data
// array; from 8192 on, through the scratch and the data array.
template <bool forward, idx n, idx lanes>
constexpr bool fixed_lines_fit = [] {
  constexpr plan pl = fixed_plan<forward, n, lanes>;
  if (n <= fft_plan::spare_doubles || pl.count % 2 != 0)
    return false;
  for (int t = 0; t < pl.count; ++t)
    if (pl.steps[t].what != step::kind::pass)
      return false;
  return true;
}();

// The array between steps j - 1 and j of such a run (rows, its first row
// at first): the other array (the spare or the scratch) after the first
// step and every other one from there; between, the data array, which
// only the first step reads and only the last writes. Where the two steps
// see rows of the same width, their rows lie moved back onto lines
// (lined_shift for that width), the first of them at row0[j % 2].
template <bool forward, idx n, idx lanes, int j>
FFT_INLINE inline void lined_side(double* data, double* other, double* const (&row0)[2],
                                  double*& rows, double*& first) {
  constexpr plan pl = fixed_plan<forward, n, lanes>;
  if constexpr (j == 0 || j == pl.count) {
    rows = first = data;
  } else {
    // The widths of the rows the two steps see, as run_alone_lined moves
    // them.
    constexpr step before = pl.steps[j - 1], after = pl.steps[j];
    constexpr idx out = fft_plan::lined_width(before, fixed_walk<n>.pass[before.q], forward, false);
    constexpr idx W =
        out == fft_plan::lined_width(after, fixed_walk<n>.pass[after.q], forward, true) ? out : 0;
    double* const x = j % 2 == 1 ? other : data;
    const idx shift = W != 0 ? fft_plan::lined_shift(x, W) : 0;
    rows = x - shift;
    first = shift != 0 ? row0[j % 2] : rows;
  }
}

// Step t of such a run.
template <direction dir, class Target, class T, idx n, int t>
FFT_INLINE inline void fixed_lined_step(double* data, double* other, double* const (&row0)[2],
                                        const double* twiddles_at, double scale) {
  constexpr bool fwd = dir == direction::forward;
  double *in, *in_first, *out, *out_first;
  lined_side<fwd, n, fft_simd::lanes<T>, t>(data, other, row0, in, in_first);
  lined_side<fwd, n, fft_simd::lanes<T>, t + 1>(data, other, row0, out, out_first);
  fixed_step_on<dir, Target, T, n, t>(in, out, first_rows{in_first, out_first}, twiddles_at, scale);
}

template <direction dir, class Target, idx n>
struct fixed_body {
  template <class T>
  FFT_INLINE void operator()(double* data, double* scratch, const double* twiddles_at,
                             double scale) const {
    constexpr bool fwd = dir == direction::forward;
    constexpr idx lanes = fft_simd::lanes<T>;
    constexpr int count = fixed_plan<fwd, n, lanes>.count;
    // The steps, the first into first (the spare array or the scratch), the
    // others alternating between the scratch and the data array.
    const auto steps = [&](double* first) FFT_INLINE {
      pass_arrays a{data, 1, first, data, 1};
      [&]<int... t>(std::integer_sequence<int, t...>) FFT_INLINE {
        ((fixed_step<dir, Target, T, n, t>(a, data, twiddles_at, scale), a.x = scratch), ...);
      }
      (std::make_integer_sequence<int, count>{});
    };
    if constexpr (count >= 3 && n <= fft_plan::spare_doubles) {
      // A second spare array stands in for a scratch array off a line (the
      // two take up to 32 KiB of stack).
      alignas(64) double spare[n];
      alignas(64) double own[n];
      const bool scratch_off = fft_plan::doubles_past_line(scratch) != 0;
      if (scratch_off || fft_plan::doubles_past_line(data) != 0) {
        // An array off a line: the steps between the first and the last
        // alternate between the scratch (or the second spare array) and the
        // spare array, the last into the data array, which only the first
        // step reads and only the last writes.
        double* const other = scratch_off ? own : scratch;
        pass_arrays a{data, 1, nullptr, data, 1};
        [&]<int... t>(std::integer_sequence<int, t...>) FFT_INLINE {
          ((a.x = t == count - 1             ? data
                  : (count - 1 - t) % 2 == 0 ? spare
                                             : other,
            fixed_step<dir, Target, T, n, t>(a, data, twiddles_at, scale)),
           ...);
        }
        (std::make_integer_sequence<int, count>{});
      } else {
        steps(fixed_plan<fwd, n, lanes>.spare ? spare : scratch);
      }
    } else if constexpr (fixed_lines_fit<fwd, n, lanes>) {
      if (fft_plan::doubles_past_line(data) == 0 && fft_plan::doubles_past_line(scratch) == 0)
        return steps(scratch);
      const auto lined = [&](double* other, double* const(&row0)[2]) FFT_INLINE {
        [&]<int... t>(std::integer_sequence<int, t...>) FFT_INLINE {
          (fixed_lined_step<dir, Target, T, n, t>(data, other, row0, twiddles_at, scale), ...);
        }
        (std::make_integer_sequence<int, count>{});
      };
      if constexpr (n <= 2 * fft_plan::spare_doubles) {
        // Up to 4096, the steps alternate between a spare array (32 KiB of
        // stack at most) and the data array, whose first row lies on a line
        // of the scratch array: two arrays, not three, then share the
        // first-level cache.
        alignas(64) double spare[n];
        double* const row0 = scratch + fft_plan::to_line(scratch);
        lined(spare, {row0, nullptr});
      } else {
        alignas(64) double row0[2][8];
        lined(scratch, {row0[0], row0[1]});
      }
    } else {
      steps(scratch);
    }
  }
};

template <direction dir, class Target, idx n>
FFT_INLINE inline void fixed_on(double* data, double* scratch, const double* twiddles_at,
                                double scale) {
  Target::template run_apart<fixed_body<dir, Target, n>>(data, scratch, twiddles_at, scale);
}

// The transform of length n by its plan formed while compiling, when n is
// one of lengths; false when it is none of them.
template <direction dir, class Target, idx... lengths>
FFT_INLINE inline bool fixed_any(idx n, double* data, double* scratch, const double* twiddles_at,
                                 double scale) {
  return (
      (n == lengths && (fixed_on<dir, Target, lengths>(data, scratch, twiddles_at, scale), true)) ||
      ...);
}

// The sequences before the blocks (lead of them) and after them (tail),
// from the data array (rows m apart) side by side into rows of gathered
// (width apart), or back when not in.
template <bool in>
struct gather_body {
  template <class T>
  FFT_INLINE void operator()(idx lead, idx tail, idx m, idx n, double* data, double* gathered,
                             idx width) const {
    for (idx j = 0; j < n; ++j) {
      double* const row = data + m * j;
      double* const to = gathered + width * j;
      if constexpr (in) {
        fft_storage::copy_row<T>(lead, row, to);
        fft_storage::copy_row<T>(tail, row + m - tail, to + lead);
      } else {
        fft_storage::copy_row<T>(lead, to, row);
        fft_storage::copy_row<T>(tail, to + lead, row + m - tail);
      }
    }
  }
};

// Many sequences side by side in blocks (layout blocks), where places_of
// puts them, each through the two parts of the scratch array; then the
// sequences gathered from before and after the blocks, as one more block.
template <direction dir, class Target>
FFT_INLINE inline void run_blocks(const plan& pl, const factor_walk& f, idx m, idx n, double* data,
                                  double* scratch, double scale) {
  constexpr idx block = fft_plan::sequence_block;
  const fft_plan::block_places b =
      fft_plan::places_of(m, n, data, scratch, lanes_of<Target>, dir == direction::forward);
  const idx end = m - b.tail;
  for (idx s0 = b.lead; s0 < end; s0 += block) {
    const idx mb = end - s0 < block ? end - s0 : block;
    pass_arrays a{data + s0, m, b.x, b.y, fft_plan::whole_lines(mb) + b.pad};
    run_plan<dir, Target>(pl, f, mb, n, a, data + s0, m, scale);
  }
  if (b.lead == 0)
    return;
  constexpr idx width = 8;
  Target::template run_apart<gather_body<true>>(b.lead, b.tail, m, n, data, b.x, width);
  pass_arrays a{b.x, width, b.x + width * n, b.y, width};
  run_plan<dir, Target>(pl, f, b.lead + b.tail, n, a, b.x, width, scale);
  Target::template run_apart<gather_body<false>>(b.lead, b.tail, m, n, data, b.x, width);
}

// An array of the passes of many sequences in rows of whole lines (mdim =
// m) that starts shift doubles past a line, and the layout its rows take
// between passes when they start on lines (moved): every row from the
// second on moved back by shift, to the line before it, and the first,
// which has no room there, in two pieces: its first m - shift doubles at
// the start of the array, its last shift at the end, which the last row
// leaves free.
struct lined {
  double* x;
  idx shift;

  double* rows(bool moved) const { return moved ? x - shift : x; }
  // The first row of the moved layout (n rows) into row, or back.
  void first_row_to(idx m, idx n, double* row) const {
    for (idx s = 0; s < m; ++s)
      row[s] = x[s < m - shift ? s : m * n - m + s];
  }
  void first_row_from(idx m, idx n, const double* row) const {
    for (idx s = 0; s < m; ++s)
      x[s < m - shift ? s : m * n - m + s] = row[s];
  }
};

// Whether the rows of x, in the caller's layout, start off a line on a path
// whose vectors of eight load in halves there (pass_form::in_off_lines); a
// vector of four straddles as often either way.
template <class Target>
FFT_INLINE inline bool off_lines(const double* x) {
  return lanes_of<Target> >= 8 && fft_plan::doubles_past_line(x) != 0;
}

// The pass g from a into b (rows m apart), the rows of a off a line
// (off_lines): the first pass, which reads the caller's rows.
template <direction dir, class Target>
FFT_INLINE inline void pass_off_lines(const pass_geometry& g, idx m, double* a, double* b,
                                      first_rows first) {
  if constexpr (lanes_of<Target> >= 8) {
    constexpr pass_form off{.in_off_lines = true};
    pass_on<dir, Target, 0, off>(g.p, m, g.D, g.L, a, m, b, m, vectors_of(g), 1.0, first);
  }
}

// The steps of plan pl on m sequences (layout sequences, lines_rows)
// between data and scratch: each pass reads the rows the one before it
// left, and leaves its own moved onto lines but where the next step reads
// the caller's layout (the scale step, a pass in place) and for the last
// pass, which stores the result in data. The first rows of a pass's two
// sides go through buffers of their own. A pass that reads rows in the
// caller's layout off a line (the first) loads them in halves on a path
// with vectors of eight (off_lines); its stores, and the loads and stores
// of a pass in place there, stay whole, which measured faster.
template <direction dir, class Target>
FFT_INLINE inline void run_lined(const plan& pl, const factor_walk& f, idx m, idx n, double* data,
                                 double* scratch, double scale) {
  lined now{data, fft_plan::doubles_past_line(data)};
  lined other{scratch, fft_plan::doubles_past_line(scratch)};
  bool moved = false;  // the array now holding the data has its rows moved
  for (int t = 0; t < pl.count; ++t) {
    const step& s = pl.steps[t];
    const pass_geometry& g = f.pass[s.q];
    if (s.what == step::kind::scale) {
      Target::template run_apart<scale_body>(m, n, now.x, m, data, m, scale);
      continue;
    }
    if (s.in_place) {
      in_place_on<dir, Target>(s.scaled, m, g, now.x, m, scale);
      continue;
    }
    const step* next = t + 1 < pl.count ? &pl.steps[t + 1] : nullptr;
    const bool moves = next != nullptr && next->what == step::kind::pass && !next->in_place;
    alignas(64) double first_in[64], first_out[64];
    first_rows first;
    if (moved) {
      now.first_row_to(m, n, first_in);
      first.in = first_in;
    }
    if (moves)
      first.out = first_out;
    constexpr pass_form plain{}, scaled{.scaled = true};
    double *const a = now.rows(moved), *const b = other.rows(moves);
    if (s.scaled)
      pass_on<dir, Target, 0, scaled>(g.p, m, g.D, g.L, a, m, b, m, vectors_of(g), scale, first);
    else if (!moved && off_lines<Target>(now.x))
      pass_off_lines<dir, Target>(g, m, a, b, first);
    else
      pass_on<dir, Target, 0, plain>(g.p, m, g.D, g.L, a, m, b, m, vectors_of(g), scale, first);
    if (moves)
      other.first_row_from(m, n, first_out);
    std::swap(now, other);
    moved = moves;
  }
}

// A pass on W groups in lanes (rows of W doubles) from a into b, the first
// rows of its two sides at first, in the form of step s.
template <direction dir, class Target, idx W>
FFT_INLINE inline void lined_pass(const step& s, const pass_geometry& g, double* a, double* b,
                                  double scale, first_rows first) {
  constexpr pass_form plain{}, scaled{.scaled = true}, halves{.halves = true};
  constexpr pass_form halves_scaled{.halves = true, .scaled = true};
  const twiddles tw = vectors_of(g);
  if constexpr (W == 8) {
    if (s.in == arrangement::lanes8_halves) {
      if (s.scaled)
        return pass_on<dir, Target, W, halves_scaled>(g.p, W, g.D, g.L / W, a, W, b, W, tw, scale,
                                                      first);
      return pass_on<dir, Target, W, halves>(g.p, W, g.D, g.L / W, a, W, b, W, tw, scale, first);
    }
  }
  if (s.scaled)
    return pass_on<dir, Target, W, scaled>(g.p, W, g.D, g.L / W, a, W, b, W, tw, scale, first);
  pass_on<dir, Target, W, plain>(g.p, W, g.D, g.L / W, a, W, b, W, tw, scale, first);
}

// The regrouping s between W lanes and one sequence, from now into other,
// in run_alone_lined: the lanes side with its rows moved onto lines and its
// first row at first_in (reading) or first_out (writing) where that is not
// null, and the vectors of four along the sequence started on half lines
// where the groups keep them there.
template <class Target>
FFT_INLINE inline void regroup_lined(const step& s, const pass_geometry& g, double* now,
                                     double* other, double* first_in, double* first_out) {
  const bool to_lanes = s.from == 1;
  const idx W = to_lanes ? s.to : s.from;
  const idx R = g.D * g.p;
  const idx past = fft_plan::doubles_past_line(to_lanes ? now : other) % 4;
  const idx lead = R % 4 == 0 && past != 0 ? 4 - past : 0;
  double* const from = first_in != nullptr ? now - fft_plan::lined_shift(now, W) : now;
  double* const to = first_out != nullptr ? other - fft_plan::lined_shift(other, W) : other;
  double* const first = to_lanes ? first_out : first_in;
  if (W == 8 && to_lanes)
    regroup_on<Target, 1, 8>(R, g.L, from, to, lead, first);
  else if (W == 8)
    regroup_on<Target, 8, 1>(R, g.L, from, to, lead, first);
  else if (to_lanes)
    regroup_on<Target, 1, 4>(R, g.L, from, to, lead, first);
  else
    regroup_on<Target, 4, 1>(R, g.L, from, to, lead, first);
}

// The steps of plan pl on a sequence held alone whose data or scratch
// array starts off a line (lines_alone). Where a pass on groups in lanes
// (or the joined radix-4 and radix-2 pass, its side in four lanes) hands
// its rows to another that reads them in rows of the same width (lined_width:
// the packed side of a pass in halves in rows of four), the
// array between them holds its rows from the second on moved back onto
// lines (by lined_shift for that width), and the first row, which has no
// room there, lies in a buffer of its own: a vector of a row then never
// straddles two lines, and no row is copied. Every other step reads and
// writes the caller's layout, as run_plan does.
template <direction dir, class Target>
FFT_INLINE inline void run_alone_lined(const plan& pl, const factor_walk& f, idx n, double* data,
                                       double* scratch, double scale) {
  constexpr bool fwd = dir == direction::forward;
  double* now = data;  // the array holding the data, and the other one
  double* other = scratch;
  idx moved = 0;  // the width of the rows of now where they lie moved, else 0
  alignas(64) double first_row[2][8];
  int held = 0;  // the buffer holding the first row of now where moved
  for (int t = 0; t < pl.count; ++t) {
    const step& s = pl.steps[t];
    const pass_geometry& g = f.pass[s.q];
    if (s.what == step::kind::scale) {
      // The doubles before the first line of data on their own, then whole
      // lines of it (from 512 doubles on; below, one more call costs more
      // than the lines save).
      const idx lead = n >= 512 && fft_plan::to_line(data) < n ? fft_plan::to_line(data) : 0;
      if (lead > 0)
        Target::template run_apart<scale_body>(1, lead, now, 1, data, 1, scale);
      Target::template run_apart<scale_body>(1, n - lead, now + lead, 1, data + lead, 1, scale);
      continue;
    }
    const idx out = fft_plan::lined_width(s, g, fwd, false);
    const step* next = t + 1 < pl.count ? &pl.steps[t + 1] : nullptr;
    const idx moves = next != nullptr && out != 0 &&
                              out == fft_plan::lined_width(*next, f.pass[next->q], fwd, true)
                          ? out
                          : 0;
    if (s.what == step::kind::regroup && (s.from == 1 || s.to == 1)) {
      regroup_lined<Target>(s, g, now, other, moved != 0 ? first_row[held] : nullptr,
                            moves != 0 ? first_row[1 - held] : nullptr);
      if (moves != 0)
        held = 1 - held;
    } else if (lanes_of<Target> >= 8 && (fwd ? moved == 0 : moves == 0) &&
               flat_side_fits(s, g, fwd, now, other)) {
      if constexpr (lanes_of<Target> >= 8) {
        double* const a = moved != 0 ? now - fft_plan::lined_shift(now, 8) : now;
        double* const b = moves != 0 ? other - fft_plan::lined_shift(other, 8) : other;
        double* const lane0 =
            fwd ? (moves != 0 ? first_row[1 - held] : b) : (moved != 0 ? first_row[held] : a);
        flat_side_on<dir, Target>(s, g, a, b, lane0, scale);
        if (moves != 0)
          held = 1 - held;
      }
    } else if (moved == 0 && moves == 0) {
      pass_arrays a{now, 1, now, other, 1};
      alone_step_as_laid<dir, Target>(s, f, a, scale);
    } else {
      // A pass on groups in lanes, or the joined radix-4 and radix-2 pass,
      // each side moved by the width of its rows.
      first_rows first{now, other};
      double* a = now;
      double* b = other;
      if (moved != 0) {
        first.in = first_row[held];
        a -= fft_plan::lined_shift(now, moved);
      }
      if (moves != 0) {
        first.out = first_row[1 - held];
        b -= fft_plan::lined_shift(other, moves);
      }
      const bool eight = s.in == arrangement::lanes8 || s.in == arrangement::lanes8_halves;
      if (s.in == arrangement::one_four_two) {
        four_two_on<dir, Target>(s.scaled, g, f.pass[0], a, b, first, scale);
      } else if constexpr (lanes_of<Target> >= 8) {
        if (eight)
          lined_pass<dir, Target, 8>(s, g, a, b, scale, first);
        else
          lined_pass<dir, Target, 4>(s, g, a, b, scale, first);
      } else {
        lined_pass<dir, Target, 4>(s, g, a, b, scale, first);
      }
      if (moves != 0)
        held = 1 - held;
    }
    std::swap(now, other);
    moved = moves;
  }
}

// A sequence held alone by the plan of the call, in a function of its own:
// its spare array then takes the stack only while it runs, not while a
// plan formed while compiling does. Where its arrays start off a line
// (lined), run_alone_lined runs the plan without the spare array, keeping
// the rows it moves in buffers of its own.
template <direction dir, class Target, bool lined>
struct alone_body_of_call {
  template <class>
  FFT_INLINE void operator()(idx n, double* data, double* scratch, const double* twiddles_at,
                             const double* record, double scale) const {
    const factor_walk f = fft_plan::walk(twiddles_at, record);
    const plan pl = fft_plan::plan_alone(f, dir == direction::forward, lanes_of<Target>, !lined);
    if constexpr (lined)
      run_alone_lined<dir, Target>(pl, f, n, data, scratch, scale);
    else
      run_alone<dir, Target>(pl, f, n, data, scratch, scale);
  }
};

// The plan of the call, run on all the sequences at once or block by block
// (a sequence held alone, when alone).
template <direction dir, class Target, bool alone>
FFT_INLINE inline void transform(idx m, idx n, double* data, double* scratch, idx mdim,
                                 const double* twiddles_at, const double* record) {
  const double scale = std::sqrt(1.0 / static_cast<double>(n));
  if constexpr (alone) {
    // The lengths with a plan formed while compiling (where an array starts
    // off a line: through arrays of its own on the stack, or with its rows
    // moved onto lines); the others by the plan of the call.
    if (fixed_any<dir, Target, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768, 65536, 240,
                  360, 1000>(n, data, scratch, twiddles_at, scale))
      return;
    if (fft_plan::lines_alone(n, data, scratch))
      return Target::template run_apart<alone_body_of_call<dir, Target, true>>(
          n, data, scratch, twiddles_at, record, scale);
    Target::template run_apart<alone_body_of_call<dir, Target, false>>(n, data, scratch,
                                                                       twiddles_at, record, scale);
  } else {
    const factor_walk f = fft_plan::walk(twiddles_at, record);
    const fft_plan::layout where = fft_plan::layout_of(m, n, mdim, 1);
    const plan pl = fft_plan::plan_of(f, dir == direction::forward, where, lanes_of<Target>);
    if (where == fft_plan::layout::blocks)
      return run_blocks<dir, Target>(pl, f, m, n, data, scratch, scale);
    if (fft_plan::lines_rows(f, m, mdim, lanes_of<Target>, data, scratch))
      return run_lined<dir, Target>(pl, f, m, n, data, scratch, scale);
    pass_arrays a{data, mdim, scratch, data, mdim};
    run_plan<dir, Target>(pl, f, m, n, a, data, mdim, scale);
  }
}

// The transform of many sequences (layout sequences) whose first pass has
// already run from data into scratch: the plan's steps after it.
template <direction dir, class Target>
FFT_INLINE inline void after_first(idx m, idx n, double* data, double* scratch, idx mdim,
                                   const double* twiddles_at, const double* record) {
  const double scale = std::sqrt(1.0 / static_cast<double>(n));
  const factor_walk f = fft_plan::walk(twiddles_at, record);
  const plan pl = fft_plan::plan_rows(f, dir == direction::forward, fft_plan::layout::sequences);
  pass_arrays a{scratch, mdim, scratch, data, mdim};
  run_plan<dir, Target>(pl, f, m, n, a, data, mdim, scale, 1);
}

// The transform of many sequences (layout sequences) but for its last
// pass and the scaling: the plan's passes before the last, returning the
// array they leave the data in (data or scratch).
template <direction dir, class Target>
FFT_INLINE inline double* before_last(idx m, idx n, double* data, double* scratch, idx mdim,
                                      const double* twiddles_at, const double* record) {
  const factor_walk f = fft_plan::walk(twiddles_at, record);
  const plan pl = fft_plan::plan_rows(f, dir == direction::forward, fft_plan::layout::sequences);
  const int last = pl.steps[pl.count - 1].what == step::kind::scale ? pl.count - 2 : pl.count - 1;
  pass_arrays a{data, mdim, scratch, data, mdim};
  run_plan<dir, Target>(pl, f, m, n, a, data, mdim, 1.0, 0, last);
  return a.current;
}

// The transform in direction dir, in a function built for the
// instruction set of Target.
template <direction dir, class Target, bool alone>
struct transform_body {
  template <class>
  FFT_INLINE void operator()(idx m, idx n, double* data, double* scratch, idx mdim,
                             const double* tw, const double* record) const {
    transform<dir, Target, alone>(m, n, data, scratch, mdim, tw, record);
  }
};
template <direction dir, class Target, bool alone>
void transform_on(idx m, idx n, double* data, double* scratch, idx mdim, const double* tw,
                  const double* record) {
  Target::template run<transform_body<dir, Target, alone>>(m, n, data, scratch, mdim, tw, record);
}
template <direction dir, class Target>
struct after_first_body {
  template <class>
  FFT_INLINE void operator()(idx m, idx n, double* data, double* scratch, idx mdim,
                             const double* tw, const double* record) const {
    after_first<dir, Target>(m, n, data, scratch, mdim, tw, record);
  }
};
template <direction dir, class Target>
void after_first_on(idx m, idx n, double* data, double* scratch, idx mdim, const double* tw,
                    const double* record) {
  Target::template run<after_first_body<dir, Target>>(m, n, data, scratch, mdim, tw, record);
}
template <direction dir, class Target>
struct before_last_body {
  template <class>
  FFT_INLINE void operator()(idx m, idx n, double* data, double* scratch, idx mdim,
                             const double* tw, const double* record, double** left_in) const {
    *left_in = before_last<dir, Target>(m, n, data, scratch, mdim, tw, record);
  }
};
template <direction dir, class Target>
double* before_last_on(idx m, idx n, double* data, double* scratch, idx mdim, const double* tw,
                       const double* record) {
  double* left_in = nullptr;
  Target::template run<before_last_body<dir, Target>>(m, n, data, scratch, mdim, tw, record,
                                                      &left_in);
  return left_in;
}

// One pass on its own, for the passes' test interface: on a sequence held
// alone, or across the sequences.
template <direction dir, class Target, bool alone>
void one_pass_on(idx p, idx m, idx D, idx L, double* a, double* b, idx mdim,
                 const double* const* w) {
  twiddles tw;
  for (int q = 0; q < 16; ++q)
    tw.w[q] = w[q];
  if constexpr (alone)
    alone_pass<dir, Target, 1, pass_form{.alone = true}>(p, D, L, a, b, tw, 1.0);
  else
    pass_on<dir, Target, 0>(p, m, D, L, a, mdim, b, mdim, tw);
}

// The part of the driver built for the instruction set of Target, in
// direction dir, for many sequences or (alone) a sequence held alone; empty
// where the build has no such path. The plans of the part's layouts take
// only the passes built here.
template <class Target, direction dir, bool alone>
constexpr fft_path::driver_part part_for() {
  if constexpr (Target::built && alone)
    return {&transform_on<dir, Target, alone>, &one_pass_on<dir, Target, alone>, nullptr, nullptr};
  else if constexpr (Target::built)
    return {&transform_on<dir, Target, alone>, &one_pass_on<dir, Target, alone>,
            &after_first_on<dir, Target>, &before_last_on<dir, Target>};
  else
    return {nullptr, nullptr, nullptr, nullptr};
}

}  // namespace
}  // namespace fft_driver
