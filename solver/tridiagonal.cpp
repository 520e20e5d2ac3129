/*
 * Computes both products by plain loops in a fixed order of sums, on which the rounded result
 * depends; the fixed variants only supply FIXED_NX.
 */
#include "solver/tridiagonal.h"

void matvec(std::int32_t n, const tridiag_row* A, const double* p, double* y) {
  // The last row reads p[n], so p needs n + 1 entries.
  for (std::int32_t i = 1; i < n; ++i)
    y[i] = (A[i].diag * p[i] + A[i].lower * p[i - 1]) + A[i].upper * p[i + 1];
}

void matvec_fixed(const tridiag_row* A, const double* p, double* y) {
  matvec(FIXED_NX, A, p, y);
}

double dot_product(std::int32_t n, const double* a, const double* b) {
  double s = 0.0;
  for (std::int32_t i = 1; i < n; ++i)
    s = a[i] * b[i] + s;
  return s;
}

double dot_product_fixed(const double* a, const double* b) {
  return dot_product(FIXED_NX, a, b);
}
