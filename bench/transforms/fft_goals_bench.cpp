// The transforms' speed goals, beside FFTW at its best: FFTW_PATIENT plans,
// in both of FFTW's layouts, each row's runs interleaved in random order.
//
// Rows (n, m):
//   real_fft_forward  (256, 1) (1024, 1) (4096, 1) (256, 256) (1024, 256)
//                     (240, 1) (360, 1) (1000, 1) (240, 16) (360, 16) (1000, 16)
//                     beside FFTW r2c
//   sine_transform    (255, 1) (255, 256) beside FFTW's DST-I (RODFT00)
// Families:
//   kit         the kit on its layout (mdim = m), in place
//   fftw_il     FFTW on the kit's layout (stride m, distance 1; the
//               advanced interface), out of place
//   fftw_c      FFTW on its own layout (stride 1, distance n), out of place
// Each plan is made once per row and kept, with its arrays, for every run of
// the row (patient planning takes seconds); wisdom stays in memory.
//
// Run pinned, with repetitions interleaved, for instance
//   taskset -c 3 build/release/bench/transforms/fft_goals_bench
//       --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
//       --benchmark_min_time=0.05
// (one command line; KIT_FFT_PATH=avx2 in front runs the kit on that code
// path, see choose_path). The closing table gives nanoseconds per sequence (the
// median of the repetitions) and the ratio kit / the faster FFTW layout,
// beside the goal of the row.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "bench/transforms/bench_data.h"
#include "transforms/code_path.h"
#include "transforms/real_fft.h"
#include "transforms/sine_transform.h"

#if defined(KIT_HAVE_FFTW)
#include <fftw3.h>
#endif

namespace {

enum class transform { fft, sine };

struct row {
  transform t;
  int n, m;
  double goal;  // the largest ratio kit / FFTW's best that meets the goal
};

constexpr row kRows[] = {
    {transform::fft, 256, 1, 1.0},    {transform::fft, 1024, 1, 1.0},
    {transform::fft, 4096, 1, 1.0},   {transform::fft, 256, 256, 1.0},
    {transform::fft, 1024, 256, 1.0}, {transform::fft, 240, 1, 1.5},
    {transform::fft, 360, 1, 1.5},    {transform::fft, 1000, 1, 1.5},
    {transform::fft, 240, 16, 1.0},   {transform::fft, 360, 16, 1.0},
    {transform::fft, 1000, 16, 1.0},  {transform::sine, 255, 1, 0.25},
    {transform::sine, 255, 256, 0.1},
};

const char* transform_name(transform t) {
  return t == transform::fft ? "real_fft_forward" : "sine_transform";
}

// The sine transform's arrays hold n + 1 elements per sequence.
int elements(const row& r) {
  return r.t == transform::sine ? r.n + 1 : r.n;
}

struct kit_case {
  std::vector<double> table, block;
  double *data, *scratch;
};

kit_case& kit_arrays(const row& r) {
  static std::map<std::tuple<int, int, int>, kit_case> cases;
  const auto key = std::make_tuple(static_cast<int>(r.t), r.n, r.m);
  auto it = cases.find(key);
  if (it != cases.end())
    return it->second;
  kit_case& c = cases[key];
  c.table.assign(2 * static_cast<std::size_t>(r.n) + 64, 0.0);
  if (r.t == transform::fft)
    real_fft_init(r.n, c.table.data());
  else
    sine_transform_init(r.n, c.table.data());
  const std::size_t count = static_cast<std::size_t>(elements(r)) * r.m;
  c.block.assign(2 * count + 2048, 0.0);
  c.data = bench_data::page_start(c.block.data());
  c.scratch = bench_data::second_array(c.data, count);
  bench_data::fill(c.data, count);
  return c;
}

// Seconds per sequence, shown as a rate counter inverted.
void per_sequence(benchmark::State& state, int m) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * m);
}

void kit(benchmark::State& state, row r) {
  kit_case& c = kit_arrays(r);
  const auto run = r.t == transform::fft ? real_fft_forward : sine_transform;
  // The sine transform is its own inverse; the FFT's input is refreshed
  // (the arrays are kept from run to run, so they start each one refilled).
  const std::size_t count = static_cast<std::size_t>(elements(r)) * r.m;
  bench_data::fill(c.data, count);
  bench_data::fresh_input input(c.data, count);
  for (auto _ : state) {
    input.before_run();
    run(r.m, r.n, c.data, c.scratch, r.m, c.table.data());
    benchmark::ClobberMemory();
  }
  per_sequence(state, r.m);
}

#if defined(KIT_HAVE_FFTW)
struct fftw_case {
  fftw_plan plan;
  double* block;
};

// The patient plan of row r in one layout, made on first use and kept.
fftw_plan fftw_planned(const row& r, bool interleaved) {
  static std::map<std::tuple<int, int, int, bool>, fftw_case> cases;
  const auto key = std::make_tuple(static_cast<int>(r.t), r.n, r.m, interleaved);
  auto it = cases.find(key);
  if (it != cases.end())
    return it->second.plan;
  const int n = r.n, m = r.m;
  const std::size_t count = static_cast<std::size_t>(n) * m;
  const std::size_t out_doubles = static_cast<std::size_t>(n / 2 + 1) * 2 * m;
  double* const block = fftw_alloc_real(count + out_doubles + 2048);
  double* const in = bench_data::page_start(block);
  double* const out = bench_data::second_array(in, count);
  const int stride = interleaved ? m : 1;
  const int dist = interleaved ? 1 : n;
  fftw_plan plan = nullptr;
  if (r.t == transform::fft) {
    const int out_dist = interleaved ? 1 : n / 2 + 1;
    plan = fftw_plan_many_dft_r2c(1, &n, m, in, nullptr, stride, dist,
                                  reinterpret_cast<fftw_complex*>(out), nullptr, stride, out_dist,
                                  FFTW_PATIENT);
  } else {
    const fftw_r2r_kind kind = FFTW_RODFT00;
    plan = fftw_plan_many_r2r(1, &n, m, in, nullptr, stride, dist, out, nullptr, stride, dist,
                              &kind, FFTW_PATIENT);
  }
  bench_data::fill(in, count);
  cases[key] = {plan, block};
  return plan;
}

void fftw(benchmark::State& state, row r, bool interleaved) {
  const fftw_plan plan = fftw_planned(r, interleaved);
  for (auto _ : state) {
    fftw_execute(plan);
    benchmark::ClobberMemory();
  }
  per_sequence(state, r.m);
}
#endif

std::string run_name(const char* family, const row& r) {
  return std::string(family) + "/" + transform_name(r.t) + "/n:" + std::to_string(r.n) +
         "/m:" + std::to_string(r.m);
}

// Console output as usual, and the median time per sequence of every row
// and family for the closing table.
class goals_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.error_occurred || !(single || median))
        continue;
      const std::string name = run.run_name.function_name;
      for (const row& r : kRows)
        for (const char* family : {"kit", "fftw_il", "fftw_c"})
          if (name == run_name(family, r))
            ns[name] = run.GetAdjustedRealTime() * bench_data::unit_ns(run.time_unit) / r.m;
    }
  }

  void print_table() const {
    std::printf(
        "\nnanoseconds per sequence, FFTW with FFTW_PATIENT plans; ratio = kit / the faster\n"
        "FFTW layout, met when it is at most the goal\n");
    std::printf("%-17s %5s %4s %9s %9s %9s %7s %5s %s\n", "transform", "n", "m", "kit", "fftw_il",
                "fftw_c", "ratio", "goal", "");
    for (const row& r : kRows) {
      const double k = get(run_name("kit", r));
      const double il = get(run_name("fftw_il", r)), c = get(run_name("fftw_c", r));
      if (k <= 0)
        continue;
      const double best = il > 0 && (c <= 0 || il < c) ? il : c;
      const double ratio = best > 0 ? k / best : 0.0;
      std::printf("%-17s %5d %4d %9.1f %9.1f %9.1f %7.2f %5.2f %s\n", transform_name(r.t), r.n, r.m,
                  k, il, c, ratio, r.goal, best <= 0 ? "" : (ratio <= r.goal ? "met" : "not met"));
    }
  }

 private:
  double get(const std::string& name) const {
    const auto it = ns.find(name);
    return it == ns.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> ns;
};

void register_all() {
  for (const row& r : kRows) {
    benchmark::RegisterBenchmark(run_name("kit", r).c_str(), kit, r);
#if defined(KIT_HAVE_FFTW)
    benchmark::RegisterBenchmark(run_name("fftw_il", r).c_str(), fftw, r, true);
    benchmark::RegisterBenchmark(run_name("fftw_c", r).c_str(), fftw, r, false);
#endif
  }
}

}  // namespace

// KIT_FFT_PATH=plain, avx2 or avx512 runs the kit on that code path rather
// than the widest the processor has.
bool choose_path() {
  const char* wanted = std::getenv("KIT_FFT_PATH");
  if (wanted == nullptr)
    return true;
  for (fft_path::code_path p :
       {fft_path::code_path::plain, fft_path::code_path::avx2, fft_path::code_path::avx512}) {
    if (std::strcmp(wanted, fft_path::name(p)) == 0 && fft_path::available(p)) {
      fft_path::set(p);
      return true;
    }
  }
  std::fprintf(stderr, "KIT_FFT_PATH=%s: no such code path on this processor\n", wanted);
  return false;
}

int main(int argc, char** argv) {
  if (!choose_path())
    return 1;
  register_all();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  std::printf("kit on the %s path\n", fft_path::name(fft_path::current()));
  goals_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_table();
  benchmark::Shutdown();
  return 0;
}
