// The model problem of the run: a tridiagonal system whose coefficients are
// drawn at random (and recorded in fort.43), a unit point source at nx/4 and
// zero boundary values.
#pragma once

#include <cstdint>

#include "solver/tridiagonal.h"

// State of the generator; 1 at program start and never reseeded, so every
// run draws the same coefficients.
extern std::uint32_t random_state;

// Advances random_state (state * 214013 + 2531011, modulo 2^32) and returns
// bits 16..30 of the new state: 0..32767. From state 1: 41, 18467, 6334, ...
int draw_random();

// Draws the coefficients c_1..c_{nx-1} (each 1..100), writes fort.43 (1.0,
// the coefficients, 0) and fills rows 0..nx-1 of A: row i couples to entry
// i-1 with c_{i-1} and to entry i+1 with c_i, diagonal -(c_{i-1} + c_i); the
// couplings of row 1 to entry 0 and of row nx-1 to entry nx are cleared.
void set_coefficients(std::int32_t nx, tridiag_row* A);

// u = 0 and f = 0 on entries 0..nx, then f[nx / 4] = 1.
void init_solution_and_source(std::int32_t nx, double* u, double* f);

// x = 0 and b = f on entries 1..nx-1.
void set_initial_guess(std::int32_t nx, const double* f, double* x, double* b);

// Boundary values from u into x[0] and x[nx], and their contribution
// u / dx^2 taken off b[1] and b[nx-1].
void apply_boundary_values(std::int32_t nx, double dx, const double* u, double* x, double* b);
