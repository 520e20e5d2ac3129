// Sine and cosine rounded once: reduction by pi/2 and Taylor series, both
// carried in double-double (a value hi + lo with |lo| <= ulp(hi)/2).
#include "transforms/rounded_trig.h"

#include <limits>

#include "transforms/unrounded_trig.h"

namespace {

using dd = rounded_trig::double_double;

// s + e = a + b exactly (Knuth).
dd two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// s + e = a + b exactly when |a| >= |b| (Dekker).
dd quick_sum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// a = hi + lo with at most 26 significant bits in each (Veltkamp).
dd split(double a) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  const double hi = c - (c - a);
  return {hi, a - hi};
}

// p + e = a * b exactly (Dekker): the four partial products of the halves
// are exact, so no fused multiply-add is needed.
dd two_prod(double a, double b) {
  const double p = a * b;
  const dd x = split(a);
  const dd y = split(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

dd add(dd a, dd b) {
  const dd s = two_sum(a.hi, b.hi);
  const dd t = two_sum(a.lo, b.lo);
  const dd u = quick_sum(s.hi, s.lo + t.hi);
  return quick_sum(u.hi, u.lo + t.lo);
}

dd mul(dd a, dd b) {
  const dd p = two_prod(a.hi, b.hi);
  return quick_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

dd neg(dd a) {
  return {-a.hi, -a.lo};
}

constexpr double max_argument = 4.0;
constexpr double two_over_pi = 0x1.45f306dc9c883p-1;

// pi/2 = pio2[0] + pio2[1] + pio2[2] + pio2[3] to within 2^-214. The first
// three words carry at most 51 significant bits, so k * word is exact for
// the quadrants k <= 3 of the range.
constexpr double pio2[4] = {0x1.921fb54442d18p+0, 0x1.1a62633145c08p-54, -0x1.1f1976b7ed8fcp-106,
                            0x1.14cf98e804178p-160};

// 1/i! for i = 0 .. 29 as double-doubles.
constexpr dd inv_factorial[30] = {
    {0x1p+0, 0.0},
    {0x1p+0, 0.0},
    {0x1p-1, 0.0},
    {0x1.5555555555555p-3, 0x1.5555555555555p-57},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {0x1.6c16c16c16c17p-10, -0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-73},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},
    {0x1.27e4fb7789f5cp-22, 0x1.cbbc05b4fa99ap-76},
    {0x1.ae64567f544e4p-26, -0x1.c062e06d1f209p-80},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {0x1.93974a8c07c9dp-37, 0x1.05d6f8a2efd1fp-92},
    {0x1.ae7f3e733b81fp-41, 0x1.1d8656b0ee8cbp-97},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},
    {0x1.6827863b97d97p-53, 0x1.eec01221a8b0bp-107},
    {0x1.2f49b46814157p-57, 0x1.2650f61dbdcb4p-112},
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},
    {0x1.0ce396db7f853p-70, -0x1.aebcdbd20331cp-124},
    {0x1.761b41316381ap-75, -0x1.3423c7d91404fp-130},
    {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135},
    {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139},
    {0x1.88e85fc6a4e5ap-89, -0x1.71c37ebd16540p-143},
    {0x1.d1ab1c2dccea3p-94, 0x1.054d0c78aea14p-149},
    {0x1.0a18a2635085dp-98, 0x1.b9e2e28e1aa54p-153},
    {0x1.259f98b4358adp-103, 0x1.eaf8c39dd9bc5p-157},
};

// sum_{j=0..14} (-1)^j z^j / (2j + o)!, the series of sin(r)/r for o = 1
// and of cos(r) for o = 0, with z = r^2 <= (pi/4)^2 + a little. The terms
// left out stay below 2^-117 of the sum. Terms from j = 9 on stay below
// 2^-55 of the sum, so plain doubles carry them; the rest goes in
// double-double.
dd series(dd z, int o) {
  double tail = 0.0;
  for (int j = 14; j >= 9; --j) {
    const double c = inv_factorial[2 * j + o].hi;
    tail = (j % 2 == 0 ? c : -c) + z.hi * tail;
  }
  dd sum{tail, 0.0};
  for (int j = 8; j >= 0; --j) {
    const dd c = inv_factorial[2 * j + o];
    sum = add(j % 2 == 0 ? c : neg(c), mul(z, sum));
  }
  return sum;
}

// x >= 0 within the range as x = k pi/2 + r, |r| <= pi/4 + a little.
// Subtracting the words one by one with exact sums leaves r to about 2^-150
// in absolute terms, which is enough for the closest a double of the range
// comes to a multiple of pi/2 (about 2^-54, at the double nearest pi/2).
int reduce(double x, dd& r) {
  const int k = static_cast<int>(x * two_over_pi + 0.5);
  if (k == 0) {
    r = {x, 0.0};
    return 0;
  }
  double hi = x;
  double lo = 0.0;
  for (double word : pio2) {
    const dd s = two_sum(hi, -(k * word));
    hi = s.hi;
    lo += s.lo;
  }
  r = quick_sum(hi, lo);
  return k;
}

dd sin_reduced(dd r) {
  return mul(r, series(mul(r, r), 1));
}
dd cos_reduced(dd r) {
  return series(mul(r, r), 0);
}

}  // namespace

dd rounded_trig::unrounded_sin(double x) {
  dd r;
  const int k = reduce(x < 0.0 ? -x : x, r);
  // sin(k pi/2 + r) for k = 0, 1, 2, 3: sin r, cos r, -sin r, -cos r.
  dd v = k % 2 == 0 ? sin_reduced(r) : cos_reduced(r);
  if (k >= 2)
    v = neg(v);
  if (x < 0.0)
    v = neg(v);
  return v;
}

dd rounded_trig::unrounded_cos(double x) {
  dd r;
  const int k = reduce(x < 0.0 ? -x : x, r);
  // cos(k pi/2 + r) for k = 0, 1, 2, 3: cos r, -sin r, -cos r, sin r.
  dd v = k % 2 == 0 ? cos_reduced(r) : sin_reduced(r);
  if (k == 1 || k == 2)
    v = neg(v);
  return v;
}

double rounded_sin(double x) {
  const double ax = x < 0.0 ? -x : x;
  if (!(ax <= max_argument))
    return std::numeric_limits<double>::quiet_NaN();
  if (x == 0.0)
    return x;
  const dd v = rounded_trig::unrounded_sin(x);
  return v.hi + v.lo;
}

double rounded_cos(double x) {
  const double ax = x < 0.0 ? -x : x;
  if (!(ax <= max_argument))
    return std::numeric_limits<double>::quiet_NaN();
  const dd v = rounded_trig::unrounded_cos(x);
  return v.hi + v.lo;
}
