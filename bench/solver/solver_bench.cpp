// Times the pieces of main's solve on the run's own problem: one application
// of the preconditioner (two sine transforms of length 255 around a
// division), one matrix-vector product, and the whole preconditioned solve
// from the initial guess. The iteration log goes to /dev/null.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "solver/pcg.h"
#include "solver/preconditioner.h"
#include "solver/program_state.h"
#include "solver/testcase_1.h"

namespace {

constexpr std::int32_t nx = 256;
constexpr double dx = 1.0 / nx;

// The program-wide arrays, set up as the run sets them up.
struct RunProblem {
  RunProblem() {
    using namespace program;
    storage.reserve(12);
    for (double** array : {&x, &b, &r, &v, &z, &u, &f, &r_hat, &sx, &work1, &work2}) {
      storage.emplace_back(COL_DIM, 0.0);
      *array = storage.back().data();
    }
    storage.emplace_back(3 * COL_DIM, 0.0);
    wx = storage.back().data();
    A = rows.data();
    init_preconditioner(nx, dx, sx, wx);
    // The coefficients file goes to a scratch folder, removed at once.
    std::filesystem::path here = std::filesystem::current_path();
    std::string scratch = (std::filesystem::temp_directory_path() / "solver-bench-XXXXXX").string();
    std::filesystem::current_path(::mkdtemp(scratch.data()));
    random_state = 1;
    set_coefficients(nx, A);
    std::filesystem::current_path(here);
    std::filesystem::remove_all(scratch);
    init_solution_and_source(nx, u, f);
  }
  std::vector<tridiag_row> rows = std::vector<tridiag_row>(COL_DIM);
  std::vector<std::vector<double>> storage;
};

RunProblem& problem() {
  static RunProblem instance;
  return instance;
}

void BM_apply_preconditioner(benchmark::State& state) {
  problem();
  std::vector<double> w(COL_DIM, 0.0);
  for (std::int32_t i = 1; i < nx; ++i)
    w[i] = 1.0 / i;
  for (auto _ : state) {
    apply_preconditioner(w.data(), nx);
    benchmark::DoNotOptimize(w.data());
  }
}
BENCHMARK(BM_apply_preconditioner);

void BM_matvec(benchmark::State& state) {
  problem();
  for (auto _ : state) {
    matvec(nx, program::A, program::r, program::z);
    benchmark::DoNotOptimize(program::z);
  }
}
BENCHMARK(BM_matvec);

void BM_pcg_solve(benchmark::State& state) {
  using namespace program;
  problem();
  // The iteration log goes to /dev/null while the solve is timed.
  std::fflush(stdout);
  int saved = ::dup(1);
  int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, 1);
  for (auto _ : state) {
    set_initial_guess(nx, f, x, b);
    apply_boundary_values(nx, dx, u, x, b);
    benchmark::DoNotOptimize(pcg_solve(nx, A, x, b, r, r_hat, v, z, nx, 1e-8, 1e-8));
  }
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
  ::close(null);
}
BENCHMARK(BM_pcg_solve)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
