/*
 * One pass over the grid writes both files and gathers the three norms; each deviation is written
 * with its sign before its absolute value enters them.
 */
#include "solver/report.h"

#include <cmath>

#include "solver/program_state.h"
#include "solver/text_output.h"

void write_results(std::int32_t nx, double dx, std::FILE* fout1, std::FILE* fout2) {
  const double* x = program::x;
  const double* u = program::u;

  double errinf = 0.0;
  double sum1 = 0.0;
  double sum2 = 0.0;
  for (std::int32_t i = 0; i <= nx; ++i) {
    double e = x[i] - u[i];
    write_formatted(fout2, "%g\n", x[i]);
    write_formatted(fout1, "%g\n", e);
    if (0.0 > e)
      e = -e;
    if (e > errinf)  // a NaN never raises the maximum
      errinf = e;
    // A NaN does reach both sums, so errL1 and errL2 show it.
    sum1 = sum1 + e;
    sum2 = e * e + sum2;
  }
  double errL2 = std::sqrt(sum2 * dx);
  double errL1 = sum1 * dx;
  write_formatted(stdout, "errinf = %g , errL1 = %g , errL2 = %g\n", errinf, errL1, errL2);
}
