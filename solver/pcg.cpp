#include "solver/pcg.h"

#include <cmath>
#include <cstdio>

#include "solver/cg_steps.h"
#include "solver/preconditioner.h"
#include "solver/text_output.h"

std::int32_t pcg_solve(std::int32_t nx, const tridiag_row* A, double* x, const double* b, double* r,
                       double* r_hat, double* v, double* z, std::int32_t imax, double eps,
                       double delta) {
  // r = b - A x, r_hat = M^-1 r, v = r_hat, rho = <r_hat, r>.
  form_residual(nx, A, x, b, r);
  copy_interior(nx, r, r_hat);
  apply_preconditioner(r_hat, nx);
  copy_interior(nx, r_hat, v);
  double rho = dot_product(nx, r_hat, r);

  std::int32_t k = 1;
  for (; k < imax; ++k) {
    // A direction too short to follow (or not a number) ends the iteration.
    if (!(std::sqrt(dot_product(nx, v, v)) >= delta)) {
      write_formatted(stdout, "k=%d , <r_hat,r> = %g\n", k, rho);
      return k;
    }

    // Step along v to the minimum of the energy norm of the error.
    matvec(nx, A, v, z);
    double alpha = rho / dot_product(nx, v, z);
    step_along(nx, alpha, v, z, x, r);

    // Precondition the new residual.
    copy_interior(nx, r, r_hat);
    apply_preconditioner(r_hat, nx);
    double rho_new = dot_product(nx, r_hat, r);
    double sigma = dot_product(nx, r, r);

    // Converged when both |<r_hat,r>| and <r,r> are below eps.
    double rho_abs = rho_new < 0.0 ? -rho_new : rho_new;
    if (eps > rho_abs && eps > sigma) {
      write_formatted(stdout, "go k=%d , <r_hat,r> = %g , <r,r> = %g \n", k, rho_new, sigma);
      return k;
    }

    // Next direction: r_hat plus the old direction, made conjugate to it.
    next_direction(nx, rho_new, rho, r_hat, v);
    rho = rho_new;
    write_formatted(stdout, "k=%d , <r_hat,r> = %g, <r,r> = %g\n", k, rho_new, sigma);
  }
  return k;
}
