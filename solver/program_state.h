// The program-wide arrays and scalars of the run. The driver allocates the
// arrays once, at capacity COL_DIM and zero-filled, and frees them at the end.
// The solver receives most of them as arguments; the preconditioner reads sx,
// wx, work1 and work2 here, and the result report reads x and u.
#pragma once

#include <cstdint>

#include "solver/tridiagonal.h"

namespace program {

inline tridiag_row* A = nullptr;  // matrix rows 1..nx-1; row 0 carries the first coefficient
inline double* x = nullptr;       // approximate solution; entries 0 and nx hold the boundary values
inline double* b = nullptr;       // right-hand side
inline double* r = nullptr;       // residual
inline double* v = nullptr;       // search direction
inline double* z = nullptr;       // A times v
inline double* u = nullptr;       // reference solution, entries 0..nx
inline double* f = nullptr;       // source term, entries 0..nx
inline double* r_hat = nullptr;   // preconditioned residual
inline double* wx = nullptr;      // sine-transform table, 3 * COL_DIM doubles
inline double* sx = nullptr;      // eigenvalues of the preconditioner, entries 0..nx
inline double* work1 = nullptr;   // scratch array of the sine transform
inline double* work2 = nullptr;   // data buffer of the sine transform

inline double eps = 0.0;       // tolerance of the convergence test
inline double delta = 0.0;     // tolerance of the direction test
inline std::int32_t imax = 0;  // iteration limit

}  // namespace program
