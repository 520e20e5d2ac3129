#include "transforms/sine_transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "transforms/real_fft.h"
#include "transforms/tests/code_paths.h"
#include "transforms/tests/sequence_block.h"
#include "transforms/tests/trig_transform_checks.h"

namespace {

using trig_check::shape;

const trig_check::transform sine{sine_transform_init, sine_transform, 1};

// The steps of the transform one by one as its definition orders them, each
// a separate pass over the data (n >= 3).
void sine_step_by_step(std::int32_t m, std::int32_t n, double* x, double* t, std::int32_t mdim,
                       const double* table) {
  using trig_check::at;
  const int h = n / 2;
  for (int s = 1; s <= m; ++s) {
    at(t, mdim, s, 1) = 0;
  }
  for (int k = 1; k <= h; ++k) {
    const int kc = n + 1 - k;
    for (int s = 1; s <= m; ++s) {
      const double u = at(x, mdim, s, k) - at(x, mdim, s, kc);
      const double v = table[k - 1] * (at(x, mdim, s, k) + at(x, mdim, s, kc));
      at(t, mdim, s, k + 1) = u + v;
      at(t, mdim, s, kc + 1) = v - u;
    }
  }
  if (n % 2 == 1) {
    for (int s = 1; s <= m; ++s) {
      at(t, mdim, s, h + 2) = 4 * at(x, mdim, s, h + 1);
    }
  }
  real_fft_forward(m, n + 1, t, x, mdim, table + h);
  for (int s = 1; s <= m; ++s) {
    at(x, mdim, s, 1) = 0.5 * at(t, mdim, s, 1);
  }
  for (int i = 3; i <= n; i += 2) {
    for (int s = 1; s <= m; ++s) {
      at(x, mdim, s, i - 1) = -at(t, mdim, s, i);
    }
    for (int s = 1; s <= m; ++s) {
      at(x, mdim, s, i) = at(x, mdim, s, i - 2) + at(t, mdim, s, i - 1);
    }
  }
  if (n % 2 == 0) {
    for (int s = 1; s <= m; ++s) {
      at(x, mdim, s, n) = -at(t, mdim, s, n + 1);
    }
  }
  for (int i = 1; i <= n; ++i) {
    for (int s = 1; s <= m; ++s) {
      at(x, mdim, s, i) = std::sqrt(0.5) * at(x, mdim, s, i);
    }
  }
}

TEST(SineTransform, MatchesTheSineSum) {
  for (int n : trig_check::lengths_to_check()) {
    for (shape sh : trig_check::shapes) {
      SCOPED_TRACE(trig_check::describe(n, sh));
      trig_check::expect_matches_oracle(sine, naive::sine, n, sh, trig_check::oracle_tolerance);
    }
  }
}

TEST(SineTransform, WorkedValues) {
  const double r2 = std::sqrt(2.0);
  struct worked {
    const char* name;
    std::vector<double> x;
    std::vector<double> y;
    double tol;
  };
  const worked cases[] = {
      {"n = 2 is the 2x2 orthonormal butterfly", {3, 1}, {2 * r2, r2}, 1e-15},
      {"n = 3, first unit vector", {1, 0, 0}, {0.5, std::sqrt(0.5), 0.5}, 1e-15},
      {"n = 4, a ramp", {1, 2, 3, 4}, {4.866245, -2.176251, 1.148765, -0.513743}, 1e-6},
      {"n = 1 is the identity", {0.375}, {0.375}, 0},
  };
  for (const worked& c : cases) {
    SCOPED_TRACE(c.name);
    trig_check::expect_worked_values(sine, c.x, c.y, c.tol);
  }
}

TEST(SineTransform, TwiceGivesTheInputBack) {
  for (int n : {2, 3, 4, 7, 8, 15, 16, 31, 48, 100, 255, 256, 999}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    trig_check::expect_round_trip(sine, sine, n);
  }
}

// Element n+1 of every processed sequence is the FFT's scratch.
TEST(SineTransform, OverwritesElementNPlus1) {
  const int n = 255;
  const std::vector<double> table = trig_check::table_for(sine_transform_init, n);
  sequence_block x(2, n + 1, 3);
  sequence_block t(2, n + 1, 3);
  x.fill_random(5);
  x.at(1, n + 1) = sequence_block::poison();
  x.at(2, n + 1) = sequence_block::poison();
  sine_transform(2, n, x.data(), t.data(), 3, table.data());
  EXPECT_FALSE(sequence_block::is_poison(x.at(1, n + 1)));
  EXPECT_FALSE(sequence_block::is_poison(x.at(2, n + 1)));
}

// The solver's printed output depends on every bit of the transform.
TEST(SineTransform, SameBitsAsTheStepByStepDefinition) {
  for (int n : {3, 4, 5, 6, 63, 64, 254, 255}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    trig_check::expect_same_bits(sine, sine_step_by_step, n);
  }
}

// Many sequences side by side (mdim = m) run in groups of blocks of 16
// through the scratch array; the step-by-step version runs each step on all
// of them at once. Layouts with one part a group on the paths with vectors
// and a last block short of full (33, 40), two parts and a last group short
// of full (200), spare rows (130 of 137), which run on the whole arrays,
// and rows 2 KiB and 4 KiB apart. The lengths whose FFT (of n + 1) ends in
// a factor of 3, 4 or 5 (5, 8, 15, 39, 44, 255: odd and even counts of its
// groups) form the fold inside the FFT's first pass on the paths with
// vectors; 6 (an FFT of 7) does not.
class SineTransformOnEachPath : public test_paths::on_each_path {};
INSTANTIATE_ON_EACH_PATH(SineTransformOnEachPath);

// Data arrays off a cache line run the sequences up to the next line as a
// group of their own, in groups of two parts (256) and of one (40).
TEST_P(SineTransformOnEachPath, SameBitsAtEveryPlaceInACacheLine) {
  trig_check::expect_same_bits_at_every_line_offset(sine, 255, 256);
  trig_check::expect_same_bits_at_every_line_offset(sine, 255, 40);
}

TEST_P(SineTransformOnEachPath, BlocksGiveTheBitsOfTheStepByStepDefinition) {
  for (int n : {5, 6, 8, 15, 39, 44, 255}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    trig_check::expect_same_bits(
        sine, sine_step_by_step, n,
        {{33, 33}, {40, 40}, {200, 200}, {130, 137}, {256, 256}, {512, 512}});
  }
}

TEST(SineTransform, DegenerateCallsTouchNothing) {
  trig_check::expect_degenerate_calls_touch_nothing(sine);
  for (int n : {1, 0, -5}) {
    SCOPED_TRACE("set-up for n = " + std::to_string(n));
    std::vector<double> untouched(16, sequence_block::poison());
    sine_transform_init(n, untouched.data());
    EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), sequence_block::is_poison));
  }
}

// n = 255 (the solver's length): 127 weights 2 sin(k pi/256), then the FFT
// table of length 256 (twiddles, then 256, 4 and the factors 4 4 4 4),
// ending at position 389. Each weight is within rounding of its value; the
// worked ones are bit for bit what the set-up gives (2 sin of the double
// k (pi/256), rounded once, with pi seven units low).
TEST(SineTransform, TableForLength255) {
  const int n = 255;
  const std::vector<double> table = trig_check::table_for(sine_transform_init, n);
  for (int k = 1; k <= 127; ++k) {
    const long double exact = 2.0L * std::sin(k * std::numbers::pi_v<long double> / 256.0L);
    EXPECT_NEAR(table[k - 1], exact, 4e-15) << "k = " << k;
  }
  const struct {
    int k;
    double weight;
  } worked[] = {
      {1, 0x1.921d1fcdec77dp-6},  {2, 0x1.92155f7a36677p-5},   {64, 0x1.6a09e667f3bc7p+0},
      {85, 0x1.ba5aa673590cdp+0}, {126, 0x1.ffd886084cd0cp+0}, {127, 0x1.fff62169b92dbp+0},
  };
  for (const auto& w : worked) {
    EXPECT_EQ(table[w.k - 1], w.weight) << "k = " << w.k << ": " << std::hexfloat << table[w.k - 1];
  }
  const std::vector<double> record(table.begin() + 383, table.begin() + 389);
  EXPECT_EQ(record, (std::vector<double>{256, 4, 4, 4, 4, 4}));
  for (std::size_t i = 389; i < table.size(); ++i) {
    EXPECT_TRUE(sequence_block::is_poison(table[i])) << "position " << i + 1;
  }
}

}  // namespace
