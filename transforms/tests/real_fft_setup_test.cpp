// The factor list, the record and the twiddle section of the real FFT table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "transforms/real_fft.h"

namespace {

// A value no set-up writes, recognised bit for bit.
constexpr double kUnwritten = -12345.678;

bool unwritten(double v) {
  return std::memcmp(&v, &kUnwritten, sizeof v) == 0;
}

// A table for length n with a guard region of 64 doubles on each side.
struct guarded_table {
  explicit guarded_table(std::int32_t n_) : n(n_), cells(n_ + 2 + 32 + 128, kUnwritten) {}
  double* table() { return cells.data() + 64; }
  // Position pos of the table, counted from 1 (0 and below are the front guard).
  double at(std::int32_t pos) const { return cells[63 + pos]; }
  std::int32_t n;
  std::vector<double> cells;
};

// Seven units in the last place below the double nearest pi,
// 0x1.921fb54442d18p+1.
TEST(TransformPi, IsSevenUnitsBelowPi) {
  EXPECT_EQ(transform_pi(), 0x1.921fb54442d11p+1);
}

struct factor_case {
  std::int32_t n;
  std::vector<std::int32_t> factors;
};

TEST(RealFftInit, FactorRecords) {
  const factor_case cases[] = {
      {2, {2}},
      {6, {2, 3}},
      {7, {7}},
      {8, {2, 4}},
      {12, {4, 3}},
      {14, {2, 7}},
      {30, {2, 3, 5}},
      {32, {2, 4, 4}},
      {49, {7, 7}},
      {60, {4, 3, 5}},
      {256, {4, 4, 4, 4}},
      {128, {2, 4, 4, 4}},
      {1001, {7, 11, 13}},
      {4 * 9 * 25 * 7, {4, 3, 3, 5, 5, 7}},
      {2 * 121, {2, 11, 11}},
      {1021, {1021}},
  };
  for (const factor_case& c : cases) {
    SCOPED_TRACE(c.n);
    guarded_table t(c.n);
    real_fft_init(c.n, t.table());
    const std::int32_t nf = static_cast<std::int32_t>(c.factors.size());
    EXPECT_EQ(t.at(c.n + 1), c.n);
    EXPECT_EQ(t.at(c.n + 2), nf);
    for (std::int32_t k = 1; k <= nf; ++k)
      EXPECT_EQ(t.at(c.n + 2 + k), c.factors[k - 1]);
    EXPECT_TRUE(unwritten(t.at(c.n + 3 + nf))) << "written past the record";
  }
}

// Length 1 needs no table. Lengths below 1 have no factorisation (trial
// division of 0 would never end): they return at once as well.
TEST(RealFftInit, LengthsBelowTwoWriteNothing) {
  for (std::int32_t n : {1, 0, -5}) {
    SCOPED_TRACE(n);
    guarded_table t(1);
    real_fft_init(n, t.table());
    for (double v : t.cells)
      EXPECT_TRUE(unwritten(v));
  }
}

std::vector<std::int32_t> read_factors(const guarded_table& t) {
  std::vector<std::int32_t> f;
  const std::int32_t nf = static_cast<std::int32_t>(t.at(t.n + 2));
  for (std::int32_t k = 1; k <= nf; ++k)
    f.push_back(static_cast<std::int32_t>(t.at(t.n + 2 + k)));
  return f;
}

// The positions a length writes, as runs first..last: factor k < nf owns
// f_k - 1 sub-blocks of D_k = n / (f_1 ... f_k) positions, and each holds
// (D_k - 1)/2 pairs from its start.
TEST(RealFftInit, WrittenPositionsOfWorkedLengths) {
  struct positions_case {
    const char* what;
    std::int32_t n;
    std::vector<std::pair<std::int32_t, std::int32_t>> runs;
  };
  const positions_case cases[] = {
      {"7: a single factor has no twiddles", 7, {}},
      {"8 = 2 4: one sub-block of 4, one pair", 8, {{1, 2}}},
      {"12 = 4 3: three sub-blocks of 3", 12, {{1, 2}, {4, 5}, {7, 8}}},
      {"15 = 3 5: two sub-blocks of 5, two pairs each", 15, {{1, 4}, {6, 9}}},
      {"256 = 4 4 4 4: sub-blocks of 64, 16 and 4, 234 positions",
       256,
       {{1, 62},
        {65, 126},
        {129, 190},
        {193, 206},
        {209, 222},
        {225, 238},
        {241, 242},
        {245, 246},
        {249, 250}}},
  };
  for (const positions_case& c : cases) {
    SCOPED_TRACE(c.what);
    guarded_table t(c.n);
    real_fft_init(c.n, t.table());
    for (std::int32_t pos = -63; pos <= c.n; ++pos) {
      bool in_a_run = false;
      for (const auto& [first, last] : c.runs)
        in_a_run = in_a_run || (first <= pos && pos <= last);
      EXPECT_EQ(!unwritten(t.at(pos)), in_a_run) << "position " << pos;
    }
  }
}

// Worked values: cos and sin of the angle as the set-up forms it from
// transform_pi in doubles, each rounded once to the nearest double. With pi
// seven units low, cos and sin of 2pi/8 differ in their last places, and
// cos(2pi/4) for n = 12 is 1.39e-15, not 0.
TEST(RealFftInit, WorkedTwiddleValues) {
  struct twiddle_case {
    const char* what;
    std::int32_t n, pos;
    double value;
  };
  const twiddle_case cases[] = {
      {"cos(2pi/8)", 8, 1, 0x1.6a09e667f3bd2p-1},
      {"sin(2pi/8)", 8, 2, 0x1.6a09e667f3bc7p-1},
      {"cos(2pi/12)", 12, 1, 0x1.bb67ae8584cadp-1},
      {"sin(2pi/12)", 12, 2, 0x1.ffffffffffff8p-2},
      {"cos(2 2pi/12)", 12, 4, 0x1.0000000000008p-1},
      {"sin(2 2pi/12)", 12, 5, 0x1.bb67ae8584ca6p-1},
      {"cos(3 2pi/12)", 12, 7, 0x1.91a62633145cp-50},
      {"sin(3 2pi/12)", 12, 8, 1.0},
      {"cos(2pi/256)", 256, 1, 0x1.ffd886084cd0dp-1},
      {"sin(2pi/256)", 256, 2, 0x1.92155f7a36677p-6},
      {"cos(31 2pi/256)", 256, 61, 0x1.72d0837efff9bp-1},
      {"sin(31 2pi/256)", 256, 62, 0x1.610b7551d2cd9p-1},
      {"cos(2 2pi/256): second sub-block", 256, 65, 0x1.ff621e3796d7ep-1},
      {"sin(2 2pi/256): second sub-block", 256, 66, 0x1.91f65f10dd80dp-5},
      {"cos(3 3 2pi/256), built as 3 (3 (2pi/256)), not 9 (2pi/256)", 256, 133,
       0x1.f38f3ac64e589p-1},
      {"sin(3 3 2pi/256), built as 3 (3 (2pi/256)), not 9 (2pi/256)", 256, 134,
       0x1.c0b826a7e4f5cp-3},
      {"cos(31 3 2pi/256), past pi/2", 256, 189, -0x1.4e6cabbe3e5dbp-1},
      {"sin(31 3 2pi/256), past pi/2", 256, 190, 0x1.83b0e0bff977ap-1},
      {"cos(4 2pi/256): second factor", 256, 193, 0x1.fd88da3d12526p-1},
      {"sin(4 2pi/256): second factor", 256, 194, 0x1.917a6bc29b425p-4},
      {"cos(16 2pi/256): third factor", 256, 241, 0x1.d906bcf328d48p-1},
      {"sin(16 2pi/256): third factor", 256, 242, 0x1.87de2a6aea95cp-2},
      {"cos(48 2pi/256)", 256, 249, 0x1.87de2a6aea976p-2},
      {"sin(48 2pi/256)", 256, 250, 0x1.d906bcf328d42p-1},
  };
  for (const twiddle_case& c : cases) {
    SCOPED_TRACE(c.what);
    guarded_table t(c.n);
    real_fft_init(c.n, t.table());
    EXPECT_EQ(t.at(c.pos), c.value) << std::hexfloat << t.at(c.pos) << " at " << c.pos;
  }
}

// For every length up to 400 and a few larger ones: the record is a
// factorisation in the stated order, nothing past position n + 2 + nf
// changes, and the written positions among 1..n come in runs of whole pairs,
// each pair the cosine and sine (to within rounding) of a multiple of 2pi/n
// below pi.
TEST(RealFftInit, EveryLengthHoldsAFactorisationAndTwiddlePairs) {
  std::vector<std::int32_t> lengths;
  for (std::int32_t n = 2; n <= 400; ++n)
    lengths.push_back(n);
  for (std::int32_t n : {1000, 1024, 2310, 4096, 4095, 3 * 3 * 7 * 7 * 11})
    lengths.push_back(n);
  const long double two_pi = 2.0L * std::numbers::pi_v<long double>;
  for (std::int32_t n : lengths) {
    SCOPED_TRACE(n);
    guarded_table t(n);
    real_fft_init(n, t.table());
    ASSERT_EQ(t.at(n + 1), n);
    const std::vector<std::int32_t> f = read_factors(t);
    std::int32_t product = 1;
    for (std::size_t k = 0; k < f.size(); ++k) {
      product *= f[k];
      if (f[k] == 2) {
        EXPECT_EQ(k, 0u);
      }
      if (k > 0 && f[k] != 4 && f[k - 1] != 2 && f[k - 1] != 4) {
        EXPECT_LE(f[k - 1], f[k]);
      }
      if (k > 0 && f[k] == 4) {
        EXPECT_TRUE(f[k - 1] == 2 || f[k - 1] == 4);
      }
    }
    ASSERT_EQ(product, n);
    const std::int32_t nf = static_cast<std::int32_t>(f.size());
    for (std::int32_t pos = n + 3 + nf; pos <= n + 2 + 32 + 64; ++pos)
      ASSERT_TRUE(unwritten(t.at(pos))) << "position " << pos;
    for (std::int32_t pos = -63; pos <= 0; ++pos)
      ASSERT_TRUE(unwritten(t.at(pos))) << "position " << pos;

    for (std::int32_t pos = 1; pos <= n; ++pos) {
      if (unwritten(t.at(pos)))
        continue;
      ASSERT_LT(pos, n) << "a run ends at position n";
      const long double c = t.at(pos), s = t.at(pos + 1);
      ASSERT_FALSE(unwritten(t.at(pos + 1))) << "a run of odd length ends at " << pos;
      const long double multiple = std::atan2(s, c) / two_pi * n;
      const long double m = std::round(multiple);
      ASSERT_NEAR(multiple, m, 1e-9) << "position " << pos;
      ASSERT_GE(m, 1.0L) << "position " << pos;
      ASSERT_LT(2.0L * m, n) << "position " << pos;
      ASSERT_NEAR(c, std::cos(two_pi * m / n), 6e-15) << "position " << pos;
      ASSERT_NEAR(s, std::sin(two_pi * m / n), 6e-15) << "position " << pos + 1;
      ++pos;
    }
  }
}

TEST(RealFftInit, FillingTwiceGivesTheSameTable) {
  guarded_table a(360), b(360);
  real_fft_init(360, a.table());
  real_fft_init(360, a.table());
  real_fft_init(360, b.table());
  EXPECT_EQ(std::memcmp(a.cells.data(), b.cells.data(), a.cells.size() * sizeof(double)), 0);
}

}  // namespace
