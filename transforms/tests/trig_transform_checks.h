// Checks shared by the tests of the sine, cosine and quarter-wave
// transforms: against the defining sum, inverse pairs, and calls that must
// touch nothing. Each runs one case and reports through GoogleTest; the
// caller names the case with SCOPED_TRACE.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "transforms/tests/naive_trig_sums.h"
#include "transforms/tests/sequence_block.h"

namespace trig_check {

using init_fn = void (*)(std::int32_t, double*);
using transform_fn = void (*)(std::int32_t, std::int32_t, double*, double*, std::int32_t,
                              const double*);
using oracle_fn = naive::vec (*)(const naive::vec&);

// A transform as the tests see it: set-up, call, and the length of its data
// array per sequence (n, or n+1 for the sine transform).
struct transform {
  init_fn init;
  transform_fn apply;
  int extra;  // data elements per sequence beyond n
};

struct shape {
  int m;
  int mdim;
};

inline constexpr shape shapes[] = {{1, 1}, {3, 5}};

// 1..70 and a few long lengths with every kind of FFT factor behind them.
inline std::vector<int> lengths_to_check() {
  std::vector<int> ns;
  for (int n = 1; n <= 70; ++n) {
    ns.push_back(n);
  }
  for (int n : {255, 256, 1000}) {
    ns.push_back(n);
  }
  return ns;
}

// Relative error allowed against the oracle. The kit's pi lies 7 units in
// the last place below pi, which moves every angle by a relative 1e-15, and
// the FFT's general odd-radix passes build their cosines by repeated
// rotation: lengths whose FFT has a large prime factor (97, 257) come to
// about 3e-13, lengths of small factors stay below 1e-13.
inline constexpr long double oracle_tolerance = 5e-13L;

// Error allowed for a transform followed by its inverse, for values of
// size 1. The unpacking recurrences are running sums over the FFT's output,
// so the FFT's rounding errors add up along the sequence: the error grows
// about in proportion to n (a few times 1e-14 at n = 65 when the FFT length
// has only the factors 2, 3, 4 and 5, some 1e-13 with odd factors of 7 and
// above, a few times 1e-12 at n = 1000).
inline long double round_trip_tolerance(int n) {
  return 1e-14L * std::max(n, 10);
}

inline std::string describe(int n, shape sh) {
  return "n = " + std::to_string(n) + ", m = " + std::to_string(sh.m) +
         ", mdim = " + std::to_string(sh.mdim);
}

// A table of ample size, poisoned, then filled for length n.
inline std::vector<double> table_for(init_fn init, int n) {
  std::vector<double> table(static_cast<std::size_t>(3 * std::max(n, 1) + 64),
                            sequence_block::poison());
  init(n, table.data());
  return table;
}

inline long double max_abs_diff(const naive::vec& a, const naive::vec& b) {
  long double worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    worst = std::max(worst, std::fabs(a[i] - b[i]));
  }
  return worst;
}

// Every sequence of a random block (values of size 1) against the oracle:
// the largest error at most tol times the largest output. Rows m+1..mdim of
// both arrays stay untouched and are never read.
inline void expect_matches_oracle(const transform& tr, oracle_fn oracle, int n, shape sh,
                                  long double tol) {
  const std::vector<double> table = table_for(tr.init, n);
  sequence_block x(sh.m, n + tr.extra, sh.mdim);
  sequence_block t(sh.m, n + tr.extra, sh.mdim);
  x.fill_random(static_cast<std::uint32_t>(1000 * n + sh.m));
  std::vector<naive::vec> expected;
  for (int s = 1; s <= sh.m; ++s) {
    expected.push_back(oracle(x.sequence(s, n)));
  }
  tr.apply(sh.m, n, x.data(), t.data(), sh.mdim, table.data());
  for (int s = 1; s <= sh.m; ++s) {
    const naive::vec& y = expected[s - 1];
    const long double size =
        std::fabs(*std::max_element(y.begin(), y.end(), [](long double a, long double b) {
          return std::fabs(a) < std::fabs(b);
        }));
    EXPECT_LE(max_abs_diff(x.sequence(s, n), y), tol * size) << "sequence " << s;
  }
  EXPECT_TRUE(x.guards_intact());
  EXPECT_TRUE(t.guards_intact());
}

// second(first(x)) == x to round_trip_tolerance(n), for m = 4 sequences
// with mdim = 6.
inline void expect_round_trip(const transform& first, const transform& second, int n) {
  const long double tol = round_trip_tolerance(n);
  const std::vector<double> table = table_for(first.init, n);
  const shape sh{4, 6};
  sequence_block x(sh.m, n + first.extra, sh.mdim);
  sequence_block t(sh.m, n + first.extra, sh.mdim);
  x.fill_random(static_cast<std::uint32_t>(77 + n));
  const sequence_block input = x;
  first.apply(sh.m, n, x.data(), t.data(), sh.mdim, table.data());
  second.apply(sh.m, n, x.data(), t.data(), sh.mdim, table.data());
  for (int s = 1; s <= sh.m; ++s) {
    EXPECT_LT(max_abs_diff(x.sequence(s, n), input.sequence(s, n)), tol) << "sequence " << s;
  }
  EXPECT_TRUE(x.guards_intact());
}

// m <= 0 and n <= 1 leave data, scratch and table exactly as they were.
inline void expect_degenerate_calls_touch_nothing(const transform& tr) {
  struct call {
    const char* name;
    int m;
    int n;
  };
  const std::vector<double> table = table_for(tr.init, 8);
  for (const call& c : {call{"no sequences", 0, 8}, call{"negative count", -3, 8},
                        call{"length 1", 2, 1}, call{"length 0", 2, 0}}) {
    SCOPED_TRACE(c.name);
    sequence_block x(2, 9, 3);
    sequence_block t(2, 9, 3);
    x.fill_random(3);
    t.fill_random(4);
    const sequence_block x_before = x;
    const sequence_block t_before = t;
    std::vector<double> table_after = table;
    tr.apply(c.m, c.n, x.data(), t.data(), 3, table_after.data());
    EXPECT_TRUE(x.same_bits(x_before));
    EXPECT_TRUE(t.same_bits(t_before));
    EXPECT_TRUE(std::equal(table.begin(), table.end(), table_after.begin(), [](double a, double b) {
      return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    }));
  }
}

// The transform and a plain step-by-step version of it (every step of its
// definition as a separate pass, in the defined order) give the same bits,
// for one sequence and for several, with and without spare rows, which
// neither touches.
inline void expect_same_bits(const transform& tr, transform_fn step_by_step, int n,
                             std::initializer_list<shape> layouts = {
                                 {1, 1}, {1, 3}, {5, 5}, {6, 9}}) {
  for (shape sh : layouts) {
    SCOPED_TRACE("m = " + std::to_string(sh.m) + ", mdim = " + std::to_string(sh.mdim));
    const std::vector<double> table = table_for(tr.init, n);
    sequence_block x(sh.m, n + tr.extra, sh.mdim);
    sequence_block t(sh.m, n + tr.extra, sh.mdim);
    x.fill_random(static_cast<std::uint32_t>(100 + n));
    sequence_block x_ref = x;
    sequence_block t_ref = t;
    tr.apply(sh.m, n, x.data(), t.data(), sh.mdim, table.data());
    step_by_step(sh.m, n, x_ref.data(), t_ref.data(), sh.mdim, table.data());
    EXPECT_TRUE(x.guards_intact());
    EXPECT_TRUE(t.guards_intact());
    for (int s = 1; s <= sh.m; ++s) {
      for (int j = 1; j <= n; ++j) {
        ASSERT_EQ(std::bit_cast<std::uint64_t>(x.at(s, j)),
                  std::bit_cast<std::uint64_t>(x_ref.at(s, j)))
            << "s = " << s << ", j = " << j;
      }
    }
  }
}

// m sequences (mdim = m) with the data and scratch arrays starting 0 .. 7
// doubles past a cache line: each placement gives the bits of the first
// (where the sequences up to the next line may run apart from the rest).
inline void expect_same_bits_at_every_line_offset(const transform& tr, int n, int m) {
  const std::vector<double> table = table_for(tr.init, n);
  const std::size_t count = static_cast<std::size_t>(m) * (n + tr.extra);
  std::vector<double> input(count);
  for (std::size_t i = 0; i < count; ++i)
    input[i] = std::sin(0.37 * static_cast<double>(i)) * 0.5;
  std::vector<double> first;
  for (int offset = 0; offset < 8; ++offset) {
    SCOPED_TRACE("arrays " + std::to_string(offset) + " doubles past a line");
    std::vector<double> data_store(count + 16), scratch_store(count + 16);
    const auto placed = [offset](std::vector<double>& v) {
      const auto at = reinterpret_cast<std::uintptr_t>(v.data());
      return v.data() + ((64 - at % 64) % 64) / sizeof(double) + offset;
    };
    double* data = placed(data_store);
    double* scratch = placed(scratch_store);
    std::copy(input.begin(), input.end(), data);
    tr.apply(m, n, data, scratch, m, table.data());
    std::vector<double> result(data, data + count);
    if (offset == 0) {
      first = result;
      continue;
    }
    for (int s = 1; s <= m; ++s) {
      for (int j = 1; j <= n; ++j) {
        const std::size_t at =
            static_cast<std::size_t>(s - 1) + static_cast<std::size_t>(m) * (j - 1);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(result[at]), std::bit_cast<std::uint64_t>(first[at]))
            << "s = " << s << ", j = " << j;
      }
    }
  }
}

// Element j of sequence s in the multi-sequence storage, for the plain
// step-by-step versions in the tests.
inline double& at(double* a, int mdim, int s, int j) {
  return a[(s - 1) + mdim * (j - 1)];
}

// One sequence of small worked values, to tol.
inline void expect_worked_values(const transform& tr, std::vector<double> x,
                                 const std::vector<double>& y, double tol) {
  const int n = static_cast<int>(x.size());
  const std::vector<double> table = table_for(tr.init, n);
  x.resize(x.size() + static_cast<std::size_t>(tr.extra), 0.0);
  std::vector<double> t(x.size(), 0.0);
  tr.apply(1, n, x.data(), t.data(), 1, table.data());
  for (int k = 0; k < n; ++k) {
    EXPECT_NEAR(x[k], y[k], tol) << "k = " << k + 1;
  }
}

}  // namespace trig_check
