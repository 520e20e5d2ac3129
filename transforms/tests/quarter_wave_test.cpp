#include "transforms/quarter_wave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "transforms/real_fft.h"
#include "transforms/rounded_trig.h"
#include "transforms/tests/code_paths.h"
#include "transforms/tests/sequence_block.h"
#include "transforms/tests/trig_transform_checks.h"

namespace {

using trig_check::shape;

// Both directions of a kind name the same set-up function, so one table layout serves forward and
// backward.
const trig_check::transform cosine_forward{quarter_cosine_init, quarter_cosine_forward, 0};
const trig_check::transform cosine_backward{quarter_cosine_init, quarter_cosine_backward, 0};
const trig_check::transform sine_forward{quarter_sine_init, quarter_sine_forward, 0};
const trig_check::transform sine_backward{quarter_sine_init, quarter_sine_backward, 0};

// The steps of each transform one by one as its definition orders them,
// each a separate pass over the data, in place (n >= 3).
void cosine_forward_step_by_step(std::int32_t m, std::int32_t n, double* x, double* t,
                                 std::int32_t mdim, const double* table) {
  using trig_check::at;
  // Elements count from 1, and k runs over the lower half of the pairs (k, n + 2 - k), leaving
  // element 1 alone. For n = 5, g = 3 gives pairs (2, 5) and (3, 4); for n = 4, g = 2 gives (2,
  // 4), and element 3 is its own partner.
  const int g = (n + 1) / 2;
  for (int k = 2; k <= g; ++k) {
    const int kc = n + 2 - k;
    for (int s = 1; s <= m; ++s) {
      at(t, mdim, s, k) = at(x, mdim, s, k) + at(x, mdim, s, kc);
      at(t, mdim, s, kc) = at(x, mdim, s, k) - at(x, mdim, s, kc);
    }
  }
  // The self-paired element of an even length takes its sum with itself, as the pairs do; its
  // difference would be 0.
  if (n % 2 == 0) {
    for (int s = 1; s <= m; ++s) {
      at(t, mdim, s, g + 1) = at(x, mdim, s, g + 1) + at(x, mdim, s, g + 1);
    }
  }
  for (int k = 2; k <= g; ++k) {
    const int kc = n + 2 - k;
    for (int s = 1; s <= m; ++s) {
      // table[k - 2] is cos((k-1) pi/(2n)), and table[kc - 2] is the cosine of the complementary
      // angle, hence the sine of the same one. Both lines read only t, so overwriting x(k) first
      // does no harm.
      at(x, mdim, s, k) = table[k - 2] * at(t, mdim, s, kc) + table[kc - 2] * at(t, mdim, s, k);
      at(x, mdim, s, kc) = table[k - 2] * at(t, mdim, s, k) - table[kc - 2] * at(t, mdim, s, kc);
    }
  }
  if (n % 2 == 0) {
    for (int s = 1; s <= m; ++s) {
      // Here g = n/2, so the factor is cos(pi/4).
      at(x, mdim, s, g + 1) = table[g - 1] * at(t, mdim, s, g + 1);
    }
  }
  // The FFT table starts after the n cosines. From here t is only scratch: the sums and
  // differences in it have been used up.
  real_fft_forward(m, n, x, t, mdim, table + n);
  for (int i = 3; i <= n; i += 2) {
    for (int s = 1; s <= m; ++s) {
      // The difference is held in v because the sum below still needs the old x(i-1). Pairs are
      // (2, 3), (4, 5) and so on; for even n the last element has no partner and stays as it is.
      const double v = at(x, mdim, s, i - 1) - at(x, mdim, s, i);
      at(x, mdim, s, i) = at(x, mdim, s, i - 1) + at(x, mdim, s, i);
      at(x, mdim, s, i - 1) = v;
    }
  }
  for (int k = 1; k <= n; ++k) {
    for (int s = 1; s <= m; ++s) {
      at(x, mdim, s, k) = 0.5 * at(x, mdim, s, k);
    }
  }
}

// Undoes the forward steps in reverse order. The expressions are compared bit for bit with the
// fast code, so regrouping a sum or product here can break the test even where the algebra agrees.
void cosine_backward_step_by_step(std::int32_t m, std::int32_t n, double* x, double* t,
                                  std::int32_t mdim, const double* table) {
  using trig_check::at;
  const int g = (n + 1) / 2;
  for (int i = 3; i <= n; i += 2) {
    for (int s = 1; s <= m; ++s) {
      // Forward left a - b and a + b in this pair; their sum and difference give 2a and 2b.
      const double v = at(x, mdim, s, i - 1) + at(x, mdim, s, i);
      at(x, mdim, s, i) = at(x, mdim, s, i) - at(x, mdim, s, i - 1);
      at(x, mdim, s, i - 1) = v;
    }
  }
  for (int s = 1; s <= m; ++s) {
    // Elements outside the pairs are doubled too, so that the whole input to the FFT carries the
    // same factor 2.
    at(x, mdim, s, 1) = at(x, mdim, s, 1) + at(x, mdim, s, 1);
    if (n % 2 == 0) {
      at(x, mdim, s, n) = at(x, mdim, s, n) + at(x, mdim, s, n);
    }
  }
  real_fft_backward(m, n, x, t, mdim, table + n);
  for (int k = 2; k <= g; ++k) {
    const int kc = n + 2 - k;
    for (int s = 1; s <= m; ++s) {
      // With c and s the two table values, this is the forward rotation again, and it is its own
      // inverse: c (c t(k) - s t(kc)) + s (c t(kc) + s t(k)) = t(k), as c and s are cosine and
      // sine of one angle.
      at(t, mdim, s, k) = table[k - 2] * at(x, mdim, s, kc) + table[kc - 2] * at(x, mdim, s, k);
      at(t, mdim, s, kc) = table[k - 2] * at(x, mdim, s, k) - table[kc - 2] * at(x, mdim, s, kc);
    }
  }
  if (n % 2 == 0) {
    for (int s = 1; s <= m; ++s) {
      at(x, mdim, s, g + 1) = table[g - 1] * (at(x, mdim, s, g + 1) + at(x, mdim, s, g + 1));
    }
  }
  for (int k = 2; k <= g; ++k) {
    const int kc = n + 2 - k;
    for (int s = 1; s <= m; ++s) {
      at(x, mdim, s, k) = at(t, mdim, s, k) + at(t, mdim, s, kc);
      at(x, mdim, s, kc) = at(t, mdim, s, k) - at(t, mdim, s, kc);
    }
  }
  // Unfolding gives the pairs a second factor 2, which element 1 has to match. The two doublings
  // here and the halving at the end of each direction then cancel: 2 * 2 * 0.5 * 0.5 = 1.
  for (int s = 1; s <= m; ++s) {
    at(x, mdim, s, 1) = at(x, mdim, s, 1) + at(x, mdim, s, 1);
  }
  for (int k = 1; k <= n; ++k) {
    for (int s = 1; s <= m; ++s) {
      at(x, mdim, s, k) = 0.5 * at(x, mdim, s, k);
    }
  }
}

// Swaps only up to n / 2, since going on to n would swap everything back; the middle element of an
// odd length stays put.
void reverse(std::int32_t m, std::int32_t n, double* x, std::int32_t mdim) {
  for (int k = 1; k <= n / 2; ++k) {
    for (int s = 1; s <= m; ++s) {
      std::swap(trig_check::at(x, mdim, s, k), trig_check::at(x, mdim, s, n + 1 - k));
    }
  }
}

void negate_even(std::int32_t m, std::int32_t n, double* x, std::int32_t mdim) {
  for (int k = 2; k <= n; k += 2) {
    for (int s = 1; s <= m; ++s) {
      trig_check::at(x, mdim, s, k) = -trig_check::at(x, mdim, s, k);
    }
  }
}

// Reversing the input and flipping the sign of every even-numbered output turns the cosine
// transform into the sine one. The table is passed on unchanged, so it is read with the cosine
// layout.
void sine_forward_step_by_step(std::int32_t m, std::int32_t n, double* x, double* t,
                               std::int32_t mdim, const double* table) {
  reverse(m, n, x, mdim);
  cosine_forward_step_by_step(m, n, x, t, mdim, table);
  negate_even(m, n, x, mdim);
}

// Reversal and sign change are each their own inverse, so the backward transform applies them in
// the opposite order around the backward cosine steps.
void sine_backward_step_by_step(std::int32_t m, std::int32_t n, double* x, double* t,
                                std::int32_t mdim, const double* table) {
  negate_even(m, n, x, mdim);
  cosine_backward_step_by_step(m, n, x, t, mdim, table);
  reverse(m, n, x, mdim);
}

// Ties a fast transform to its two references: the naive sum, compared within a tolerance, and the
// step-by-step version, compared by bits.
struct named_transform {
  const char* name;
  trig_check::transform tr;
  trig_check::oracle_fn oracle;
  trig_check::transform_fn step_by_step;
};

const named_transform all[] = {
    {"quarter_cosine_forward", cosine_forward, naive::quarter_cosine_forward,
     cosine_forward_step_by_step},
    {"quarter_cosine_backward", cosine_backward, naive::quarter_cosine_backward,
     cosine_backward_step_by_step},
    {"quarter_sine_forward", sine_forward, naive::quarter_sine_forward, sine_forward_step_by_step},
    {"quarter_sine_backward", sine_backward, naive::quarter_sine_backward,
     sine_backward_step_by_step},
};

TEST(QuarterWave, MatchesTheDefiningSums) {
  for (const named_transform& q : all) {
    for (int n : trig_check::lengths_to_check()) {
      for (shape sh : trig_check::shapes) {
        SCOPED_TRACE(std::string(q.name) + ", " + trig_check::describe(n, sh));
        trig_check::expect_matches_oracle(q.tr, q.oracle, n, sh, trig_check::oracle_tolerance);
      }
    }
  }
}

TEST(QuarterWave, WorkedValues) {
  const double r2 = std::sqrt(2.0);
  const double x1 = 3, x2 = 1;
  struct worked {
    const char* name;
    trig_check::transform tr;
    std::vector<double> x;
    std::vector<double> y;
  };
  // For n = 2 the forward steps turn x2 into sqrt(2) x2, the FFT gives (x1 +- sqrt(2) x2) /
  // sqrt(2), and halving leaves x1 / (2 sqrt(2)) +- x2 / 2. With 3 and 1 that is about 1.561 and
  // 0.561; backward gives about 5.657 and 2.
  const worked cases[] = {
      {"cosine forward, n = 2",
       cosine_forward,
       {x1, x2},
       {x1 / (2 * r2) + x2 / 2, x1 / (2 * r2) - x2 / 2}},
      {"cosine backward, n = 2", cosine_backward, {x1, x2}, {r2 * (x1 + x2), x1 - x2}},
      {"cosine forward, n = 1 is left alone", cosine_forward, {0.375}, {0.375}},
      {"cosine backward, n = 1 is left alone", cosine_backward, {0.375}, {0.375}},
      {"sine forward, n = 1 is left alone", sine_forward, {0.375}, {0.375}},
      {"sine backward, n = 1 is left alone", sine_backward, {0.375}, {0.375}},
  };
  for (const worked& c : cases) {
    SCOPED_TRACE(c.name);
    trig_check::expect_worked_values(c.tr, c.x, c.y, 1e-15);
  }
}

// A round trip alone cannot notice a scale that is wrong in one direction and undone by the other;
// the comparison with the sums covers that.
TEST(QuarterWave, EachPairInvertsItselfBothWays) {
  struct pair {
    const char* name;
    trig_check::transform first;
    trig_check::transform second;
  };
  const pair pairs[] = {
      {"cosine backward after forward", cosine_forward, cosine_backward},
      {"cosine forward after backward", cosine_backward, cosine_forward},
      {"sine backward after forward", sine_forward, sine_backward},
      {"sine forward after backward", sine_backward, sine_forward},
  };
  for (const pair& p : pairs) {
    for (int n : {2, 3, 4, 5, 7, 8, 15, 16, 49, 60, 77, 255, 256, 1000}) {
      SCOPED_TRACE(std::string(p.name) + ", n = " + std::to_string(n));
      trig_check::expect_round_trip(p.first, p.second, n);
    }
  }
}

// The sine pair runs without separate reversal and sign passes, from one
// array into the other: still the same bits as the definition's steps.
TEST(QuarterWave, SameBitsAsTheStepByStepDefinition) {
  for (const named_transform& q : all) {
    // Starts at 3, the shortest length the step-by-step versions are meant for, and mixes odd
    // lengths with even ones, which have the self-paired middle element.
    for (int n : {3, 4, 5, 6, 7, 60, 63, 255, 256}) {
      SCOPED_TRACE(std::string(q.name) + ", n = " + std::to_string(n));
      trig_check::expect_same_bits(q.tr, q.step_by_step, n);
    }
  }
}

// Many sequences run in groups of blocks of 16 through the scratch array;
// the step-by-step version runs each step on all of them at once. Layouts
// below the count for groups (33, 40), two parts and a last group short of
// full (200), spare rows (130 of 137), and rows 2 KiB and 4 KiB apart.
// The lengths whose FFT ends in a factor of 3, 4 or 5 (6, 9, 16, 40, 45:
// odd and even counts of its groups) form the fold inside the FFT's first
// pass forward, and the unfold inside its last pass backward, on the paths
// with vectors; 5 and 255 (ending in 5 alone and in 17) do not.
class QuarterWaveOnEachPath : public test_paths::on_each_path {};
INSTANTIATE_ON_EACH_PATH(QuarterWaveOnEachPath);

// Data arrays off a cache line run the sequences up to the next line as a
// group of their own.
TEST_P(QuarterWaveOnEachPath, SameBitsAtEveryPlaceInACacheLine) {
  for (const named_transform& q : all) {
    SCOPED_TRACE(q.name);
    trig_check::expect_same_bits_at_every_line_offset(q.tr, 256, 256);
  }
}

TEST_P(QuarterWaveOnEachPath, GroupsGiveTheBitsOfTheStepByStepDefinition) {
  for (const named_transform& q : all) {
    for (int n : {5, 6, 9, 16, 40, 45, 255}) {
      SCOPED_TRACE(std::string(q.name) + ", n = " + std::to_string(n));
      trig_check::expect_same_bits(
          q.tr, q.step_by_step, n,
          {{33, 33}, {40, 40}, {200, 200}, {130, 137}, {256, 256}, {512, 512}});
    }
  }
}

TEST(QuarterWave, DegenerateCallsTouchNothing) {
  for (const named_transform& q : all) {
    SCOPED_TRACE(q.name);
    trig_check::expect_degenerate_calls_touch_nothing(q.tr);
  }
}

// cos(k pi/(2n)) at 1..n, then the FFT table of length n.
TEST(QuarterWave, TableLayout) {
  struct layout {
    const char* name;
    int n;
    int table_size;  // 2n + 2 + nf, or 1 for n = 1
  };
  const layout cases[] = {
      {"n = 1: only cos(pi/2)", 1, 1},
      {"n = 12: factors 4 3", 12, 24 + 2 + 2},
      {"n = 256: factors 4 4 4 4", 256, 512 + 2 + 4},
  };
  for (const layout& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> table = trig_check::table_for(quarter_cosine_init, c.n);
    // The angle is formed as k times a rounded step because the comparison below is exact; k * pi
    // / (2n) computed in another order could round differently.
    const double dt = (transform_pi() * 0.5) / c.n;
    for (int k = 1; k <= c.n; ++k) {
      EXPECT_EQ(table[k - 1], rounded_cos(k * dt)) << "k = " << k;
    }
    // Only the last cell, the final factor of the FFT record, is checked as written, because the
    // twiddle section has gaps: for n = 12 its third position stays unwritten. For n = 12 the last
    // cell is at 12 + 12 + 2 + 2 = 28.
    EXPECT_FALSE(sequence_block::is_poison(table[c.table_size - 1]));
    for (std::size_t i = c.table_size; i < table.size(); ++i) {
      EXPECT_TRUE(sequence_block::is_poison(table[i])) << "position " << i + 1;
    }
  }
  std::vector<double> none(8, sequence_block::poison());
  quarter_sine_init(0, none.data());
  EXPECT_TRUE(sequence_block::is_poison(none[0])) << "n = 0 writes nothing";
}

// The kit's pi lies below the true pi, so cos(pi/2) from it is about
// 1.6e-15, not the 6.1e-17 of the library's nearest double to pi.
TEST(QuarterWave, TableForLength1HoldsCosineOfTheKitsHalfPi) {
  std::vector<double> table(4, sequence_block::poison());
  quarter_sine_init(1, table.data());
  EXPECT_EQ(table[0], rounded_cos(transform_pi() * 0.5));
  // The line above takes its expected value from the same helpers as the set-up, so a change in
  // them could pass there; the literal, about 1.616e-15, pins the result itself.
  EXPECT_EQ(table[0], 0x1.d1a62633145cp-50);
  EXPECT_GT(table[0], 1.5e-15);
  EXPECT_LT(table[0], 1.7e-15);
  EXPECT_TRUE(sequence_block::is_poison(table[1]));
}

}  // namespace
