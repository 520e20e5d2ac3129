// rounded_sin and rounded_cos against MPFR's correctly rounded sine and
// cosine: every angle the set-up routines form for every length up to
// 10,000, formed here in double the way they form it, a few million random
// arguments of the range, and arguments whose sine or cosine lies next to a
// halfway point between two doubles. The double-double values behind them
// against MPFR at 256 bits: their error, and the bias a shortened series
// would leave.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "transforms/real_fft.h"
#include "transforms/rounded_trig.h"
#include "transforms/unrounded_trig.h"

namespace {

constexpr std::int32_t max_length = 10000;

// MPFR's sine and cosine of a double, rounded to nearest double. The
// results never fall below the normal range, where a second rounding could
// creep in.
class reference {
 public:
  reference() { mpfr_inits2(53, x_, s_, c_, static_cast<mpfr_ptr>(nullptr)); }
  ~reference() { mpfr_clears(x_, s_, c_, static_cast<mpfr_ptr>(nullptr)); }
  reference(const reference&) = delete;
  reference& operator=(const reference&) = delete;

  void sin_cos(double a, double& s, double& c) {
    mpfr_set_d(x_, a, MPFR_RNDN);
    mpfr_sin_cos(s_, c_, x_, MPFR_RNDN);
    s = mpfr_get_d(s_, MPFR_RNDN);
    c = mpfr_get_d(c_, MPFR_RNDN);
  }
  double sin(double a) {
    mpfr_set_d(x_, a, MPFR_RNDN);
    mpfr_sin(s_, x_, MPFR_RNDN);
    return mpfr_get_d(s_, MPFR_RNDN);
  }
  double cos(double a) {
    mpfr_set_d(x_, a, MPFR_RNDN);
    mpfr_cos(c_, x_, MPFR_RNDN);
    return mpfr_get_d(c_, MPFR_RNDN);
  }

 private:
  mpfr_t x_, s_, c_;
};

bool same_bits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Compares results with the reference and reports the first few misses.
class checker {
 public:
  ~checker() {
    EXPECT_EQ(misrounded_, 0) << "of " << checked_ << " results";
    std::printf("checked %lld results\n", static_cast<long long>(checked_));
  }
  void sin(double a) { expect(a, rounded_sin(a), ref_.sin(a), "sin"); }
  void cos(double a) { expect(a, rounded_cos(a), ref_.cos(a), "cos"); }
  void sin_cos(double a) {
    double s, c;
    ref_.sin_cos(a, s, c);
    expect(a, rounded_sin(a), s, "sin");
    expect(a, rounded_cos(a), c, "cos");
  }

 private:
  void expect(double a, double got, double want, const char* name) {
    ++checked_;
    if (same_bits(got, want))
      return;
    if (++misrounded_ <= 10)
      ADD_FAILURE() << name << "(" << std::hexfloat << a << ") gave " << got << ", not " << want;
  }
  reference ref_;
  std::int64_t checked_ = 0;
  std::int64_t misrounded_ = 0;
};

// The factors of n in the order of the real FFT table: a 2 if n holds an odd
// power of two, then the 4s, then the odd factors in increasing order.
std::vector<std::int32_t> fft_factors(std::int32_t n) {
  std::vector<std::int32_t> f;
  std::int32_t rest = n;
  std::int32_t fours = 0;
  while (rest % 4 == 0) {
    rest /= 4;
    ++fours;
  }
  if (rest % 2 == 0) {
    rest /= 2;
    f.push_back(2);
  }
  f.insert(f.end(), fours, 4);
  for (std::int32_t p = 3; rest > 1; p += 2)
    while (rest % p == 0) {
      rest /= p;
      f.push_back(p);
    }
  return f;
}

// Runs of lengths [first, last], cut so that each holds about the same
// number of angles and the parts run side by side under CTest.
struct run {
  std::int32_t first, last;
};

std::string run_name(const testing::TestParamInfo<run>& info) {
  std::string name = "n";
  name += std::to_string(info.param.first);
  name += "to";
  name += std::to_string(info.param.last);
  return name;
}

void PrintTo(const run& r, std::ostream* os) {
  *os << "lengths " << r.first << " to " << r.last;
}

// Twiddle angles of the real FFT table for every length up to 10,001 (the
// sine table's FFT of length n+1): theta = counter * a, a = (q L) * h,
// h = 2pi/n, each rounded as the set-up rounds it.
class FftTwiddleAngles : public testing::TestWithParam<run> {};

TEST_P(FftTwiddleAngles, AreCorrectlyRounded) {
  checker check;
  const double h_num = 2.0 * transform_pi();
  for (std::int32_t n = GetParam().first; n <= GetParam().last; ++n) {
    const std::vector<std::int32_t> f = fft_factors(n);
    const double h = h_num / n;
    std::int32_t L = 1;
    for (std::size_t k = 0; k + 1 < f.size(); ++k) {
      const std::int32_t p = f[k];
      const std::int32_t D = n / (L * p);
      for (std::int32_t q = 1; q <= p - 1; ++q) {
        const double a = static_cast<double>(q * L) * h;
        double counter = 0.0;
        for (std::int32_t u = 1; u <= (D - 1) / 2; ++u) {
          counter += 1.0;
          check.sin_cos(counter * a);
        }
      }
      L *= p;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, FftTwiddleAngles,
                         testing::Values(run{2, 5000}, run{5001, 7071}, run{7072, 8660},
                                         run{8661, max_length + 1}),
                         run_name);

// The constants of the radix-3, radix-5 and general odd-radix passes: 2pi/3,
// 2pi/5 and twice it, 2pi/p for every odd p up to 10,001.
TEST(PassAngles, AreCorrectlyRounded) {
  checker check;
  const double two_pi = 2.0 * transform_pi();
  const double a5 = two_pi / 5.0;
  check.sin_cos(two_pi / 3.0);
  check.sin_cos(a5);
  check.sin_cos(2.0 * a5);
  for (std::int32_t p = 7; p <= max_length + 1; p += 2)
    check.sin_cos(two_pi / static_cast<double>(p));
}

// Cosine table of length n: sin and cos of counter * pi/(n-1) for counters
// 1 .. n/2 - 1. Lengths up to 10,002 also hold every angle of the sine table
// of length n-2 (counter * pi/(n-1), counters 1 .. (n-2)/2), and lengths
// 2n+1 every angle of the quarter-wave table of length n but its last
// (counter * (pi/2)/n, which equals counter * pi/(2n)).
class CosineTableAngles : public testing::TestWithParam<run> {};

TEST_P(CosineTableAngles, AreCorrectlyRounded) {
  checker check;
  for (std::int32_t n = GetParam().first; n <= GetParam().last; ++n) {
    const double dt = transform_pi() / static_cast<double>(n - 1);
    double counter = 0.0;
    for (std::int32_t k = 2; k <= n / 2; ++k) {
      counter += 1.0;
      check.sin_cos(counter * dt);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, CosineTableAngles,
                         testing::Values(run{4, 5000}, run{5001, 7071}, run{7072, 8660},
                                         run{8661, max_length + 2}),
                         run_name);

// The same angles as the sine table forms them, which is how the cosine
// table's check above covers it.
TEST(SineTableAngles, AreThoseOfTheCosineTableTwoLonger) {
  for (std::int32_t n : {2, 3, 255, 256, 4097, max_length}) {
    const double sine_dt = transform_pi() / static_cast<double>(n + 1);
    const double cosine_dt = transform_pi() / static_cast<double>((n + 2) - 1);
    EXPECT_TRUE(same_bits(sine_dt, cosine_dt)) << n;
    EXPECT_EQ(n / 2, (n + 2) / 2 - 1) << n;
  }
}

// Quarter-wave table of length n: cos of counter * ((pi/2)/n) for counters
// 1 .. n. Up to length 5,000 the cosine tables of length 2n+1 hold all but
// the last angle; above it every angle is checked here.
class QuarterWaveAngles : public testing::TestWithParam<run> {};

TEST_P(QuarterWaveAngles, AreCorrectlyRounded) {
  checker check;
  for (std::int32_t n = GetParam().first; n <= GetParam().last; ++n) {
    const double dt = (transform_pi() * 0.5) / static_cast<double>(n);
    ASSERT_TRUE(n > 5000 || same_bits(dt, transform_pi() / static_cast<double>(2 * n))) << n;
    double counter = 0.0;
    for (std::int32_t k = 1; k <= n; ++k) {
      counter += 1.0;
      if (n > 5000 || k == n)
        check.cos(counter * dt);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, QuarterWaveAngles,
                         testing::Values(run{1, 6614}, run{6615, 7906}, run{7907, 9014},
                                         run{9015, max_length}),
                         run_name);

// The preconditioner's eigenvalues: sin of ((i pi)/nx)/2 for i = 0 .. nx,
// every grid the run's arrays hold (nx below 1600).
TEST(PreconditionerAngles, AreCorrectlyRounded) {
  checker check;
  for (std::int32_t nx = 2; nx < 1600; ++nx)
    for (std::int32_t i = 0; i <= nx; ++i)
      check.sin(((static_cast<double>(i) * transform_pi()) / static_cast<double>(nx)) / 2.0);
}

// Random arguments, fixed seeds: uniform over the range, and of uniformly
// drawn exponent down to the least normal double.
TEST(RandomArguments, UniformOverTheRange) {
  checker check;
  std::mt19937_64 gen(20240612);
  std::uniform_real_distribution<double> x(-4.0, 4.0);
  for (int i = 0; i < 1500000; ++i)
    check.sin_cos(x(gen));
}

TEST(RandomArguments, EveryScaleOfTheRange) {
  checker check;
  std::mt19937_64 gen(7);
  std::uniform_int_distribution<int> exponent(-1022, 1);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  for (int i = 0; i < 1000000; ++i) {
    const double a = std::ldexp(mantissa(gen), exponent(gen));
    check.sin_cos(i % 2 == 0 ? a : -a);
  }
}

// Where the reduction cancels most: the doubles next to the multiples of
// pi/2 within the range, and the ends of the range.
TEST(EdgeArguments, NearMultiplesOfHalfPiAndTheEnds) {
  checker check;
  constexpr double pi = std::numbers::pi;
  for (double centre : {pi / 2, pi, 0.0, 4.0, -pi / 2, -pi, pi / 4, 3.0 * (pi / 4)}) {
    double up = centre, down = centre;
    for (int step = 0; step < 2000; ++step) {
      if (std::fabs(up) <= 4.0)
        check.sin_cos(up);
      if (std::fabs(down) <= 4.0)
        check.sin_cos(down);
      up = std::nextafter(up, 8.0);
      down = std::nextafter(down, -8.0);
    }
  }
}

TEST(EdgeArguments, ZerosKeepTheirSign) {
  EXPECT_TRUE(same_bits(rounded_sin(0.0), 0.0));
  EXPECT_TRUE(same_bits(rounded_sin(-0.0), -0.0));
  EXPECT_EQ(rounded_cos(0.0), 1.0);
  EXPECT_EQ(rounded_cos(-0.0), 1.0);
  const double tiny = std::numeric_limits<double>::denorm_min();
  EXPECT_EQ(rounded_sin(tiny), tiny);
  EXPECT_EQ(rounded_sin(-tiny), -tiny);
}

TEST(EdgeArguments, OutsideTheRangeIsNaN) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double a : {std::nextafter(4.0, inf), -std::nextafter(4.0, inf), 5.0, 1e300, inf, -inf,
                   std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(a);
    EXPECT_TRUE(std::isnan(rounded_sin(a)));
    EXPECT_TRUE(std::isnan(rounded_cos(a)));
  }
  EXPECT_FALSE(std::isnan(rounded_sin(4.0)));
  EXPECT_FALSE(std::isnan(rounded_cos(-4.0)));
}

// Every double-double value lies within 2^-100 of the exact sine or cosine,
// relative to it: the result is then the exact value rounded to nearest
// wherever that lies farther than 2^-100 from a halfway point.
constexpr double unrounded_bound = 0x1p-100;

// The double-double values (unrounded_trig.h) against MPFR at 256 bits, and
// how near the exact values lie to a halfway point between two doubles.
class unrounded_reference {
 public:
  unrounded_reference() { mpfr_inits2(256, x_, f_, t_, static_cast<mpfr_ptr>(nullptr)); }
  ~unrounded_reference() { mpfr_clears(x_, f_, t_, static_cast<mpfr_ptr>(nullptr)); }
  unrounded_reference(const unrounded_reference&) = delete;
  unrounded_reference& operator=(const unrounded_reference&) = delete;

  // (hi + lo - f(a)) / f(a) for f = cos or sin, a != 0 for the sine.
  double relative_error(bool cosine, double a) {
    const rounded_trig::double_double v =
        cosine ? rounded_trig::unrounded_cos(a) : rounded_trig::unrounded_sin(a);
    exact(cosine, a);
    mpfr_set_d(t_, v.hi, MPFR_RNDN);
    mpfr_add_d(t_, t_, v.lo, MPFR_RNDN);  // exact at 256 bits
    mpfr_sub(t_, t_, f_, MPFR_RNDN);
    mpfr_div(t_, t_, f_, MPFR_RNDN);
    return mpfr_get_d(t_, MPFR_RNDN);
  }

  // |f(a) - h| / |f(a)|, h the halfway point between the doubles around f(a).
  double distance_to_halfway(bool cosine, double a) {
    exact(cosine, a);
    const double below = mpfr_get_d(f_, MPFR_RNDD);
    mpfr_set_d(t_, below, MPFR_RNDN);
    mpfr_add_d(t_, t_, std::nextafter(below, 8.0), MPFR_RNDN);
    mpfr_div_2ui(t_, t_, 1, MPFR_RNDN);
    mpfr_sub(t_, f_, t_, MPFR_RNDN);
    mpfr_div(t_, t_, f_, MPFR_RNDN);
    return std::fabs(mpfr_get_d(t_, MPFR_RNDN));
  }

 private:
  void exact(bool cosine, double a) {
    mpfr_set_d(x_, a, MPFR_RNDN);
    if (cosine)
      mpfr_cos(f_, x_, MPFR_RNDN);
    else
      mpfr_sin(f_, x_, MPFR_RNDN);
  }
  mpfr_t x_, f_, t_;
};

struct hard_argument {
  bool cosine;
  double x;
  double distance;  // of the exact value from a halfway point, relative to it
};

// Arguments whose sine or cosine lies next to a halfway point, found where
// the functions are nearly polynomials. For x in [2^e, 2^(e+1)) with ulp u,
// sin x lies x - sin x = x^3/6 - x^5/120 below x: where that is (j + 1/2) u,
// sin x is a halfway point, and one step of u moves it only x^2/2 u
// against the halfway points, so the double nearest the root of each j lies
// within about x^2/4 u of one (2^-106 to 2^-93 relative for e = -26 to
// -20). Likewise cos x lies 1 - cos x = x^2/2 - x^4/24 below 1, the halfway
// points (j + 1/2) 2^-53 below it, and one step of u moves cos x by x u, a
// share x u / 2^-53 of their spacing. The roots are formed in double: any
// double within a few steps of a root is as near a halfway point.
std::vector<hard_argument> hard_arguments() {
  unrounded_reference ref;
  std::vector<hard_argument> found;
  const auto add = [&](bool cosine, double x) {
    found.push_back({cosine, x, ref.distance_to_halfway(cosine, x)});
  };
  for (int e = -26; e <= -20; ++e) {
    const double u = std::ldexp(1.0, e - 52);
    for (int j = 0;; ++j) {
      const double g = (j + 0.5) * u;
      double x = std::cbrt(6.0 * g);
      for (int step = 0; step < 3; ++step)
        x -= (x * x * x / 6.0 - x * x * x * x * x / 120.0 - g) /
             (x * x / 2.0 - x * x * x * x / 24.0);
      if (x >= std::ldexp(1.0, e + 1))
        break;
      if (x >= std::ldexp(1.0, e)) {
        add(false, x);
        add(false, -x);
      }
    }
  }
  for (int e = -27; e <= -21; ++e) {
    for (int j = 0;; ++j) {
      const double h = (j + 0.5) * 0x1p-53;
      double x = std::sqrt(2.0 * h);
      for (int step = 0; step < 3; ++step)
        x -= (x * x / 2.0 - x * x * x * x / 24.0 - h) / (x - x * x * x / 6.0);
      if (x >= std::ldexp(1.0, e + 1))
        break;
      if (x >= std::ldexp(1.0, e))
        add(true, x);
    }
  }
  return found;
}

const std::vector<hard_argument>& hard_ones() {
  static const std::vector<hard_argument> found = hard_arguments();
  return found;
}

// Each hard argument whose exact value lies farther than the bound from a
// halfway point is rounded to the right side of it (evaluated in double
// alone, as a C library's sin and cos are, about a quarter of them come out
// on the wrong side). The search finds some nearer than the bound too, where
// only the error of the double-double value is checked (below).
TEST(HardArguments, AreCorrectlyRounded) {
  checker check;
  double nearest = 1.0;
  for (const hard_argument& h : hard_ones()) {
    nearest = std::fmin(nearest, h.distance);
    if (h.distance < unrounded_bound)
      continue;
    if (h.cosine)
      check.cos(h.x);
    else
      check.sin(h.x);
  }
  EXPECT_LT(nearest, unrounded_bound) << "the search found no argument nearer than the bound";
}

// The double-double values of random arguments over the range and of every
// scale, of the doubles next to the multiples of pi/2 and the ends of the
// range, and of the hard arguments, are within the bound.
TEST(UnroundedValues, AreWithinTheBound) {
  unrounded_reference ref;
  int misses = 0;
  const auto expect = [&](bool cosine, double a) {
    const double error = ref.relative_error(cosine, a);
    if (!(std::fabs(error) <= unrounded_bound) && ++misses <= 10)
      ADD_FAILURE() << (cosine ? "cos(" : "sin(") << std::hexfloat << a << ") is off by " << error
                    << " of its value";
  };
  const auto both = [&](double a) {
    expect(true, a);
    if (a != 0.0)
      expect(false, a);
  };
  std::mt19937_64 gen(11);
  std::uniform_real_distribution<double> x(-4.0, 4.0);
  std::uniform_int_distribution<int> exponent(-1022, 1);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  for (int i = 0; i < 100000; ++i) {
    both(x(gen));
    both(std::ldexp(i % 2 == 0 ? mantissa(gen) : -mantissa(gen), exponent(gen)));
  }
  constexpr double pi = std::numbers::pi;
  for (double centre : {pi / 4, pi / 2, 3.0 * (pi / 4), pi, 5.0 * (pi / 4), 4.0}) {
    double up = centre, down = centre;
    for (int step = 0; step < 500; ++step) {
      for (double a : {up, down})
        if (a <= 4.0) {
          both(a);
          both(-a);
        }
      up = std::nextafter(up, 8.0);
      down = std::nextafter(down, 0.0);
    }
  }
  for (const hard_argument& h : hard_ones())
    expect(h.cosine, h.x);
  EXPECT_EQ(misses, 0);
}

// The series stops where the terms left out fall below 2^-117 of the sum.
// Stopping earlier shifts every value one way; the rounding of the
// double-double operations, up to about 2^-104 each, does not, and averages
// out. So where the series converges slowest, the cosine of reduced
// arguments just below pi/4 (x itself, reduced by nothing), the mean signed
// error over 20,000 arguments stays below 2^-111 of the value (it is about
// 2^-113); without the series' last term, up to 2^-107.2 of the value
// there, it would be about -2^-107.8.
TEST(UnroundedValues, SeriesLeavesNoBias) {
  unrounded_reference ref;
  std::mt19937_64 gen(3);
  const double low = 0.765, high = 0.785;
  const int count = 20000;
  double sum = 0.0;
  for (int i = 0; i < count; ++i) {
    const double a = low + (high - low) * std::ldexp(static_cast<double>(gen() >> 11), -53);
    sum += ref.relative_error(true, a);
  }
  EXPECT_LT(std::fabs(sum / count), 0x1p-111) << "mean error " << std::hexfloat << sum / count;
}

}  // namespace
