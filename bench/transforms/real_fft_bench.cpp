// Speed of the real FFT of many sequences, per sequence, beside FFTW's
// real-input transforms of the same data.
//
// Sizes: n in {60, 256, 255, 1024, 4096} (factors 4 3 5, 4 4 4 4, 3 5 17,
// 4 4 4 4 4 and 4^6), m in {1, 16, 256} sequences.
//   kit_forward, kit_backward   the kit's layout: mdim = m, element j of all
//                               sequences side by side
//   fftw_r2c_interleaved        FFTW r2c on that same layout (stride m, dist 1)
//   fftw_r2c_contiguous         FFTW r2c on its own layout (stride 1, dist n)
//   fftw_r2hc_contiguous        FFTW's packed half-complex r2r, stride 1
// FFTW plans use FFTW_MEASURE. After the runs a table prints nanoseconds per
// sequence (the median with --benchmark_repetitions) and the ratios
// kit / FFTW. Without FFTW only the kit is timed.
//
// Input and output (data and scratch for the kit) come from one block, the
// second array starting 2 KiB + 64 bytes past a 4 KiB boundary relative to
// the first: arrays a whole number of pages apart make loads and stores
// of the same offset collide in the processor's store forwarding and can
// double the time of either library, which would measure the allocator
// rather than the transform.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/transforms/bench_data.h"
#include "transforms/real_fft.h"

#if defined(KIT_HAVE_FFTW)
#include <fftw3.h>
#endif

namespace {

using bench_data::fill;

constexpr int kLengths[] = {60, 256, 255, 1024, 4096};
constexpr int kCounts[] = {1, 16, 256};

// Seconds per sequence, shown as a rate counter inverted.
void per_sequence(benchmark::State& state, int m) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * m);
  state.counters["per_seq"] = benchmark::Counter(
      m, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

using transform_fn = void (*)(std::int32_t, std::int32_t, double*, double*, std::int32_t,
                              const double*);

void kit_transform(benchmark::State& state, transform_fn f) {
  const int n = static_cast<int>(state.range(0));
  const int m = static_cast<int>(state.range(1));
  std::vector<double> table(n + 2 + 32);
  real_fft_init(n, table.data());
  const std::size_t count = static_cast<std::size_t>(n) * m;
  std::vector<double> block(2 * count + 2048);
  double* const data = bench_data::page_start(block.data());
  double* const scratch = bench_data::second_array(data, count);
  fill(data, count);
  bench_data::fresh_input input(data, count);
  for (auto _ : state) {
    input.before_run();
    f(m, n, data, scratch, m, table.data());
    benchmark::ClobberMemory();
  }
  per_sequence(state, m);
}

void kit_forward(benchmark::State& state) {
  kit_transform(state, real_fft_forward);
}
void kit_backward(benchmark::State& state) {
  kit_transform(state, real_fft_backward);
}

#if defined(KIT_HAVE_FFTW)
enum class fftw_kind { r2c_interleaved, r2c_contiguous, r2hc_contiguous };

void fftw_transform(benchmark::State& state, fftw_kind kind) {
  const int n = static_cast<int>(state.range(0));
  const int m = static_cast<int>(state.range(1));
  const std::size_t count = static_cast<std::size_t>(n) * m;
  // Room for the input, the larger output (n/2 + 1 complex values per
  // sequence) and the alignment steps.
  const std::size_t out_doubles = static_cast<std::size_t>(n / 2 + 1) * 2 * m;
  double* const block = fftw_alloc_real(count + out_doubles + 2048);
  double* const in = bench_data::page_start(block);
  double* const out_real = bench_data::second_array(in, count);
  fftw_complex* const out = reinterpret_cast<fftw_complex*>(out_real);
  fftw_plan plan = nullptr;
  switch (kind) {
    case fftw_kind::r2c_interleaved:
      plan = fftw_plan_many_dft_r2c(1, &n, m, in, nullptr, m, 1, out, nullptr, m, 1, FFTW_MEASURE);
      break;
    case fftw_kind::r2c_contiguous:
      plan = fftw_plan_many_dft_r2c(1, &n, m, in, nullptr, 1, n, out, nullptr, 1, n / 2 + 1,
                                    FFTW_MEASURE);
      break;
    case fftw_kind::r2hc_contiguous: {
      const fftw_r2r_kind r2hc = FFTW_R2HC;
      plan = fftw_plan_many_r2r(1, &n, m, in, nullptr, 1, n, out_real, nullptr, 1, n, &r2hc,
                                FFTW_MEASURE);
      break;
    }
  }
  fill(in, count);
  for (auto _ : state) {
    fftw_execute(plan);
    benchmark::ClobberMemory();
  }
  per_sequence(state, m);
  fftw_destroy_plan(plan);
  fftw_free(block);
}

void fftw_r2c_interleaved(benchmark::State& state) {
  fftw_transform(state, fftw_kind::r2c_interleaved);
}
void fftw_r2c_contiguous(benchmark::State& state) {
  fftw_transform(state, fftw_kind::r2c_contiguous);
}
void fftw_r2hc_contiguous(benchmark::State& state) {
  fftw_transform(state, fftw_kind::r2hc_contiguous);
}
#endif

// Console output as usual, and the time per sequence of every run kept by
// benchmark family and (n, m) for the closing table.
class summary_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // A single run, or the median of repeated runs (reported after them).
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median))
        continue;
      int n = 0, m = 0;
      if (std::sscanf(run.run_name.args.c_str(), "n:%d/m:%d", &n, &m) != 2 || m <= 0)
        continue;
      const double ns = run.GetAdjustedRealTime() * bench_data::unit_ns(run.time_unit) / m;
      ns_per_seq[run.run_name.function_name][{n, m}] = ns;
    }
  }

  void print_summary() const {
    std::printf(
        "\nnanoseconds per sequence (ratio < 1: the kit is faster; best is the\n"
        "fastest FFTW column: interleaved r2c, contiguous r2c or r2hc)\n");
    std::printf("%5s %4s %9s %9s %9s %9s %9s %8s %8s %8s\n", "n", "m", "fwd", "bwd", "fftw_il",
                "fftw_c", "fftw_hc", "fwd/il", "fwd/best", "bwd/best");
    for (int n : kLengths) {
      for (int m : kCounts) {
        const double fwd = get("kit_forward", n, m), bwd = get("kit_backward", n, m);
        const double il = get("fftw_r2c_interleaved", n, m);
        const double c = get("fftw_r2c_contiguous", n, m);
        const double hc = get("fftw_r2hc_contiguous", n, m);
        double best = c > 0 && (hc <= 0 || c < hc) ? c : hc;
        if (il > 0 && (best <= 0 || il < best))
          best = il;
        std::printf("%5d %4d %9.1f %9.1f %9.1f %9.1f %9.1f %8.2f %8.2f %8.2f\n", n, m, fwd, bwd, il,
                    c, hc, il > 0 ? fwd / il : 0.0, best > 0 ? fwd / best : 0.0,
                    best > 0 ? bwd / best : 0.0);
      }
    }
  }

 private:
  double get(const std::string& family, int n, int m) const {
    const auto f = ns_per_seq.find(family);
    if (f == ns_per_seq.end())
      return 0.0;
    const auto v = f->second.find({n, m});
    return v == f->second.end() ? 0.0 : v->second;
  }
  std::map<std::string, std::map<std::pair<int, int>, double>> ns_per_seq;
};

// Every size runs the kit and FFTW one after the other, so that a change in
// the load of the machine during the run touches both sides of a ratio.
void register_all() {
  const std::pair<const char*, void (*)(benchmark::State&)> runs[] = {
    {"kit_forward", kit_forward},
    {"kit_backward", kit_backward},
#if defined(KIT_HAVE_FFTW)
    {"fftw_r2c_interleaved", fftw_r2c_interleaved},
    {"fftw_r2c_contiguous", fftw_r2c_contiguous},
    {"fftw_r2hc_contiguous", fftw_r2hc_contiguous},
#endif
  };
  for (int n : kLengths)
    for (int m : kCounts)
      for (const auto& run : runs)
        benchmark::RegisterBenchmark(run.first, run.second)->ArgNames({"n", "m"})->Args({n, m});
}

}  // namespace

int main(int argc, char** argv) {
  register_all();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  summary_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_summary();
  benchmark::Shutdown();
  return 0;
}
