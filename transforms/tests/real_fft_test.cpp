// The forward and backward real FFT against their definitions, as inverse
// pairs, on the multi-sequence storage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "transforms/real_fft.h"
#include "transforms/real_fft_passes.h"
#include "transforms/tests/code_paths.h"
#include "transforms/tests/naive_dft.h"

namespace {

constexpr double kSentinel = -9.875e300;
constexpr std::size_t kGuard = 16;

bool is_sentinel(double v) {
  return std::memcmp(&v, &kSentinel, sizeof v) == 0;
}

// Data and scratch arrays for m sequences of length n with leading dimension
// mdim, inside guard regions. Rows 1..m of data hold values in [-1, 1) from
// a fixed seed; every other cell of both arrays holds the sentinel.
struct fft_arrays {
  fft_arrays(std::int32_t m_, std::int32_t n_, std::int32_t mdim_, std::uint32_t seed)
      : m(m_),
        n(n_),
        mdim(mdim_),
        data_cells(2 * kGuard + static_cast<std::size_t>(mdim) * n, kSentinel),
        scratch_cells(data_cells.size(), kSentinel) {
    const std::vector<double> v = naive::random_values(static_cast<std::size_t>(m) * n, seed);
    for (std::int32_t s = 1; s <= m; ++s)
      for (std::int32_t j = 1; j <= n; ++j)
        data()[naive::at(s, j, mdim)] = v[(s - 1) * n + j - 1];
  }
  double* data() { return data_cells.data() + kGuard; }
  double* scratch() { return scratch_cells.data() + kGuard; }
  void set_sequence(std::int32_t s, const std::vector<double>& x) {
    for (std::int32_t j = 1; j <= n; ++j)
      data()[naive::at(s, j, mdim)] = x[j - 1];
  }

  // True when no cell outside rows 1..m of elements 1..n has changed.
  bool outside_untouched() const {
    for (const std::vector<double>* cells : {&data_cells, &scratch_cells}) {
      for (std::size_t c = 0; c < cells->size(); ++c) {
        const bool inside = c >= kGuard && c < kGuard + static_cast<std::size_t>(mdim) * n &&
                            static_cast<std::int32_t>((c - kGuard) % mdim) < m;
        if (!inside && !is_sentinel((*cells)[c]))
          return false;
      }
    }
    return true;
  }

  std::int32_t m, n, mdim;
  std::vector<double> data_cells, scratch_cells;
};

// Sequence s of the data array.
std::vector<double> row_values(fft_arrays& a, std::int32_t s) {
  std::vector<double> x(a.n);
  for (std::int32_t j = 1; j <= a.n; ++j)
    x[j - 1] = a.data()[naive::at(s, j, a.mdim)];
  return x;
}

std::vector<double> make_table(std::int32_t n) {
  std::vector<double> table(static_cast<std::size_t>(n) + 2 + 32, kSentinel);
  real_fft_init(n, table.data());
  return table;
}

using transform_fn = void (*)(std::int32_t, std::int32_t, double*, double*, std::int32_t,
                              const double*);

// Applies a transform to one sequence held alone (m = mdim = 1).
std::vector<double> transform_alone(transform_fn f, const std::vector<double>& x) {
  const std::int32_t n = static_cast<std::int32_t>(x.size());
  const std::vector<double> table = make_table(n);
  std::vector<double> data = x, scratch(x.size());
  f(1, n, data.data(), scratch.data(), 1, table.data());
  return data;
}

struct worked_case {
  const char* name;
  transform_fn f;
  std::vector<double> in, out;
};

TEST(RealFft, WorkedValues) {
  const double r2 = std::sqrt(2.0), r3 = std::sqrt(3.0);
  const double x1 = 0.75, x2 = -0.5, x3 = 2.0;
  const worked_case cases[] = {
      {"forward n=2", real_fft_forward, {x1, x2}, {(x1 + x2) / r2, (x1 - x2) / r2}},
      {"forward n=3",
       real_fft_forward,
       {x1, x2, x3},
       {(x1 + x2 + x3) / r3, (x1 - (x2 + x3) / 2) / r3, (x3 - x2) / 2}},
      {"forward n=4 unit", real_fft_forward, {1, 0, 0, 0}, {0.5, 0.5, 0, 0.5}},
      {"forward n=4 constant", real_fft_forward, {1, 1, 1, 1}, {2, 0, 0, 0}},
      {"backward n=2", real_fft_backward, {x1, x2}, {(x1 + x2) / r2, (x1 - x2) / r2}},
      {"backward n=4 to unit", real_fft_backward, {0.5, 0.5, 0, 0.5}, {1, 0, 0, 0}},
      {"backward n=4 to constant", real_fft_backward, {2, 0, 0, 0}, {1, 1, 1, 1}},
  };
  for (const worked_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> got = transform_alone(c.f, c.in);
    for (std::size_t j = 0; j < got.size(); ++j)
      EXPECT_NEAR(got[j], c.out[j], 4e-15) << j;
  }
}

// Lengths for the checks against the definitions: every length up to 130,
// powers of two and four, and lengths with general odd factors.
std::vector<std::int32_t> test_lengths() {
  std::vector<std::int32_t> n;
  for (std::int32_t k = 1; k <= 130; ++k)
    n.push_back(k);
  for (std::int32_t k :
       {143, 243, 255, 256, 343, 360, 1000, 1001, 1024, 7 * 49, 121 * 2, 11 * 13 * 4})
    n.push_back(k);
  return n;
}

// Error bound for inputs of size 1: a few times 1e-14 when every prime
// factor is at most 13. The general odd-radix pass builds the multiples of
// 2pi/p by repeated rotation, whose rounding grows with p, so lengths with a
// larger prime factor get a bound that widens as p^2.
double tolerance(std::int32_t n) {
  std::int32_t largest = 1, rest = n;
  for (std::int32_t d = 2; rest > 1; ++d)
    while (rest % d == 0) {
      largest = d;
      rest /= d;
    }
  if (largest <= 13)
    return 5e-14;
  const double r = largest / 40.0;
  return 1e-13 * (r > 1 ? r * r : 1.0);
}

struct layout {
  std::int32_t m, mdim;
};
constexpr layout kLayouts[] = {{1, 1}, {1, 3}, {3, 3}, {4, 7}};

std::string case_name(std::int32_t n, layout l) {
  return "n=" + std::to_string(n) + " m=" + std::to_string(l.m) + " mdim=" + std::to_string(l.mdim);
}

struct direction {
  const char* name;
  transform_fn f;
  std::vector<long double> (*oracle)(const std::vector<double>&);
};
const direction kDirections[] = {
    {"forward", real_fft_forward, naive::forward},
    {"backward", real_fft_backward, naive::backward},
};

// Forward against the packed DFT, backward against its summation formula.
TEST(RealFft, MatchesDefinition) {
  for (const direction& dir : kDirections) {
    for (std::int32_t n : test_lengths()) {
      const std::vector<double> table = make_table(n);
      for (layout l : kLayouts) {
        SCOPED_TRACE(std::string(dir.name) + " " + case_name(n, l));
        fft_arrays a(l.m, n, l.mdim, 1000u + n);
        std::vector<std::vector<double>> before;
        for (std::int32_t s = 1; s <= l.m; ++s)
          before.push_back(row_values(a, s));
        dir.f(l.m, n, a.data(), a.scratch(), l.mdim, table.data());
        for (std::int32_t s = 1; s <= l.m; ++s) {
          const std::vector<long double> want = dir.oracle(before[s - 1]);
          const std::vector<double> got = row_values(a, s);
          for (std::int32_t j = 0; j < n; ++j)
            ASSERT_NEAR(got[j], static_cast<double>(want[j]), tolerance(n))
                << "s=" << s << " j=" << j + 1;
        }
        ASSERT_TRUE(a.outside_untouched());
      }
    }
  }
}

// Backward after forward and forward after backward give the input back.
TEST(RealFft, InversePairs) {
  struct pair_case {
    const char* name;
    transform_fn first, second;
  };
  const pair_case cases[] = {
      {"backward after forward", real_fft_forward, real_fft_backward},
      {"forward after backward", real_fft_backward, real_fft_forward},
  };
  for (const pair_case& c : cases) {
    for (std::int32_t n : test_lengths()) {
      const std::vector<double> table = make_table(n);
      for (layout l : kLayouts) {
        SCOPED_TRACE(std::string(c.name) + " " + case_name(n, l));
        fft_arrays a(l.m, n, l.mdim, 2000u + n);
        std::vector<std::vector<double>> before;
        for (std::int32_t s = 1; s <= l.m; ++s)
          before.push_back(row_values(a, s));
        c.first(l.m, n, a.data(), a.scratch(), l.mdim, table.data());
        c.second(l.m, n, a.data(), a.scratch(), l.mdim, table.data());
        for (std::int32_t s = 1; s <= l.m; ++s) {
          const std::vector<double> got = row_values(a, s);
          for (std::int32_t j = 0; j < n; ++j)
            ASSERT_NEAR(got[j], before[s - 1][j], tolerance(n)) << "s=" << s << " j=" << j + 1;
        }
        ASSERT_TRUE(a.outside_untouched());
      }
    }
  }
}

// The path the passes take before any test sets one, read as the test
// program starts.
const fft_path::code_path path_at_start = fft_path::current();

// Without a choice the passes run on the widest path the processor runs, as
// the processor itself reports its instruction sets; and every path it runs
// is available, so that no test of a path skips where it could run.
TEST(RealFftCodePaths, DefaultIsTheWidestTheProcessorRuns) {
  using fft_path::code_path;
  bool runs_avx2 = false, runs_avx512 = false;
#if defined(__x86_64__) && defined(__GNUC__)
  __builtin_cpu_init();
  runs_avx2 = __builtin_cpu_supports("avx2");
  runs_avx512 = __builtin_cpu_supports("avx512f");
#endif
  EXPECT_TRUE(fft_path::available(code_path::plain));
  EXPECT_EQ(fft_path::available(code_path::avx2), runs_avx2);
  EXPECT_EQ(fft_path::available(code_path::avx512), runs_avx512);
  const code_path widest =
      runs_avx512 ? code_path::avx512 : (runs_avx2 ? code_path::avx2 : code_path::plain);
  EXPECT_EQ(path_at_start, widest);
}

// The loop over sequences runs on vector registers for many sequences and as
// plain scalar code for one held alone: each sequence of a batch, on each
// code path, must come out with exactly the bits it has when transformed
// alone on the plain path.
class RealFftOnEachPath : public test_paths::on_each_path {};
INSTANTIATE_ON_EACH_PATH(RealFftOnEachPath);

TEST_P(RealFftOnEachPath, BatchGivesTheBitsOfSingleSequences) {
  for (const direction& dir : kDirections) {
    for (std::int32_t n :
         {2, 3, 5, 7, 8, 12, 15, 30, 49, 60, 77, 121, 128, 255, 256, 343, 1000, 1001, 1024}) {
      const std::vector<double> table = make_table(n);
      // 200 or 256 sequences side by side (mdim = m) of length 255 and
      // more run in blocks through the scratch array, 343 and 1001 with
      // general passes; the blocks of 200 end with a partial one.
      for (layout l : {layout{2, 2}, layout{5, 6}, layout{16, 16}, layout{37, 40}, layout{200, 200},
                       layout{256, 256}, layout{256, 257}}) {
        SCOPED_TRACE(std::string(dir.name) + " " + case_name(n, l));
        fft_arrays a(l.m, n, l.mdim, 77u + n);
        std::vector<std::vector<double>> alone;
        {
          const test_paths::use_path plain(fft_path::code_path::plain);
          for (std::int32_t s = 1; s <= l.m; ++s)
            alone.push_back(transform_alone(dir.f, row_values(a, s)));
        }
        dir.f(l.m, n, a.data(), a.scratch(), l.mdim, table.data());
        for (std::int32_t s = 1; s <= l.m; ++s) {
          const std::vector<double> got = row_values(a, s);
          ASSERT_EQ(std::memcmp(got.data(), alone[s - 1].data(), n * sizeof(double)), 0)
              << "s=" << s;
        }
      }
    }
  }
}

// Many sequences side by side run in blocks of 32 from 64 sequences and
// 32768 doubles on, the last block holding what is left: here 1, 2, 3 or 7
// sequences, whose rows lie m doubles apart in the data array and 1, 2, 3
// or 7 apart in the scratch array (radix 4 and 2 at 256, 512, 1024; radix 5
// at 1000; general passes at 343 and 1001). Each sequence of the run must
// come out with the bits it has when transformed alone on the plain path.
TEST_P(RealFftOnEachPath, BlocksEndingInFewSequencesGiveTheBitsOfSingleSequences) {
  struct length_case {
    std::int32_t n;
    std::int32_t m[4];  // the last block holding 1, 2, 3 and 7 sequences
  };
  const length_case cases[] = {
      {256, {129, 130, 131, 135}}, {343, {97, 98, 99, 103}}, {512, {65, 66, 67, 71}},
      {1000, {65, 66, 67, 71}},    {1001, {65, 66, 67, 71}}, {1024, {65, 66, 67, 71}},
  };
  for (const direction& dir : kDirections) {
    for (const length_case& c : cases) {
      const std::vector<double> table = make_table(c.n);
      for (std::int32_t m : c.m) {
        SCOPED_TRACE(std::string(dir.name) + " " + case_name(c.n, layout{m, m}));
        fft_arrays a(m, c.n, m, 51u + m);
        std::vector<std::vector<double>> alone;
        {
          const test_paths::use_path plain(fft_path::code_path::plain);
          for (std::int32_t s = 1; s <= m; ++s)
            alone.push_back(transform_alone(dir.f, row_values(a, s)));
        }
        dir.f(m, c.n, a.data(), a.scratch(), m, table.data());
        for (std::int32_t s = 1; s <= m; ++s) {
          const std::vector<double> got = row_values(a, s);
          ASSERT_EQ(std::memcmp(got.data(), alone[s - 1].data(), c.n * sizeof(double)), 0)
              << "s=" << s;
        }
        ASSERT_TRUE(a.outside_untouched());
      }
    }
  }
}

// An array of count doubles starting at a given place in a cache line
// (0..7 doubles past a 64-byte boundary), between sentinels.
class placed_cells {
 public:
  placed_cells(std::size_t count, std::size_t doubles_past_line)
      : cells_(count + 24, kSentinel), count_(count) {
    const auto at = reinterpret_cast<std::uintptr_t>(cells_.data());
    start_ = (64 - at % 64) % 64 / sizeof(double) + doubles_past_line;
  }
  double* data() { return cells_.data() + start_; }
  bool guards_intact() const {
    for (std::size_t c = 0; c < cells_.size(); ++c)
      if ((c < start_ || c >= start_ + count_) && !is_sentinel(cells_[c]))
        return false;
    return true;
  }

 private:
  std::vector<double> cells_;
  std::size_t count_, start_;
};

// Many sequences side by side (mdim = m) run where the vectors over their
// rows start on cache lines: in blocks that start where the rows of data
// do, the sequences before and after them gathered into one more block,
// through the scratch array from its first line where it has room (256 and
// more sequences; with 64 of 1024 the scratch array has no room to spare,
// 200 of 343 run a general pass); and up to 64 sequences with the rows of
// both arrays moved onto lines between the passes, the first row of each
// kept apart (one pass in place for 360, 1000 and 1024, a scale step after
// the passes for 60; the general pass of 343 keeps the caller's rows).
// Wherever the arrays start in a line, each sequence must have the bits it
// has alone on the plain path, and nothing outside the arrays may change.
TEST_P(RealFftOnEachPath, ManySequencesGiveTheSameBitsWhereverTheArraysStart) {
  for (const direction& dir : kDirections) {
    // {m, n}
    for (layout l :
         {layout{256, 256}, layout{72, 512}, layout{64, 1024}, layout{200, 343}, layout{16, 1000},
          layout{16, 360}, layout{8, 240}, layout{64, 256}, layout{24, 60}, layout{16, 1024},
          layout{16, 343}, layout{16, 240}, layout{40, 360}}) {
      const std::int32_t m = l.m, n = l.mdim;
      const std::vector<double> table = make_table(n);
      const std::vector<double> input =
          naive::random_values(static_cast<std::size_t>(m) * n, 11u + n);
      std::vector<std::vector<double>> alone(m, std::vector<double>(n));
      {
        const test_paths::use_path plain(fft_path::code_path::plain);
        for (std::int32_t s = 0; s < m; ++s) {
          for (std::int32_t j = 0; j < n; ++j)
            alone[s][j] = input[s + m * j];
          alone[s] = transform_alone(dir.f, alone[s]);
        }
      }
      for (std::size_t d = 0; d < 8; ++d) {
        const std::size_t sd = (5 * d + 3) % 8;
        SCOPED_TRACE(std::string(dir.name) + " n=" + std::to_string(n) + " m=" + std::to_string(m) +
                     " data at " + std::to_string(d) + ", scratch at " + std::to_string(sd) +
                     " doubles past a line");
        placed_cells data(input.size(), d), scratch(input.size(), sd);
        std::copy(input.begin(), input.end(), data.data());
        dir.f(m, n, data.data(), scratch.data(), m, table.data());
        for (std::int32_t s = 0; s < m; ++s)
          for (std::int32_t j = 0; j < n; ++j)
            ASSERT_EQ(std::memcmp(&data.data()[s + m * j], &alone[s][j], sizeof(double)), 0)
                << "s=" << s + 1 << " j=" << j + 1;
        ASSERT_TRUE(data.guards_intact());
        ASSERT_TRUE(scratch.guards_intact());
      }
    }
  }
}

// A sequence held alone (m = mdim = 1) runs on the vector paths with four or
// eight of its groups side by side (the powers of two from 64 to 65536, 240,
// 360 and 1000 by a plan formed while compiling, the others by the plan of
// each call): passes on eight groups keeping halves of
// four lanes (powers of two from 64, 48, 240), a radix-4 pass with one group
// meeting it in four lanes (12, 20, 256, ...), regroupings where neither
// form applies (32, 360, 1000, 112), a radix-7 pass on eight groups (112,
// 448), and butterflies four or eight at a time along it, the last batch
// ending at the last butterfly. The general passes of a single group or a
// group count no vector divides run their DFT's outputs side by side in
// lanes (primes 37, 53, 97, 1009, whose last block of outputs is partly
// filled; 241 in 482 and 4097, on 2 and 17 groups) or their elements t side
// by side (7, 11, 13 and 17 in 2310, 1001, 4097 and 289, where t runs past
// a whole vector, and 19 and 23 in 171 and 115, a radix past those built
// for the small ones), and a prime's pairs four at a time (13, 37, 53 end
// in a shifted four). The same sequence held with mdim = 2 on the
// plain path runs the plain code. Both must give the same bits, also for
// inputs whose sums cancel exactly, where only the order of an operation
// decides the sign of a zero.
TEST_P(RealFftOnEachPath, SingleSequenceVectorsGiveThePlainBits) {
  struct input_case {
    const char* name;
    double (*value)(std::int32_t j, double random);
  };
  const input_case inputs[] = {
      {"random", [](std::int32_t, double r) { return r; }},
      {"impulse at 2", [](std::int32_t j, double) { return j == 2 ? 1.0 : 0.0; }},
      {"constant", [](std::int32_t, double) { return 1.0; }},
      {"alternating", [](std::int32_t j, double) { return j % 2 == 0 ? -1.0 : 1.0; }},
      {"signed zeros and steps",
       [](std::int32_t j, double) { return j % 3 == 0 ? -0.0 : (j % 5 == 0 ? 0.5 : 0.0); }},
      {"random zeros and units",
       [](std::int32_t, double r) {
         const double pick[] = {0.0, -0.0, 1.0, -1.0, 0.0, -0.0};
         return pick[static_cast<int>((r + 1.0) * 3.0) % 6];
       }},
      {"all negative zeros", [](std::int32_t, double) { return -0.0; }},
  };
  std::vector<std::int32_t> lengths = {
      2,   4,   8,    16,  32,  64,  128, 256, 512,  1024, 2048, 4096, 8192, 16384, 32768, 65536,
      12,  20,  48,   80,  96,  192, 320, 768, 3,    5,    7,    15,   63,   255,   1001,  4 * 343,
      240, 360, 1000, 112, 448, 37,  53,  97,  1009, 2310, 4097, 482,  289,  13,    171,   115};
  for (const direction& dir : kDirections) {
    for (std::int32_t n : lengths) {
      const std::vector<double> table = make_table(n);
      const std::vector<double> random = naive::random_values(static_cast<std::size_t>(n), 3u);
      for (const input_case& in : inputs) {
        SCOPED_TRACE(std::string(dir.name) + " n=" + std::to_string(n) + " " + in.name);
        std::vector<double> x(n);
        for (std::int32_t j = 1; j <= n; ++j)
          x[j - 1] = in.value(j, random[j - 1]);
        const std::vector<double> alone = transform_alone(dir.f, x);
        fft_arrays plain(1, n, 2, 1u);
        plain.set_sequence(1, x);
        {
          const test_paths::use_path plain_path(fft_path::code_path::plain);
          dir.f(1, n, plain.data(), plain.scratch(), 2, table.data());
        }
        const std::vector<double> got = row_values(plain, 1);
        ASSERT_EQ(std::memcmp(got.data(), alone.data(), n * sizeof(double)), 0);
      }
    }
  }
}

// A sequence held alone whose arrays start 16 to 80 bytes past a cache
// line, each at its own place, runs on the vector paths (from 256 on, but
// for the lengths up to 4096 that have plans formed while compiling; 4096
// through one spare array and the data array with its rows moved onto
// lines, the packed side of its pass in halves too) with the rows of its
// passes on groups in lanes moved onto lines between them (8192 and 16384,
// with passes on eight groups in halves, a radix-4 pass from four lanes
// and, at 8192, the joined radix-4 and radix-2 pass, whose side in four
// lanes moves too; 720
// and 2000 with regroupings; 1536 joined passes too; 448 a radix-7 pass on
// groups in lanes, which keeps the caller's rows), and the pass of the last
// factor (radix 3 at 768 and 1536, 4, 5) moves the caller's array by whole
// lines on eight lanes; the others keep the caller's layout. Both arrays on
// a line (data at 8), the lengths from 4096 on run their plans formed while
// compiling, with passes joined two or three at a time (4096 to 65536). It
// must give the bits of the plain path, and change nothing outside its
// arrays.
TEST_P(RealFftOnEachPath, SingleSequenceGivesThePlainBitsWhereverTheArraysStart) {
  for (const direction& dir : kDirections) {
    for (std::int32_t n : {256, 512,  1024, 2048, 4096, 8192, 16384, 32768, 65536, 768, 1536,
                           720, 2000, 360,  1000, 448,  64,   128,   48,    192,   240, 12}) {
      const std::vector<double> table = make_table(n);
      const std::vector<double> input = naive::random_values(static_cast<std::size_t>(n), 5u + n);
      std::vector<double> plain;
      {
        const test_paths::use_path plain_path(fft_path::code_path::plain);
        plain = transform_alone(dir.f, input);
      }
      for (std::size_t d : {0, 2, 4, 6, 8, 10}) {
        const std::size_t sd = (d + 4) % 12, td = (d + 2) % 12;
        SCOPED_TRACE(std::string(dir.name) + " n=" + std::to_string(n) + " data at " +
                     std::to_string(d) + ", scratch at " + std::to_string(sd) + ", table at " +
                     std::to_string(td) + " doubles past a line");
        placed_cells data(input.size(), d), scratch(input.size(), sd),
            placed_table(table.size(), td);
        std::copy(input.begin(), input.end(), data.data());
        std::copy(table.begin(), table.end(), placed_table.data());
        dir.f(1, n, data.data(), scratch.data(), 1, placed_table.data());
        ASSERT_EQ(std::memcmp(data.data(), plain.data(), n * sizeof(double)), 0);
        ASSERT_TRUE(data.guards_intact());
        ASSERT_TRUE(scratch.guards_intact());
      }
    }
  }
}

// Arrays of exactly mdim * (n - 1) + m doubles and a table of exactly
// n + 2 + nf: under the address sanitizer any read or write past them fails.
TEST(RealFft, ExactlySizedArraysSuffice) {
  for (std::int32_t n : {2, 7, 8, 60, 121, 255, 256, 1024}) {
    std::vector<double> full = make_table(n);
    const std::size_t used = static_cast<std::size_t>(n + 2 + full[n + 1]);
    const std::vector<double> table(full.begin(), full.begin() + used);
    for (layout l : {layout{1, 1}, layout{3, 5}, layout{256, 256}, layout{200, 203}}) {
      SCOPED_TRACE(case_name(n, l));
      const std::size_t size = static_cast<std::size_t>(l.mdim) * (n - 1) + l.m;
      std::vector<double> data = naive::random_values(size, 5u), scratch(size);
      const std::vector<double> before = data;
      real_fft_forward(l.m, n, data.data(), scratch.data(), l.mdim, table.data());
      real_fft_backward(l.m, n, data.data(), scratch.data(), l.mdim, table.data());
      for (std::size_t e = 0; e < size; ++e)
        ASSERT_NEAR(data[e], before[e], tolerance(n)) << e;
    }
  }
}

TEST(RealFft, DegenerateCallsTouchNothing) {
  struct degenerate_case {
    const char* name;
    transform_fn f;
    std::int32_t m, n;
  };
  const degenerate_case cases[] = {
      {"forward m=0", real_fft_forward, 0, 8},    {"forward m<0", real_fft_forward, -3, 8},
      {"forward n=1", real_fft_forward, 3, 1},    {"backward m=0", real_fft_backward, 0, 8},
      {"backward m<0", real_fft_backward, -3, 8}, {"backward n=1", real_fft_backward, 3, 1},
  };
  for (const degenerate_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows 1..3 hold values; the table of length 1 is never read.
    fft_arrays a(3, c.n, 4, 5u);
    const fft_arrays before = a;
    const std::vector<double> table = make_table(8);
    c.f(c.m, c.n, a.data(), a.scratch(), 4, c.n == 1 ? nullptr : table.data());
    EXPECT_EQ(a.data_cells, before.data_cells);
    EXPECT_EQ(a.scratch_cells, before.scratch_cells);
  }
}

// One pass of radix p forward and then backward, on m = 3 sequences with
// mdim = 4 and twiddle vectors of arbitrary angles: the pair multiplies the
// input by p.
TEST(RealFftPasses, BackwardUndoesForwardTimesRadix) {
  struct pass_case {
    std::int32_t p, D, L;
  };
  const pass_case cases[] = {
      {2, 1, 3}, {2, 4, 3}, {2, 5, 2}, {3, 1, 4}, {3, 5, 2}, {4, 1, 2},  {4, 6, 2},  {4, 7, 3},
      {5, 1, 1}, {5, 3, 2}, {7, 1, 3}, {7, 5, 2}, {9, 3, 2}, {11, 3, 1}, {13, 1, 1},
  };
  const std::int32_t m = 3, mdim = 4;
  for (const pass_case& c : cases) {
    SCOPED_TRACE("p=" + std::to_string(c.p) + " D=" + std::to_string(c.D) +
                 " L=" + std::to_string(c.L));
    const std::int32_t n = c.p * c.D * c.L;
    std::vector<double> w(static_cast<std::size_t>(c.p - 1) * c.D, kSentinel);
    const std::vector<double> angles = naive::random_values(w.size(), 9u);
    for (std::int32_t q = 0; q < c.p - 1; ++q)
      for (std::int32_t i = 3; i <= c.D; i += 2) {
        w[q * c.D + i - 3] = std::cos(3 * angles[q * c.D + i - 3]);
        w[q * c.D + i - 2] = std::sin(3 * angles[q * c.D + i - 3]);
      }
    const auto wq = [&](std::int32_t q) { return w.data() + (q - 1) * c.D; };
    fft_arrays x(m, n, mdim, 31u + n);
    std::vector<double> y(x.data_cells.size(), kSentinel), z = y;
    const std::vector<double> input = x.data_cells;
    double* const a = x.data();
    double* const b = y.data() + kGuard;
    double* const r = z.data() + kGuard;
    double* result = r;
    switch (c.p) {
      case 2:
        forward_pass_radix2(m, c.D, c.L, a, b, mdim, wq(1));
        backward_pass_radix2(m, c.D, c.L, b, r, mdim, wq(1));
        break;
      case 3:
        forward_pass_radix3(m, c.D, c.L, a, b, mdim, wq(1), wq(2));
        backward_pass_radix3(m, c.D, c.L, b, r, mdim, wq(1), wq(2));
        break;
      case 4:
        forward_pass_radix4(m, c.D, c.L, a, b, mdim, wq(1), wq(2), wq(3));
        backward_pass_radix4(m, c.D, c.L, b, r, mdim, wq(1), wq(2), wq(3));
        break;
      case 5:
        forward_pass_radix5(m, c.D, c.L, a, b, mdim, wq(1), wq(2), wq(3), wq(4));
        backward_pass_radix5(m, c.D, c.L, b, r, mdim, wq(1), wq(2), wq(3), wq(4));
        break;
      default:
        // With D = 1 the forward pass reads second and the backward pass
        // writes second; otherwise both work in place in first.
        if (c.D == 1) {
          forward_pass_general(m, c.D, c.p, c.L, b, a, mdim, w.data());
          backward_pass_general(m, c.D, c.p, c.L, b, r, mdim, w.data());
        } else {
          forward_pass_general(m, c.D, c.p, c.L, a, b, mdim, w.data());
          backward_pass_general(m, c.D, c.p, c.L, a, b, mdim, w.data());
          result = a;
        }
    }
    for (std::int32_t s = 1; s <= m; ++s)
      for (std::int32_t j = 1; j <= n; ++j) {
        const std::size_t e = naive::at(s, j, mdim);
        ASSERT_NEAR(result[e], c.p * input[kGuard + e], 3e-14 * c.p) << "s=" << s << " j=" << j;
      }
    // Rows past m and the guards of every array stay as they were.
    for (const std::vector<double>* cells : {&y, &z}) {
      for (std::size_t e = 0; e < cells->size(); ++e) {
        const bool outside = e < kGuard || e >= kGuard + static_cast<std::size_t>(mdim) * n ||
                             (e - kGuard) % mdim >= static_cast<std::size_t>(m);
        if (outside) {
          ASSERT_TRUE(is_sentinel((*cells)[e])) << e;
        }
      }
    }
  }
}

// The radix-4 passes of a sequence held alone (m = mdim = 1), for every
// kind of D (too short for butterflies side by side, four or eight of them
// at a time along the sequence, with some left over), on each code path,
// against the same pass on the same sequence held with mdim = 2 on the plain
// path: the same bits.
class RealFftPassesOnEachPath : public test_paths::on_each_path {};
INSTANTIATE_ON_EACH_PATH(RealFftPassesOnEachPath);

TEST_P(RealFftPassesOnEachPath, SingleSequenceRadix4GivesThePlainBits) {
  for (std::int32_t D : {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 32, 64}) {
    for (std::int32_t L : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12}) {
      SCOPED_TRACE("D=" + std::to_string(D) + " L=" + std::to_string(L));
      const std::int32_t n = 4 * D * L;
      std::vector<double> w(3 * static_cast<std::size_t>(D));
      const std::vector<double> angles = naive::random_values(w.size(), 11u);
      for (std::size_t t = 0; t < w.size(); ++t)
        w[t] = std::cos(3 * angles[t]);
      const double *w1 = w.data(), *w2 = w1 + D, *w3 = w2 + D;
      const std::vector<double> x = naive::random_values(static_cast<std::size_t>(n), 12u + n);
      std::vector<double> wide(2 * static_cast<std::size_t>(n));
      for (std::int32_t j = 0; j < n; ++j)
        wide[2 * j] = x[j];
      for (int direction = 0; direction < 2; ++direction) {
        std::vector<double> alone(n), plain(wide.size());
        const auto pass = direction == 0 ? forward_pass_radix4 : backward_pass_radix4;
        pass(1, D, L, x.data(), alone.data(), 1, w1, w2, w3);
        {
          const test_paths::use_path plain_path(fft_path::code_path::plain);
          pass(1, D, L, wide.data(), plain.data(), 2, w1, w2, w3);
        }
        for (std::int32_t j = 0; j < n; ++j)
          ASSERT_EQ(std::memcmp(&alone[j], &plain[2 * j], sizeof(double)), 0)
              << (direction == 0 ? "forward" : "backward") << " j=" << j + 1;
      }
    }
  }
}

}  // namespace
