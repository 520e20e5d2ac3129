// The general pass of the real FFT for an odd radix p >= 7, for both
// directions and every element type: the sums of its p-point DFT are
// formed term by term, in the order the plain code forms them. Across the
// sequences, each lane runs one sequence. A sequence held alone (m = 1)
// fills the lanes along itself: its folds and unfolds take pairs of a
// group, first elements of the groups or a prime's pairs side by side,
// and its DFT forms the sums of several elements or several outputs at
// once, each lane still doing the scalar operations of its own value in
// their order (alone_dft).
#pragma once

#include "transforms/radix_butterflies.h"
#include "transforms/radix_passes.h"
#include "transforms/rounded_trig.h"
#include "transforms/sequence_storage.h"
#include "transforms/vector_types.h"

namespace fft_passes {

// The general pass of odd radix p >= 7 (D odd), from a into b, with a as
// its working space. I = D * L, ipph = (p + 1)/2, and slice j is paired with
// jc = p + 2 - j. Forward: twiddle the input slices and fold each pair into
// sums and differences (a into b), form the p-point DFT of each (i, k) from
// rotations of the angle 2pi/p (b into a), and unfold into the packed
// output shape (a into b). Backward: unfold the packed input into pairs (a
// into b), the p-point inverse DFT (b into a), fold the pairs back into
// slices, each rotated by its twiddle (a into b). The first slice of the
// forward input stays in a and collects the zero-frequency term there; the
// backward one collects it in b.
//
// The shapes of its two arrays: slices of the straight shape (i, k, j) (S)
// and, merged, (t, j) with t = i + D(k-1) (T); the packed shape (i, j, k)
// (P); in a (A) and b (B).
struct general_shapes {
  idx m, D, p, L, I, ipph;
  view<double*> SA, SB, TA, TB, PA, PB;
};
inline general_shapes shapes_of(idx m, idx D, idx p, idx L, double* a, idx mdim_a, double* b,
                                idx mdim_b) {
  const idx I = D * L;
  return {m,
          D,
          p,
          L,
          I,
          (p + 1) / 2,
          rows_view(a, mdim_a, D, D * L),
          rows_view(b, mdim_b, D, D * L),
          rows_view(a, mdim_a, I, 0),
          rows_view(b, mdim_b, I, 0),
          rows_view(a, mdim_a, D, D * p),
          rows_view(b, mdim_b, D, D * p)};
}

// f(x1, x2, y1, y2) for the sequences of two rows in and two rows out.
template <class T, idx N, class F>
FFT_INLINE inline void two_rows(idx m, double* r1, double* r2, const double* x1, const double* x2,
                                const F& f) {
  each_sequence<T, N>(m, [&]<class U>(idx s) FFT_INLINE {
    U u1, u2, v1, v2;
    load(u1, x1 + s);
    load(u2, x2 + s);
    f(u1, u2, v1, v2);
    store(r1 + s, v1);
    store(r2 + s, v2);
  });
}

// A sequence held alone (m = mdim = 1) on a path with vectors: the loops
// of the pass along its elements run in vectors.
template <class T, idx N>
constexpr bool along = N == 1 && lanes<T> >= 4;

// f.template operator()<V>(i) for the pairs at odd i = 3 .. D (D odd) in
// batches of W = lanes(V) pairs, i .. i + 2W - 2: eight at a time while
// they fit, then four; two or three pairs left run as one more batch of
// four that ends at D, forming again some pairs of the one before from the
// same inputs into another array (storing the same values). Returns the
// first i left to the caller, whose own loop takes a last single pair.
template <class T, class F>
FFT_INLINE inline idx pair_batches(idx D, const F& f) {
  idx i = 3;
  const auto whole = [&]<class V>() FFT_INLINE {
    constexpr idx W = lanes<V>;
    for (; i + 2 * W - 2 <= D; i += 2 * W)
      f.template operator()<V>(i);
  };
  if constexpr (lanes<T> >= 8)
    whole.template operator()<f64x8>();
  whole.template operator()<f64x4>();
  if (D - i >= 2 && D >= 9) {  // two or three pairs left after at least one batch
    f.template operator()<f64x4>(D - 6);
    return D + 2;
  }
  return i;
}

// Inner length D = 1 in a sequence held alone, with L >= 4 groups: the
// packed side of group k is its p elements in a row, position q (from 0)
// from slice order_of(p, q) (1, then each pair j, jc); the straight side
// slice j is the L first elements of the groups in a row. f(kb, qb, slices)
// for the 4 x 4 blocks of groups kb .. kb + 3 and positions qb .. qb + 3, the
// last of each ending at L or p (forming some again, from the same inputs
// into another array), with the slices order_of(p, qb + r) of the four
// positions.
inline idx order_of(idx p, idx q) {
  return q == 0 ? 1 : (q % 2 == 1 ? (q + 3) / 2 : p + 2 - (q + 2) / 2);
}
template <class F>
FFT_INLINE inline void packed_blocks(const general_shapes& g, const F& f) {
  for (idx q = 0; q < g.p;) {
    const idx qb = q + 3 < g.p ? q : g.p - 4;
    const idx slices[4] = {order_of(g.p, qb), order_of(g.p, qb + 1), order_of(g.p, qb + 2),
                           order_of(g.p, qb + 3)};
    for (idx k = 1; k <= g.L;) {
      const idx kb = k + 3 <= g.L ? k : g.L - 3;
      f(kb, qb, slices);
      k = kb + 4;
    }
    q = qb + 4;
  }
}

// A prime alone (D = L = 1, along): slice j is element j and the packed
// side holds pair j at 2j - 3, 2j - 2. f(xj, xc, j0) for the pairs
// j = j0 .. j0 + 3 at a time, xj the elements j and xc those of the
// partners jc = p + 2 - j, over j = 2 .. ipph, the last four ending at
// ipph (forming some again from the same inputs, into another array).
// False where fewer than four pairs leave the pass its own loops.
template <class F>
FFT_INLINE inline bool prime_pairs(const general_shapes& g, const double* x, const F& f) {
  if (!(g.D == 1 && g.L == 1 && g.ipph >= 5))
    return false;
  for (idx j = 2; j <= g.ipph;) {
    const idx at = j + 3 <= g.ipph ? j : g.ipph - 3;
    f64x4 xj, xc;
    load(xj, x + (at - 1));
    fft_simd::load_reversed(xc, x + (g.p - 2 - at));
    f(xj, xc, at);
    j = at + 4;
  }
  return true;
}

// A prime alone, forward or backward, a into b: pairs (j, jc) of slices
// into (yj, yc) = first(xj, xc), four at a time (prime_pairs).
template <class F>
FFT_INLINE inline bool prime_fold(const general_shapes& g, const F& first) {
  double* const y = g.SB(1, 1, 1);
  return prime_pairs(g, g.SA(1, 1, 1), [&](const f64x4& xj, const f64x4& xc, idx j) FFT_INLINE {
    f64x4 yj, yc;
    first(xj, xc, yj, yc);
    store(y + (j - 1), yj);
    fft_simd::store_reversed(y + (g.p - 2 - j), yc);
  });
}

// For slice j, its partner jc, every k and odd i = 3 .. D: body(x, y,
// cj, sj, cc, sc) with x the pairs (re, im) of slices j and jc at i-1, i
// in the straight shape of a, y the pairs it leaves there in b, and the
// twiddles of the two slices at i.
template <class T, idx N, class F>
FFT_INLINE inline void pair_slices(const general_shapes& g, idx j, const double* w, const F& body) {
  const idx jc = g.p + 2 - j;
  const double *wj = w + (j - 2) * g.D, *wc = w + (jc - 2) * g.D;
  if (g.D < 3)
    return;
  for (idx k = 1; k <= g.L; ++k) {
    idx i0 = 3;
    if constexpr (along<T, N>)
      i0 = pair_batches<T>(g.D, [&]<class V>(idx i) FFT_INLINE {
        V cj, sj, cc, sc;
        fft_simd::load_pairs(cj, sj, wj + (i - 3));
        fft_simd::load_pairs(cc, sc, wc + (i - 3));
        cpx<V> x[2], y[2];
        fft_simd::load_pairs(x[0].re, x[0].im, g.SA(i - 1, k, j));
        fft_simd::load_pairs(x[1].re, x[1].im, g.SA(i - 1, k, jc));
        body(x, y, cj, sj, cc, sc);
        fft_simd::store_pairs(g.SB(i - 1, k, j), y[0].re, y[0].im);
        fft_simd::store_pairs(g.SB(i - 1, k, jc), y[1].re, y[1].im);
      });
    for (idx i = i0; i <= g.D; i += 2) {
      const double cj = wj[i - 3], sj = wj[i - 2], cc = wc[i - 3], sc = wc[i - 2];
      const double *arj = g.SA(i - 1, k, j), *aij = g.SA(i, k, j);
      const double *arc = g.SA(i - 1, k, jc), *aic = g.SA(i, k, jc);
      double *brj = g.SB(i - 1, k, j), *bij = g.SB(i, k, j);
      double *brc = g.SB(i - 1, k, jc), *bic = g.SB(i, k, jc);
      each_sequence<T, N>(g.m, [&]<class U>(idx s) FFT_INLINE {
        cpx<U> x[2], y[2];
        load(x[0].re, arj + s);
        load(x[0].im, aij + s);
        load(x[1].re, arc + s);
        load(x[1].im, aic + s);
        body(x, y, cj, sj, cc, sc);
        store(brj + s, y[0].re);
        store(bij + s, y[0].im);
        store(brc + s, y[1].re);
        store(bic + s, y[1].im);
      });
    }
  }
}

// The pairs of slices j and p + 2 - j of a fold, either way: first on the
// first elements of the groups, pair on the pairs after them, twiddled (a
// prime's fold, where it has its own form, instead).
template <class T, idx N, class F, class P>
FFT_INLINE inline void fold_pairs(const general_shapes& g, const double* w, const F& first,
                                  const P& pair) {
  if constexpr (along<T, N>) {
    if (prime_fold(g, first))
      return;
  }
  for (idx j = 2; j <= g.ipph; ++j) {
    const idx jc = g.p + 2 - j;
    if (along<T, N> && g.D == 1 && g.L >= 4)  // the first elements of the groups in a row
      two_rows<T, 0>(g.L, g.SB(1, 1, j), g.SB(1, 1, jc), g.SA(1, 1, j), g.SA(1, 1, jc), first);
    else
      for (idx k = 1; k <= g.L; ++k)
        two_rows<T, N>(g.m, g.SB(1, k, j), g.SB(1, k, jc), g.SA(1, k, j), g.SA(1, k, jc), first);
    pair_slices<T, N>(g, j, w, pair);
  }
}

// Forward, a into b: slice 1 copied, the first element of each pair as
// sum and difference, the others twiddled first.
template <class T, idx N>
FFT_INLINE inline void general_fold(const general_shapes& g, const double* w) {
  const auto first = [](const auto& xj, const auto& xc, auto& yj, auto& yc) FFT_INLINE {
    yj = xj + xc;
    yc = xc - xj;
  };
  if constexpr (along<T, N>)
    copy_row<T, 0>(g.I, g.TA(1, 1, 1), g.TB(1, 1, 1));  // slice 1 is I elements in a row
  else
    for (idx t = 1; t <= g.I; ++t)
      copy_row<T, N>(g.m, g.TA(t, 1, 1), g.TB(t, 1, 1));
  fold_pairs<T, N>(g, w, first,
                   [](const auto(&x)[2], auto(&y)[2], const auto& cj, const auto& sj,
                      const auto& cc, const auto& sc) FFT_INLINE {
                     using U = decltype(x[0].re);
                     cpx<U> dj, dc;
                     fft_radix::twiddle_conjugate(dj, cj, sj, x[0].re, x[0].im);
                     fft_radix::twiddle_conjugate(dc, cc, sc, x[1].re, x[1].im);
                     y[0].re = dj.re + dc.re;
                     y[1].re = dj.im - dc.im;
                     y[0].im = dj.im + dc.im;
                     y[1].im = dc.re - dj.re;
                   });
}

// (ar, ai) times (c, s): each rotation of the DFT from the one before, as
// the plain code forms it.
template <class U>
FFT_INLINE inline void rotate(U& ar, U& ai, const U& c, const U& s) {
  const U arh = c * ar - s * ai;
  ai = c * ai + s * ar;
  ar = arh;
}

// The terms of output pair (l, lc) of the p-point DFT, from the pairs in
// (from) into (to): (ar1, ai1) is the rotation by l - 1 steps of 2pi/p,
// and the rotations of the later pairs j its powers.
template <class T, idx N>
FFT_INLINE inline void dft_terms(const general_shapes& g, idx l, double ar1, double ai1,
                                 const view<double*>& from, const view<double*>& to) {
  const idx lc = g.p + 2 - l;
  for (idx t = 1; t <= g.I; ++t) {
    double *hl = to(t, l, 1), *hlc = to(t, lc, 1);
    const double *c1 = from(t, 1, 1), *c2 = from(t, 2, 1), *cp = from(t, g.p, 1);
    each_sequence<T, N>(g.m, [&]<class U>(idx s) FFT_INLINE {
      U x1, x2, xp;
      load(x1, c1 + s);
      load(x2, c2 + s);
      load(xp, cp + s);
      const U vl = x1 + ar1 * x2;
      const U vlc = ai1 * xp;
      store(hl + s, vl);
      store(hlc + s, vlc);
    });
  }
  const double dc2 = ar1, ds2 = ai1;
  double ar2 = ar1, ai2 = ai1;
  for (idx j = 3; j <= g.ipph; ++j) {
    const idx jc = g.p + 2 - j;
    rotate(ar2, ai2, dc2, ds2);
    for (idx t = 1; t <= g.I; ++t) {
      double *hl = to(t, l, 1), *hlc = to(t, lc, 1);
      const double *cj = from(t, j, 1), *cjc = from(t, jc, 1);
      each_sequence<T, N>(g.m, [&]<class U>(idx s) FFT_INLINE {
        U vl, vlc, xj, xjc;
        load(vl, hl + s);
        load(vlc, hlc + s);
        load(xj, cj + s);
        load(xjc, cjc + s);
        vl = vl + ar2 * xj;
        vlc = vlc + ai2 * xjc;
        store(hl + s, vl);
        store(hlc + s, vlc);
      });
    }
  }
}

// The zero-frequency term: the sum of the pairs' first members, into
// slice 1 of acc.
template <class T, idx N>
FFT_INLINE inline void zero_frequency(const general_shapes& g, const view<double*>& from,
                                      const view<double*>& acc) {
  for (idx j = 2; j <= g.ipph; ++j) {
    for (idx t = 1; t <= g.I; ++t) {
      double* h1 = acc(t, 1, 1);
      const double* cj = from(t, j, 1);
      each_sequence<T, N>(g.m, [&]<class U>(idx s) FFT_INLINE {
        U v, x;
        load(v, h1 + s);
        load(x, cj + s);
        v = v + x;
        store(h1 + s, v);
      });
    }
  }
}

// The angle 2pi/p of the DFT's rotations, as its cosine and sine.
inline void dft_step(idx p, double& dcp, double& dsp) {
  const double arg = (2.0 * transform_pi()) / static_cast<double>(p);
  dcp = rounded_cos(arg);
  dsp = rounded_sin(arg);
}

// The rotations of a stretch of nj <= J terms of a block of B vectors of
// outputs into the buffer (wr, wi), each from the one before by the
// output's own step (c1, s1).
template <class V, int B, idx J>
FFT_INLINE inline void stretch_rotations(idx nj, V (&ar2)[B], V (&ai2)[B], const V (&c1)[B],
                                         const V (&s1)[B], V (&wr)[J][B], V (&wi)[J][B]) {
  for (idx q = 0; q < nj; ++q) {
    for (int b = 0; b < B; ++b) {
      rotate(ar2[b], ai2[b], c1[b], s1[b]);
      wr[q][b] = ar2[b];
      wi[q][b] = ai2[b];
    }
  }
}

// The terms of that stretch added to the sums (vl, vc) of the block for
// one element t, its slices j at xj, xj + step, .. and their partners at
// xc, xc - step, .., the sums in registers while they run.
template <class V, int B, idx J>
FFT_INLINE inline void stretch_sums(idx nj, V (&vl)[B], V (&vc)[B], const V (&wr)[J][B],
                                    const V (&wi)[J][B], const double* xj, const double* xc,
                                    idx step) {
  V al[B], ac[B];
  for (int b = 0; b < B; ++b) {
    al[b] = vl[b];
    ac[b] = vc[b];
  }
  for (idx q = 0; q < nj; ++q) {
    const double x = xj[q * step], xcq = xc[-q * step];
    for (int b = 0; b < B; ++b) {
      al[b] = al[b] + wr[q][b] * x;
      ac[b] = ac[b] + wi[q][b] * xcq;
    }
  }
  for (int b = 0; b < B; ++b) {
    vl[b] = al[b];
    vc[b] = ac[b];
  }
}

// The first used outputs l0 .. of a block for element t, and their
// partners, from the sums (vl, vc).
template <class V, int B>
FFT_INLINE inline void store_outputs(const general_shapes& g, idx t, idx l0, idx used,
                                     const V (&vl)[B], const V (&vc)[B], const view<double*>& to) {
  constexpr idx W = lanes<V>;
  alignas(64) double hl[B * W], hc[B * W];
  for (int b = 0; b < B; ++b) {
    store(hl + W * b, vl[b]);
    store(hc + W * b, vc[b]);
  }
  for (idx q = 0; q < used; ++q) {
    *to(t, l0 + q, 1) = hl[q];
    *to(t, g.p + 2 - (l0 + q), 1) = hc[q];
  }
}

// The terms of the outputs l0 .. l0 + B W - 1 (W = lanes(V)) of the p-point
// DFT of a sequence held alone, output l in lane l - l0 of B vectors, with
// their partners lc: the rotation (c1, s1) of each output in its lane, its
// powers formed along j in the lanes as the plain code forms them one
// output at a time, and each sum over j for every t in the order of that
// code. The rotations of a stretch of j go into a buffer first, then the
// sums of every t take that stretch in registers. Only the first lanes
// outputs are stored (those past the last output hold copies).
template <class V, int B>
FFT_INLINE inline void dft_outputs(const general_shapes& g, idx l0, idx used, const double* c,
                                   const double* s, const view<double*>& from,
                                   const view<double*>& to) {
  constexpr idx W = lanes<V>, J = 16, tile = 16;
  const idx p = g.p, step_j = from.step_b;
  V c1[B], s1[B];
  for (int b = 0; b < B; ++b) {
    load(c1[b], c + W * b);
    load(s1[b], s + W * b);
  }
  for (idx t0 = 1; t0 <= g.I; t0 += tile) {
    const idx nt = g.I + 1 - t0 < tile ? g.I + 1 - t0 : tile;
    V vl[tile][B], vc[tile][B];
    for (idx u = 0; u < nt; ++u) {
      const double x1 = *from(t0 + u, 1, 1), x2 = *from(t0 + u, 2, 1), xp = *from(t0 + u, p, 1);
      for (int b = 0; b < B; ++b) {
        vl[u][b] = x1 + c1[b] * x2;
        vc[u][b] = s1[b] * xp;
      }
    }
    V ar2[B], ai2[B];
    for (int b = 0; b < B; ++b) {
      ar2[b] = c1[b];
      ai2[b] = s1[b];
    }
    for (idx j0 = 3; j0 <= g.ipph; j0 += J) {
      const idx nj = g.ipph + 1 - j0 < J ? g.ipph + 1 - j0 : J;
      V wr[J][B], wi[J][B];
      stretch_rotations<V, B, J>(nj, ar2, ai2, c1, s1, wr, wi);
      for (idx u = 0; u < nt; ++u)
        stretch_sums<V, B, J>(nj, vl[u], vc[u], wr, wi, from(t0 + u, j0, 1),
                              from(t0 + u, p + 2 - j0, 1), step_j);
    }
    for (idx u = 0; u < nt; ++u)
      store_outputs<V, B>(g, t0 + u, l0, used, vl[u], vc[u], to);
  }
}

// A block of a prime (I = 1, its slice j at x + step (j - 1)): the steps
// (c1, s1) of its outputs, their first rotations and their sums of the
// first two terms.
template <class V, int B>
FFT_INLINE inline void prime_first_terms(const general_shapes& g, const double* c, const double* s,
                                         const double* x, idx step, V (&c1)[B], V (&s1)[B],
                                         V (&ar2)[B], V (&ai2)[B], V (&vl)[B], V (&vc)[B]) {
  constexpr idx W = lanes<V>;
  for (int b = 0; b < B; ++b) {
    load(c1[b], c + W * b);
    load(s1[b], s + W * b);
    vl[b] = x[0] + c1[b] * x[step];
    vc[b] = s1[b] * x[step * (g.p - 1)];
    ar2[b] = c1[b];
    ai2[b] = s1[b];
  }
}

// The same for one element t (I = 1, a prime), every sum in registers
// from the first term to the last.
template <class V, int B>
FFT_INLINE inline void dft_outputs_one(const general_shapes& g, idx l0, idx used, const double* c,
                                       const double* s, const view<double*>& from,
                                       const view<double*>& to) {
  const idx p = g.p, step_j = from.step_b;
  const double* const x = from(1, 1, 1);  // slice j at x + step_j (j - 1)
  V c1[B], s1[B], ar2[B], ai2[B], al[B], ac[B];
  prime_first_terms<V, B>(g, c, s, x, step_j, c1, s1, ar2, ai2, al, ac);
  for (idx j = 3; j <= g.ipph; ++j) {
    const double xj = x[step_j * (j - 1)], xc = x[step_j * (p + 1 - j)];
    for (int b = 0; b < B; ++b) {
      rotate(ar2[b], ai2[b], c1[b], s1[b]);
      al[b] = al[b] + ar2[b] * xj;
      ac[b] = ac[b] + ai2[b] * xc;
    }
  }
  store_outputs<V, B>(g, 1, l0, used, al, ac, to);
}

// The same for one element t (I = 1, a prime) on four lanes: the sums of
// the block carried from stretch to stretch of j, the rotations of each
// stretch through the buffer.
template <class V, int B>
FFT_INLINE inline void dft_outputs_prime(const general_shapes& g, idx l0, idx used, const double* c,
                                         const double* s, const view<double*>& from,
                                         const view<double*>& to) {
  constexpr idx J = 16;
  const idx p = g.p, step_j = from.step_b;
  const double* const x = from(1, 1, 1);  // slice j at x + step_j (j - 1)
  V c1[B], s1[B], ar2[B], ai2[B], vl[B], vc[B];
  prime_first_terms<V, B>(g, c, s, x, step_j, c1, s1, ar2, ai2, vl, vc);
  for (idx j0 = 3; j0 <= g.ipph; j0 += J) {
    const idx nj = g.ipph + 1 - j0 < J ? g.ipph + 1 - j0 : J;
    V wr[J][B], wi[J][B];
    stretch_rotations<V, B, J>(nj, ar2, ai2, c1, s1, wr, wi);
    stretch_sums<V, B, J>(nj, vl, vc, wr, wi, x + step_j * (j0 - 1), x + step_j * (p + 1 - j0),
                          step_j);
  }
  store_outputs<V, B>(g, 1, l0, used, vl, vc, to);
}

// The terms of every output pair of the p-point DFT of a sequence held
// alone, in blocks of outputs side by side in the lanes: B vectors of them
// at a time, enough rotations in flight to keep the multipliers busy, then
// single vectors. A prime (I = 1, built apart) takes the vectors left after
// its blocks of B as one block of fewer instead: one vector at a time waits
// on its rotations' chain (at n = 1009 the last two vectors on four lanes,
// or three on eight, took 2% and 4% of the time that way); built with the
// I > 1 loops, the blocks of fewer cost those loops registers (4097 on
// eight lanes: 20 us against 25 to 30). The rotation of each output by one step,
// (ar1, ai1), is the plain code's recurrence from output to output. A prime
// on eight lanes keeps its sums in registers; on four, the sixteen vectors
// that would take spill into the rotations' chains (measured at n = 1009:
// 61 us against 50 us through the buffer), so it goes through the buffer.
template <class V, bool prime>
FFT_INLINE inline void dft_in_lanes(const general_shapes& g, const view<double*>& from,
                                    const view<double*>& to) {
  constexpr idx W = lanes<V>;
  constexpr int B = 4;
  double dcp, dsp;
  dft_step(g.p, dcp, dsp);
  double ar1 = 1.0, ai1 = 0.0;
  for (idx l0 = 2; l0 <= g.ipph;) {
    const idx left = g.ipph + 1 - l0;
    const idx vectors = left >= B * W ? B : (prime ? (left + W - 1) / W : 1);
    const idx width = vectors * W;
    const idx used = left < width ? left : width;
    alignas(64) double c[B * W], s[B * W];
    for (idx q = 0; q < width; ++q) {
      if (q < used) {
        rotate(ar1, ai1, dcp, dsp);
      }
      c[q] = ar1;
      s[q] = ai1;
    }
    const auto block = [&]<int b>() FFT_INLINE {
      if constexpr (prime && W >= 8)
        dft_outputs_one<V, b>(g, l0, used, c, s, from, to);
      else if constexpr (prime)
        dft_outputs_prime<V, b>(g, l0, used, c, s, from, to);
      else
        dft_outputs<V, b>(g, l0, used, c, s, from, to);
    };
    if constexpr (prime) {
      if (vectors == B)
        block.template operator()<B>();
      else if (vectors == 3)
        block.template operator()<3>();
      else if (vectors == 2)
        block.template operator()<2>();
      else
        block.template operator()<1>();
    } else if (W >= 8 && g.I == 1 && vectors == B) {
      // Not reached (a prime is built apart), but built: without these
      // branches the compiler keeps the sums of the blocks below in memory
      // (4097 on eight lanes: 30 us against 20).
      dft_outputs_one<V, B>(g, l0, used, c, s, from, to);
    } else if (W >= 8 && g.I == 1) {
      dft_outputs_one<V, 1>(g, l0, used, c, s, from, to);
    } else if (vectors == B) {
      dft_outputs<V, B>(g, l0, used, c, s, from, to);
    } else {
      dft_outputs<V, 1>(g, l0, used, c, s, from, to);
    }
    l0 += used;
  }
}

// The zero-frequency term of a sequence held alone, its elements t side
// by side: each vector of t carries its sum in a register over every pair
// j, in the order of zero_frequency.
template <class T>
FFT_INLINE inline void zero_frequency_alone(const general_shapes& g, const view<double*>& from,
                                            const view<double*>& acc) {
  double* const h = acc(1, 1, 1);
  each_sequence<T>(g.I, [&]<class U>(idx t) FFT_INLINE {
    U v, x;
    load(v, h + t);
    for (idx j = 2; j <= g.ipph; ++j) {
      load(x, from(1, j, 1) + t);
      v = v + x;
    }
    store(h + t, v);
  });
}

// The shapes of a sequence held alone (m = mdim = 1) seen as I sequences
// of one element t each, side by side: the slices (t, j) of the DFT become
// rows, and its loops over t run across them in vectors.
inline general_shapes as_rows(const general_shapes& g) {
  general_shapes r = g;
  r.m = g.I;
  r.I = 1;
  return r;
}
inline view<double*> as_rows(const view<double*>& v) {
  return {v.x, v.step_b, v.step_b, 0};
}

// The p-point DFT of a sequence held alone for a small radix (at most
// eight output pairs), its elements t side by side in vectors: each
// vector of t forms every output at once from the slices in L1, its sums
// in the plain code's order, the rotations taken from a table that holds
// the plain code's recurrences.
// The common radices 7, 11 and 13 are built with P = p, their loops
// unrolled and the rotations of an output held across its loop over t.
constexpr idx small_pairs = 8;
template <class T, idx P = 0>
FFT_INLINE inline void dft_small(const general_shapes& g, const view<double*>& from,
                                 const view<double*>& to, const view<double*>& acc) {
  const idx p = P > 0 ? P : g.p, ipph = (p + 1) / 2;
  double tr[small_pairs][small_pairs], ti[small_pairs][small_pairs];  // (l - 2, j - 2)
  double dcp, dsp;
  dft_step(p, dcp, dsp);
  double ar1 = 1.0, ai1 = 0.0;
  for (idx l = 2; l <= ipph; ++l) {
    rotate(ar1, ai1, dcp, dsp);
    const double dc2 = ar1, ds2 = ai1;
    double ar2 = ar1, ai2 = ai1;
    tr[l - 2][0] = ar2;
    ti[l - 2][0] = ai2;
    for (idx j = 3; j <= ipph; ++j) {
      rotate(ar2, ai2, dc2, ds2);
      tr[l - 2][j - 2] = ar2;
      ti[l - 2][j - 2] = ai2;
    }
  }
  const idx I = g.I;
  const double* const x = from(1, 1, 1);
  double* const y = to(1, 1, 1);
  double* const h = acc(1, 1, 1);
  // The zero-frequency sum goes with the last output, after every other
  // has read slice 1 (which backward is that sum's own row).
  const auto output = [&]<bool last>(idx l) FFT_INLINE {
    const double *rl = tr[l - 2], *il = ti[l - 2];
    each_sequence<T>(I, [&]<class U>(idx s) FFT_INLINE {
      const double* const xs = x + s;  // slice j at xs + I (j - 1)
      U x1, x2, xp, vl, vlc, v;
      load(x1, xs);
      load(x2, xs + I);
      load(xp, xs + I * (p - 1));
      vl = x1 + rl[0] * x2;
      vlc = il[0] * xp;
      if constexpr (last) {
        load(v, h + s);
        v = v + x2;
      }
      for (idx j = 3; j <= ipph; ++j) {
        U xj, xjc;
        load(xj, xs + I * (j - 1));
        load(xjc, xs + I * (p + 1 - j));
        vl = vl + rl[j - 2] * xj;
        vlc = vlc + il[j - 2] * xjc;
        if constexpr (last)
          v = v + xj;
      }
      store(y + s + I * (l - 1), vl);
      store(y + s + I * (p + 1 - l), vlc);
      if constexpr (last)
        store(h + s, v);
    });
  };
  for (idx l = 2; l < ipph; ++l)
    output.template operator()<false>(l);
  output.template operator()<true>(ipph);
}

// The ways the DFT of a sequence held alone runs (general_dft): a small
// radix with every output of a vector of t at once (built for 7, 11, 13
// and any other), the t side by side as rows where the outputs are few, or
// the outputs side by side in lanes (prime: those of a prime, I = 1); any
// chooses one by alone_dft_of. The
// driver builds each in a function of its own: built together, the
// compiler's registers for one cost another a fifth of its speed.
enum class alone_dft { any, small7, small11, small13, small, rows, lanes, prime };
inline alone_dft alone_dft_of(idx p, idx I, idx lanes) {
  const idx pairs = (p - 1) / 2;
  if (pairs <= small_pairs)
    return p == 7
               ? alone_dft::small7
               : (p == 11 ? alone_dft::small11 : (p == 13 ? alone_dft::small13 : alone_dft::small));
  return pairs < 16 && I >= lanes ? alone_dft::rows
                                  : (I == 1 ? alone_dft::prime : alone_dft::lanes);
}

// f.template operator()<K>() for the way k, built for each.
template <class F>
FFT_INLINE inline void with_alone_dft(alone_dft k, const F& f) {
  switch (k) {
    case alone_dft::small7:
      return f.template operator()<alone_dft::small7>();
    case alone_dft::small11:
      return f.template operator()<alone_dft::small11>();
    case alone_dft::small13:
      return f.template operator()<alone_dft::small13>();
    case alone_dft::small:
      return f.template operator()<alone_dft::small>();
    case alone_dft::rows:
      return f.template operator()<alone_dft::rows>();
    case alone_dft::prime:
      return f.template operator()<alone_dft::prime>();
    default:
      return f.template operator()<alone_dft::lanes>();
  }
}

template <class T, idx N, alone_dft K = alone_dft::any>
FFT_INLINE inline void general_dft(const general_shapes& g, const view<double*>& from,
                                   const view<double*>& to, const view<double*>& acc);

template <class T, alone_dft K>
FFT_INLINE inline void dft_alone(const general_shapes& g, const view<double*>& from,
                                 const view<double*>& to, const view<double*>& acc) {
  if constexpr (K == alone_dft::small7) {
    dft_small<T, 7>(g, from, to, acc);
  } else if constexpr (K == alone_dft::small11) {
    dft_small<T, 11>(g, from, to, acc);
  } else if constexpr (K == alone_dft::small13) {
    dft_small<T, 13>(g, from, to, acc);
  } else if constexpr (K == alone_dft::small) {
    dft_small<T>(g, from, to, acc);
  } else if constexpr (K == alone_dft::rows) {
    general_dft<T, 0>(as_rows(g), as_rows(from), as_rows(to), as_rows(acc));
  } else {
    dft_in_lanes<T, K == alone_dft::prime>(g, from, to);
    if constexpr (K == alone_dft::prime)
      zero_frequency_alone<T>(g, from, acc);
    else
      zero_frequency<T, 0>(as_rows(g), as_rows(from), as_rows(acc));
  }
}

// The p-point DFT, from the pairs in (from) into the pairs in (to), and
// the zero-frequency term into slice 1 of acc (which holds slice 1 of the
// input). A sequence held alone (N = 1, in a path with vectors) runs it as
// K says (alone_dft).
template <class T, idx N, alone_dft K>
FFT_INLINE inline void general_dft(const general_shapes& g, const view<double*>& from,
                                   const view<double*>& to, const view<double*>& acc) {
  if constexpr (along<T, N> && K != alone_dft::any) {
    return dft_alone<T, K>(g, from, to, acc);
  } else if constexpr (along<T, N>) {
    return with_alone_dft(alone_dft_of(g.p, g.I, lanes<T>),
                          [&]<alone_dft k>() FFT_INLINE { dft_alone<T, k>(g, from, to, acc); });
  }
  double dcp, dsp;
  dft_step(g.p, dcp, dsp);
  double ar1 = 1.0, ai1 = 0.0;
  for (idx l = 2; l <= g.ipph; ++l) {
    rotate(ar1, ai1, dcp, dsp);
    dft_terms<T, N>(g, l, ar1, ai1, from, to);
  }
  zero_frequency<T, N>(g, from, acc);
}

// Forward, a into b, into the packed shape.
template <class T, idx N>
FFT_INLINE inline void general_unfold(const general_shapes& g) {
  const idx D = g.D;
  if constexpr (along<T, N>) {
    double* const y = g.PB(1, 1, 1);
    if (prime_pairs(g, g.SA(1, 1, 1), [&](const f64x4& xj, const f64x4& xc, idx j) FFT_INLINE {
          fft_simd::store_pairs(y + (2 * j - 3), xj, xc);
        })) {
      *y = *g.SA(1, 1, 1);
      return;
    }
  }
  if (along<T, N> && D == 1 && g.L >= 4) {  // a transpose of the slices into the groups
    return packed_blocks(g, [&](idx kb, idx qb, const idx(&slices)[4]) FFT_INLINE {
      f64x4 v[4];
      for (idx r = 0; r < 4; ++r)
        load(v[r], g.SA(1, kb, slices[r]));
      fft_simd::transpose4(v[0], v[1], v[2], v[3]);
      for (idx c = 0; c < 4; ++c)
        store(g.PB(1, 1, kb + c) + qb, v[c]);
    });
  }
  for (idx k = 1; k <= g.L; ++k) {
    if constexpr (along<T, N>)
      copy_row<T, 0>(D, g.SA(1, k, 1), g.PB(1, 1, k));  // slice 1 of a group is D in a row
    else
      for (idx i = 1; i <= D; ++i)
        copy_row<T, N>(g.m, g.SA(i, k, 1), g.PB(i, 1, k));
  }
  for (idx j = 2; j <= g.ipph; ++j) {
    const idx jc = g.p + 2 - j;
    for (idx k = 1; k <= g.L; ++k) {
      copy_row<T, N>(g.m, g.SA(1, k, j), g.PB(D, 2 * j - 2, k));
      copy_row<T, N>(g.m, g.SA(1, k, jc), g.PB(1, 2 * j - 1, k));
    }
    for (idx k = 1; k <= g.L; ++k) {
      idx i0 = 3;
      if constexpr (along<T, N>)
        i0 = pair_batches<T>(D, [&]<class V>(idx i) FFT_INLINE {
          const idx low = D + 2 - i - (2 * lanes<V> - 1);  // the lowest mirror pair
          V xr, xi, cr, ci;
          fft_simd::load_pairs(xr, xi, g.SA(i - 1, k, j));
          fft_simd::load_pairs(cr, ci, g.SA(i - 1, k, jc));
          fft_simd::store_pairs(g.PB(i - 1, 2 * j - 1, k), xr + cr, xi + ci);
          fft_simd::store_pairs_reversed(g.PB(low, 2 * j - 2, k), xr - cr, ci - xi);
        });
      for (idx i = i0; i <= D; i += 2) {
        const idx ic = D + 2 - i;
        two_rows<T, N>(g.m, g.PB(i - 1, 2 * j - 1, k), g.PB(ic - 1, 2 * j - 2, k),
                       g.SA(i - 1, k, j), g.SA(i - 1, k, jc),
                       [](const auto& x, const auto& xc, auto& y, auto& yc) FFT_INLINE {
                         y = x + xc;
                         yc = x - xc;
                       });
        two_rows<T, N>(g.m, g.PB(i, 2 * j - 1, k), g.PB(ic, 2 * j - 2, k), g.SA(i, k, j),
                       g.SA(i, k, jc),
                       [](const auto& x, const auto& xc, auto& y, auto& yc) FFT_INLINE {
                         y = x + xc;
                         yc = xc - x;
                       });
      }
    }
  }
}

// Backward, a into b: slice 1 copied, the packed pairs into sums and
// differences, the first elements doubled.
template <class T, idx N>
FFT_INLINE inline void general_unfold_back(const general_shapes& g) {
  const idx D = g.D;
  if (along<T, N> && D == 1 && g.L == 1 && g.ipph >= 5) {  // a prime: pairs j .. j + 3 at a time
    const double* const x = g.PA(1, 1, 1);
    double* const y = g.SB(1, 1, 1);
    *y = *x;
    for (idx j = 2; j <= g.ipph;) {
      const idx at = j + 3 <= g.ipph ? j : g.ipph - 3;
      f64x4 xd, x1;
      fft_simd::load_pairs(xd, x1, x + (2 * at - 3));
      store(y + (at - 1), xd + xd);
      fft_simd::store_reversed(y + (g.p - 2 - at), x1 + x1);
      j = at + 4;
    }
    return;
  }
  if (along<T, N> && D == 1 && g.L >= 4) {  // a transpose of the groups into the slices
    return packed_blocks(g, [&](idx kb, idx qb, const idx(&slices)[4]) FFT_INLINE {
      f64x4 v[4];
      for (idx c = 0; c < 4; ++c)
        load(v[c], g.PA(1, 1, kb + c) + qb);
      fft_simd::transpose4(v[0], v[1], v[2], v[3]);
      for (idx r = 0; r < 4; ++r) {
        if (qb + r != 0)
          v[r] = v[r] + v[r];  // the members of the pairs, doubled
        store(g.SB(1, kb, slices[r]), v[r]);
      }
    });
  }
  for (idx k = 1; k <= g.L; ++k) {
    if constexpr (along<T, N>)
      copy_row<T, 0>(D, g.PA(1, 1, k), g.SB(1, k, 1));  // slice 1 of a group is D in a row
    else
      for (idx i = 1; i <= D; ++i)
        copy_row<T, N>(g.m, g.PA(i, 1, k), g.SB(i, k, 1));
  }
  for (idx j = 2; j <= g.ipph; ++j) {
    const idx jc = g.p + 2 - j;
    for (idx k = 1; k <= g.L; ++k)
      two_rows<T, N>(g.m, g.SB(1, k, j), g.SB(1, k, jc), g.PA(D, 2 * j - 2, k),
                     g.PA(1, 2 * j - 1, k),
                     [](const auto& xd, const auto& x1, auto& yj, auto& yc) FFT_INLINE {
                       yj = xd + xd;
                       yc = x1 + x1;
                     });
    for (idx k = 1; k <= g.L; ++k) {
      idx i0 = 3;
      if constexpr (along<T, N>)
        i0 = pair_batches<T>(D, [&]<class V>(idx i) FFT_INLINE {
          const idx low = D + 2 - i - (2 * lanes<V> - 1);  // the lowest mirror pair
          V xr, xi, cr, ci;
          fft_simd::load_pairs(xr, xi, g.PA(i - 1, 2 * j - 1, k));
          fft_simd::load_pairs_reversed(cr, ci, g.PA(low, 2 * j - 2, k));
          fft_simd::store_pairs(g.SB(i - 1, k, j), xr + cr, xi - ci);
          fft_simd::store_pairs(g.SB(i - 1, k, jc), xr - cr, xi + ci);
        });
      for (idx i = i0; i <= D; i += 2) {
        const idx ic = D + 2 - i;
        two_rows<T, N>(g.m, g.SB(i - 1, k, j), g.SB(i - 1, k, jc), g.PA(i - 1, 2 * j - 1, k),
                       g.PA(ic - 1, 2 * j - 2, k),
                       [](const auto& x, const auto& xc, auto& y, auto& yc) FFT_INLINE {
                         y = x + xc;
                         yc = x - xc;
                       });
        two_rows<T, N>(g.m, g.SB(i, k, j), g.SB(i, k, jc), g.PA(i, 2 * j - 1, k),
                       g.PA(ic, 2 * j - 2, k),
                       [](const auto& x, const auto& xc, auto& y, auto& yc) FFT_INLINE {
                         y = x - xc;
                         yc = x + xc;
                       });
      }
    }
  }
}

// Backward, a into b: the pairs folded back into slices, each slice of
// i >= 3 rotated by its twiddle.
template <class T, idx N>
FFT_INLINE inline void general_fold_back(const general_shapes& g, const double* w) {
  const auto first = [](const auto& xj, const auto& xc, auto& yj, auto& yc) FFT_INLINE {
    yj = xj - xc;
    yc = xj + xc;
  };
  fold_pairs<T, N>(g, w, first,
                   [](const auto(&x)[2], auto(&y)[2], const auto& cj, const auto& sj,
                      const auto& cc, const auto& sc) FFT_INLINE {
                     using U = decltype(x[0].re);
                     const cpx<U> dj{x[0].re - x[1].im, x[0].im + x[1].re};
                     const cpx<U> dc{x[0].re + x[1].im, x[0].im - x[1].re};
                     fft_radix::twiddle(y[0].re, y[0].im, cj, sj, dj);
                     fft_radix::twiddle(y[1].re, y[1].im, cc, sc, dc);
                   });
}

// The phases of the general pass: all three, or one of them on its own
// (first, the DFT, last), which a sequence held alone runs each in a
// function of its own, so that the compiler gives each loop its registers.
enum class general_phase { all, first, dft, last };

template <direction dir, class T, idx N = 0, general_phase phase = general_phase::all,
          alone_dft K = alone_dft::any>
FFT_INLINE inline void general_pass(idx m, idx D, idx p, idx L, double* a, idx mdim_a, double* b,
                                    idx mdim_b, const double* w) {
  const general_shapes g = shapes_of(m, D, p, L, a, mdim_a, b, mdim_b);
  constexpr bool all = phase == general_phase::all;
  constexpr bool first = all || phase == general_phase::first;
  constexpr bool dft = all || phase == general_phase::dft;
  constexpr bool last = all || phase == general_phase::last;
  if constexpr (dir == direction::forward) {
    if constexpr (first)
      general_fold<T, N>(g, w);
    if constexpr (dft)
      general_dft<T, N, K>(g, g.TB, g.TA, g.TA);  // slice 1 of a still holds slice 1 of the input
    if constexpr (last)
      general_unfold<T, N>(g);
  } else {
    if constexpr (first)
      general_unfold_back<T, N>(g);
    if constexpr (dft)
      general_dft<T, N, K>(g, g.TB, g.TA, g.TB);  // slice 1 of b collects the zero frequency
    if constexpr (last)
      general_fold_back<T, N>(g, w);
  }
}

}  // namespace fft_passes
