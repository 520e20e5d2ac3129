// The passes of the real FFT: the loops that walk the storage and feed the
// butterflies of radix_butterflies.h, and the general pass of an odd radix
// p >= 7. Written once for both directions and every element type.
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
// first two) and for the last pass of a transform (radix_pass).
struct pass_form {
  bool four_lanes = false;
  bool halves = false;
  bool scaled = false;
};

// One pass of radix p = R::p in direction dir: the first element of each
// group, the butterflies of odd i = 3 .. D with their mirrors, and for even
// D the last element. Slice j (from 0 here) of the packed side sits at i
// for even j and at the mirror for odd j (radix_butterflies.h).
//
// The forms (pass_form). four_lanes: the radix-4 pass with one group
// (L = 1) finds its straight side (i, 1, j) spread over four lanes, at
// 4(i - 1) + j - 1, as the passes that run four groups side by side leave
// it (forward) or take it (backward), so the sequence needs no regrouping
// in between. halves: a pass on eight groups side by side keeps its packed
// side as the passes on four groups do: lanes 0-3 of each element as one
// set of four groups and lanes 4-7 as the next, 4 D p doubles further on
// (rows of four, sets of groups 8 D p doubles apart). scaled: every value
// is multiplied by scale as it is stored, the scaling of the transform
// folded into its last pass (the same product as on the stored value).
template <direction dir, class T, pass_form form, class R>
FFT_INLINE inline void radix_pass(const R& r, idx m, idx D, idx L, const double* a, idx mdim_a,
                                  double* b, idx mdim_b, const twiddles& tw, double scale) {
  constexpr int p = R::p;
  constexpr bool fwd = dir == direction::forward;
  static_assert(!form.four_lanes || p == 4, "only the radix-4 pass takes a sequence in four lanes");
  // The straight side (i, k, j) and the packed side (i, j, k).
  const auto side = [&](auto* x, idx mdim, bool straight) FFT_INLINE {
    using P = decltype(x);
    if (straight && form.four_lanes)
      return view<P>{x, 4, 0, 1};
    if (!straight && form.halves)
      return view<P>{x, 4, 4 * D, 8 * D * p};
    return rows_view(x, mdim, D, straight ? D * L : D * p);
  };
  const view<const double*> in = side(a, mdim_a, fwd);
  const view<double*> out = side(b, mdim_b, !fwd);
  const idx half_step = 4 * D * p;
  // v, times scale in the scaled form.
  const auto finish = [=]<class U>(U& v) FFT_INLINE {
    if constexpr (form.scaled)
      v = scale * v;
  };
  // Loads from the input side and stores to the output side, in halves
  // where the packed side is kept so.
  const auto get = [=]<class U>(U& v, const double* at) FFT_INLINE {
    if constexpr (form.halves && !fwd && lanes<U> == 8)
      fft_simd::load_halves(v, at, half_step);
    else
      load(v, at);
  };
  const auto put = [=]<class U>(double* at, const U& v) FFT_INLINE {
    U w = v;
    finish(w);
    if constexpr (form.halves && fwd && lanes<U> == 8)
      fft_simd::store_halves(at, half_step, w);
    else
      store(at, w);
  };

  const auto edge = [&](idx at_even, idx at_odd, const auto& butterfly) FFT_INLINE {
    for (idx k = 1; k <= L; ++k) {
      const double* x[p];
      double* y[p];
      for (int j = 0; j < p; ++j) {
        const idx at = j % 2 == 0 ? at_even : at_odd;
        x[j] = fwd ? in(at_even, k, j + 1) : in(at, j + 1, k);
        y[j] = fwd ? out(at, j + 1, k) : out(at_even, k, j + 1);
      }
      each_sequence<T>(m, [=]<class U>(idx s) FFT_INLINE {
        U u[p], v[p];
        for (int j = 0; j < p; ++j)
          get(u[j], x[j] + s);
        butterfly(u, v);
        for (int j = 0; j < p; ++j)
          put(y[j] + s, v[j]);
      });
    }
  };

  edge(1, D, [&]<class U>(const U(&u)[p], U(&v)[p]) FFT_INLINE {
    if constexpr (fwd)
      r.forward_first(u, v);
    else
      r.backward_first(u, v);
  });

  // A sequence held alone has no neighbours to fill the lanes: there
  // W = lanes(V) butterflies i, i + 2, .., i + 2W - 2 of one group run side
  // by side, their pairs gathered from along the sequence (or from its four
  // lanes) and their mirrors from the other way.
  const auto along = [=]<class V>(idx i, idx k) FFT_INLINE {
    constexpr idx W = lanes<V>;
    const idx ic = D + 2 - i;          // the mirrors run down from ic to ic - 2W + 2
    const idx low = ic - (2 * W - 1);  // where the lowest mirror pair starts
    V c[p], sn[p];
    for (int q = 1; q < p; ++q)
      fft_simd::load_pairs(c[q], sn[q], tw.w[q - 1] + (i - 3));
    cpx<V> x[p], y[p];
    if constexpr (fwd) {
      V re[p], im[p];
      if constexpr (form.four_lanes)
        fft_simd::load_slices4(re, im, in(i - 1, k, 1));
      else
        for (int j = 0; j < p; ++j)
          fft_simd::load_pairs(re[j], im[j], in(i - 1, k, j + 1));
      x[0] = {re[0], im[0]};
      for (int j = 1; j < p; ++j)
        fft_radix::twiddle_conjugate(x[j], c[j], sn[j], re[j], im[j]);
      r.forward(x, y);
      for (int j = 0; j < p; ++j) {
        finish(y[j].re);
        finish(y[j].im);
        if (j % 2 == 0)
          fft_simd::store_pairs(out(i - 1, j + 1, k), y[j].re, y[j].im);
        else
          fft_simd::store_pairs_reversed(out(low, j + 1, k), y[j].re, y[j].im);
      }
    } else {
      for (int j = 0; j < p; ++j) {
        if (j % 2 == 0)
          fft_simd::load_pairs(x[j].re, x[j].im, in(i - 1, j + 1, k));
        else
          fft_simd::load_pairs_reversed(x[j].re, x[j].im, in(low, j + 1, k));
      }
      r.backward(x, y);
      V re[p], im[p];
      re[0] = y[0].re;
      im[0] = y[0].im;
      for (int j = 1; j < p; ++j)
        fft_radix::twiddle(re[j], im[j], c[j], sn[j], y[j]);
      for (int j = 0; j < p; ++j) {
        finish(re[j]);
        finish(im[j]);
      }
      if constexpr (form.four_lanes)
        fft_simd::store_slices4(out(i - 1, k, 1), re, im);
      else
        for (int j = 0; j < p; ++j)
          fft_simd::store_pairs(out(i - 1, k, j + 1), re[j], im[j]);
    }
  };
  const bool alone = form.four_lanes || (m == 1 && mdim_a == 1 && mdim_b == 1);

  // Batches of W butterflies along the sequence from i on, while one fits;
  // those left after whole batches run as one more batch that ends at the
  // last butterfly. The butterflies it shares with the batch before are
  // formed again from the same inputs, in another array than theirs, and
  // store the same values.
  const idx last = D % 2 == 0 ? D - 1 : D;
  const auto batches = [&]<class V>(idx& i, idx k) FFT_INLINE {
    constexpr idx W = lanes<V>;
    if (i + 2 * W - 2 > D)
      return;
    for (; i + 2 * W - 2 <= D; i += 2 * W)
      along.template operator()<V>(i, k);
    if (i <= last) {
      along.template operator()<V>(last - (2 * W - 2), k);
      i = last + 2;
    }
  };

  if (D >= 3) {
    for (idx k = 1; k <= L; ++k) {
      idx i = 3;
      if constexpr (lanes<T> >= 8) {
        if (alone)
          batches.template operator()<f64x8>(i, k);
      }
      if constexpr (lanes<T> >= 4) {
        if (alone)
          batches.template operator()<f64x4>(i, k);
      }
      for (; i <= D; i += 2) {
        const idx ic = D + 2 - i;
        double c[p], sn[p];
        for (int q = 1; q < p; ++q) {
          c[q] = tw.w[q - 1][i - 3];
          sn[q] = tw.w[q - 1][i - 2];
        }
        const double *xr[p], *xi[p];
        double *yr[p], *yi[p];
        for (int j = 0; j < p; ++j) {
          const idx at = j % 2 == 0 ? i : ic;
          if constexpr (fwd) {
            xr[j] = in(i - 1, k, j + 1);
            xi[j] = in(i, k, j + 1);
            yr[j] = out(at - 1, j + 1, k);
            yi[j] = out(at, j + 1, k);
          } else {
            xr[j] = in(at - 1, j + 1, k);
            xi[j] = in(at, j + 1, k);
            yr[j] = out(i - 1, k, j + 1);
            yi[j] = out(i, k, j + 1);
          }
        }
        each_sequence<T>(m, [=]<class U>(idx s) FFT_INLINE {
          cpx<U> x[p], y[p];
          if constexpr (fwd) {
            get(x[0].re, xr[0] + s);
            get(x[0].im, xi[0] + s);
            for (int j = 1; j < p; ++j) {
              U ar, ai;
              get(ar, xr[j] + s);
              get(ai, xi[j] + s);
              fft_radix::twiddle_conjugate(x[j], c[j], sn[j], ar, ai);
            }
            r.forward(x, y);
            for (int j = 0; j < p; ++j) {
              put(yr[j] + s, y[j].re);
              put(yi[j] + s, y[j].im);
            }
          } else {
            for (int j = 0; j < p; ++j) {
              get(x[j].re, xr[j] + s);
              get(x[j].im, xi[j] + s);
            }
            r.backward(x, y);
            put(yr[0] + s, y[0].re);
            put(yi[0] + s, y[0].im);
            for (int j = 1; j < p; ++j) {
              U br, bi;
              fft_radix::twiddle(br, bi, c[j], sn[j], y[j]);
              put(yr[j] + s, br);
              put(yi[j] + s, bi);
            }
          }
        });
      }
    }
  }

  if constexpr (R::even_d) {
    if (D % 2 == 0) {
      edge(D, 1, [&]<class U>(const U(&u)[p], U(&v)[p]) FFT_INLINE {
        if constexpr (fwd)
          r.forward_last(u, v);
        else
          r.backward_last(u, v);
      });
    }
  }
}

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
template <direction dir, class T>
FFT_INLINE inline void general_pass(idx m, idx D, idx p, idx L, double* a, idx mdim_a, double* b,
                                    idx mdim_b, const double* w) {
  constexpr bool fwd = dir == direction::forward;
  const double arg = (2.0 * transform_pi()) / static_cast<double>(p);
  const double dcp = rounded_cos(arg), dsp = rounded_sin(arg);
  const idx I = D * L;
  const idx ipph = (p + 1) / 2;
  // Slices of the straight shape (i, k, j) and, merged, (t, j) with
  // t = i + D(k-1); the packed shape (i, j, k).
  const view<double*> SA = rows_view(a, mdim_a, D, D * L), SB = rows_view(b, mdim_b, D, D * L);
  const view<double*> TA = rows_view(a, mdim_a, I, 0), TB = rows_view(b, mdim_b, I, 0);
  const view<double*> PA = rows_view(a, mdim_a, D, D * p), PB = rows_view(b, mdim_b, D, D * p);
  const auto two = [&](double* r1, double* r2, const double* x1, const double* x2, const auto& f)
                       FFT_INLINE {
                         each_sequence<T>(m, [=]<class U>(idx s) FFT_INLINE {
                           U u1, u2, v1, v2;
                           load(u1, x1 + s);
                           load(u2, x2 + s);
                           f(u1, u2, v1, v2);
                           store(r1 + s, v1);
                           store(r2 + s, v2);
                         });
                       };

  // For slice j, its partner jc, every k and odd i = 3 .. D: body(x, y,
  // cj, sj, cc, sc) with x the pairs (re, im) of slices j and jc at i-1, i
  // in the straight shape of a, y the pairs it leaves there in b, and the
  // twiddles of the two slices at i.
  const auto pair_slices = [=](idx j, const auto& body) FFT_INLINE {
    const idx jc = p + 2 - j;
    const double *wj = w + (j - 2) * D, *wc = w + (jc - 2) * D;
    for (idx k = 1; k <= L; ++k) {
      for (idx i = 3; i <= D; i += 2) {
        const double cj = wj[i - 3], sj = wj[i - 2], cc = wc[i - 3], sc = wc[i - 2];
        const double *arj = SA(i - 1, k, j), *aij = SA(i, k, j);
        const double *arc = SA(i - 1, k, jc), *aic = SA(i, k, jc);
        double *brj = SB(i - 1, k, j), *bij = SB(i, k, j);
        double *brc = SB(i - 1, k, jc), *bic = SB(i, k, jc);
        each_sequence<T>(m, [=]<class U>(idx s) FFT_INLINE {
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
  };

  // The p-point DFT, from the pairs in (from) into the pairs in (to), and
  // the zero-frequency term into slice 1 of acc (which holds slice 1 of the
  // input). (ar1, ai1) is the rotation by l - 1 steps of 2pi/p, (ar2, ai2)
  // its powers.
  const auto dft = [&](const view<double*>& from, const view<double*>& to, double* acc,
                       idx mdim_acc) FFT_INLINE {
    double ar1 = 1.0, ai1 = 0.0;
    for (idx l = 2; l <= ipph; ++l) {
      const idx lc = p + 2 - l;
      const double ar1h = dcp * ar1 - dsp * ai1;
      ai1 = dcp * ai1 + dsp * ar1;
      ar1 = ar1h;
      for (idx t = 1; t <= I; ++t) {
        double *hl = to(t, l, 1), *hlc = to(t, lc, 1);
        const double *c1 = from(t, 1, 1), *c2 = from(t, 2, 1), *cp = from(t, p, 1);
        each_sequence<T>(m, [=]<class U>(idx s) FFT_INLINE {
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
      for (idx j = 3; j <= ipph; ++j) {
        const idx jc = p + 2 - j;
        const double ar2h = dc2 * ar2 - ds2 * ai2;
        ai2 = dc2 * ai2 + ds2 * ar2;
        ar2 = ar2h;
        for (idx t = 1; t <= I; ++t) {
          double *hl = to(t, l, 1), *hlc = to(t, lc, 1);
          const double *cj = from(t, j, 1), *cjc = from(t, jc, 1);
          each_sequence<T>(m, [=]<class U>(idx s) FFT_INLINE {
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
    const view<double*> ACC = rows_view(acc, mdim_acc, I, 0);
    for (idx j = 2; j <= ipph; ++j) {
      for (idx t = 1; t <= I; ++t) {
        double* h1 = ACC(t, 1, 1);
        const double* cj = from(t, j, 1);
        each_sequence<T>(m, [=]<class U>(idx s) FFT_INLINE {
          U v, x;
          load(v, h1 + s);
          load(x, cj + s);
          v = v + x;
          store(h1 + s, v);
        });
      }
    }
  };

  if constexpr (fwd) {
    // Fold, a into b: slice 1 copied, the first element of each pair as
    // sum and difference, the others twiddled first.
    for (idx t = 1; t <= I; ++t)
      copy_row<T>(m, TA(t, 1, 1), TB(t, 1, 1));
    for (idx j = 2; j <= ipph; ++j) {
      const idx jc = p + 2 - j;
      for (idx k = 1; k <= L; ++k)
        two(SB(1, k, j), SB(1, k, jc), SA(1, k, j), SA(1, k, jc),
            [](const auto& xj, const auto& xc, auto& yj, auto& yc) FFT_INLINE {
              yj = xj + xc;
              yc = xc - xj;
            });
      pair_slices(j, [](const auto(&x)[2], auto(&y)[2], double cj, double sj, double cc, double sc)
                         FFT_INLINE {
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
    // The DFT, b into a; slice 1 of a still holds slice 1 of the input.
    dft(TB, TA, a, mdim_a);
    // Unfold, a into b, into the packed shape.
    for (idx k = 1; k <= L; ++k)
      for (idx i = 1; i <= D; ++i)
        copy_row<T>(m, SA(i, k, 1), PB(i, 1, k));
    for (idx j = 2; j <= ipph; ++j) {
      const idx jc = p + 2 - j;
      for (idx k = 1; k <= L; ++k) {
        copy_row<T>(m, SA(1, k, j), PB(D, 2 * j - 2, k));
        copy_row<T>(m, SA(1, k, jc), PB(1, 2 * j - 1, k));
      }
      for (idx k = 1; k <= L; ++k) {
        for (idx i = 3; i <= D; i += 2) {
          const idx ic = D + 2 - i;
          two(PB(i - 1, 2 * j - 1, k), PB(ic - 1, 2 * j - 2, k), SA(i - 1, k, j), SA(i - 1, k, jc),
              [](const auto& x, const auto& xc, auto& y, auto& yc) FFT_INLINE {
                y = x + xc;
                yc = x - xc;
              });
          two(PB(i, 2 * j - 1, k), PB(ic, 2 * j - 2, k), SA(i, k, j), SA(i, k, jc),
              [](const auto& x, const auto& xc, auto& y, auto& yc) FFT_INLINE {
                y = x + xc;
                yc = xc - x;
              });
        }
      }
    }
  } else {
    // Unfold, a into b: slice 1 copied, the packed pairs into sums and
    // differences, the first elements doubled.
    for (idx k = 1; k <= L; ++k)
      for (idx i = 1; i <= D; ++i)
        copy_row<T>(m, PA(i, 1, k), SB(i, k, 1));
    for (idx j = 2; j <= ipph; ++j) {
      const idx jc = p + 2 - j;
      for (idx k = 1; k <= L; ++k)
        two(SB(1, k, j), SB(1, k, jc), PA(D, 2 * j - 2, k), PA(1, 2 * j - 1, k),
            [](const auto& xd, const auto& x1, auto& yj, auto& yc) FFT_INLINE {
              yj = xd + xd;
              yc = x1 + x1;
            });
      for (idx k = 1; k <= L; ++k) {
        for (idx i = 3; i <= D; i += 2) {
          const idx ic = D + 2 - i;
          two(SB(i - 1, k, j), SB(i - 1, k, jc), PA(i - 1, 2 * j - 1, k), PA(ic - 1, 2 * j - 2, k),
              [](const auto& x, const auto& xc, auto& y, auto& yc) FFT_INLINE {
                y = x + xc;
                yc = x - xc;
              });
          two(SB(i, k, j), SB(i, k, jc), PA(i, 2 * j - 1, k), PA(ic, 2 * j - 2, k),
              [](const auto& x, const auto& xc, auto& y, auto& yc) FFT_INLINE {
                y = x - xc;
                yc = x + xc;
              });
        }
      }
    }
    // The inverse DFT, b into a; slice 1 of b collects the zero frequency.
    dft(TB, TA, b, mdim_b);
    // Fold back, a into b, each slice of i >= 3 rotated by its twiddle.
    for (idx j = 2; j <= ipph; ++j) {
      const idx jc = p + 2 - j;
      for (idx k = 1; k <= L; ++k)
        two(SB(1, k, j), SB(1, k, jc), SA(1, k, j), SA(1, k, jc),
            [](const auto& xj, const auto& xc, auto& yj, auto& yc) FFT_INLINE {
              yj = xj - xc;
              yc = xj + xc;
            });
      pair_slices(j, [](const auto(&x)[2], auto(&y)[2], double cj, double sj, double cc, double sc)
                         FFT_INLINE {
                           using U = decltype(x[0].re);
                           const cpx<U> dj{x[0].re - x[1].im, x[0].im + x[1].re};
                           const cpx<U> dc{x[0].re + x[1].im, x[0].im - x[1].re};
                           fft_radix::twiddle(y[0].re, y[0].im, cj, sj, dj);
                           fft_radix::twiddle(y[1].re, y[1].im, cc, sc, dc);
                         });
    }
  }
}

// One pass of radix p (2, 3, 4, 5 or odd p >= 7) in direction dir, from a
// into b, in the given form (radix_pass; four_lanes for radix 4 only, and
// the general pass only plain).
template <direction dir, class T, pass_form form = pass_form{}>
FFT_INLINE inline void pass(idx p, idx m, idx D, idx L, double* a, idx mdim_a, double* b,
                            idx mdim_b, const twiddles& tw, double scale = 1.0) {
  const auto run = [&](const auto& r) FFT_INLINE {
    radix_pass<dir, T, form>(r, m, D, L, a, mdim_a, b, mdim_b, tw, scale);
  };
  if constexpr (form.four_lanes) {
    return run(fft_radix::radix<4>{});
  } else {
    switch (p) {
      case 2:
        return run(fft_radix::radix<2>{});
      case 3:
        return run(fft_radix::radix<3>{});
      case 4:
        return run(fft_radix::radix<4>{});
      case 5:
        return run(fft_radix::radix<5>{});
      default:
        // The driver gives the forms to the radix passes only.
        if constexpr (form.halves || form.scaled)
          __builtin_trap();
        else
          general_pass<dir, T>(m, D, p, L, a, mdim_a, b, mdim_b, tw.w[0]);
    }
  }
}

}  // namespace fft_passes
