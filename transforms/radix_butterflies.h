// The butterflies of the real FFT's passes of radix 2, 3, 4 and 5, forward
// and backward: the mathematics of each pass and nothing else. Each works on
// values of an element type T (a double, or a vector of doubles whose lanes
// are independent sequences or groups) and is the only place its formulas
// are written; the loops that feed them are in radix_passes.h.
//
// A pass of radix p sees, for each group, p input slices and writes p output
// slices. Each radix gives three butterflies per direction:
//   first     the first element of each slice (i = 1): p real values;
//   (middle)  the complex pair (re, im) at inner index i - 1, i for odd
//             i = 3 .. D, paired with its mirror ic = D + 2 - i: p pairs;
//   last      for even D (radix 2 and 4 only), the element i = D: p reals.
// Forward, input slice j is read at i and output slice j is written at i
// when j is odd and at the mirror when j is even; backward, the other way
// round. In the middle butterflies x[0] is slice 1 and, forward, x[j] is
// slice j + 1 already multiplied by the conjugate twiddle; backward, y[j]
// for j >= 1 is still to be multiplied by the twiddle. The loops do those
// products (twiddle_conjugate, twiddle below), the same for every radix.
//
// Every formula is evaluated in the order written: the order of the
// operations on each value is what fixes its bits.
#pragma once

#include <cmath>

#include "transforms/vector_types.h"

namespace fft_radix {

template <class T>
struct cpx {
  T re, im;
};

// (c ar + s ai, c ai - s ar): the pair (ar, ai) times the conjugate of the
// twiddle (c, s).
template <class T, class C>
FFT_INLINE inline void twiddle_conjugate(cpx<T>& d, const C& c, const C& s, const T& ar,
                                         const T& ai) {
  d.re = c * ar + s * ai;
  d.im = c * ai - s * ar;
}

// (c dr - s di, c di + s dr): the pair times the twiddle (c, s).
template <class T, class C>
FFT_INLINE inline void twiddle(T& br, T& bi, const C& c, const C& s, const cpx<T>& d) {
  br = c * d.re - s * d.im;
  bi = c * d.im + s * d.re;
}

// Constants of the radix-3 and radix-5 butterflies, from the angle
// a = 2pi/3 or 2pi/5 rounded to double: cos a, sin a and, for radix 5,
// cos 2a, sin 2a. Computed on first use and kept.
struct radix3_constants {
  double taur, taui;
};
struct radix5_constants {
  double tr11, ti11, tr12, ti12;
};
const radix3_constants& radix3_angles();
const radix5_constants& radix5_angles();

template <int p>
struct radix;

template <>
struct radix<2> {
  static constexpr int p = 2;
  static constexpr bool even_d = true;

  template <class T>
  FFT_INLINE void forward_first(const T (&a)[2], T (&b)[2]) const {
    b[0] = a[0] + a[1];
    b[1] = a[0] - a[1];
  }
  template <class T>
  FFT_INLINE void forward(const cpx<T> (&x)[2], cpx<T> (&y)[2]) const {
    y[0].re = x[0].re + x[1].re;
    y[0].im = x[0].im + x[1].im;
    y[1].re = x[0].re - x[1].re;
    y[1].im = x[1].im - x[0].im;
  }
  template <class T>
  FFT_INLINE void forward_last(const T (&a)[2], T (&b)[2]) const {
    b[0] = a[0];
    b[1] = -a[1];
  }

  template <class T>
  FFT_INLINE void backward_first(const T (&a)[2], T (&b)[2]) const {
    b[0] = a[0] + a[1];
    b[1] = a[0] - a[1];
  }
  template <class T>
  FFT_INLINE void backward(const cpx<T> (&x)[2], cpx<T> (&y)[2]) const {
    y[0].re = x[0].re + x[1].re;
    y[1].re = x[0].re - x[1].re;
    y[0].im = x[0].im - x[1].im;
    y[1].im = x[0].im + x[1].im;
  }
  template <class T>
  FFT_INLINE void backward_last(const T (&a)[2], T (&b)[2]) const {
    b[0] = a[0] + a[0];
    b[1] = -(a[1] + a[1]);
  }
};

template <>
struct radix<3> {
  static constexpr int p = 3;
  static constexpr bool even_d = false;
  double taur, taui;
  radix() : taur(radix3_angles().taur), taui(radix3_angles().taui) {}

  template <class T>
  FFT_INLINE void forward_first(const T (&a)[3], T (&b)[3]) const {
    const T cr2 = a[1] + a[2];
    b[0] = a[0] + cr2;
    b[1] = a[0] + taur * cr2;
    b[2] = taui * (a[2] - a[1]);
  }
  template <class T>
  FFT_INLINE void forward(const cpx<T> (&x)[3], cpx<T> (&y)[3]) const {
    const T cr2 = x[1].re + x[2].re;
    const T ci2 = x[1].im + x[2].im;
    y[0].re = x[0].re + cr2;
    y[0].im = x[0].im + ci2;
    const T tr2 = x[0].re + taur * cr2;
    const T ti2 = x[0].im + taur * ci2;
    const T tr3 = taui * (x[1].im - x[2].im);
    const T ti3 = taui * (x[2].re - x[1].re);
    y[2].re = tr2 + tr3;
    y[1].re = tr2 - tr3;
    y[2].im = ti2 + ti3;
    y[1].im = ti3 - ti2;
  }

  template <class T>
  FFT_INLINE void backward_first(const T (&a)[3], T (&b)[3]) const {
    const T tr2 = a[1] + a[1];
    const T cr2 = a[0] + taur * tr2;
    b[0] = a[0] + tr2;
    const T ci3 = taui * (a[2] + a[2]);
    b[1] = cr2 - ci3;
    b[2] = cr2 + ci3;
  }
  template <class T>
  FFT_INLINE void backward(const cpx<T> (&x)[3], cpx<T> (&y)[3]) const {
    const T tr2 = x[2].re + x[1].re;
    const T cr2 = x[0].re + taur * tr2;
    y[0].re = x[0].re + tr2;
    const T ti2 = x[2].im - x[1].im;
    const T ci2 = x[0].im + taur * ti2;
    y[0].im = x[0].im + ti2;
    const T cr3 = taui * (x[2].re - x[1].re);
    const T ci3 = taui * (x[2].im + x[1].im);
    y[1].re = cr2 - ci3;
    y[1].im = ci2 + cr3;
    y[2].re = cr2 + ci3;
    y[2].im = ci2 - cr3;
  }
};

template <>
struct radix<4> {
  static constexpr int p = 4;
  static constexpr bool even_d = true;

  template <class T>
  FFT_INLINE void forward_first(const T (&a)[4], T (&b)[4]) const {
    const T tr1 = a[1] + a[3];
    const T tr2 = a[0] + a[2];
    b[0] = tr1 + tr2;
    b[3] = tr2 - tr1;
    b[1] = a[0] - a[2];
    b[2] = a[3] - a[1];
  }
  template <class T>
  FFT_INLINE void forward(const cpx<T> (&x)[4], cpx<T> (&y)[4]) const {
    const T tr1 = x[1].re + x[3].re;
    const T tr4 = x[3].re - x[1].re;
    const T ti1 = x[1].im + x[3].im;
    const T ti4 = x[1].im - x[3].im;
    const T ti2 = x[0].im + x[2].im;
    const T ti3 = x[0].im - x[2].im;
    const T tr2 = x[0].re + x[2].re;
    const T tr3 = x[0].re - x[2].re;
    y[0].re = tr1 + tr2;
    y[3].re = tr2 - tr1;
    y[0].im = ti1 + ti2;
    y[3].im = ti1 - ti2;
    y[2].re = ti4 + tr3;
    y[1].re = tr3 - ti4;
    y[2].im = tr4 + ti3;
    y[1].im = tr4 - ti3;
  }
  // h = sqrt(2)/2: the element D of each slice sits at the angle pi/4.
  template <class T>
  FFT_INLINE void forward_last(const T (&a)[4], T (&b)[4]) const {
    const double h = std::sqrt(2.0) / 2.0;
    const T ti1 = -h * (a[1] + a[3]);
    const T tr1 = h * (a[1] - a[3]);
    b[0] = tr1 + a[0];
    b[2] = a[0] - tr1;
    b[1] = ti1 - a[2];
    b[3] = ti1 + a[2];
  }

  template <class T>
  FFT_INLINE void backward_first(const T (&a)[4], T (&b)[4]) const {
    const T tr1 = a[0] - a[3];
    const T tr2 = a[0] + a[3];
    const T tr3 = a[1] + a[1];
    const T tr4 = a[2] + a[2];
    b[0] = tr2 + tr3;
    b[1] = tr1 - tr4;
    b[2] = tr2 - tr3;
    b[3] = tr1 + tr4;
  }
  template <class T>
  FFT_INLINE void backward(const cpx<T> (&x)[4], cpx<T> (&y)[4]) const {
    const T ti1 = x[0].im + x[3].im;
    const T ti2 = x[0].im - x[3].im;
    const T ti3 = x[2].im - x[1].im;
    const T tr4 = x[2].im + x[1].im;
    const T tr1 = x[0].re - x[3].re;
    const T tr2 = x[0].re + x[3].re;
    const T ti4 = x[2].re - x[1].re;
    const T tr3 = x[2].re + x[1].re;
    y[0].re = tr2 + tr3;
    y[0].im = ti2 + ti3;
    y[1].re = tr1 - tr4;
    y[1].im = ti1 + ti4;
    y[2].re = tr2 - tr3;
    y[2].im = ti2 - ti3;
    y[3].re = tr1 + tr4;
    y[3].im = ti1 - ti4;
  }
  // r2 = sqrt(2), undoing the factor h of the forward element D.
  template <class T>
  FFT_INLINE void backward_last(const T (&a)[4], T (&b)[4]) const {
    const double r2 = std::sqrt(2.0);
    const T ti1 = a[1] + a[3];
    const T ti2 = a[3] - a[1];
    const T tr1 = a[0] - a[2];
    const T tr2 = a[0] + a[2];
    b[0] = tr2 + tr2;
    b[1] = r2 * (tr1 - ti1);
    b[2] = ti2 + ti2;
    b[3] = -r2 * (tr1 + ti1);
  }
};

template <>
struct radix<5> {
  static constexpr int p = 5;
  static constexpr bool even_d = false;
  double tr11, ti11, tr12, ti12;
  radix()
      : tr11(radix5_angles().tr11),
        ti11(radix5_angles().ti11),
        tr12(radix5_angles().tr12),
        ti12(radix5_angles().ti12) {}

  template <class T>
  FFT_INLINE void forward_first(const T (&a)[5], T (&b)[5]) const {
    const T cr2 = a[4] + a[1];
    const T ci5 = a[4] - a[1];
    const T cr3 = a[3] + a[2];
    const T ci4 = a[3] - a[2];
    b[0] = a[0] + cr2 + cr3;
    b[1] = a[0] + tr11 * cr2 + tr12 * cr3;
    b[2] = ti11 * ci5 + ti12 * ci4;
    b[3] = a[0] + tr12 * cr2 + tr11 * cr3;
    b[4] = ti12 * ci5 - ti11 * ci4;
  }
  template <class T>
  FFT_INLINE void forward(const cpx<T> (&x)[5], cpx<T> (&y)[5]) const {
    const T cr2 = x[1].re + x[4].re;
    const T ci5 = x[4].re - x[1].re;
    const T cr5 = x[1].im - x[4].im;
    const T ci2 = x[1].im + x[4].im;
    const T cr3 = x[2].re + x[3].re;
    const T ci4 = x[3].re - x[2].re;
    const T cr4 = x[2].im - x[3].im;
    const T ci3 = x[2].im + x[3].im;
    y[0].re = x[0].re + cr2 + cr3;
    y[0].im = x[0].im + ci2 + ci3;
    const T tr2 = x[0].re + tr11 * cr2 + tr12 * cr3;
    const T ti2 = x[0].im + tr11 * ci2 + tr12 * ci3;
    const T tr3 = x[0].re + tr12 * cr2 + tr11 * cr3;
    const T ti3 = x[0].im + tr12 * ci2 + tr11 * ci3;
    const T tr5 = ti11 * cr5 + ti12 * cr4;
    const T ti5 = ti11 * ci5 + ti12 * ci4;
    const T tr4 = ti12 * cr5 - ti11 * cr4;
    const T ti4 = ti12 * ci5 - ti11 * ci4;
    y[2].re = tr2 + tr5;
    y[1].re = tr2 - tr5;
    y[2].im = ti2 + ti5;
    y[1].im = ti5 - ti2;
    y[4].re = tr3 + tr4;
    y[3].re = tr3 - tr4;
    y[4].im = ti3 + ti4;
    y[3].im = ti4 - ti3;
  }

  template <class T>
  FFT_INLINE void backward_first(const T (&a)[5], T (&b)[5]) const {
    const T ti5 = a[2] + a[2];
    const T ti4 = a[4] + a[4];
    const T tr2 = a[1] + a[1];
    const T tr3 = a[3] + a[3];
    b[0] = a[0] + tr2 + tr3;
    const T cr2 = a[0] + tr11 * tr2 + tr12 * tr3;
    const T cr3 = a[0] + tr12 * tr2 + tr11 * tr3;
    const T ci5 = ti11 * ti5 + ti12 * ti4;
    const T ci4 = ti12 * ti5 - ti11 * ti4;
    b[1] = cr2 - ci5;
    b[2] = cr3 - ci4;
    b[3] = cr3 + ci4;
    b[4] = cr2 + ci5;
  }
  template <class T>
  FFT_INLINE void backward(const cpx<T> (&x)[5], cpx<T> (&y)[5]) const {
    const T ti5 = x[2].im + x[1].im;
    const T ti2 = x[2].im - x[1].im;
    const T ti4 = x[4].im + x[3].im;
    const T ti3 = x[4].im - x[3].im;
    const T tr5 = x[2].re - x[1].re;
    const T tr2 = x[2].re + x[1].re;
    const T tr4 = x[4].re - x[3].re;
    const T tr3 = x[4].re + x[3].re;
    y[0].re = x[0].re + tr2 + tr3;
    y[0].im = x[0].im + ti2 + ti3;
    const T cr2 = x[0].re + tr11 * tr2 + tr12 * tr3;
    const T ci2 = x[0].im + tr11 * ti2 + tr12 * ti3;
    const T cr3 = x[0].re + tr12 * tr2 + tr11 * tr3;
    const T ci3 = x[0].im + tr12 * ti2 + tr11 * ti3;
    const T cr5 = ti11 * tr5 + ti12 * tr4;
    const T ci5 = ti11 * ti5 + ti12 * ti4;
    const T cr4 = ti12 * tr5 - ti11 * tr4;
    const T ci4 = ti12 * ti5 - ti11 * ti4;
    y[1].re = cr2 - ci5;
    y[1].im = ci2 + cr5;
    y[2].re = cr3 - ci4;
    y[2].im = ci3 + cr4;
    y[3].re = cr3 + ci4;
    y[3].im = ci3 - cr4;
    y[4].re = cr2 + ci5;
    y[4].im = ci2 - cr5;
  }
};

}  // namespace fft_radix
