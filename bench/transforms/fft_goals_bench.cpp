// The transforms' speed goals, beside FFTW at its best (FFTW_PATIENT plans,
// in both of FFTW's layouts) and beside the kit's own real FFT, on every
// code path of the kit in one run, with the arrays placed as asked.
//
// Rows (n, m), each real FFT row forward (FFTW r2c) and backward (FFTW c2r):
//   real_fft      single sequences of every power of two, 64 .. 65536;
//                 (256, 256) (1024, 256);
//                 (240, 1) (360, 1) (1000, 1) (240, 16) (360, 16) (1000, 16);
//                 large odd factors: 97, 2310 = 2 3 5 7 11, 4097 = 17 241,
//                 1009, single sequences
//   sine_transform           (255, 1) beside FFTW's DST-I (RODFT00);
//                            (255, 256) beside the kit's real FFT of 256
//   cosine_transform         (257, 256) beside the kit's real FFT of 256
//   quarter_cosine_forward, quarter_sine_forward, and the two backward
//                            transforms: (256, 256) beside the kit's real
//                            FFT of 256 in the same direction
// The rows beside the kit's FFT show FFTW's transform of the same kind
// (REDFT00, REDFT01/10, RODFT01/10) too, for reference.
//
// Families of runs:
//   kit_plain, kit_avx2, kit_avx512
//               the kit on that code path (every path the processor has, or
//               only the one KIT_FFT_PATH=plain|avx2|avx512 names), on its
//               layout (mdim = m), in place
//   fftw_il     FFTW on the kit's layout (stride m, distance 1; the advanced
//               interface), out of place
//   fftw_c      FFTW on its own layout (stride 1, distance n), out of place
//   peak_<path> this core's peak rate of non-fused adds and multiplies on
//               that path's vectors (peak_rate.h)
// Every row's arrays (and the kit's table) are allocated before anything
// runs (allocate_cases); FFTW's plan is made on the row's first run and kept
// for every later one: patient planning takes seconds, and the wisdom it
// gathers stays in memory.
//
// --placement=P[,P...], each P page, vector or BYTES (default page), says
// where every array of the kit and of FFTW starts (placement.h). Every row
// runs at each placement listed, all interleaved in one run, so that a
// change in the load of the machine touches every placement alike; with
// more than one, a last table sets each row's time at every placement
// against its time at the first. FFTW plans on the very arrays it runs on,
// so its plans take the alignment they are given into account.
//
// Inputs: repeated in place, the real FFT's output shrinks (forward) or
// grows (backward) and FFTW's c2r destroys its input; every run therefore
// copies its input back every 16 transforms (bench_data::fresh_input), the
// kit's and FFTW's alike.
//
// Run pinned, with repetitions interleaved, for instance
//   taskset -c 7 build/release/bench/transforms/fft_goals_bench
//       --placement=page,vector,80 --benchmark_repetitions=5
//       --benchmark_enable_random_interleaving=true --benchmark_min_time=0.05
// (one command line). The closing tables give, for each placement,
// nanoseconds per sequence (the median of the repetitions), per path the
// ratio kit / the row's peer with the paths on which it meets the row's
// goal, and the share of the peak rate reached by the rows whose
// operations are counted (fft_op_count.h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "bench/transforms/bench_data.h"
#include "bench/transforms/fft_op_count.h"
#include "bench/transforms/peak_rate.h"
#include "bench/transforms/placement.h"
#include "transforms/code_path.h"
#include "transforms/cosine_transform.h"
#include "transforms/quarter_wave.h"
#include "transforms/real_fft.h"
#include "transforms/sine_transform.h"

#if defined(KIT_HAVE_FFTW)
#include <fftw3.h>
#endif

namespace {

using bench_placement::placed_array;
using bench_placement::placement;
using fft_path::code_path;

// ---------------------------------------------------------------------------
// The rows

enum class kind {
  fft_forward,
  fft_backward,
  sine,
  cosine,
  quarter_cosine_forward,
  quarter_cosine_backward,
  quarter_sine_forward,
  quarter_sine_backward,
};

using init_fn = void (*)(std::int32_t, double*);
using transform_fn = void (*)(std::int32_t, std::int32_t, double*, double*, std::int32_t,
                              const double*);

// What the kit runs for a kind, and the real FFT it is built on: length
// n + fft_shift, in the direction fft.
struct kind_info {
  const char* name;
  init_fn init;
  transform_fn run;
  int extra;  // elements per sequence beyond n (the sine transform's n+1)
  int fft_shift;
  kind fft;
};

// In the order of kind.
const kind_info kKinds[] = {
    {"real_fft_forward", real_fft_init, real_fft_forward, 0, 0, kind::fft_forward},
    {"real_fft_backward", real_fft_init, real_fft_backward, 0, 0, kind::fft_backward},
    {"sine_transform", sine_transform_init, sine_transform, 1, 1, kind::fft_forward},
    {"cosine_transform", cosine_transform_init, cosine_transform, 0, -1, kind::fft_forward},
    {"quarter_cosine_forward", quarter_cosine_init, quarter_cosine_forward, 0, 0,
     kind::fft_forward},
    {"quarter_cosine_backward", quarter_cosine_init, quarter_cosine_backward, 0, 0,
     kind::fft_backward},
    {"quarter_sine_forward", quarter_sine_init, quarter_sine_forward, 0, 0, kind::fft_forward},
    {"quarter_sine_backward", quarter_sine_init, quarter_sine_backward, 0, 0, kind::fft_backward},
};

const kind_info& info(kind k) {
  return kKinds[static_cast<int>(k)];
}

// What a row's ratio is taken against: FFTW's faster layout, or the kit's
// own real FFT that the transform runs on (same path, same layout).
enum class peer { fftw, kit_fft };

struct row {
  kind k;
  int n, m;
  peer against;
  double goal;  // the largest ratio that meets the goal
};

int elements(const row& r) {
  return r.n + info(r.k).extra;
}

// The real FFT rows (n, m, goal), each run forward and backward; the goal
// is FFTW's time but for the large odd factors, which the general pass of
// odd radix handles.
struct fft_row {
  int n, m;
  double goal;
};
constexpr fft_row kFftRows[] = {
    // single sequences of every power of two from 64 to 65536
    {64, 1, 1.0},
    {128, 1, 1.0},
    {256, 1, 1.0},
    {512, 1, 1.0},
    {1024, 1, 1.0},
    {2048, 1, 1.0},
    {4096, 1, 1.0},
    {8192, 1, 1.0},
    {16384, 1, 1.0},
    {32768, 1, 1.0},
    {65536, 1, 1.0},
    // many sequences
    {256, 256, 1.0},
    {1024, 256, 1.0},
    // factors 4 4 3 5 (240), 2 4 3 3 5 (360), 2 4 5 5 5 (1000)
    {240, 1, 1.0},
    {360, 1, 1.0},
    {1000, 1, 1.0},
    {240, 16, 1.0},
    {360, 16, 1.0},
    {1000, 16, 1.0},
    // large odd factors: 97, 2310 = 2 3 5 7 11, 4097 = 17 241, 1009
    {97, 1, 1.5},
    {2310, 1, 1.5},
    {4097, 1, 2.0},
    {1009, 1, 4.0},
};

// The transforms built on the real FFT.
constexpr row kTrigRows[] = {
    {kind::sine, 255, 1, peer::fftw, 0.25},
    {kind::sine, 255, 256, peer::kit_fft, 1.3},
    {kind::cosine, 257, 256, peer::kit_fft, 1.3},
    {kind::quarter_cosine_forward, 256, 256, peer::kit_fft, 1.3},
    {kind::quarter_cosine_backward, 256, 256, peer::kit_fft, 1.3},
    {kind::quarter_sine_forward, 256, 256, peer::kit_fft, 1.3},
    {kind::quarter_sine_backward, 256, 256, peer::kit_fft, 1.3},
};

std::vector<row> all_rows() {
  std::vector<row> rows;
  for (kind k : {kind::fft_forward, kind::fft_backward})
    for (const fft_row& f : kFftRows)
      rows.push_back({k, f.n, f.m, peer::fftw, f.goal});
  rows.insert(rows.end(), std::begin(kTrigRows), std::end(kTrigRows));
  return rows;
}

// The real FFT row a kit_fft row is measured against.
row fft_peer_of(const row& r) {
  return {info(r.k).fft, r.n + info(r.k).fft_shift, r.m, peer::fftw, 0.0};
}

std::string run_name(const std::string& family, const row& r, const placement& where) {
  return family + "/" + info(r.k).name + "/n:" + std::to_string(r.n) + "/m:" + std::to_string(r.m) +
         "/at:" + bench_placement::label(where);
}
std::string kit_family(code_path p) {
  return std::string("kit_") + fft_path::name(p);
}
std::string peak_name(code_path p) {
  return std::string("peak_") + fft_path::name(p);
}

// Sequences per iteration, shown as a rate.
void per_sequence(benchmark::State& state, int m) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * m);
}

using case_key = std::tuple<int, int, int, std::string>;
case_key key_of(const row& r, const placement& where) {
  return {static_cast<int>(r.k), r.n, r.m, bench_placement::label(where)};
}

// ---------------------------------------------------------------------------
// The kit: one table and pair of arrays per row and placement, shared by
// the paths.

struct kit_case {
  placed_array table, data, scratch;

  kit_case(const placement& where, const row& r)
      : table(where, 3 * static_cast<std::size_t>(r.n) + 64),
        data(where, count(r)),
        scratch(where, count(r)) {
    info(r.k).init(r.n, table.data());
  }
  static std::size_t count(const row& r) { return static_cast<std::size_t>(elements(r)) * r.m; }
};

std::map<case_key, kit_case>& kit_cases() {
  static std::map<case_key, kit_case> cases;
  return cases;
}

void kit(benchmark::State& state, row r, code_path path, placement where) {
  kit_case& c = kit_cases().at(key_of(r, where));
  fft_path::set(path);
  const transform_fn run = info(r.k).run;
  const std::size_t count = kit_case::count(r);
  bench_data::fill(c.data.data(), count);
  bench_data::fresh_input input(c.data.data(), count);
  for (auto _ : state) {
    input.before_run();
    run(r.m, r.n, c.data.data(), c.scratch.data(), r.m, c.table.data());
    benchmark::ClobberMemory();
  }
  per_sequence(state, r.m);
}

// ---------------------------------------------------------------------------
// FFTW: one plan and pair of arrays per row, placement and layout.

#if defined(KIT_HAVE_FFTW)
// Doubles per sequence of a real array and of a complex one (n/2 + 1
// complex values), as FFTW lays them out.
std::size_t real_doubles(int n) {
  return static_cast<std::size_t>(n);
}
std::size_t complex_doubles(int n) {
  return 2 * static_cast<std::size_t>(n / 2 + 1);
}

fftw_r2r_kind r2r_kind(kind k) {
  switch (k) {
    case kind::sine:
      return FFTW_RODFT00;
    case kind::cosine:
      return FFTW_REDFT00;
    case kind::quarter_cosine_forward:
      return FFTW_REDFT01;
    case kind::quarter_cosine_backward:
      return FFTW_REDFT10;
    case kind::quarter_sine_forward:
      return FFTW_RODFT01;
    default:
      return FFTW_RODFT10;  // quarter_sine_backward
  }
}

struct fftw_case {
  std::size_t in_count;
  placed_array in, out;
  bool interleaved;  // the kit's layout; otherwise FFTW's own
  bool planned = false;
  fftw_plan plan = nullptr;

  fftw_case(const placement& where, const row& r, bool kit_layout)
      : in_count(r.m * (r.k == kind::fft_backward ? complex_doubles(r.n) : real_doubles(r.n))),
        in(where, in_count),
        out(where, r.m * (r.k == kind::fft_forward ? complex_doubles(r.n) : real_doubles(r.n))),
        interleaved(kit_layout) {}

  // The patient plan on these arrays, made once (it writes over them).
  void make_plan(const row& r) {
    planned = true;
    const int n = r.n, m = r.m;
    const int stride = interleaved ? m : 1;
    const int real_dist = interleaved ? 1 : n;
    const int complex_dist = interleaved ? 1 : n / 2 + 1;
    auto* const in_c = reinterpret_cast<fftw_complex*>(in.data());
    auto* const out_c = reinterpret_cast<fftw_complex*>(out.data());
    if (r.k == kind::fft_forward) {
      plan = fftw_plan_many_dft_r2c(1, &n, m, in.data(), nullptr, stride, real_dist, out_c, nullptr,
                                    stride, complex_dist, FFTW_PATIENT);
    } else if (r.k == kind::fft_backward) {
      plan = fftw_plan_many_dft_c2r(1, &n, m, in_c, nullptr, stride, complex_dist, out.data(),
                                    nullptr, stride, real_dist, FFTW_PATIENT);
    } else {
      const fftw_r2r_kind k = r2r_kind(r.k);
      plan = fftw_plan_many_r2r(1, &n, m, in.data(), nullptr, stride, real_dist, out.data(),
                                nullptr, stride, real_dist, &k, FFTW_PATIENT);
    }
  }
};

std::map<std::tuple<case_key, bool>, fftw_case>& fftw_cases() {
  static std::map<std::tuple<case_key, bool>, fftw_case> cases;
  return cases;
}

void fftw(benchmark::State& state, row r, bool interleaved, placement where) {
  fftw_case& c = fftw_cases().at({key_of(r, where), interleaved});
  if (!c.planned)
    c.make_plan(r);
  if (c.plan == nullptr) {
    state.SkipWithError("FFTW made no plan");
    return;
  }
  // Planning wrote over the arrays: the input is filled after it.
  bench_data::fill(c.in.data(), c.in_count);
  bench_data::fresh_input input(c.in.data(), c.in_count);
  for (auto _ : state) {
    input.before_run();
    fftw_execute(c.plan);
    benchmark::ClobberMemory();
  }
  per_sequence(state, r.m);
}
#endif

// ---------------------------------------------------------------------------
// The peak rate of each path.

constexpr long kPeakRounds = 1024;

void peak(benchmark::State& state, code_path path) {
  const peak_rate::kernel k = peak_rate::for_path(path);
  double add = 0x1p-60, mul = 1.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(add);
    benchmark::DoNotOptimize(mul);
    double kept = k.run(kPeakRounds, add, mul);
    benchmark::DoNotOptimize(kept);
  }
}

// ---------------------------------------------------------------------------
// The closing tables

// Console output as usual (in colour only on a terminal, so that a saved
// output reads as text), and the nanoseconds per iteration of every run, by
// name, for the tables: the median of the repetitions and, for the runs
// that compute it, the fastest.
class goals_reporter : public benchmark::ConsoleReporter {
 public:
  goals_reporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred)
        continue;
      const double ns = run.GetAdjustedRealTime() * bench_data::unit_ns(run.time_unit);
      const std::string& name = run.run_name.function_name;
      if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
        median_[name] = fastest_[name] = ns;
      else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        median_[name] = ns;
      else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "fastest")
        fastest_[name] = ns;
    }
  }

  // Nanoseconds per iteration of a run; 0 when it did not run.
  double ns(const std::string& name) const { return find(median_, name); }
  double fastest_ns(const std::string& name) const { return find(fastest_, name); }

 private:
  static double find(const std::map<std::string, double>& m, const std::string& name) {
    const auto it = m.find(name);
    return it == m.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> median_, fastest_;
};

// The figures of one row, per sequence: FFTW's two layouts and the kit on
// each path, with the peer of the ratio on each path.
struct row_figures {
  double fftw_il, fftw_c;
  std::vector<double> kit, against;
};

double faster(double a, double b) {
  if (a <= 0)
    return b;
  return b <= 0 || a < b ? a : b;
}

row_figures figures(const goals_reporter& rep, const row& r, const std::vector<code_path>& paths,
                    const placement& where) {
  row_figures f;
  f.fftw_il = rep.ns(run_name("fftw_il", r, where)) / r.m;
  f.fftw_c = rep.ns(run_name("fftw_c", r, where)) / r.m;
  for (code_path p : paths) {
    f.kit.push_back(rep.ns(run_name(kit_family(p), r, where)) / r.m);
    f.against.push_back(r.against == peer::fftw
                            ? faster(f.fftw_il, f.fftw_c)
                            : rep.ns(run_name(kit_family(p), fft_peer_of(r), where)) / r.m);
  }
  return f;
}

// Whether row r ran at all (a filter may leave it out).
bool ran(const row_figures& f) {
  return f.fftw_il > 0 || f.fftw_c > 0 ||
         std::any_of(f.kit.begin(), f.kit.end(), [](double t) { return t > 0; });
}

std::string peer_text(const row& r) {
  if (r.against == peer::fftw)
    return "fftw";
  return "fft " + std::to_string(fft_peer_of(r).n);
}

// The paths of paths[i] for which ok[i], as a list for a table.
std::string listed(const std::vector<code_path>& paths, const std::vector<bool>& ok) {
  std::string list;
  for (std::size_t i = 0; i < paths.size(); ++i)
    if (ok[i])
      list += std::string(list.empty() ? "" : " ") + fft_path::name(paths[i]);
  return list.empty() ? "-" : list;
}

void print_goals(const goals_reporter& rep, const std::vector<row>& rows,
                 const std::vector<code_path>& paths, const placement& where) {
  std::printf("\nplacement %s\n", bench_placement::describe(where).c_str());
  std::printf(
      "nanoseconds per sequence (medians); FFTW: FFTW_PATIENT plans on the same placement.\n"
      "ratio = kit / peer: \"fftw\" is FFTW's faster layout, \"fft N\" the kit's real FFT of\n"
      "length N in the same direction on the same path and layout. met on: the paths whose\n"
      "ratio is at most the goal.\n\n");
  std::printf("%-23s %5s %4s %-8s %9s %9s", "transform", "n", "m", "peer", "fftw_il", "fftw_c");
  for (code_path p : paths)
    std::printf(" | %9s %6s", fft_path::name(p), "ratio");
  std::printf(" | %5s  %s\n", "goal", "met on");
  for (const row& r : rows) {
    const row_figures f = figures(rep, r, paths, where);
    if (!ran(f))
      continue;
    std::printf("%-23s %5d %4d %-8s %9.1f %9.1f", info(r.k).name, r.n, r.m, peer_text(r).c_str(),
                f.fftw_il, f.fftw_c);
    std::vector<bool> met;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      std::printf(" | %9.1f", f.kit[i]);
      const bool measured = f.kit[i] > 0 && f.against[i] > 0;
      const double ratio = measured ? f.kit[i] / f.against[i] : 0.0;
      if (measured)
        std::printf(" %6.2f", ratio);
      else
        std::printf(" %6s", "-");
      met.push_back(measured && ratio <= r.goal);
    }
    std::printf(" | %5.2f  %s\n", r.goal, listed(paths, met).c_str());
  }
}

// Operations per nanosecond of the peak kernel of path p, in its fastest
// repetition: noise only ever slows a kernel that touches no memory.
double peak_ops_per_ns(const goals_reporter& rep, code_path p) {
  const double ns = rep.fastest_ns(peak_name(p));
  return ns > 0 ? peak_rate::for_path(p).ops(kPeakRounds) / ns : 0.0;
}

// The rows whose operations per nanosecond are set against the peak.
struct length_count {
  int n, m;
};
constexpr length_count kRateRows[] = {{1024, 1}, {4096, 1}, {256, 256}, {1024, 256}};

void print_rates(const goals_reporter& rep, const std::vector<code_path>& paths,
                 const placement& where) {
  std::printf("\npeak of non-fused double adds and multiplies on this core, operations per ns:\n");
  for (code_path p : paths)
    std::printf("  %s (%d lanes) %.2f", fft_path::name(p), peak_rate::for_path(p).lanes,
                peak_ops_per_ns(rep, p));
  std::printf(
      "\n\nshare of the peak, placement %s: adds and multiplies of the butterflies and the\n"
      "scaling per sequence (fft_op_count.h), divided by the time per sequence\n\n",
      bench_placement::label(where).c_str());
  std::printf("%-23s %5s %4s %8s", "transform", "n", "m", "ops");
  for (code_path p : paths)
    std::printf(" | %6s ops/ns %5s", fft_path::name(p), "share");
  std::printf("\n");
  for (kind k : {kind::fft_forward, kind::fft_backward}) {
    for (const length_count& f : kRateRows) {
      const row r{k, f.n, f.m, peer::fftw, 0.0};
      std::vector<double> table(3 * static_cast<std::size_t>(f.n) + 64);
      real_fft_init(f.n, table.data());
      const std::optional<fft_op_count::ops> ops =
          fft_op_count::real_fft(f.n, table.data(), k == kind::fft_forward);
      if (!ops)
        continue;
      std::vector<double> rate;
      for (code_path p : paths) {
        const double ns = rep.ns(run_name(kit_family(p), r, where)) / r.m;
        rate.push_back(ns > 0 ? ops->total() / ns : 0.0);
      }
      if (std::none_of(rate.begin(), rate.end(), [](double x) { return x > 0; }))
        continue;  // left out by a filter
      std::printf("%-23s %5d %4d %8.0f", info(k).name, f.n, f.m, ops->total());
      for (std::size_t i = 0; i < paths.size(); ++i) {
        const double top = peak_ops_per_ns(rep, paths[i]);
        if (rate[i] > 0 && top > 0)
          std::printf(" | %13.2f %5.1f%%", rate[i], 100.0 * rate[i] / top);
        else
          std::printf(" | %13.2f %6s", rate[i], "-");
      }
      std::printf("\n");
    }
  }
}

// Where each row's arrays start: kit table, data, scratch; FFTW in, out for
// each layout. For the vector placement, where the allocator chose.
void print_offsets(const goals_reporter& rep, const std::vector<row>& rows,
                   const std::vector<code_path>& paths, const placement& where) {
  std::printf(
      "\nwhere the arrays start, bytes past a 4 KiB boundary: kit table/data/scratch, "
      "fftw_il in/out, fftw_c in/out\n");
  for (const row& r : rows) {
    if (!ran(figures(rep, r, paths, where)))
      continue;
    std::string text;
    const auto kc = kit_cases().find(key_of(r, where));
    if (kc != kit_cases().end()) {
      const kit_case& c = kc->second;
      text += "  kit " + std::to_string(bench_placement::page_offset(c.table.data())) + "/" +
              std::to_string(bench_placement::page_offset(c.data.data())) + "/" +
              std::to_string(bench_placement::page_offset(c.scratch.data()));
    }
#if defined(KIT_HAVE_FFTW)
    for (bool interleaved : {true, false}) {
      const auto fc = fftw_cases().find({key_of(r, where), interleaved});
      if (fc == fftw_cases().end())
        continue;
      text += std::string(interleaved ? "  fftw_il " : "  fftw_c ") +
              std::to_string(bench_placement::page_offset(fc->second.in.data())) + "/" +
              std::to_string(bench_placement::page_offset(fc->second.out.data()));
    }
#endif
    if (!text.empty())
      std::printf("%-23s %5d %4d%s\n", info(r.k).name, r.n, r.m, text.c_str());
  }
}

// The largest time at a placement, relative to the first placement listed,
// that counts as holding the speed there.
constexpr double kPlacementGoal = 1.10;

// Each row's time at every placement after the first, relative to its time
// at the first, for the kit on each path and for FFTW's faster layout.
void print_placements(const goals_reporter& rep, const std::vector<row>& rows,
                      const std::vector<code_path>& paths,
                      const std::vector<placement>& placements) {
  std::printf(
      "\ntime at each placement / time at %s, medians of this run; within: the kit's paths on\n"
      "which every placement takes at most %.2f times as long\n\n",
      bench_placement::label(placements[0]).c_str(), kPlacementGoal);
  std::printf("%-23s %5s %4s", "transform", "n", "m");
  for (std::size_t i = 0; i <= paths.size(); ++i) {
    std::printf(" | %-6s", i < paths.size() ? fft_path::name(paths[i]) : "fftw");
    for (std::size_t a = 1; a < placements.size(); ++a)
      std::printf(" %6s", bench_placement::label(placements[a]).c_str());
  }
  std::printf(" | within\n");
  for (const row& r : rows) {
    const row_figures first = figures(rep, r, paths, placements[0]);
    if (!ran(first))
      continue;
    std::vector<row_figures> at;
    for (std::size_t a = 1; a < placements.size(); ++a)
      at.push_back(figures(rep, r, paths, placements[a]));
    const auto relative = [](double t, double base) { return t > 0 && base > 0 ? t / base : 0.0; };
    std::printf("%-23s %5d %4d", info(r.k).name, r.n, r.m);
    std::vector<bool> within(paths.size(), true);
    for (std::size_t i = 0; i <= paths.size(); ++i) {
      std::printf(" | %-6s", "");
      for (const row_figures& f : at) {
        const double x = i < paths.size() ? relative(f.kit[i], first.kit[i])
                                          : relative(faster(f.fftw_il, f.fftw_c),
                                                     faster(first.fftw_il, first.fftw_c));
        std::printf(" %6.2f", x);
        if (i < paths.size() && !(x > 0 && x <= kPlacementGoal))
          within[i] = false;
      }
    }
    std::printf(" | %s\n", listed(paths, within).c_str());
  }
}

// ---------------------------------------------------------------------------
// The run

// Every path the processor has, or only the one KIT_FFT_PATH names; empty
// (with a message) when it names none that runs here.
std::vector<code_path> chosen_paths() {
  const char* wanted = std::getenv("KIT_FFT_PATH");
  std::vector<code_path> paths;
  for (code_path p : {code_path::plain, code_path::avx2, code_path::avx512})
    if (fft_path::available(p) &&
        (wanted == nullptr || std::strcmp(wanted, fft_path::name(p)) == 0))
      paths.push_back(p);
  if (paths.empty())
    std::fprintf(stderr, "KIT_FFT_PATH=%s: no such code path on this processor\n", wanted);
  return paths;
}

// Takes --placement=... out of the arguments; false, with a message, when
// its value is not a list of placements.
bool take_placements(int& argc, char** argv, std::vector<placement>& placements) {
  const char* const option = "--placement=";
  int kept = 1;
  bool ok = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], option, std::strlen(option)) != 0) {
      argv[kept++] = argv[i];
      continue;
    }
    if (!bench_placement::parse_list(argv[i] + std::strlen(option), placements)) {
      std::fprintf(stderr,
                   "%s: placements are page, vector or a multiple of 8 bytes below 4096, "
                   "separated by commas\n",
                   argv[i]);
      ok = false;
    }
  }
  argc = kept;
  return ok;
}

// The arrays of every case, allocated before anything runs and in a fixed
// order: the allocator then hands out what a program that allocates its
// arrays at the start would get, the same from run to run, and not what
// the frees of planning and of the input copies leave behind. (Plans are
// made on each case's first run.)
void allocate_cases(const std::vector<row>& rows, const std::vector<placement>& placements) {
  for (const placement& where : placements) {
    for (const row& r : rows) {
      kit_cases().try_emplace(key_of(r, where), where, r);
#if defined(KIT_HAVE_FFTW)
      for (bool interleaved : {true, false})
        fftw_cases().try_emplace({key_of(r, where), interleaved}, where, r, interleaved);
#endif
    }
  }
}

void register_all(const std::vector<row>& rows, const std::vector<code_path>& paths,
                  const std::vector<placement>& placements) {
  for (const placement& where : placements) {
    for (const row& r : rows) {
      for (code_path p : paths)
        benchmark::RegisterBenchmark(run_name(kit_family(p), r, where).c_str(), kit, r, p, where);
#if defined(KIT_HAVE_FFTW)
      benchmark::RegisterBenchmark(run_name("fftw_il", r, where).c_str(), fftw, r, true, where);
      benchmark::RegisterBenchmark(run_name("fftw_c", r, where).c_str(), fftw, r, false, where);
#endif
    }
  }
  for (code_path p : paths)
    benchmark::RegisterBenchmark(peak_name(p).c_str(), peak, p)
        ->ComputeStatistics("fastest", [](const std::vector<double>& v) {
          return *std::min_element(v.begin(), v.end());
        });
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<placement> placements{placement{}};
  if (!take_placements(argc, argv, placements))
    return 1;
  const std::vector<code_path> paths = chosen_paths();
  if (paths.empty())
    return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  const std::vector<row> rows = all_rows();
  allocate_cases(rows, placements);
  register_all(rows, paths, placements);
  std::printf("placements:");
  for (const placement& where : placements)
    std::printf(" %s", bench_placement::label(where).c_str());
  std::printf("\nkit paths:");
  for (code_path p : paths)
    std::printf(" %s", fft_path::name(p));
  std::printf("\n");
  goals_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const placement& where : placements) {
    print_goals(reporter, rows, paths, where);
    print_rates(reporter, paths, where);
    if (where.from_vector)
      print_offsets(reporter, rows, paths, where);
  }
  if (placements.size() > 1)
    print_placements(reporter, rows, paths, placements);
  benchmark::Shutdown();
  return 0;
}
