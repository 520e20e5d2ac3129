// The model problem that every run solves: a tridiagonal system for the
// interior values 1..nx-1 of a grid function, row i coupling to its
// neighbours with coefficients c_{i-1} and c_i drawn at random from 1..100
// (and recorded in fort.43), a unit point source at nx/4 and zero boundary
// values. testcase_1 is the name of this problem, the only one the run has.
#include "solver/testcase_1.h"

#include <cstdio>

#include "solver/check.h"
#include "solver/text_output.h"

std::uint32_t random_state = 1;

int draw_random() {
  random_state = random_state * 214013u + 2531011u;
  return static_cast<int>((random_state >> 16) & 0x7FFFu);
}

void set_coefficients(std::int32_t nx, tridiag_row* A) {
  std::FILE* fout = std::fopen("fort.43", "w+");
  CHECK(fout);

  // Row 0 carries c_0 = 1 in its upper field, from where row 1 takes it.
  A[0].diag = 0.0;
  A[0].lower = 0.0;
  A[0].upper = 1.0;
  write_formatted(fout, "1.0\n");

  for (std::int32_t i = 1; i < nx; ++i) {
    int c = draw_random() % 100 + 1;
    A[i].lower = A[i - 1].upper;
    A[i].upper = static_cast<double>(c);
    A[i].diag = -(A[i].lower + A[i].upper);
    write_formatted(fout, "%g\n", A[i].upper);
  }
  write_formatted(fout, "0\n");

  // Zero boundary values: rows 1 and nx-1 do not couple to the boundary,
  // but keep the diagonals computed with both coefficients.
  A[1].lower = 0.0;
  A[nx - 1].upper = 0.0;

  CHECK(closed_cleanly(fout));
}

void init_solution_and_source(std::int32_t nx, double* u, double* f) {
  for (std::int32_t i = 0; i <= nx; ++i) {
    u[i] = 0.0;
    f[i] = 0.0;
  }
  f[nx / 4] = 1.0;
}

void set_initial_guess(std::int32_t nx, const double* f, double* x, double* b) {
  for (std::int32_t i = 1; i < nx; ++i) {
    x[i] = 0.0;
    b[i] = f[i];
  }
}

void apply_boundary_values(std::int32_t nx, double dx, const double* u, double* x, double* b) {
  x[0] = u[0];
  x[nx] = u[nx];
  b[1] = b[1] - u[0] / (dx * dx);
  b[nx - 1] = b[nx - 1] - u[nx] / (dx * dx);
}
