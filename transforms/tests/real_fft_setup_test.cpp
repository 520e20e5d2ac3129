// The factor list, the record and the twiddle section of the real FFT table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <set>
#include <vector>

#include "transforms/real_fft.h"
#include "transforms/rounded_trig.h"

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

TEST(TransformPi, IsSevenUnitsBelowPi) {
  EXPECT_EQ(transform_pi(), 3.14159265358979);
  double v = std::numbers::pi;
  for (int step = 0; step < 7; ++step)
    v = std::nextafter(v, 0.0);
  EXPECT_EQ(transform_pi(), v);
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

// The twiddle positions that a length writes, from the block layout: factor
// k < nf owns f_k - 1 sub-blocks of D_k positions, of which the first
// 2 * floor((D_k - 1)/2) are written.
std::set<std::int32_t> twiddle_positions(std::int32_t n, const std::vector<std::int32_t>& f) {
  std::set<std::int32_t> written;
  std::int32_t pos = 1, L = 1;
  for (std::size_t k = 0; k + 1 < f.size(); ++k) {
    const std::int32_t D = n / (L * f[k]);
    for (std::int32_t q = 1; q < f[k]; ++q) {
      for (std::int32_t u = 1; u <= (D - 1) / 2; ++u) {
        written.insert(pos + 2 * u - 2);
        written.insert(pos + 2 * u - 1);
      }
      pos += D;
    }
    L *= f[k];
  }
  return written;
}

std::vector<std::int32_t> read_factors(const guarded_table& t) {
  std::vector<std::int32_t> f;
  const std::int32_t nf = static_cast<std::int32_t>(t.at(t.n + 2));
  for (std::int32_t k = 1; k <= nf; ++k)
    f.push_back(static_cast<std::int32_t>(t.at(t.n + 2 + k)));
  return f;
}

TEST(RealFftInit, WrittenPositionsOfWorkedLengths) {
  struct positions_case {
    std::int32_t n;
    std::set<std::int32_t> written;
  };
  std::set<std::int32_t> of256;
  for (std::int32_t pos : twiddle_positions(256, {4, 4, 4, 4}))
    of256.insert(pos);
  const positions_case cases[] = {
      {7, {}},
      {8, {1, 2}},
      {12, {1, 2, 4, 5, 7, 8}},
      {256, of256},
  };
  EXPECT_EQ(of256.size(), 234u);
  EXPECT_LE(*of256.rbegin(), 252);
  for (const positions_case& c : cases) {
    SCOPED_TRACE(c.n);
    guarded_table t(c.n);
    real_fft_init(c.n, t.table());
    for (std::int32_t pos = -63; pos <= c.n; ++pos)
      EXPECT_EQ(!unwritten(t.at(pos)), c.written.count(pos) == 1) << "position " << pos;
  }
}

TEST(RealFftInit, WorkedTwiddleValues) {
  const double h8 = (2.0 * transform_pi()) / 8;
  guarded_table t8(8);
  real_fft_init(8, t8.table());
  EXPECT_EQ(t8.at(1), rounded_cos(1.0 * (1.0 * h8)));
  EXPECT_EQ(t8.at(2), rounded_sin(1.0 * (1.0 * h8)));
  EXPECT_NEAR(t8.at(1), std::sqrt(0.5), 1e-15);

  const double h12 = (2.0 * transform_pi()) / 12;
  guarded_table t12(12);
  real_fft_init(12, t12.table());
  for (std::int32_t q = 1; q <= 3; ++q) {
    SCOPED_TRACE(q);
    const double theta = 1.0 * (static_cast<double>(q) * h12);
    EXPECT_EQ(t12.at(3 * q - 2), rounded_cos(theta));
    EXPECT_EQ(t12.at(3 * q - 1), rounded_sin(theta));
  }
}

// For every length up to 400 and a few larger ones: the record is a
// factorisation in the stated order, the written positions are exactly
// those of the block layout, each holds cos or sin of its angle to within
// rounding, and nothing past position n + 2 + nf changes.
TEST(RealFftInit, EveryLengthFillsExactlyItsLayout) {
  std::vector<std::int32_t> lengths;
  for (std::int32_t n = 2; n <= 400; ++n)
    lengths.push_back(n);
  for (std::int32_t n : {1000, 1024, 2310, 4096, 4095, 3 * 3 * 7 * 7 * 11})
    lengths.push_back(n);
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

    const std::set<std::int32_t> written = twiddle_positions(n, f);
    for (std::int32_t pos = -63; pos <= n; ++pos)
      ASSERT_EQ(!unwritten(t.at(pos)), written.count(pos) == 1) << "position " << pos;

    // Value check against long-double cos and sin of u * q * L * 2pi/n.
    std::int32_t pos = 1, L = 1;
    for (std::size_t k = 0; k + 1 < f.size(); ++k) {
      const std::int32_t D = n / (L * f[k]);
      for (std::int32_t q = 1; q < f[k]; ++q) {
        for (std::int32_t u = 1; u <= (D - 1) / 2; ++u) {
          const long double angle =
              2.0L * std::numbers::pi_v<long double> * static_cast<long double>(u * q * L) / n;
          ASSERT_NEAR(t.at(pos + 2 * u - 2), std::cos(angle), 6e-15);
          ASSERT_NEAR(t.at(pos + 2 * u - 1), std::sin(angle), 6e-15);
        }
        pos += D;
      }
      L *= f[k];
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
