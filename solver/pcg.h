// Conjugate gradients for the tridiagonal system A x = b, preconditioned by
// the fast Poisson solve of preconditioner.h.
#pragma once

#include <cstdint>

#include "solver/tridiagonal.h"

// Updates x[1..nx-1] in place from the initial guess it holds (x[0] and
// x[nx] are the boundary values). Runs iterations k = 1 .. imax-1 at most,
// printing one line per completed iteration on standard output:
//   k=%d , <r_hat,r> = %g, <r,r> = %g
// It stops
//   - when the direction norm sqrt(<v,v>) is not >= delta (NaN included),
//     printing "k=%d , <r_hat,r> = %g" with the latest <r_hat,r>;
//   - when eps > |<r_hat,r>| and eps > <r,r>, both strictly, printing
//     "go k=%d , <r_hat,r> = %g , <r,r> = %g ";
//   - at the limit, printing nothing more.
// Returns the k at which it stopped: imax at the limit, 1 when imax <= 1.
// On return r holds the last residual, r_hat its preconditioned form, v the
// last direction and z = A v for the last completed update. v[0] and v[nx]
// must be zero.
std::int32_t pcg_solve(std::int32_t nx, const tridiag_row* A, double* x, const double* b, double* r,
                       double* r_hat, double* v, double* z, std::int32_t imax, double eps,
                       double delta);
