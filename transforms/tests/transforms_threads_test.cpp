// The transforms on many threads at once: every thread on its own data and
// scratch, all sharing tables filled before the threads start, must give
// exactly the bits of one thread doing all the work.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "transforms/cosine_transform.h"
#include "transforms/quarter_wave.h"
#include "transforms/real_fft.h"
#include "transforms/sine_transform.h"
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

}  // namespace
