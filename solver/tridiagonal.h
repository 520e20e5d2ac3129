// The tridiagonal operator of the solvers: storage of the matrix and of grid
// vectors, the matrix-vector product and the inner product.
//
// For a grid of n intervals, entries 1..n-1 of a vector are the interior
// values every operation works on, in increasing order; entries 0 and n are
// boundary entries that only the product reads (from its input). The matrix
// uses rows 1..n-1.
#pragma once

#include <cstdint>

// Capacity of every array of the run: vectors hold entries 0..COL_DIM-1.
inline constexpr std::int32_t COL_DIM = 1600;

// The largest grid the arrays hold, used by the fixed-size kernels.
inline constexpr std::int32_t FIXED_NX = COL_DIM - 1;

// One row of the matrix.
struct tridiag_row {
  double diag;   // coefficient of the row's own entry i
  double lower;  // coefficient of entry i-1
  double upper;  // coefficient of entry i+1
};

// y[i] = (A[i].diag * p[i] + A[i].lower * p[i-1]) + A[i].upper * p[i+1]
// for i = 1..n-1; every other entry of y keeps its value. p and y differ.
void matvec(std::int32_t n, const tridiag_row* A, const double* p, double* y);

// matvec on the fixed grid of FIXED_NX intervals (rows 1..1598); reads p[0]
// and p[1599].
void matvec_fixed(const tridiag_row* A, const double* p, double* y);

// sum of a[i] * b[i] over i = 1..n-1, accumulated in increasing order as
// s = a[i] * b[i] + s; 0.0 when n <= 1. a and b may be the same array.
double dot_product(std::int32_t n, const double* a, const double* b);

// dot_product on the fixed grid of FIXED_NX intervals (entries 1..1598).
double dot_product_fixed(const double* a, const double* b);
