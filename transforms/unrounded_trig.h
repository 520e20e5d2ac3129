// The double-double values that rounded_sin and rounded_cos round once to
// double (rounded_trig.h), for the tests that check their accuracy against
// a wider reference rather than only the rounding. Not part of the
// transforms' interface.
#pragma once

namespace rounded_trig {

// hi + lo, with |lo| <= ulp(hi)/2.
struct double_double {
  double hi, lo;
};

// sin x and cos x before the rounding, for 0 < |x| <= 4 (sine) and
// |x| <= 4 (cosine): rounded_sin(x) is hi + lo of the first, rounded_cos(x)
// of the second, rounded to double by that one addition.
double_double unrounded_sin(double x);
double_double unrounded_cos(double x);

}  // namespace rounded_trig
