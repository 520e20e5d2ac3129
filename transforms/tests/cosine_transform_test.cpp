#include "transforms/cosine_transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "transforms/real_fft.h"
#include "transforms/rounded_trig.h"
#include "transforms/tests/code_paths.h"
#include "transforms/tests/sequence_block.h"
#include "transforms/tests/trig_transform_checks.h"

namespace {

using trig_check::shape;

const trig_check::transform cosine{cosine_transform_init, cosine_transform, 0};

// The steps of the transform one by one as its definition orders them, each
// a separate pass over the data (n >= 4).
void cosine_step_by_step(std::int32_t m, std::int32_t n, double* x, double* t, std::int32_t mdim,
                         const double* table) {
  using trig_check::at;
  const int h = n / 2;
  for (int s = 1; s <= m; ++s) {
    // Row 1 of t gathers the sum that becomes y_2. The difference must be taken before the next
    // line overwrites x_1.
    at(t, mdim, s, 1) = at(x, mdim, s, 1) - at(x, mdim, s, n);
    at(x, mdim, s, 1) = at(x, mdim, s, 1) + at(x, mdim, s, n);
  }
  for (int k = 2; k <= h; ++k) {
    const int kc = n + 1 - k;
    for (int s = 1; s <= m; ++s) {
      const double u = at(x, mdim, s, k) + at(x, mdim, s, kc);
      double v = at(x, mdim, s, k) - at(x, mdim, s, kc);
      // The weight at kc is a cosine and the one at k a sine, so y_2's sum needs v before it is
      // scaled in place.
      at(t, mdim, s, 1) = v * table[kc - 1] + at(t, mdim, s, 1);
      v = v * table[k - 1];
      at(x, mdim, s, k) = u - v;
      at(x, mdim, s, kc) = u + v;
    }
  }
  // The middle element is its own mirror: u would be 2x and v zero, hence the plain doubling.
  if (n % 2 == 1) {
    for (int s = 1; s <= m; ++s) {
      at(x, mdim, s, h + 1) = at(x, mdim, s, h + 1) * 2;
    }
  }
  // The FFT has length n-1 and takes t as scratch, so the sum waits in row n of x, beyond the
  // transformed elements.
  for (int s = 1; s <= m; ++s) {
    at(x, mdim, s, n) = at(t, mdim, s, 1);
  }
  real_fft_forward(m, n - 1, x, t, mdim, table + n);
  for (int s = 1; s <= m; ++s) {
    at(t, mdim, s, 1) = at(x, mdim, s, 2);
    // The FFT divides its results by sqrt(n-1); the parked sum bypassed it and needs the same
    // factor.
    at(x, mdim, s, 2) = (1 / std::sqrt(static_cast<double>(n - 1))) * at(x, mdim, s, n);
  }
  // Even outputs follow y_i = y_(i-2) - Im, while real parts move up one row through t. For n = 5,
  // row 4 becomes row 2 minus row 3, row 3 takes the old row 2, and the old row 4 ends in row 5.
  for (int i = 4; i <= n; i += 2) {
    for (int s = 1; s <= m; ++s) {
      const double v = at(x, mdim, s, i);
      at(x, mdim, s, i) = at(x, mdim, s, i - 2) - at(x, mdim, s, i - 1);
      at(x, mdim, s, i - 1) = at(t, mdim, s, 1);
      at(t, mdim, s, 1) = v;
    }
  }
  if (n % 2 == 1) {
    for (int s = 1; s <= m; ++s) {
      at(x, mdim, s, n) = at(t, mdim, s, 1);
    }
  }
  for (int k = 1; k <= n; ++k) {
    for (int s = 1; s <= m; ++s) {
      at(x, mdim, s, k) = std::sqrt(0.5) * at(x, mdim, s, k);
    }
  }
}

TEST(CosineTransform, MatchesTheCosineSum) {
  for (int n : trig_check::lengths_to_check()) {
    for (shape sh : trig_check::shapes) {
      SCOPED_TRACE(trig_check::describe(n, sh));
      trig_check::expect_matches_oracle(cosine, naive::cosine, n, sh, trig_check::oracle_tolerance);
    }
  }
}

TEST(CosineTransform, WorkedValues) {
  const double r2 = std::sqrt(2.0);
  struct worked {
    const char* name;
    std::vector<double> x;
    std::vector<double> y;
  };
  const worked cases[] = {
      {"n = 2 is the 2x2 orthonormal butterfly", {3, 1}, {2 * r2, r2}},
      {"n = 3: ((x1 + 2x2 + x3)/2, (x1 - x3)/2, (x1 - 2x2 + x3)/2)", {1, 2, 5}, {5, -2, 1}},
      {"n = 1 is the identity", {0.375}, {0.375}},
  };
  for (const worked& c : cases) {
    SCOPED_TRACE(c.name);
    trig_check::expect_worked_values(cosine, c.x, c.y, 1e-15);
  }
}

TEST(CosineTransform, TwiceGivesTheInputBack) {
  for (int n : {2, 3, 4, 5, 8, 9, 16, 17, 33, 60, 65, 256, 257, 1000}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    trig_check::expect_round_trip(cosine, cosine, n);
  }
}

TEST(CosineTransform, SameBitsAsTheStepByStepDefinition) {
  // Starts at 4, the shortest length the step-by-step version handles, and mixes odd and even n to
  // reach both middle-element branches.
  for (int n : {4, 5, 6, 7, 61, 64, 256, 257}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    trig_check::expect_same_bits(cosine, cosine_step_by_step, n);
  }
}

// Many sequences run in groups of blocks of 16 through the scratch array;
// the step-by-step version runs each step on all of them at once. Layouts
// with one part a group and a last block short of full on the plain path
// (33, 40; in place on the paths with vectors), two parts and a last group
// short of full (200), spare rows (130 of 137), which run in the data
// array, and rows 2 KiB and 4 KiB apart.
class CosineTransformOnEachPath : public test_paths::on_each_path {};
INSTANTIATE_ON_EACH_PATH(CosineTransformOnEachPath);

// Data arrays off a cache line run the sequences up to the next line as a
// group of their own.
TEST_P(CosineTransformOnEachPath, SameBitsAtEveryPlaceInACacheLine) {
  trig_check::expect_same_bits_at_every_line_offset(cosine, 257, 256);
}

TEST_P(CosineTransformOnEachPath, GroupsGiveTheBitsOfTheStepByStepDefinition) {
  for (int n : {4, 5, 6, 257}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    trig_check::expect_same_bits(
        cosine, cosine_step_by_step, n,
        {{33, 33}, {40, 40}, {200, 200}, {130, 137}, {256, 256}, {512, 512}});
  }
}

TEST(CosineTransform, DegenerateCallsTouchNothing) {
  trig_check::expect_degenerate_calls_touch_nothing(cosine);
  // With n = 3 or less there is no k from 2 to h, so even the set-up must write nothing.
  for (int n : {3, 2, 1, 0}) {
    SCOPED_TRACE("set-up for n = " + std::to_string(n));
    std::vector<double> untouched(16, sequence_block::poison());
    cosine_transform_init(n, untouched.data());
    EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), sequence_block::is_poison));
  }
}

// Weights at 2..h and n+1-h..n-1, the FFT table of length n-1 from n+1;
// positions 1, n and, for odd n, the middle h+1 are left alone.
TEST(CosineTransform, TableLayout) {
  struct layout {
    int n;
    int table_size;  // n + (n-1) + 2 + nf
  };
  // The last two terms are 2 + nf: 8 and 9 count two factors each, 256 four, giving 21, 23 and 519
  // doubles.
  for (layout c :
       {layout{9, 9 + 8 + 2 + 2}, layout{10, 10 + 9 + 2 + 2}, layout{257, 257 + 256 + 6}}) {
    SCOPED_TRACE("n = " + std::to_string(c.n));
    const std::vector<double> table = trig_check::table_for(cosine_transform_init, c.n);
    const int h = c.n / 2;
    const double dt = transform_pi() / static_cast<double>(c.n - 1);
    for (int k = 2; k <= h; ++k) {
      EXPECT_EQ(table[k - 1], 2.0 * rounded_sin((k - 1) * dt)) << "k = " << k;
      EXPECT_EQ(table[c.n - k], 2.0 * rounded_cos((k - 1) * dt)) << "k = " << k;
    }
    EXPECT_TRUE(sequence_block::is_poison(table[0]));
    EXPECT_TRUE(sequence_block::is_poison(table[c.n - 1]));
    // For even n, position h+1 equals n+1-h and holds the cosine weight of k = h; only odd n
    // leaves a gap there.
    EXPECT_EQ(sequence_block::is_poison(table[h]), c.n % 2 == 1);
    EXPECT_EQ(table[c.n + (c.n - 1)], c.n - 1) << "the FFT record starts with its length";
    EXPECT_FALSE(sequence_block::is_poison(table[c.table_size - 1]));
    for (std::size_t i = c.table_size; i < table.size(); ++i) {
      EXPECT_TRUE(sequence_block::is_poison(table[i])) << "position " << i + 1;
    }
  }
}

}  // namespace
