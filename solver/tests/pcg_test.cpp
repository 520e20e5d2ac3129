#include "solver/pcg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "solver/preconditioner.h"
#include "solver/program_state.h"
#include "solver/testcase_1.h"
#include "solver/tests/solver_test_support.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

using solver_test::crlf_lines;

// The run's problem on the program-wide arrays: A x = e_64 from x = 0.
class PcgSolve : public ::testing::Test {
 protected:
  void SetUp() override { solver_test::set_up_run_problem(nx); }

  // Solves and keeps what it printed.
  std::int32_t solve(std::int32_t imax, double eps, double delta) {
    using namespace program;
    std::int32_t k = 0;
    printed = test_support::printed_by(
        [&] { k = pcg_solve(nx, A, x, b, r, r_hat, v, z, imax, eps, delta); });
    return k;
  }

  static constexpr std::int32_t nx = 256;
  test_support::scratch_folder folder{test_support::scratch_folder::enter::yes};
  solver_test::ProgramArrays arrays;
  std::string printed;
};

TEST_F(PcgSolve, ConvergesToTheDirectSolution) {
  std::int32_t k = solve(nx, 1e-8, 1e-8);
  std::vector<std::string> lines = crlf_lines(printed);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(k));
  const std::regex iteration(R"(k=(\d+) , <r_hat,r> = (\S+), <r,r> = (\S+))");
  for (std::int32_t i = 0; i + 1 < k; ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, iteration)) << lines[i];
    EXPECT_EQ(std::stoi(m[1]), i + 1);
  }
  // The run's problem ends at the direction test (v = M^-1 r carries the
  // factor dx^2 and falls below delta first); a convergence stop is as good.
  EXPECT_TRUE(std::regex_match(lines.back(),
                               std::regex(R"((go )?k=\d+ , <r_hat,r> = \S+( , <r,r> = \S+ )?)")))
      << lines.back();

  std::vector<long double> y = solver_test::direct_solve(nx, program::A, program::b);
  long double largest = 0.0L;
  for (std::int32_t i = 1; i < nx; ++i)
    largest = std::max(largest, std::fabs(y[i]));
  // The iteration stops with <r,r> near 1e-8; with the smallest eigenvalues
  // of A that leaves an error of about one part in 1e6 of the solution.
  for (std::int32_t i = 1; i < nx; ++i)
    ASSERT_NEAR(static_cast<double>(program::x[i]), static_cast<double>(y[i]), 1e-5 * largest) << i;
  EXPECT_EQ(program::x[0], 0.0);
  EXPECT_EQ(program::x[nx], 0.0);
}

TEST_F(PcgSolve, LimitOfOneOrLessRunsNoIteration) {
  for (std::int32_t imax : {1, 0, -5}) {
    SCOPED_TRACE(imax);
    EXPECT_EQ(solve(imax, 1e-8, 1e-8), 1);
    EXPECT_EQ(printed, "");
    for (std::int32_t i = 0; i <= nx; ++i)
      ASSERT_EQ(program::x[i], 0.0);
  }
}

TEST_F(PcgSolve, ExactInitialGuessStopsAtTheFirstDirectionTest) {
  for (std::int32_t i = 1; i < nx; ++i)
    program::x[i] = std::sin(0.1 * i);
  matvec(nx, program::A, program::x, program::b);
  EXPECT_EQ(solve(nx, 1e-8, 1e-8), 1);
  EXPECT_EQ(printed, "k=1 , <r_hat,r> = 0\r\n");
}

TEST_F(PcgSolve, DirectionNormEqualToDeltaDoesNotStop) {
  // The first direction is M^-1 (b - A x) = M^-1 b for x = 0.
  std::vector<double> v(COL_DIM, 0.0);
  for (std::int32_t i = 1; i < nx; ++i)
    v[i] = program::b[i];
  apply_preconditioner(v.data(), nx);
  double norm = std::sqrt(dot_product(nx, v.data(), v.data()));

  EXPECT_EQ(solve(2, 1e-30, norm), 2);
  EXPECT_EQ(printed.rfind("k=1 , <r_hat,r> = ", 0), 0u);
  EXPECT_NE(printed.find("<r,r>"), std::string::npos);

  SetUp();
  EXPECT_EQ(solve(2, 1e-30, std::nextafter(norm, kInfinity)), 1);
  EXPECT_EQ(crlf_lines(printed).size(), 1u);
  EXPECT_EQ(printed.find("<r,r>"), std::string::npos);
}

TEST_F(PcgSolve, ToleranceEqualToEitherQuantityDoesNotStop) {
  // One update, then the quantities of the convergence test as it saw them.
  ASSERT_EQ(solve(2, 0.0, 0.0), 2);
  double rho = std::fabs(dot_product(nx, program::r_hat, program::r));
  double sigma = dot_product(nx, program::r, program::r);

  SetUp();
  EXPECT_EQ(solve(2, std::max(rho, sigma), 0.0), 2);
  EXPECT_EQ(printed.find("go "), std::string::npos);

  SetUp();
  EXPECT_EQ(solve(2, std::nextafter(std::max(rho, sigma), kInfinity), 0.0), 1);
  EXPECT_EQ(printed.rfind("go k=1 , ", 0), 0u);
}

TEST_F(PcgSolve, SmallResidualAloneDoesNotStopWhileRhoIsLarge) {
  // With the run's eigenvalues M^-1 shrinks r by about dx^2, so <r,r> is
  // always the larger quantity and decides the test. Eigenvalues of -1/1000
  // make M^-1 = -1000 I: |<r_hat,r>| is then the larger one, and <r,r> below
  // eps is not enough.
  auto plant_eigenvalues = [] {
    for (std::int32_t i = 0; i <= nx; ++i)
      program::sx[i] = -1e-3;
  };
  plant_eigenvalues();
  ASSERT_EQ(solve(2, 0.0, 0.0), 2);
  double rho = dot_product(nx, program::r_hat, program::r);
  double sigma = dot_product(nx, program::r, program::r);
  ASSERT_LT(rho, 0.0);
  ASSERT_GT(-rho, 100.0 * sigma);

  for (double eps : {std::sqrt(-rho * sigma), -rho}) {
    SCOPED_TRACE(eps);
    SetUp();
    plant_eigenvalues();
    EXPECT_EQ(solve(2, eps, 0.0), 2);
    EXPECT_EQ(printed.find("go "), std::string::npos);
  }

  SetUp();
  plant_eigenvalues();
  EXPECT_EQ(solve(2, std::nextafter(-rho, kInfinity), 0.0), 1);
  EXPECT_EQ(printed.rfind("go k=1 , ", 0), 0u);
}

TEST_F(PcgSolve, NotANumberEndsAtTheDirectionTest) {
  program::b[100] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(solve(nx, 1e-8, 1e-8), 1);
  EXPECT_EQ(printed, "k=1 , <r_hat,r> = nan\r\n");
}

}  // namespace
