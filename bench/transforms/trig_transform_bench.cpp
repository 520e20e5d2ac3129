// Speed of the sine, cosine and quarter-wave transforms, per sequence,
// beside FFTW's real-to-real transforms of the same kind.
//
// Every transform runs one real FFT; the lengths are chosen so that the FFT
// lengths match across the transforms (60 = 4 3 5, 256 = 4 4 4 4,
// 1024 = 4 4 4 4 4):
//   sine_transform           n = 59, 255, 1023 (FFT length n+1)   FFTW RODFT00
//   cosine_transform         n = 61, 257, 1025 (FFT length n-1)   FFTW REDFT00
//   quarter-wave pairs       n = 60, 256, 1024 (FFT length n),
//                            and 59, 255, 1023 beside the sine (FFT
//                            lengths 59, 3 5 17 and 3 11 31: general passes)
//     cosine: forward then backward                FFTW REDFT01 then REDFT10
//     sine:   forward then backward                FFTW RODFT01 then RODFT10
// m in {1, 16, 256} sequences.
//   kit_*               the kit's layout: mdim = m, element j of all
//                       sequences side by side, transformed in place
//   fftw_*_interleaved  FFTW on that same layout (stride m, distance 1)
//   fftw_*_contiguous   FFTW on its own layout (stride 1, distance n)
// FFTW plans use FFTW_MEASURE and run out of place. Before the runs the
// kit's results are checked against FFTW's, scaled, to 1e-12; a mismatch
// fails the run. After the runs a table prints nanoseconds per sequence and
// the ratios kit / FFTW (below 1: the kit is faster). Without FFTW only the
// kit is timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/transforms/bench_data.h"
#include "transforms/cosine_transform.h"
#include "transforms/quarter_wave.h"
#include "transforms/sine_transform.h"

#if defined(KIT_HAVE_FFTW)
#include <fftw3.h>
#endif

namespace {

using bench_data::fill;

// Counts the m sequences of each iteration, so that the rates read per sequence.
void per_sequence(benchmark::State& state, int m) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * m);
}

using init_fn = void (*)(std::int32_t, double*);
using transform_fn = void (*)(std::int32_t, std::int32_t, double*, double*, std::int32_t,
                              const double*);

// FFTW's real-to-real kinds that match the kit's transforms.
enum class peer { rodft00, redft00, redft01, redft10, rodft01, rodft10 };

// One family of the benchmark: the kit's transform (or pair) and FFTW's
// transforms of the same kind.
struct family {
  const char* name;
  init_fn init;
  transform_fn first;
  transform_fn second;  // the inverse run after first, or nullptr
  int extra;            // data elements per sequence beyond n
  std::vector<int> lengths;
  peer peer_first;
  peer peer_second;
};

const family families[] = {
    {"sine",
     sine_transform_init,
     sine_transform,
     nullptr,
     1,
     {59, 255, 1023},
     peer::rodft00,
     peer::rodft00},
    {"cosine",
     cosine_transform_init,
     cosine_transform,
     nullptr,
     0,
     {61, 257, 1025},
     peer::redft00,
     peer::redft00},
    {"quarter_cosine_pair",
     quarter_cosine_init,
     quarter_cosine_forward,
     quarter_cosine_backward,
     0,
     {59, 60, 255, 256, 1023, 1024},
     peer::redft01,
     peer::redft10},
    {"quarter_sine_pair",
     quarter_sine_init,
     quarter_sine_forward,
     quarter_sine_backward,
     0,
     {59, 60, 255, 256, 1023, 1024},
     peer::rodft01,
     peer::rodft10},
};

constexpr int counts[] = {1, 16, 256};

// The kit in its own layout, in place. The sine and cosine transforms are
// their own inverses and each pair is run forward then backward, so
// repeating them neither grows nor shrinks the values.
void kit_run(benchmark::State& state, const family* f) {
  const int n = static_cast<int>(state.range(0));
  const int m = static_cast<int>(state.range(1));
  std::vector<double> table(static_cast<std::size_t>(3 * n + 64));
  f->init(n, table.data());
  std::vector<double> data(static_cast<std::size_t>(n + f->extra) * m);
  std::vector<double> scratch(data.size());
  fill(data.data(), data.size());
  for (auto _ : state) {
    f->first(m, n, data.data(), scratch.data(), m, table.data());
    if (f->second != nullptr) {
      f->second(m, n, data.data(), scratch.data(), m, table.data());
    }
    benchmark::ClobberMemory();
  }
  per_sequence(state, m);
}

#if defined(KIT_HAVE_FFTW)
fftw_r2r_kind fftw_kind(peer p) {
  switch (p) {
    case peer::rodft00:
      return FFTW_RODFT00;
    case peer::redft00:
      return FFTW_REDFT00;
    case peer::redft01:
      return FFTW_REDFT01;
    case peer::redft10:
      return FFTW_REDFT10;
    case peer::rodft01:
      return FFTW_RODFT01;
    case peer::rodft10:
      return FFTW_RODFT10;
  }
  return FFTW_R2HC;
}

// FFTW out of place: in -> mid (first kind) and, for a pair, mid -> out.
void fftw_run(benchmark::State& state, const family* f, bool interleaved) {
  const int n = static_cast<int>(state.range(0));
  const int m = static_cast<int>(state.range(1));
  const std::size_t count = static_cast<std::size_t>(n) * m;
  double* in = fftw_alloc_real(count);
  double* mid = fftw_alloc_real(count);
  double* out = fftw_alloc_real(count);
  const int stride = interleaved ? m : 1;
  const int dist = interleaved ? 1 : n;
  const fftw_r2r_kind kind_first = fftw_kind(f->peer_first);
  const fftw_r2r_kind kind_second = fftw_kind(f->peer_second);
  fftw_plan first = fftw_plan_many_r2r(1, &n, m, in, nullptr, stride, dist, mid, nullptr, stride,
                                       dist, &kind_first, FFTW_MEASURE);
  fftw_plan second = nullptr;
  if (f->second != nullptr) {
    second = fftw_plan_many_r2r(1, &n, m, mid, nullptr, stride, dist, out, nullptr, stride, dist,
                                &kind_second, FFTW_MEASURE);
  }
  fill(in, count);
  for (auto _ : state) {
    fftw_execute(first);
    if (second != nullptr) {
      fftw_execute(second);
    }
    benchmark::ClobberMemory();
  }
  per_sequence(state, m);
  if (second != nullptr) {
    fftw_destroy_plan(second);
  }
  fftw_destroy_plan(first);
  fftw_free(out);
  fftw_free(mid);
  fftw_free(in);
}

// FFTW's unnormalised transforms are the kit's times these factors.
double fftw_over_kit(fftw_r2r_kind kind, int n) {
  switch (kind) {
    case FFTW_RODFT00:
      return std::sqrt(2.0 * (n + 1));
    case FFTW_REDFT00:
      return std::sqrt(2.0 * (n - 1));
    case FFTW_REDFT01:
    case FFTW_RODFT01:
      return 2.0 * std::sqrt(static_cast<double>(n));
    default:
      return std::sqrt(static_cast<double>(n));  // REDFT10, RODFT10
  }
}

// The kit's transform and FFTW's of the same kind on the same m = 3
// sequences: an independent check of the definitions. Returns the largest
// difference after scaling, relative to the largest value.
double disagreement(transform_fn kit, init_fn init, int extra, fftw_r2r_kind kind, int n) {
  const int m = 3;
  std::vector<double> table(static_cast<std::size_t>(3 * n + 64));
  init(n, table.data());
  std::vector<double> data(static_cast<std::size_t>(n + extra) * m);
  std::vector<double> scratch(data.size());
  fill(data.data(), data.size());
  std::vector<double> in(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n) * m);
  std::vector<double> out(in.size());
  fftw_plan plan = fftw_plan_many_r2r(1, &n, m, in.data(), nullptr, m, 1, out.data(), nullptr, m, 1,
                                      &kind, FFTW_ESTIMATE);
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  kit(m, n, data.data(), scratch.data(), m, table.data());
  const double scale = fftw_over_kit(kind, n);
  double worst = 0.0;
  double size = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    worst = std::max(worst, std::fabs(data[i] - out[i] / scale));
    size = std::max(size, std::fabs(data[i]));
  }
  return worst / size;
}

bool check_against_fftw() {
  struct check {
    const char* name;
    transform_fn kit;
    init_fn init;
    int extra;
    fftw_r2r_kind kind;
    const char* fftw_name;
  };
  const check checks[] = {
      {"sine_transform", sine_transform, sine_transform_init, 1, FFTW_RODFT00, "RODFT00"},
      {"cosine_transform", cosine_transform, cosine_transform_init, 0, FFTW_REDFT00, "REDFT00"},
      {"quarter_cosine_forward", quarter_cosine_forward, quarter_cosine_init, 0, FFTW_REDFT01,
       "REDFT01"},
      {"quarter_cosine_backward", quarter_cosine_backward, quarter_cosine_init, 0, FFTW_REDFT10,
       "REDFT10"},
      {"quarter_sine_forward", quarter_sine_forward, quarter_sine_init, 0, FFTW_RODFT01, "RODFT01"},
      {"quarter_sine_backward", quarter_sine_backward, quarter_sine_init, 0, FFTW_RODFT10,
       "RODFT10"},
  };
  bool all_agree = true;
  std::printf("kit against FFTW after scaling (largest difference / largest value)\n");
  for (const check& c : checks) {
    for (int n : {2, 3, 4, 5, 59, 60, 61, 255, 256, 257, 1023, 1024, 1025}) {
      const double d = disagreement(c.kit, c.init, c.extra, c.kind, n);
      const bool agree = d <= 1e-12;
      all_agree = all_agree && agree;
      if (!agree || n == 255 || n == 256) {
        std::printf("  %-24s %s  n = %4d  %.1e  %s\n", c.name, c.fftw_name, n, d,
                    agree ? "agree" : "MISMATCH");
      }
    }
  }
  std::printf("%s\n\n", all_agree ? "all agree to 1e-12 (lengths 2..5, 59..61, 255..257, "
                                    "1023..1025)"
                                  : "MISMATCH between the kit and FFTW");
  return all_agree;
}
#endif

// For every size the kit and FFTW run side by side, so that the ratios
// compare runs taken moments apart; each is repeated and the fastest of the
// repetitions counts, which keeps the ratios steady on a busy machine.
constexpr int repetitions = 5;

double fastest(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}

void add(benchmark::internal::Benchmark* b, int n, int m) {
  b->ArgNames({"n", "m"})
      ->Args({n, m})
      ->Repetitions(repetitions)
      ->ComputeStatistics("min", fastest)
      ->ReportAggregatesOnly(true);
}

void register_benchmarks() {
  for (const family& f : families) {
    for (int n : f.lengths) {
      for (int m : counts) {
        add(benchmark::RegisterBenchmark((std::string("kit_") + f.name).c_str(), kit_run, &f), n,
            m);
#if defined(KIT_HAVE_FFTW)
        add(benchmark::RegisterBenchmark((std::string("fftw_") + f.name + "_interleaved").c_str(),
                                         fftw_run, &f, true),
            n, m);
        add(benchmark::RegisterBenchmark((std::string("fftw_") + f.name + "_contiguous").c_str(),
                                         fftw_run, &f, false),
            n, m);
#endif
      }
    }
  }
}

// Console output as usual, and the fastest time per sequence of every
// benchmark kept by name and (n, m) for the closing table.
class summary_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Aggregate || run.aggregate_name != "min") {
        continue;
      }
      int n = 0;
      int m = 0;
      if (std::sscanf(run.run_name.args.c_str(), "n:%d/m:%d", &n, &m) != 2 || m <= 0) {
        continue;
      }
      ns_per_seq_[run.run_name.function_name][{n, m}] =
          run.GetAdjustedRealTime() * bench_data::unit_ns(run.time_unit) / m;
    }
  }

  void print_summary() const {
    std::printf("\nnanoseconds per sequence, fastest of %d (ratio below 1: the kit is faster)\n",
                repetitions);
    std::printf("%-20s %5s %4s %10s %10s %10s %8s %8s\n", "transform", "n", "m", "kit", "fftw_il",
                "fftw_c", "kit/il", "kit/c");
    for (const family& f : families) {
      for (int n : f.lengths) {
        for (int m : counts) {
          const double kit = get(std::string("kit_") + f.name, n, m);
          const double il = get(std::string("fftw_") + f.name + "_interleaved", n, m);
          const double c = get(std::string("fftw_") + f.name + "_contiguous", n, m);
          if (kit <= 0) {
            continue;
          }
          std::printf("%-20s %5d %4d %10.1f %10.1f %10.1f %8.2f %8.2f\n", f.name, n, m, kit, il, c,
                      il > 0 ? kit / il : 0.0, c > 0 ? kit / c : 0.0);
        }
      }
    }
  }

 private:
  double get(const std::string& name, int n, int m) const {
    const auto f = ns_per_seq_.find(name);
    if (f == ns_per_seq_.end()) {
      return 0.0;
    }
    const auto v = f->second.find({n, m});
    return v == f->second.end() ? 0.0 : v->second;
  }
  std::map<std::string, std::map<std::pair<int, int>, double>> ns_per_seq_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
#if defined(KIT_HAVE_FFTW)
  if (!check_against_fftw()) {
    return 1;
  }
#else
  std::printf("FFTW not installed: the kit is timed alone\n\n");
#endif
  register_benchmarks();
  summary_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_summary();
  benchmark::Shutdown();
  return 0;
}
