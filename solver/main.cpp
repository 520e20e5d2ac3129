// The run of main: one fixed experiment. A tridiagonal system with random
// coefficients on a grid of 256 intervals is solved by conjugate gradients
// preconditioned with a fast Poisson solver; the iteration log, the error
// norms and the run parameters go to standard output, the coefficients,
// the solution and its error to fort.43, fort.42 and fort.41.

#include <cstdio>
#include <cstdlib>

#include "solver/check.h"
#include "solver/pcg.h"
#include "solver/preconditioner.h"
#include "solver/program_state.h"
#include "solver/report.h"
#include "solver/testcase_1.h"
#include "solver/text_output.h"

namespace {

double* zeroed_doubles(std::int32_t count) {
  return static_cast<double*>(std::calloc(static_cast<std::size_t>(count), sizeof(double)));
}

// The thirteen program-wide arrays, zero-filled, each checked as it comes.
void allocate_arrays(std::int32_t capacity) {
  using namespace program;
  A = static_cast<tridiag_row*>(
      std::calloc(static_cast<std::size_t>(capacity), sizeof(tridiag_row)));
  CHECK(A);
  x = zeroed_doubles(capacity);
  CHECK(x);
  b = zeroed_doubles(capacity);
  CHECK(b);
  r = zeroed_doubles(capacity);
  CHECK(r);
  v = zeroed_doubles(capacity);
  CHECK(v);
  z = zeroed_doubles(capacity);
  CHECK(z);
  u = zeroed_doubles(capacity);
  CHECK(u);
  f = zeroed_doubles(capacity);
  CHECK(f);
  r_hat = zeroed_doubles(capacity);
  CHECK(r_hat);
  wx = zeroed_doubles(3 * capacity);
  CHECK(wx);
  sx = zeroed_doubles(capacity);
  CHECK(sx);
  work1 = zeroed_doubles(capacity);
  CHECK(work1);
  work2 = zeroed_doubles(capacity);
  CHECK(work2);
}

void free_arrays() {
  using namespace program;
  std::free(A);
  std::free(x);
  std::free(b);
  std::free(r);
  std::free(v);
  std::free(z);
  std::free(u);
  std::free(f);
  std::free(r_hat);
  std::free(wx);
  std::free(sx);
  std::free(work1);
  std::free(work2);
}

}  // namespace

int main() {
  using namespace program;

  std::FILE* fout1 = std::fopen("fort.41", "w+");
  CHECK(fout1);
  std::FILE* fout2 = std::fopen("fort.42", "w+");
  CHECK(fout2);
  allocate_arrays(COL_DIM);

  std::int32_t nx = 256;
  CHECK(nx < COL_DIM);
  double dx = 1.0 / nx;

  init_preconditioner(nx, dx, sx, wx);
  set_coefficients(nx, A);
  init_solution_and_source(nx, u, f);
  set_initial_guess(nx, f, x, b);
  apply_boundary_values(nx, dx, u, x, b);

  eps = 1e-8;
  delta = 1e-8;
  imax = nx;
  pcg_solve(nx, A, x, b, r, r_hat, v, z, imax, eps, delta);
  write_results(nx, dx, fout1, fout2);

  write_formatted(stdout, "nx = %d , dx = %g \n", nx, dx);
  write_formatted(stdout, "eps = %g, delta = %g , imax = %d\n", eps, delta, imax);

  // A result that could not be written must not end as a success.
  CHECK(closed_cleanly(fout1));
  CHECK(closed_cleanly(fout2));
  CHECK(flushed_cleanly(stdout));

  free_arrays();
  return 0;
}
