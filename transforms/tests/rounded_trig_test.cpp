// rounded_sin and rounded_cos against MPFR's correctly rounded sine and
// cosine: every angle the set-up routines form for every length up to
// 10,000, formed here in double the way they form it, and a few million
// random arguments of the range.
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

}  // namespace
