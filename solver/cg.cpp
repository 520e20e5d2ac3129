#include "solver/cg.h"

#include <cmath>
#include <cstdio>

#include "solver/cg_steps.h"
#include "solver/text_output.h"

std::int32_t cg_solve(std::int32_t nx, const tridiag_row* A, double* x, const double* b, double* r,
                      double* v, double* z, std::int32_t imax, double eps, double delta) {
  // r = b - A x, v = r, rho = <r, r>.
  form_residual(nx, A, x, b, r);
  copy_interior(nx, r, v);
  double rho = dot_product(nx, r, r);

  std::int32_t k = 1;
  for (; k < imax; ++k) {
    // A direction too short to follow (or not a number) ends the iteration.
    if (!(std::sqrt(dot_product(nx, v, v)) >= delta)) {
      write_formatted(stdout, "k=%d , <r,r> = %g\n", k, rho);
      return k;
    }

    // Step along v to the minimum of the energy norm of the error.
    matvec(nx, A, v, z);
    double alpha = rho / dot_product(nx, v, z);
    step_along(nx, alpha, v, z, x, r);
    double rho_new = dot_product(nx, r, r);

    // Converged when the squared residual norm is below eps.
    if (eps > rho_new) {
      write_formatted(stdout, "k=%d , <r,r> = %g\n", k, rho_new);
      return k;
    }

    // Next direction: r plus the old direction, made conjugate to it.
    next_direction(nx, rho_new, rho, r, v);
    rho = rho_new;
    write_formatted(stdout, "k=%d , <r,r> = %g\n", k, rho_new);
  }
  return k;
}

std::int32_t cg_solve_fixed(const tridiag_row* A, double* x, const double* b, double* r, double* v,
                            double* z, std::int32_t imax, double eps, double delta) {
  // The fixed-grid kernels are the general ones on FIXED_NX intervals, so the
  // iteration is the general one on that grid.
  return cg_solve(FIXED_NX, A, x, b, r, v, z, imax, eps, delta);
}

void diagonal_preconditioner(std::int32_t nx, const tridiag_row* A, double* output,
                             const double* input) {
  for (std::int32_t i = 1; i < nx; ++i)
    output[i] = input[i] / A[i].diag;
}
