// The transforms on many threads at once: every thread on its own data and
// scratch, all sharing tables filled before the threads start, and the
// sequences of one call split across threads, must give exactly the bits of
// one thread doing all the work.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <iterator>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "transforms/cosine_transform.h"
#include "transforms/quarter_wave.h"
#include "transforms/real_fft.h"
#include "transforms/sine_transform.h"
#include "transforms/tests/code_paths.h"
#include "transforms/tests/sequence_block.h"
#include "transforms/tests/trig_transform_checks.h"

namespace {

// Every public transform, with the length of the real FFT it runs on, less
// n (the sine transform's runs on n + 1, the cosine transform's on n - 1).
struct named_transform {
  const char* name;
  trig_check::transform tr;
  int fft_beyond_n;
};

const named_transform kTransforms[] = {
    {"real_fft_forward", {real_fft_init, real_fft_forward, 0}, 0},
    {"real_fft_backward", {real_fft_init, real_fft_backward, 0}, 0},
    {"sine_transform", {sine_transform_init, sine_transform, 1}, 1},
    {"cosine_transform", {cosine_transform_init, cosine_transform, 0}, -1},
    {"quarter_cosine_forward", {quarter_cosine_init, quarter_cosine_forward, 0}, 0},
    {"quarter_cosine_backward", {quarter_cosine_init, quarter_cosine_backward, 0}, 0},
    {"quarter_sine_forward", {quarter_sine_init, quarter_sine_forward, 0}, 0},
    {"quarter_sine_backward", {quarter_sine_init, quarter_sine_backward, 0}, 0},
};
constexpr int kTransformCount = static_cast<int>(std::size(kTransforms));

struct call_shape {
  int n;
  int m;
  int mdim;
};

std::string describe(const named_transform& t, call_shape c) {
  return std::string(t.name) + " n=" + std::to_string(c.n) + " m=" + std::to_string(c.m) +
         " mdim=" + std::to_string(c.mdim);
}

// Runs body(0) .. body(k - 1) on k threads, which wait for each other at a
// latch so that the bodies start together; returns when all have ended.
template <class F>
void on_threads_together(int k, const F& body) {
  std::latch start(k);
  std::vector<std::jthread> threads;
  threads.reserve(static_cast<std::size_t>(k));
  for (int i = 0; i < k; ++i) {
    threads.emplace_back([&start, &body, i] {
      start.arrive_and_wait();
      body(i);
    });
  }
}

// Elements 1..n of sequences 1..m have the same bits in both.
testing::AssertionResult same_results(const sequence_block& got, const sequence_block& want,
                                      call_shape c) {
  for (int j = 1; j <= c.n; ++j) {
    for (int s = 1; s <= c.m; ++s) {
      if (std::bit_cast<std::uint64_t>(got.at(s, j)) !=
          std::bit_cast<std::uint64_t>(want.at(s, j))) {
        return testing::AssertionFailure()
               << "sequence " << s << ", element " << j << ": " << std::hexfloat << got.at(s, j)
               << " against " << want.at(s, j) << " from one thread";
      }
    }
  }
  return testing::AssertionSuccess();
}

// Random inputs for one call of transform t, and its scratch.
struct call_arrays {
  call_arrays(const named_transform& t, call_shape c, std::uint32_t seed)
      : data(c.m, c.n + t.tr.extra, c.mdim), scratch(c.m, c.n + t.tr.extra, c.mdim) {
    data.fill_random(seed);
  }
  sequence_block data;
  sequence_block scratch;
};

// The first transforms of the process run on eight threads at once, each
// thread starting with a different one of the eight, so that they meet the
// choice of code path made on first use (and the constants the passes set up
// on first use) together. So it has to be the first test of its process, and
// nothing before it may call a transform: CTest runs each test in a process
// of its own, and a run of the whole binary starts with it (GoogleTest runs
// the parameterised suites after the others). Each thread then runs every
// transform on shapes that reach a sequence held alone, spare rows and
// blocks of many sequences side by side, with inputs of its own; the results
// must be those of the same calls on one thread, made afterwards.
TEST(TransformThreads, FirstCallsOnEightThreadsGiveTheBitsOfOneThread) {
  constexpr int kThreads = 8;
  // The FFTs behind these (of n, n + 1 or n - 1) have the factors 2 to 5
  // and odd primes from 7 to 257; 130 sequences of length 256 side by side
  // run in blocks.
  const call_shape shapes[] = {{61, 37, 40}, {77, 1, 1}, {256, 130, 130}, {255, 3, 5}};
  const int shape_count = static_cast<int>(std::size(shapes));

  std::vector<std::vector<double>> tables;
  for (const named_transform& t : kTransforms) {
    for (call_shape c : shapes)
      tables.push_back(trig_check::table_for(t.tr.init, c.n));
  }
  const auto table = [&](int t, int c) { return tables[t * shape_count + c].data(); };
  const auto seed = [&](int thread, int t, int c) {
    return static_cast<std::uint32_t>(1 + c + shape_count * (t + kTransformCount * thread));
  };

  // Thread i runs transform i first, then the others in turn.
  const auto transform_of = [](int thread, int turn) { return (thread + turn) % kTransformCount; };
  std::vector<std::vector<call_arrays>> arrays(kThreads);
  for (int i = 0; i < kThreads; ++i) {
    for (int turn = 0; turn < kTransformCount; ++turn) {
      const int t = transform_of(i, turn);
      for (int c = 0; c < shape_count; ++c)
        arrays[i].emplace_back(kTransforms[t], shapes[c], seed(i, t, c));
    }
  }

  on_threads_together(kThreads, [&](int i) {
    std::size_t next = 0;
    for (int turn = 0; turn < kTransformCount; ++turn) {
      const int t = transform_of(i, turn);
      for (int c = 0; c < shape_count; ++c) {
        call_arrays& a = arrays[i][next++];
        kTransforms[t].tr.apply(shapes[c].m, shapes[c].n, a.data.data(), a.scratch.data(),
                                shapes[c].mdim, table(t, c));
      }
    }
  });

  for (int i = 0; i < kThreads; ++i) {
    std::size_t next = 0;
    for (int turn = 0; turn < kTransformCount; ++turn) {
      const int t = transform_of(i, turn);
      for (int c = 0; c < shape_count; ++c) {
        SCOPED_TRACE("thread " + std::to_string(i) + ", " + describe(kTransforms[t], shapes[c]));
        const call_arrays& got = arrays[i][next++];
        call_arrays want(kTransforms[t], shapes[c], seed(i, t, c));
        kTransforms[t].tr.apply(shapes[c].m, shapes[c].n, want.data.data(), want.scratch.data(),
                                shapes[c].mdim, table(t, c));
        EXPECT_TRUE(same_results(got.data, want.data, shapes[c]));
        EXPECT_TRUE(got.data.guards_intact());
        EXPECT_TRUE(got.scratch.guards_intact());
      }
    }
  }
}

// The sequences s0+1 .. s0+count of a call split in k parts.
struct part {
  int s0;
  int count;
};

// k parts of m sequences in proportion to 1, 2, .., k: all of different
// sizes, most of them starting at a sequence no vector width divides.
std::vector<part> split(int m, int k) {
  const int total = k * (k + 1) / 2;
  std::vector<part> parts;
  int s0 = 0;
  int weight = 0;
  for (int i = 1; i <= k; ++i) {
    weight += i;
    const int end = m * weight / total;
    parts.push_back({s0, end - s0});
    s0 = end;
  }
  return parts;
}

// A program may split the sequences of one call across threads: each part
// a call on its own rows of the same data array (data + s0, the same mdim),
// with a scratch array of its own, all parts running at once. On every code
// path the parts must leave exactly the bits of the single call, and touch
// no row beyond the m. Two layouts: 129 sequences with spare rows (the last
// alone in its vector), and 256 side by side (mdim = m), where the single
// call runs in blocks of sequences (the FFT's from length 129 on, and the
// sine transform's, whose rows 2 KiB apart are unpacked in place), which no
// part runs in, as its rows have others beside them.
class TransformThreadsOnEachPath : public test_paths::on_each_path {};
INSTANTIATE_ON_EACH_PATH(TransformThreadsOnEachPath);

TEST_P(TransformThreadsOnEachPath, SplitSequencesGiveTheBitsOfOneCall) {
  // Each transform at these n and at the n whose FFT has these lengths:
  // passes that end in a radix-2 pass (16), radix 4, 3 and 5 (60), odd
  // factors only with a general pass (255 = 3 5 17), powers of four, and
  // 1000 = 2 4 5 5 5; the sine and cosine transforms' FFTs of 1001 and 999
  // add general passes of 7, 11, 13 and 37.
  const int lengths[] = {16, 60, 255, 256, 1000};
  const trig_check::shape layouts[] = {{129, 131}, {256, 256}};
  for (const named_transform& t : kTransforms) {
    std::set<int> ns(std::begin(lengths), std::end(lengths));
    for (int length : lengths)
      ns.insert(length - t.fft_beyond_n);
    for (int n : ns) {
      const std::vector<double> table = trig_check::table_for(t.tr.init, n);
      for (trig_check::shape sh : layouts) {
        const call_shape c{n, sh.m, sh.mdim};
        const call_arrays input(t, c, static_cast<std::uint32_t>(n + c.m));
        call_arrays whole = input;
        t.tr.apply(c.m, n, whole.data.data(), whole.scratch.data(), c.mdim, table.data());
        for (int k : {1, 2, 3, 8}) {
          SCOPED_TRACE(describe(t, c) + " in " + std::to_string(k) + " parts");
          const std::vector<part> parts = split(c.m, k);
          sequence_block x = input.data;
          std::vector<sequence_block> scratch(static_cast<std::size_t>(k), input.scratch);
          on_threads_together(k, [&](int i) {
            t.tr.apply(parts[i].count, n, x.data() + parts[i].s0, scratch[i].data(), c.mdim,
                       table.data());
          });
          EXPECT_TRUE(same_results(x, whole.data, c));
          EXPECT_TRUE(x.guards_intact());
        }
      }
    }
  }
}

}  // namespace
