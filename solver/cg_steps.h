// The vector steps that the conjugate-gradient solvers share, each over the
// interior entries 1..nx-1 in increasing order.
#pragma once

#include <cstdint>

#include "solver/tridiagonal.h"

// r = b - A x, the product formed first as matvec forms it.
inline void form_residual(std::int32_t nx, const tridiag_row* A, const double* x, const double* b,
                          double* r) {
  matvec(nx, A, x, r);
  for (std::int32_t i = 1; i < nx; ++i)
    r[i] = b[i] - r[i];
}

inline void copy_interior(std::int32_t nx, const double* from, double* to) {
  for (std::int32_t i = 1; i < nx; ++i)
    to[i] = from[i];
}

// One step of length alpha along v: x = alpha v + x, then r = r - alpha z,
// entry by entry in one pass.
inline void step_along(std::int32_t nx, double alpha, const double* v, const double* z, double* x,
                       double* r) {
  for (std::int32_t i = 1; i < nx; ++i) {
    x[i] = alpha * v[i] + x[i];
    r[i] = r[i] - alpha * z[i];
  }
}

// The next search direction: v = (rho_new / rho) v + w, so that it is
// conjugate to the previous ones.
inline void next_direction(std::int32_t nx, double rho_new, double rho, const double* w,
                           double* v) {
  for (std::int32_t i = 1; i < nx; ++i)
    v[i] = (rho_new / rho) * v[i] + w[i];
}
