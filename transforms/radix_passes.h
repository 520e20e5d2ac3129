// The passes of the real FFT: the loops that walk the storage and feed the
// butterflies of radix_butterflies.h (the general pass of an odd radix
// p >= 7 is in general_pass.h). Written once for both directions and every
// element type.
//
// A pass of radix p works on n = D * L * p elements per sequence: L groups
// (the product of the factors before p), each of inner length D (the
// product of the factors after p). Forward passes read A(i,k,j) = element
// i + D(k-1) + DL(j-1) and write B(i,j,k) = element i + D(j-1) + Dp(k-1);
// backward passes read the second shape and write the first. The twiddle
// vectors w_1..w_(p-1) hold D doubles each; for odd i >= 3, w_q(i-2) and
// w_q(i-1) are the cosine and sine of the angle of inner index i.
//
// Every pass reads its input array and writes all of its output array; the
// input may be left overwritten (the general pass works in it). Rows of the
// two arrays lie mdim_a and mdim_b doubles apart. The loop over the m
// sequences is innermost and runs on elements of type T while whole vectors
// fit, then on narrower ones: each lane does the operations of the scalar
// code on its own sequence, so the split does not change a bit.
#pragma once

#include <cstdint>

#include "transforms/radix_butterflies.h"
#include "transforms/real_fft.h"
#include "transforms/rounded_trig.h"
#include "transforms/sequence_storage.h"
#include "transforms/vector_types.h"

namespace fft_passes {

using fft_radix::cpx;
using fft_simd::f64x4;
using fft_simd::f64x8;
using fft_simd::idx;
using fft_simd::lanes;
using fft_simd::load;
using fft_simd::store;
using fft_storage::copy_row;
using fft_storage::each_sequence;
using fft_storage::rows_view;
using fft_storage::view;

enum class direction { forward, backward };

// The twiddle vectors of a pass: w[q - 1] is w_q.
struct twiddles {
  const double* w[16];
};

// The forms of a pass beyond the plain one, for a sequence held alone (the
// first three), for the last pass of a transform (radix_pass) and for a
// pass with one group that works in place (in_place_pass), and the count
// of sequences where the driver knows it (0: any m).
struct pass_form {
  idx count = 0;
  bool alone = false;
  bool four_lanes = false;
  bool halves = false;
  bool scaled = false;
  bool in_place = false;
  // The input rows start off a cache line (at the same place in each line):
  // a vector of eight there is loaded as its two halves, of which at most
  // one straddles two lines, which costs less than the whole one does.
  bool in_off_lines = false;
};

// The first rows of the two sides of a pass (element 1 of every sequence,
// (1, 1, 1) in either shape): at the start of each side, or where the
// arrays between passes keep them apart from the others (real_fft_driver.h).
struct first_rows {
  const double* in = nullptr;
  double* out = nullptr;
};

// The two sides of a pass of radix p in a form, as the butterflies of every
// phase see them: the input and output views (the straight side (i, k, j)
// and the packed side (i, j, k), which is the output forward and the input
// backward), and the loads and stores that read and write them.
//
// The forms (pass_form). alone: the pass runs on one sequence held alone
// (m = mdim = 1), which has no neighbours to fill the lanes: its
// butterflies run four or eight at a time along it. four_lanes: the radix-4
// pass with one group (L = 1) finds its straight side (i, 1, j) spread over
// four lanes, at 4(i - 1) + j - 1, as the passes that run four groups side
// by side leave it (forward) or take it (backward), so the sequence needs
// no regrouping in between. halves: a pass on eight groups side by side
// keeps its packed side as the passes on four groups do: lanes 0-3 of each
// element as one set of four groups and lanes 4-7 as the next, 4 D p
// doubles further on (rows of four, sets of groups 8 D p doubles apart).
// scaled: every value is multiplied by scale as it is stored, the scaling
// of the transform folded into its last pass (the same product as on the
// stored value).
template <direction dir, pass_form form, int p>
struct pass_sides {
  static constexpr bool fwd = dir == direction::forward;
  static constexpr pass_form kind = form;
  view<const double*> in;
  view<double*> out;
  const double* in_first;  // the first rows (first_rows)
  double* out_first;
  idx half_step;  // lanes 4-7 of a packed side in halves, after lanes 0-3
  double scale;

  // spread: the groups of the straight side, whose slices lie D spread
  // rows apart (L but where the pass runs on some groups of a longer one).
  template <class P>
  FFT_INLINE static view<P> side(P x, idx mdim, idx D, idx spread, bool straight) {
    if (straight && form.four_lanes)
      return view<P>{x, 4, 0, 1};
    if (!straight && form.halves)
      return view<P>{x, 4, 4 * D, 8 * D * p};
    return rows_view(x, mdim, D, straight ? D * spread : D * p);
  }
  FFT_INLINE pass_sides(idx D, idx spread, const double* a, idx mdim_a, double* b, idx mdim_b,
                        double scale_by, first_rows first)
      : in(side(a, mdim_a, D, spread, fwd)),
        out(side(b, mdim_b, D, spread, !fwd)),
        in_first(first.in),
        out_first(first.out),
        half_step(4 * D * p),
        scale(scale_by) {}

  // v, times scale in the scaled form.
  template <class U>
  FFT_INLINE void finish(U& v) const {
    if constexpr (form.scaled)
      v = scale * v;
  }
  // A load from the input side and a store of a finished value to the
  // output side, in halves where the packed side is kept so.
  template <class U>
  FFT_INLINE void get(U& v, const double* at) const {
    if constexpr (form.halves && !fwd && lanes<U> == 8)
      fft_simd::load_halves(v, at, half_step);
    else if constexpr (form.in_off_lines && lanes<U> == 8)
      fft_simd::load_halves(v, at, 4);
    else
      load(v, at);
  }
  template <class U>
  FFT_INLINE void put(double* at, const U& v) const {
    U w = v;
    finish(w);
    if constexpr (form.halves && fwd && lanes<U> == 8)
      fft_simd::store_halves(at, half_step, w);
    else
      store(at, w);
  }
  // The load and store of the first row, at in_first and out_first. A
  // packed side in halves keeps there only lanes 0-3: lanes 4-7 lie a half
  // step on from where the first row would lie among the others.
  template <class U>
  FFT_INLINE void get_first(U& v, idx s) const {
    if constexpr (form.halves && !fwd && lanes<U> == 8) {
      f64x4 lo, hi;
      load(lo, in_first + s);
      load(hi, in.x + half_step + s);
      v = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
    } else {
      get(v, in_first + s);
    }
  }
  template <class U>
  FFT_INLINE void put_first(idx s, const U& v) const {
    if constexpr (form.halves && fwd && lanes<U> == 8) {
      U w = v;
      finish(w);
      const f64x4 lo = __builtin_shufflevector(w, w, 0, 1, 2, 3);
      const f64x4 hi = __builtin_shufflevector(w, w, 4, 5, 6, 7);
      store(out_first + s, lo);
      store(out.x + half_step + s, hi);
    } else {
      put(out_first + s, v);
    }
  }
};

// An edge butterfly of group k: the first element of the group (first) or,
// for even D, the last: p reals in, p reals out, across the sequences.
// Slice j (from 0 here) of the packed side sits at i for even j and at the
// mirror for odd j (radix_butterflies.h).
template <direction dir, bool first, int p>
struct edge_site {
  static constexpr bool fwd = dir == direction::forward;
  template <class U>
  struct values {
    U v[p];
  };
  const double* x[p];
  double* y[p];
  // The first row of either side, (1, 1, 1), is slice 1 of the first group
  // here and in no other butterfly; it goes through the first row's load
  // and store (pass_sides) where the rows are halves.
  bool first_row;

  template <class S>
  FFT_INLINE edge_site(const S& sd, idx D, idx k) : first_row(first && k == 1) {
    const idx at_even = first ? 1 : D, at_odd = first ? D : 1;
    for (int j = 0; j < p; ++j) {
      const idx at = j % 2 == 0 ? at_even : at_odd;
      x[j] = fwd ? sd.in(at_even, k, j + 1) : sd.in(at, j + 1, k);
      y[j] = fwd ? sd.out(at, j + 1, k) : sd.out(at_even, k, j + 1);
    }
    if (first_row) {
      x[0] = sd.in_first;
      y[0] = sd.out_first;
    }
  }
  // The butterfly of the sequences from s, in elements U.
  template <class U, class R, class S>
  FFT_INLINE void form(const R& r, const S& sd, idx s, values<U>& out) const {
    U u[p];
    for (int j = 0; j < p; ++j) {
      if (S::kind.halves && j == 0 && first_row)
        sd.get_first(u[0], s);
      else
        sd.get(u[j], x[j] + s);
    }
    if constexpr (fwd && first)
      r.forward_first(u, out.v);
    else if constexpr (fwd)
      r.forward_last(u, out.v);
    else if constexpr (first)
      r.backward_first(u, out.v);
    else
      r.backward_last(u, out.v);
  }
  template <class V, class S>
  FFT_INLINE void put(const S& sd, idx s, const V& out) const {
    for (int j = 0; j < p; ++j) {
      if (S::kind.halves && j == 0 && first_row)
        sd.put_first(s, out.v[0]);
      else
        sd.put(y[j] + s, out.v[j]);
    }
  }
};

// The butterfly of odd i in group k, with its mirror ic = D + 2 - i: p
// pairs (re, im) in and out across the sequences, twiddled on the straight
// side.
template <direction dir, int p>
struct middle_site {
  static constexpr bool fwd = dir == direction::forward;
  template <class U>
  struct values {
    cpx<U> y[p];
  };
  double c[p], sn[p];
  const double *xr[p], *xi[p];
  double *yr[p], *yi[p];

  template <class S>
  FFT_INLINE middle_site(const S& sd, idx D, idx i, idx k, const twiddles& tw) {
    const idx ic = D + 2 - i;
    for (int q = 1; q < p; ++q) {
      c[q] = tw.w[q - 1][i - 3];
      sn[q] = tw.w[q - 1][i - 2];
    }
    // Slice j's pair: straight at i, packed at i or the mirror.
    for (int j = 0; j < p; ++j) {
      const idx at = j % 2 == 0 ? i : ic;
      xr[j] = fwd ? sd.in(i - 1, k, j + 1) : sd.in(at - 1, j + 1, k);
      xi[j] = fwd ? sd.in(i, k, j + 1) : sd.in(at, j + 1, k);
      yr[j] = fwd ? sd.out(at - 1, j + 1, k) : sd.out(i - 1, k, j + 1);
      yi[j] = fwd ? sd.out(at, j + 1, k) : sd.out(i, k, j + 1);
    }
  }
  template <class U, class R, class S>
  FFT_INLINE void form(const R& r, const S& sd, idx s, values<U>& out) const {
    cpx<U> x[p];
    for (int j = 0; j < p; ++j) {
      sd.get(x[j].re, xr[j] + s);
      sd.get(x[j].im, xi[j] + s);
    }
    if constexpr (fwd) {
      for (int j = 1; j < p; ++j) {
        const cpx<U> a = x[j];
        fft_radix::twiddle_conjugate(x[j], c[j], sn[j], a.re, a.im);
      }
      r.forward(x, out.y);
    } else {
      r.backward(x, out.y);
      for (int j = 1; j < p; ++j) {
        const cpx<U> d = out.y[j];
        fft_radix::twiddle(out.y[j].re, out.y[j].im, c[j], sn[j], d);
      }
    }
  }
  template <class V, class S>
  FFT_INLINE void put(const S& sd, idx s, const V& out) const {
    for (int j = 0; j < p; ++j) {
      sd.put(yr[j] + s, out.y[j].re);
      sd.put(yi[j] + s, out.y[j].im);
    }
  }
};

// The butterfly of site a for the sequences of a row.
template <class T, class R, class S, class A>
FFT_INLINE inline void across_sequences(const R& r, const S& sd, idx m, const A& a) {
  each_sequence<T, S::kind.count>(m, [&]<class U>(idx s) FFT_INLINE {
    typename A::template values<U> va;
    a.template form<U>(r, sd, s, va);
    a.put(sd, s, va);
  });
}

// The butterflies of sites a and b together, the inputs of both read before
// either stores: a butterfly and its mirror in a pass that works in place.
template <class T, class R, class S, class A, class B>
FFT_INLINE inline void across_sequences(const R& r, const S& sd, idx m, const A& a, const B& b) {
  each_sequence<T, S::kind.count>(m, [&]<class U>(idx s) FFT_INLINE {
    typename A::template values<U> va;
    typename B::template values<U> vb;
    a.template form<U>(r, sd, s, va);
    b.template form<U>(r, sd, s, vb);
    a.put(sd, s, va);
    b.put(sd, s, vb);
  });
}

// The edge butterflies of every group, first or last.
template <direction dir, class T, bool first, class R, class S>
FFT_INLINE inline void edge_butterflies(const R& r, const S& sd, idx m, idx D, idx L) {
  for (idx k = 1; k <= L; ++k)
    across_sequences<T>(r, sd, m, edge_site<dir, first, R::p>(sd, D, k));
}

// W = lanes(V) butterflies i, i + 2, .., i + 2W - 2 of group k of a
// sequence held alone, side by side: their pairs gathered from along the
// sequence (or from its four lanes), their mirrors from the other way.
template <direction dir, class V, class R, class S>
FFT_INLINE inline void along_sequence(const R& r, const S& sd, idx D, idx i, idx k,
                                      const twiddles& tw) {
  constexpr int p = R::p;
  constexpr bool fwd = dir == direction::forward;
  constexpr bool four_lanes = S::kind.four_lanes;
  constexpr idx W = lanes<V>;
  const idx ic = D + 2 - i;          // the mirrors run down from ic to ic - 2W + 2
  const idx low = ic - (2 * W - 1);  // where the lowest mirror pair starts
  V c[p], sn[p];
  for (int q = 1; q < p; ++q)
    fft_simd::load_pairs(c[q], sn[q], tw.w[q - 1] + (i - 3));
  cpx<V> x[p], y[p];
  V re[p], im[p];
  if constexpr (fwd) {
    if constexpr (four_lanes)
      fft_simd::load_slices4(re, im, sd.in(i - 1, k, 1));
    else
      for (int j = 0; j < p; ++j)
        fft_simd::load_pairs(re[j], im[j], sd.in(i - 1, k, j + 1));
    x[0] = {re[0], im[0]};
    for (int j = 1; j < p; ++j)
      fft_radix::twiddle_conjugate(x[j], c[j], sn[j], re[j], im[j]);
    r.forward(x, y);
    for (int j = 0; j < p; ++j) {
      sd.finish(y[j].re);
      sd.finish(y[j].im);
      if (j % 2 == 0)
        fft_simd::store_pairs(sd.out(i - 1, j + 1, k), y[j].re, y[j].im);
      else
        fft_simd::store_pairs_reversed(sd.out(low, j + 1, k), y[j].re, y[j].im);
    }
  } else {
    for (int j = 0; j < p; ++j) {
      if (j % 2 == 0)
        fft_simd::load_pairs(x[j].re, x[j].im, sd.in(i - 1, j + 1, k));
      else
        fft_simd::load_pairs_reversed(x[j].re, x[j].im, sd.in(low, j + 1, k));
    }
    r.backward(x, y);
    re[0] = y[0].re;
    im[0] = y[0].im;
    for (int j = 1; j < p; ++j)
      fft_radix::twiddle(re[j], im[j], c[j], sn[j], y[j]);
    for (int j = 0; j < p; ++j) {
      sd.finish(re[j]);
      sd.finish(im[j]);
    }
    if constexpr (four_lanes)
      fft_simd::store_slices4(sd.out(i - 1, k, 1), re, im);
    else
      for (int j = 0; j < p; ++j)
        fft_simd::store_pairs(sd.out(i - 1, k, j + 1), re[j], im[j]);
  }
}

// Batches of W butterflies along a sequence held alone, from i on, while
// one fits; those left after whole batches run as one more batch that ends
// at the last butterfly. The butterflies it shares with the batch before
// are formed again from the same inputs, in another array than theirs, and
// store the same values. Leaves i at the first butterfly not yet formed.
template <direction dir, class V, class R, class S>
FFT_INLINE inline void batches_along(const R& r, const S& sd, idx D, idx& i, idx k,
                                     const twiddles& tw) {
  constexpr idx W = lanes<V>;
  const idx last = D % 2 == 0 ? D - 1 : D;
  if (i + 2 * W - 2 > D)
    return;
  while (i <= last) {
    const idx at = i + 2 * W - 2 <= D ? i : last - (2 * W - 2);
    along_sequence<dir, V>(r, sd, D, at, k, tw);
    i = at + 2 * W;
  }
}

// The batches along a sequence load their twiddles from w_q + i - 3; where
// the table starts off a cache line, the butterflies before the first batch
// whose twiddles start on one (as many as the doubles from w_1 to the line,
// halved) run one at a time, and the batches from there on load whole
// lines. Only where D holds many batches, and the line is a whole number of
// pairs away.
FFT_INLINE inline idx twiddles_to_line(const twiddles& tw, idx D) {
  const auto at = reinterpret_cast<std::uintptr_t>(tw.w[0]);
  const idx to = static_cast<idx>((64 - at % 64) % 64 / sizeof(double));
  return D >= 256 && at % 16 == 0 ? to : 0;
}

// The radix-4 pass with two groups and the radix-2 pass with one group of
// a sequence held alone, as one pass from a into b: forward the radix-4
// pass and then the radix-2 pass on its output, backward the radix-2 pass
// and then the radix-4 pass. D4 is the inner length of the radix-4 pass,
// even and at least 10 (its butterflies fill a batch of four); the radix-2
// pass has D2 = 4 D4 and takes the output of group k of the other as its
// slice k. The straight side of the radix-4 pass lies as the pass on eight
// groups before it (forward; after it backward) leaves it in four lanes:
// slice j of group k is group G = k - 1 + 2 (j - 1) of that pass, whose
// element i is lane G % 4 of element i of set G / 4, at 4 (i - 1 + D4
// (G / 4)) + G % 4, so that the sequence needs no regrouping in between.
// Element e of that output (from 1) stays in registers: the
// butterfly of odd i of the radix-4 pass gives the elements of four
// butterflies of the radix-2 pass, i + D4 r in slice r = 0, 2 and its
// mirror ic = D4 + 2 - i moved on by D4 r in slices r = 1, 3; the edge
// butterflies give the edges of the radix-2 pass and its butterflies at
// D4 + 1, 2 D4 + 1 and 3 D4 + 1. Each butterfly does what it does in the
// passes apart, the values of the radix-2 butterflies that a batch running
// down takes in the lanes in that order; only where they go between the
// two differs. Scaled: the result times scale as it is stored. The first
// row of the side in four lanes (its first four doubles, element 1 of
// groups 0 .. 3) lies at lanes_first (.in forward, .out backward),
// which is where that side starts unless its rows lie moved onto lines
// (real_fft_driver.h).
template <direction dir, class T, bool scaled>
FFT_INLINE inline void four_two_pass(idx D4, const double* a, double* b, const twiddles& tw4,
                                     const double* w2, double scale, first_rows lanes_first) {
  constexpr bool fwd = dir == direction::forward;
  const fft_radix::radix<4> r4;
  const fft_radix::radix<2> r2;
  const idx D2 = 4 * D4;
  const auto fin = [&]<class U>(U& v) FFT_INLINE {
    if constexpr (scaled)
      v = scale * v;
  };
  // A value finished and stored.
  const auto put = [&]<class U>(double* at, U v) FFT_INLINE {
    fin(v);
    *at = v;
  };
  // Element i of slice j of group k on the straight side of the radix-4
  // pass (all from 1), in the input forward and the output backward.
  const auto straight = [&]<class P>(P x, idx i, idx k, idx j) FFT_INLINE -> P {
    const idx G = k - 1 + 2 * (j - 1);
    if (i == 1 && G < 4) {
      if constexpr (fwd)
        return lanes_first.in + G;
      else
        return lanes_first.out + G;
    }
    return x + 4 * (i - 1 + D4 * (G / 4)) + G % 4;
  };

  // The edges. Forward: F[k] and E[k], the first and last edge butterflies
  // of group k of the radix-4 pass; backward, the values they take.
  double F[2][4], E[2][4];
  // The radix-2 butterfly of odd i from the pair of slice 1 (re1, im1) and
  // that of slice 2 (re2, im2), forward, stored; backward, the pairs it
  // leaves in slices 1 and 2, from the input.
  const auto middle2 = [&](idx i, double(&re)[2], double(&im)[2]) FFT_INLINE {
    const idx ic = D2 + 2 - i;
    const double c = w2[i - 3], sn = w2[i - 2];
    cpx<double> x[2], y[2];
    if constexpr (fwd) {
      x[0] = {re[0], im[0]};
      fft_radix::twiddle_conjugate(x[1], c, sn, re[1], im[1]);
      r2.forward(x, y);
      put(b + i - 2, y[0].re);
      put(b + i - 1, y[0].im);
      put(b + D2 + ic - 2, y[1].re);
      put(b + D2 + ic - 1, y[1].im);
    } else {
      x[0] = {a[i - 2], a[i - 1]};
      x[1] = {a[D2 + ic - 2], a[D2 + ic - 1]};
      r2.backward(x, y);
      re[0] = y[0].re;
      im[0] = y[0].im;
      fft_radix::twiddle(re[1], im[1], c, sn, y[1]);
    }
  };
  if constexpr (fwd) {
    for (idx k = 1; k <= 2; ++k) {
      double u[4], v[4];
      for (idx j = 1; j <= 4; ++j)
        u[j - 1] = *straight(a, 1, k, j);
      r4.forward_first(u, F[k - 1]);
      for (idx j = 1; j <= 4; ++j)
        v[j - 1] = *straight(a, D4, k, j);
      r4.forward_last(v, E[k - 1]);
    }
    double u[2], v[2];
    u[0] = F[0][0];
    u[1] = F[1][0];
    r2.forward_first(u, v);
    put(b, v[0]);
    put(b + 2 * D2 - 1, v[1]);
    u[0] = F[0][3];
    u[1] = F[1][3];
    r2.forward_last(u, v);
    put(b + D2 - 1, v[0]);
    put(b + D2, v[1]);
    double re[2] = {E[0][0], E[1][0]}, im[2] = {E[0][1], E[1][1]};
    middle2(D4 + 1, re, im);
    double re2[2] = {F[0][1], F[1][1]}, im2[2] = {F[0][2], F[1][2]};
    middle2(2 * D4 + 1, re2, im2);
    double re3[2] = {E[0][2], E[1][2]}, im3[2] = {E[0][3], E[1][3]};
    middle2(3 * D4 + 1, re3, im3);
  } else {
    double u[2], first[2], last[2];
    u[0] = a[0];
    u[1] = a[2 * D2 - 1];
    r2.backward_first(u, first);
    u[0] = a[D2 - 1];
    u[1] = a[D2];
    r2.backward_last(u, last);
    double re1[2], im1[2], re2[2], im2[2], re3[2], im3[2];
    middle2(D4 + 1, re1, im1);
    middle2(2 * D4 + 1, re2, im2);
    middle2(3 * D4 + 1, re3, im3);
    for (idx k = 1; k <= 2; ++k) {
      const double u4[4] = {first[k - 1], re2[k - 1], im2[k - 1], last[k - 1]};
      const double v4[4] = {re1[k - 1], im1[k - 1], re3[k - 1], im3[k - 1]};
      double y[4], z[4];
      r4.backward_first(u4, y);
      r4.backward_last(v4, z);
      for (idx j = 1; j <= 4; ++j) {
        put(straight(b, 1, k, j), y[j - 1]);
        put(straight(b, D4, k, j), z[j - 1]);
      }
    }
  }

  // W butterflies i, i + 2, .. of both groups of the radix-4 pass and the
  // sixteen W of the radix-2 pass they meet.
  const auto batch = [&]<class V>(idx i) FFT_INLINE {
    constexpr idx W = lanes<V>;
    const idx ic = D4 + 2 - i;
    V c[4], sn[4];
    for (int q = 1; q < 4; ++q)
      fft_simd::load_pairs(c[q], sn[q], tw4.w[q - 1] + (i - 3));
    // y[k][r]: element pairs of slice r of group k of the radix-4 pass's
    // packed side, at i + D4 r for even r, down from ic + D4 r for odd r.
    cpx<V> y[2][4];
    if constexpr (fwd) {
      // The pairs of groups G = 0 .. 3 and 4 .. 7 of the four lanes.
      V sr[2][4], si[2][4];
      fft_simd::load_slices4(sr[0], si[0], a + 4 * (i - 2));
      fft_simd::load_slices4(sr[1], si[1], a + 4 * (i - 2 + D4));
      for (idx k = 1; k <= 2; ++k) {
        V re[4], im[4];
        for (int j = 0; j < 4; ++j) {
          const idx G = k - 1 + 2 * j;
          re[j] = sr[G / 4][G % 4];
          im[j] = si[G / 4][G % 4];
        }
        cpx<V> x[4];
        x[0] = {re[0], im[0]};
        for (int j = 1; j < 4; ++j)
          fft_radix::twiddle_conjugate(x[j], c[j], sn[j], re[j], im[j]);
        r4.forward(x, y[k - 1]);
      }
    }
    for (idx r = 0; r < 4; ++r) {
      // The radix-2 butterflies at i2 + 2g (even r) or i2 - 2g (odd r).
      const bool up = r % 2 == 0;
      const idx i2 = (up ? i : ic) + D4 * r;
      V c2, s2;
      cpx<V> x[2], z[2];
      if (up)
        fft_simd::load_pairs(c2, s2, w2 + i2 - 3);
      else
        fft_simd::load_pairs_reversed(c2, s2, w2 + i2 - 2 * W - 1);
      if constexpr (fwd) {
        x[0] = y[0][r];
        fft_radix::twiddle_conjugate(x[1], c2, s2, y[1][r].re, y[1][r].im);
        r2.forward(x, z);
        for (cpx<V>& v : z) {
          fin(v.re);
          fin(v.im);
        }
        if (up) {
          fft_simd::store_pairs(b + i2 - 2, z[0].re, z[0].im);
          fft_simd::store_pairs_reversed(b + 2 * D2 - i2 - 2 * W + 2, z[1].re, z[1].im);
        } else {
          fft_simd::store_pairs_reversed(b + i2 - 2 * W, z[0].re, z[0].im);
          fft_simd::store_pairs(b + 2 * D2 - i2, z[1].re, z[1].im);
        }
      } else {
        if (up) {
          fft_simd::load_pairs(x[0].re, x[0].im, a + i2 - 2);
          fft_simd::load_pairs_reversed(x[1].re, x[1].im, a + 2 * D2 - i2 - 2 * W + 2);
        } else {
          fft_simd::load_pairs_reversed(x[0].re, x[0].im, a + i2 - 2 * W);
          fft_simd::load_pairs(x[1].re, x[1].im, a + 2 * D2 - i2);
        }
        r2.backward(x, z);
        y[0][r] = z[0];
        fft_radix::twiddle(y[1][r].re, y[1][r].im, c2, s2, z[1]);
      }
    }
    if constexpr (!fwd) {
      V sr[2][4], si[2][4];
      for (idx k = 1; k <= 2; ++k) {
        cpx<V> z[4];
        r4.backward(y[k - 1], z);
        V re[4], im[4];
        re[0] = z[0].re;
        im[0] = z[0].im;
        for (int j = 1; j < 4; ++j)
          fft_radix::twiddle(re[j], im[j], c[j], sn[j], z[j]);
        for (int j = 0; j < 4; ++j) {
          const idx G = k - 1 + 2 * j;
          fin(re[j]);
          fin(im[j]);
          sr[G / 4][G % 4] = re[j];
          si[G / 4][G % 4] = im[j];
        }
      }
      fft_simd::store_slices4(b + 4 * (i - 2), sr[0], si[0]);
      fft_simd::store_slices4(b + 4 * (i - 2 + D4), sr[1], si[1]);
    }
  };
  // The batches, as batches_along runs them: the last ends at the last
  // butterfly, forming again from the same inputs the ones it shares with
  // the batch before.
  const auto batches = [&]<class V>() FFT_INLINE {
    constexpr idx W = lanes<V>;
    const idx last = D4 - 1;
    if (3 + 2 * W - 2 > D4)
      return false;
    for (idx i = 3; i <= last;) {
      const idx at = i + 2 * W - 2 <= D4 ? i : last - (2 * W - 2);
      batch.template operator()<V>(at);
      i = at + 2 * W;
    }
    return true;
  };
  if constexpr (lanes<T> >= 8)
    if (batches.template operator()<f64x8>())
      return;
  batches.template operator()<f64x4>();
}

// A pass with one group (L = 1) and even D, of radix 2 or 4, in place (b
// = a): with one group the straight side (i, 1, j) and the packed side (i,
// j, 1) are the same rows, and each butterfly writes the rows its mirror
// reads (the first element's, the last's), so the two run together.
template <direction dir, class T, class R, class S>
FFT_INLINE inline void in_place_pass(const R& r, const S& sd, idx m, idx D, const twiddles& tw) {
  constexpr int p = R::p;
  across_sequences<T>(r, sd, m, edge_site<dir, true, p>(sd, D, 1),
                      edge_site<dir, false, p>(sd, D, 1));
  for (idx i = 3; 2 * i <= D + 2; i += 2) {
    const middle_site<dir, p> a(sd, D, i, 1, tw);
    if (2 * i == D + 2)
      across_sequences<T>(r, sd, m, a);  // its own mirror
    else
      across_sequences<T>(r, sd, m, a, middle_site<dir, p>(sd, D, D + 2 - i, 1, tw));
  }
}

// One pass of radix p = R::p in direction dir, in the given form: the first
// element of each group, the butterflies of odd i = 3 .. D with their
// mirrors (along a sequence held alone, in vectors, as far as they fill
// them; then across the sequences), and for even D the last element. With
// spread (not 0), the L groups are the first of a pass with spread groups,
// its slices spread D rows apart on the straight side (joined_passes,
// real_fft_driver.h).
template <direction dir, class T, pass_form form, class R>
FFT_INLINE inline void radix_pass(const R& r, idx m, idx D, idx L, const double* a, idx mdim_a,
                                  double* b, idx mdim_b, const twiddles& tw, double scale,
                                  first_rows first, idx spread = 0) {
  static_assert(!form.four_lanes || R::p == 4,
                "only the radix-4 pass takes a sequence in four lanes");
  const pass_sides<dir, form, R::p> sd(D, spread != 0 ? spread : L, a, mdim_a, b, mdim_b, scale,
                                       first);
  if constexpr (form.in_place) {
    static_assert(R::even_d && !form.alone && !form.four_lanes && !form.halves,
                  "only the passes of radix 2 and 4 across the sequences run in place");
    return in_place_pass<dir, T>(r, sd, m, D, tw);
  }
  edge_butterflies<dir, T, true>(r, sd, m, D, L);
  if (D >= 3) {
    for (idx k = 1; k <= L; ++k) {
      idx i = 3;
      if constexpr (form.alone || form.four_lanes) {
        for (const idx to = 3 + twiddles_to_line(tw, D); i < to; i += 2)
          across_sequences<T>(r, sd, m, middle_site<dir, R::p>(sd, D, i, k, tw));
        if constexpr (lanes<T> >= 8)
          batches_along<dir, f64x8>(r, sd, D, i, k, tw);
        if constexpr (lanes<T> >= 4)
          batches_along<dir, f64x4>(r, sd, D, i, k, tw);
      }
      for (; i <= D; i += 2)
        across_sequences<T>(r, sd, m, middle_site<dir, R::p>(sd, D, i, k, tw));
    }
  }
  if constexpr (R::even_d) {
    if (D % 2 == 0)
      edge_butterflies<dir, T, false>(r, sd, m, D, L);
  }
}

}  // namespace fft_passes
