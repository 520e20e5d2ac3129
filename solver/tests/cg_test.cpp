/*
 * Runs the plain conjugate-gradient solver on seeded model systems and checks the iterate, the
 * returned k and the printed log, up to the exact boundaries of both stopping tests. A case calls
 * make_problem before solve, which keeps the captured output in printed for the checks that
 * follow. The reference is a direct solve or a run of the general solver.
 */
#include "solver/cg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "solver/testcase_1.h"
#include "solver/tests/solver_test_support.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

using solver_test::crlf_lines;

// A system of the model problem's kind on its own arrays.
class CgSolve : public ::testing::Test {
 protected:
  // Reseeding gives each call the same matrix, which the boundary cases rely on when they repeat a
  // run. Clearing v also keeps v[0] and v[nx] zero, as cg_solve requires.
  void make_problem(std::int32_t grid) {
    nx = grid;
    random_state = 1;
    set_coefficients(nx, A.data());
    std::fill(x.begin(), x.end(), 0.0);
    std::fill(b.begin(), b.end(), 0.0);
    std::fill(v.begin(), v.end(), 0.0);
    b[nx / 4] = 1.0;
  }

  std::int32_t solve(std::int32_t imax, double eps, double delta) {
    std::int32_t k = 0;
    printed = test_support::printed_by([&] {
      k = cg_solve(nx, A.data(), x.data(), b.data(), r.data(), v.data(), z.data(), imax, eps,
                   delta);
    });
    return k;
  }

  std::int32_t nx = 0;
  // Entered because set_coefficients creates fort.43 in the current folder.
  test_support::scratch_folder folder{test_support::scratch_folder::enter::yes};
  std::vector<tridiag_row> A = std::vector<tridiag_row>(COL_DIM);
  std::vector<double> x = std::vector<double>(COL_DIM), b = x, r = x, v = x, z = x;
  std::string printed;
};

TEST_F(CgSolve, ConvergesToTheDirectSolution) {
  make_problem(64);
  std::int32_t k = solve(1000, 1e-20, 1e-30);
  EXPECT_LT(k, 1000);
  std::vector<std::string> lines = crlf_lines(printed);
  // A stop by either test at k prints k lines; a stop at the limit would print only k - 1.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(k));
  for (std::int32_t i = 0; i < k; ++i)
    ASSERT_EQ(lines[i].rfind("k=" + std::to_string(i + 1) + " , <r,r> = ", 0), 0u) << lines[i];
  std::vector<long double> y = solver_test::direct_solve(nx, A.data(), b.data());
  for (std::int32_t i = 1; i < nx; ++i)
    ASSERT_NEAR(x[i], static_cast<double>(y[i]), 1e-9 * std::fabs(static_cast<double>(y[nx / 4])))
        << i;
}

TEST_F(CgSolve, LimitOfOneOrLessRunsNoIteration) {
  make_problem(64);
  EXPECT_EQ(solve(1, 1e-8, 1e-8), 1);
  EXPECT_EQ(solve(0, 1e-8, 1e-8), 1);
  EXPECT_EQ(printed, "");
}

TEST_F(CgSolve, ZeroResidualStopsAtTheFirstDirectionTest) {
  make_problem(64);
  // With x = 0 too, the first direction is zero; going on would divide 0 by 0 for alpha.
  std::fill(b.begin(), b.end(), 0.0);
  EXPECT_EQ(solve(64, 1e-8, 1e-8), 1);
  EXPECT_EQ(printed, "k=1 , <r,r> = 0\r\n");
}

TEST_F(CgSolve, ResidualEqualToEpsDoesNotStop) {
  make_problem(64);
  // A limit of 2 allows one iteration, and zero tolerances stop nothing, so r is left with the
  // residual whose square the test at k = 1 compares with eps.
  ASSERT_EQ(solve(2, 0.0, 0.0), 2);
  double rho = dot_product(nx, r.data(), r.data());

  make_problem(64);
  EXPECT_EQ(solve(2, rho, 0.0), 2);  // ran to the limit
  make_problem(64);
  EXPECT_EQ(solve(2, std::nextafter(rho, kInfinity), 0.0), 1);  // converged at k = 1
  EXPECT_EQ(crlf_lines(printed).size(), 1u);
}

TEST_F(CgSolve, DirectionNormEqualToDeltaDoesNotStop) {
  // The first direction is r = b - A x = b = e_16 for x = 0: its norm is 1.
  make_problem(64);
  EXPECT_EQ(solve(2, 1e-30, 1.0), 2);
  EXPECT_EQ(crlf_lines(printed).size(), 1u);
  EXPECT_NE(x[nx / 4], 0.0);  // an update was made

  make_problem(64);
  // The direction test comes before the update, so x stays at its initial guess.
  EXPECT_EQ(solve(2, 1e-30, std::nextafter(1.0, kInfinity)), 1);
  EXPECT_EQ(printed, "k=1 , <r,r> = 1\r\n");
  EXPECT_EQ(x[nx / 4], 0.0);
}

TEST_F(CgSolve, FixedGridMatchesTheGeneralSolverLineForLine) {
  make_problem(FIXED_NX);
  std::int32_t k = solve(40, 1e-8, 1e-8);
  std::string general = printed;
  std::vector<double> x_general = x;

  make_problem(FIXED_NX);
  std::int32_t k_fixed = 0;
  EXPECT_EQ(test_support::printed_by([&] {
              k_fixed = cg_solve_fixed(A.data(), x.data(), b.data(), r.data(), v.data(), z.data(),
                                       40, 1e-8, 1e-8);
            }),
            general);
  EXPECT_EQ(k_fixed, k);
  EXPECT_EQ(x, x_general);
}

TEST_F(CgSolve, DiagonalPreconditionerOnTheModelMatrix) {
  make_problem(64);
  std::vector<double> ones(COL_DIM, 1.0), product(COL_DIM, 0.0), out(COL_DIM, 8.0);
  // Inner rows sum to exactly zero. Row 1 has lost its lower coupling: with c_1 = 42 it gives -43
  // + 42 = -1, and out[1] = 1/43.
  matvec(nx, A.data(), ones.data(), product.data());
  diagonal_preconditioner(nx, A.data(), out.data(), product.data());
  EXPECT_GT(out[1], 0.0);
  EXPECT_GT(out[nx - 1], 0.0);
  for (std::int32_t i = 2; i <= nx - 2; ++i)
    ASSERT_EQ(out[i], 0.0) << i;
  EXPECT_EQ(out[0], 8.0);
  EXPECT_EQ(out[nx], 8.0);
}

}  // namespace
