// Plain (unpreconditioned) conjugate gradients for the tridiagonal systems of
// tridiagonal.h, and the diagonal (Jacobi) preconditioner.
#pragma once

#include <cstdint>

#include "solver/tridiagonal.h"

// Solves A x = b on a grid of nx intervals from the initial guess in x
// (x[0], x[nx] boundary values), iterations k = 1 .. imax-1 at most. Every
// line it prints is "k=%d , <r,r> = %g": once per completed iteration with
// the new <r,r>, at a stop by the convergence test (eps > <r,r>, strictly)
// with that <r,r>, and at a stop by the direction test (sqrt(<v,v>) not
// >= delta) with the latest <r,r>. Returns the k at which it stopped: imax
// at the limit, 1 when imax <= 1. v[0] and v[nx] must be zero.
std::int32_t cg_solve(std::int32_t nx, const tridiag_row* A, double* x, const double* b, double* r,
                      double* v, double* z, std::int32_t imax, double eps, double delta);

// cg_solve on the fixed grid of FIXED_NX intervals (entries 1..1598); the
// vectors need all COL_DIM entries.
std::int32_t cg_solve_fixed(const tridiag_row* A, double* x, const double* b, double* r, double* v,
                            double* z, std::int32_t imax, double eps, double delta);

// output[i] = input[i] / A[i].diag for i = 1..nx-1; output[0] and output[nx]
// are not written. The diagonals must not be zero.
void diagonal_preconditioner(std::int32_t nx, const tridiag_row* A, double* output,
                             const double* input);
