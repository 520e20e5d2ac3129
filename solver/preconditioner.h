// The spectral preconditioner: the exact inverse of the constant-coefficient
// second difference L = (1/dx^2) tridiag(1, -2, 1) on entries 1..nx-1 with
// zero boundary values, applied by a sine transform, a division by the
// eigenvalues of L and a second sine transform (the orthonormal transform is
// its own inverse). Works through the program-wide sx, wx, work1 and work2,
// so it is not reentrant.
#pragma once

#include <cstdint>

// Fills wx with the sine-transform table for length nx-1 and sx[0..nx] with
// the eigenvalues of L: sx[i] = -4 sin^2(i pi / (2 nx)) / dx^2.
void init_preconditioner(std::int32_t nx, double dx, double* sx, double* wx);

// Replaces vec[1..nx-1] by its orthonormal sine transform; vec[0] and vec[nx]
// are untouched.
void apply_sine_transform(double* vec, std::int32_t nx);

// Replaces vec[1..nx-1] by L^-1 applied to it; vec[0] and vec[nx] are
// untouched.
void apply_preconditioner(double* vec, std::int32_t nx);
