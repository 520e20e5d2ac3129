#include "solver/pcg.h"

#include <cmath>
#include <cstdio>

#include "solver/preconditioner.h"
#include "solver/text_output.h"

std::int32_t pcg_solve(std::int32_t nx, const tridiag_row* A, double* x, const double* b, double* r,
                       double* r_hat, double* v, double* z, std::int32_t imax, double eps,
                       double delta)
{
  // r = b - A x, r_hat = M^-1 r, v = r_hat, rho = <r_hat, r>.
  matvec(nx, A, x, r);
  for (std::int32_t i = 1; i < nx; ++i)
    r[i] = b[i] - r[i];
  for (std::int32_t i = 1; i < nx; ++i)
    r_hat[i] = r[i];
  apply_preconditioner(r_hat, nx);
  for (std::int32_t i = 1; i < nx; ++i)
    v[i] = r_hat[i];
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
    for (std::int32_t i = 1; i < nx; ++i) {
      x[i] = alpha * v[i] + x[i];
      r[i] = r[i] - alpha * z[i];
    }

    // Precondition the new residual.
    for (std::int32_t i = 1; i < nx; ++i)
      r_hat[i] = r[i];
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
    for (std::int32_t i = 1; i < nx; ++i)
      v[i] = (rho_new / rho) * v[i] + r_hat[i];
    rho = rho_new;
    write_formatted(stdout, "k=%d , <r_hat,r> = %g, <r,r> = %g\n", k, rho_new, sigma);
  }
  return k;
}
