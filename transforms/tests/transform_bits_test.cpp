// Golden bits: a hash of every transform's result over a fixed table of
// lengths and layouts, and of every set-up table, against the hashes kept in
// transform_bits.inc. The inputs are small dyadic rationals, exact in any
// double arithmetic, so every build on every processor must reproduce the
// fixture bit for bit; a mismatch names its case.
//
// The fixture is compiled in, so checking needs no file at run time. After
// a change that alters the bits on purpose, write it anew (the results are
// taken on the plain code path) and rebuild:
//   KIT_UPDATE_FIXTURES=1 ctest --preset release -R TransformBits
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "transforms/cosine_transform.h"
#include "transforms/quarter_wave.h"
#include "transforms/real_fft.h"
#include "transforms/sine_transform.h"
#include "transforms/tests/code_paths.h"

namespace {

struct fixture_line {
  const char* name;
  std::uint64_t hash;
};

const fixture_line kFixture[] = {
#include "transforms/tests/transform_bits.inc"
};

using init_fn = void (*)(std::int32_t, double*);
using transform_fn = void (*)(std::int32_t, std::int32_t, double*, double*, std::int32_t,
                              const double*);

// The transforms, with the set-up that fills their table and the extra
// element per sequence their arrays hold (the sine transform's FFT runs on
// n + 1).
struct transform {
  const char* name;
  init_fn init;
  transform_fn run;
  std::int32_t extra;
};

const transform kTransforms[] = {
    {"real_fft_forward", real_fft_init, real_fft_forward, 0},
    {"real_fft_backward", real_fft_init, real_fft_backward, 0},
    {"sine_transform", sine_transform_init, sine_transform, 1},
    {"cosine_transform", cosine_transform_init, cosine_transform, 0},
    {"quarter_cosine_forward", quarter_cosine_init, quarter_cosine_forward, 0},
    {"quarter_cosine_backward", quarter_cosine_init, quarter_cosine_backward, 0},
    {"quarter_sine_forward", quarter_sine_init, quarter_sine_forward, 0},
    {"quarter_sine_backward", quarter_sine_init, quarter_sine_backward, 0},
};

// The set-up routines, one table each per length.
const transform kTables[] = {
    {"real_fft_init", real_fft_init, nullptr, 0},
    {"sine_transform_init", sine_transform_init, nullptr, 0},
    {"cosine_transform_init", cosine_transform_init, nullptr, 0},
    {"quarter_cosine_init", quarter_cosine_init, nullptr, 0},
};

// Every length from 2 to 33, powers of two, primes, products of 3 and 5,
// large odd factors, and lengths whose neighbour (the FFT of the sine and
// cosine transforms) is a power of two.
const std::int32_t kLengths[] = {
    2,    3,    4,    5,    6,    7,    8,    9,    10,  11,  12,  13,   14,   15,   16,   17,
    18,   19,   20,   21,   22,   23,   24,   25,   26,  27,  28,  29,   30,   31,   32,   33,
    64,   128,  256,  512,  1024, 2048, 4096, 37,   41,  53,  97,  101,  127,  251,  257,  509,
    1021, 2039, 4093, 45,   60,   75,   90,   120,  135, 180, 225, 240,  360,  375,  405,  675,
    720,  900,  960,  1125, 2025, 3375, 3600, 4050, 49,  77,  121, 143,  169,  221,  289,  343,
    361,  529,  1001, 1331, 2197, 3063, 4076, 4078, 63,  65,  255, 1000, 1023, 1025, 4095,
};

struct layout {
  std::int32_t m, mdim;
};

// Each length runs alone (m = mdim = 1) and in three of these layouts, in
// turn, so that every layout meets lengths of every kind.
const layout kLayouts[] = {{1, 3},   {2, 2},   {3, 5},   {4, 4},   {5, 8},   {7, 7},   {8, 8},
                           {13, 16}, {16, 16}, {17, 17}, {24, 31}, {31, 32}, {37, 40}, {40, 40}};

// A length whose FFT (of n, n - 1 or n + 1) has a prime factor above 100
// costs time in proportion to that factor; it runs in these layouts only,
// which still cover one sequence, a pair and a partly filled vector.
const layout kLongPrimeLayouts[] = {{1, 3}, {2, 2}, {5, 8}};

std::int32_t largest_prime_factor(std::int32_t n) {
  std::int32_t largest = 1;
  for (std::int32_t d = 2; d * d <= n; ++d)
    for (; n % d == 0; n /= d)
      largest = d;
  return n > 1 ? n : largest;
}

bool has_long_prime(std::int32_t n) {
  for (std::int32_t len : {n - 1, n, n + 1})
    if (len >= 2 && largest_prime_factor(len) > 100)
      return true;
  return false;
}

// Many sequences side by side run in blocks through the scratch array.
struct blocked_case {
  std::int32_t n;
  layout l;
};
const blocked_case kBlocked[] = {
    {1000, {40, 40}}, {1024, {40, 40}}, {255, {200, 200}}, {256, {130, 130}}};

// A fixed stream of multiples of 1/8 in [-1, 1], a sixth of them zeros of
// either sign.
class exact_inputs {
 public:
  explicit exact_inputs(std::uint64_t seed) : state_(seed) {}
  double next() {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    const std::uint64_t r = state_ >> 33;
    const int v = static_cast<int>(r % 17) - 8;
    if (r % 6 == 0)
      return (r / 6) % 2 == 0 ? 0.0 : -0.0;
    return v / 8.0;
  }

 private:
  std::uint64_t state_;
};

// FNV-1a over the bits of each double, low byte first.
struct bit_hash {
  std::uint64_t h = 14695981039346656037u;
  void add(double v) {
    const std::uint64_t b = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) {
      h ^= (b >> (8 * i)) & 0xff;
      h *= 1099511628211u;
    }
  }
};

std::vector<double> make_table(const transform& t, std::int32_t n) {
  std::vector<double> table(2 * static_cast<std::size_t>(n) + 64, 0.0);
  t.init(n, table.data());
  return table;
}

std::string case_name(const transform& t, std::int32_t n, layout l) {
  return std::string(t.name) + " n=" + std::to_string(n) + " m=" + std::to_string(l.m) +
         " mdim=" + std::to_string(l.mdim);
}

// The hash of rows 1..m, elements 1..n of the result of transform t.
std::uint64_t result_hash(const transform& t, std::int32_t n, layout l,
                          const std::vector<double>& table) {
  const std::size_t cells = static_cast<std::size_t>(l.mdim) * (n + t.extra);
  std::vector<double> data(cells, 0.0), scratch(cells, 0.0);
  exact_inputs in(static_cast<std::uint64_t>(n) * 1000 + l.m);
  for (std::int32_t j = 0; j < n; ++j)
    for (std::int32_t s = 0; s < l.m; ++s)
      data[s + static_cast<std::size_t>(l.mdim) * j] = in.next();
  t.run(l.m, n, data.data(), scratch.data(), l.mdim, table.data());
  bit_hash h;
  for (std::int32_t j = 0; j < n; ++j)
    for (std::int32_t s = 0; s < l.m; ++s)
      h.add(data[s + static_cast<std::size_t>(l.mdim) * j]);
  return h.h;
}

// Name and hash of every result, in a fixed order.
std::vector<std::pair<std::string, std::uint64_t>> result_hashes() {
  std::vector<std::pair<std::string, std::uint64_t>> out;
  const auto add = [&](std::int32_t n, layout l) {
    for (const transform& t : kTransforms) {
      const std::vector<double> table = make_table(t, n);
      out.emplace_back(case_name(t, n, l), result_hash(t, n, l, table));
    }
  };
  std::size_t turn = 0;
  for (std::int32_t n : kLengths) {
    add(n, {1, 1});
    if (has_long_prime(n)) {
      for (layout l : kLongPrimeLayouts)
        add(n, l);
      continue;
    }
    for (int i = 0; i < 3; ++i)
      add(n, kLayouts[turn++ % std::size(kLayouts)]);
  }
  for (const blocked_case& c : kBlocked)
    add(c.n, c.l);
  return out;
}

std::vector<std::pair<std::string, std::uint64_t>> table_hashes() {
  std::vector<std::pair<std::string, std::uint64_t>> out;
  for (std::int32_t n : kLengths) {
    for (const transform& t : kTables) {
      bit_hash h;
      for (double v : make_table(t, n))
        h.add(v);
      out.emplace_back(std::string(t.name) + " n=" + std::to_string(n), h.h);
    }
  }
  return out;
}

// Compares the hashes with the fixture; names every case that differs or is
// missing from it.
void expect_fixture(const std::vector<std::pair<std::string, std::uint64_t>>& got) {
  std::map<std::string, std::uint64_t> want;
  for (const fixture_line& f : kFixture)
    want[f.name] = f.hash;
  int differ = 0;
  for (const auto& [name, hash] : got) {
    const auto it = want.find(name);
    if (it == want.end()) {
      ADD_FAILURE() << name << ": not in the fixture";
    } else if (it->second != hash) {
      if (++differ <= 40)
        ADD_FAILURE() << name << ": bits differ from the fixture";
    }
  }
  EXPECT_EQ(differ, 0) << "cases whose bits differ from the fixture, of " << got.size();
}

bool updating() {
  const char* update = std::getenv("KIT_UPDATE_FIXTURES");
  return update != nullptr && std::string(update) == "1";
}

TEST(TransformBits, TablesMatchTheFixture) {
  if (updating()) {
    const test_paths::use_path plain(fft_path::code_path::plain);
    std::ofstream out(KIT_TRANSFORM_BITS);
    char hex[17];
    for (const auto& list : {table_hashes(), result_hashes()}) {
      for (const auto& [name, hash] : list) {
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
        out << "{\"" << name << "\", 0x" << hex << "u},\n";
      }
    }
    ASSERT_TRUE(out.good()) << "cannot write " << KIT_TRANSFORM_BITS;
    GTEST_SKIP() << "wrote " << KIT_TRANSFORM_BITS << "; rebuild to check against it";
  }
  expect_fixture(table_hashes());
}

// Every code path must give the fixture's bits.
class TransformBitsOnEachPath : public test_paths::on_each_path {};
INSTANTIATE_ON_EACH_PATH(TransformBitsOnEachPath);

TEST_P(TransformBitsOnEachPath, ResultsMatchTheFixture) {
  if (updating())
    GTEST_SKIP() << "writing the fixture";
  expect_fixture(result_hashes());
}

// A batch split across threads: each thread transforms its own run of the
// sequences of one data and one scratch array (same mdim), all reading one
// table, and every sequence must come out with the bits of one call on the
// whole batch. Run on its own, as CTest runs each test, the test makes the
// process's first transform calls from the threads, at once. One call on
// all 200 sequences (mdim = m) runs the sine transform in blocks; the runs
// of the threads do not.
TEST(TransformBits, BatchSplitAcrossThreadsGivesTheBitsOfOneCall) {
  constexpr std::int32_t m = 200;
  const std::int32_t first_of_run[] = {0, 37, 101, 104, m};  // four runs
  for (const transform& t : kTransforms) {
    for (std::int32_t n : {60, 255}) {
      SCOPED_TRACE(std::string(t.name) + " n=" + std::to_string(n));
      const std::vector<double> table = make_table(t, n);
      const std::size_t cells = static_cast<std::size_t>(m) * (n + t.extra);
      std::vector<double> data(cells, 0.0), scratch(cells, 0.0);
      exact_inputs in(static_cast<std::uint64_t>(n));
      for (std::size_t c = 0; c < static_cast<std::size_t>(m) * n; ++c)
        data[c] = in.next();
      std::vector<double> whole = data, whole_scratch = scratch;

      std::vector<std::thread> threads;
      for (int r = 0; r < 4; ++r) {
        const std::int32_t s0 = first_of_run[r], count = first_of_run[r + 1] - s0;
        threads.emplace_back([&, s0, count] {
          t.run(count, n, data.data() + s0, scratch.data() + s0, m, table.data());
        });
      }
      for (std::thread& thread : threads)
        thread.join();
      t.run(m, n, whole.data(), whole_scratch.data(), m, table.data());

      const std::size_t result = static_cast<std::size_t>(m) * n;
      EXPECT_EQ(std::memcmp(data.data(), whole.data(), result * sizeof(double)), 0);
    }
  }
}

}  // namespace
