// Shared pieces of the solver tests: the CR LF lines of a text, the
// program-wide arrays, and a direct solve of the tridiagonal system. The
// scratch folder, file reading and output capture are test_support's.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "solver/preconditioner.h"
#include "solver/program_state.h"
#include "solver/testcase_1.h"
#include "solver/tridiagonal.h"
#include "test_support/run_program.h"

namespace solver_test {

// Splits text at CR LF; fails the test on a bare LF.
inline std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "text does not end in a line end";
      break;
    }
    if (end == start || text[end - 1] != '\r') {
      ADD_FAILURE() << "line without CR before its LF: " << text.substr(start, end - start);
      lines.push_back(text.substr(start, end - start));
    } else {
      lines.push_back(text.substr(start, end - 1 - start));
    }
    start = end + 1;
  }
  return lines;
}

// The thirteen program-wide arrays, zero-filled at capacity COL_DIM, for as
// long as the fixture lives.
class ProgramArrays {
 public:
  ProgramArrays() {
    using namespace program;
    vectors_.reserve(12);
    A = rows_.data();
    for (double** array : {&x, &b, &r, &v, &z, &u, &f, &r_hat, &sx, &work1, &work2}) {
      vectors_.emplace_back(COL_DIM, 0.0);
      *array = vectors_.back().data();
    }
    vectors_.emplace_back(3 * COL_DIM, 0.0);
    wx = vectors_.back().data();
  }

 private:
  std::vector<tridiag_row> rows_ = std::vector<tridiag_row>(COL_DIM, tridiag_row{0.0, 0.0, 0.0});
  std::vector<std::vector<double>> vectors_;
};

// The run's problem on the program-wide arrays, set up as the driver sets it
// up: the preconditioner, the coefficients (fort.43 in the current folder),
// A x = e_{nx/4} from x = 0.
inline void set_up_run_problem(std::int32_t nx) {
  using namespace program;
  const double dx = 1.0 / nx;
  random_state = 1;
  init_preconditioner(nx, dx, sx, wx);
  set_coefficients(nx, A);
  init_solution_and_source(nx, u, f);
  set_initial_guess(nx, f, x, b);
  apply_boundary_values(nx, dx, u, x, b);
}

// Solves A y = rhs on entries 1..nx-1 with zero boundary values by
// elimination in long double: the reference the iterations are held to.
inline std::vector<long double> direct_solve(std::int32_t nx, const tridiag_row* A,
                                             const double* rhs) {
  std::vector<long double> c(nx + 1), d(nx + 1), y(nx + 1, 0.0L);
  for (std::int32_t i = 1; i < nx; ++i) {
    long double lower = i > 1 ? A[i].lower : 0.0L;
    long double pivot = A[i].diag - lower * (i > 1 ? c[i - 1] : 0.0L);
    c[i] = A[i].upper / pivot;
    d[i] = (rhs[i] - lower * (i > 1 ? d[i - 1] : 0.0L)) / pivot;
  }
  for (std::int32_t i = nx - 1; i >= 1; --i)
    y[i] = d[i] - (i < nx - 1 ? c[i] * y[i + 1] : 0.0L);
  return y;
}

}  // namespace solver_test
