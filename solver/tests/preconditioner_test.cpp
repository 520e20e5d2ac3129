/*
 * Holds the preconditioner to the inverse of the second difference on a grid with zero boundary
 * values. init_preconditioner fills the program-wide sx and wx, and the calls that follow pass
 * just a vector and nx, so the arrays must exist and be initialized first. The tests check the
 * eigenvalues, then the sine transform, then the division that joins them.
 */
#include "solver/preconditioner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "solver/program_state.h"
#include "solver/tests/solver_test_support.h"
#include "transforms/real_fft.h"

namespace {

class Preconditioner : public ::testing::Test {
 protected:
  void SetUp() override { init_preconditioner(nx, dx, program::sx, program::wx); }

  // w[i] = sin(j i pi / nx) on the interior, zero on the boundary.
  std::vector<double> eigenvector(std::int32_t j) const {
    std::vector<double> w(COL_DIM, 0.0);
    for (std::int32_t i = 1; i < nx; ++i)
      w[i] = std::sin(j * i * M_PI / nx);
    return w;
  }

  static constexpr std::int32_t nx = 256;
  // dx is 2^-8, an exact double, so 1 / (dx * dx) is exactly 65536.
  static constexpr double dx = 1.0 / nx;
  solver_test::ProgramArrays arrays;
};

TEST_F(Preconditioner, EigenvaluesOfTheSecondDifference) {
  const double* sx = program::sx;
  EXPECT_NEAR(sx[1], -9.8694805, 1e-6);
  EXPECT_NEAR(sx[2], -39.476436, 1e-5);
  EXPECT_NEAR(sx[128], -131072.0, 1e-6);
  EXPECT_NEAR(sx[255], -2.6213413e5, 0.1);
  EXPECT_EQ(sx[0], 0.0);
  // Zero compares equal to negative zero, so the sign needs its own check.
  EXPECT_TRUE(std::signbit(sx[0]));
  EXPECT_NEAR(sx[256], -4.0 / (dx * dx), 1e-9);
  for (std::int32_t i = 1; i < nx; ++i)
    ASSERT_LT(sx[i], sx[i - 1]) << "eigenvalues fall strictly, " << i;
}

// A plain sine sum applied twice multiplies the interior by nx / 2 = 128, so the transform has to
// carry the scaling itself. The nonzero w[0] = 1.25 shows that boundary entries pass through
// unchanged.
TEST_F(Preconditioner, SineTransformIsItsOwnInverse) {
  std::vector<double> w(COL_DIM, 0.0);
  for (std::int32_t i = 0; i <= nx; ++i)
    w[i] = std::cos(0.37 * i * i) + 0.25;
  std::vector<double> original = w;
  apply_sine_transform(w.data(), nx);
  EXPECT_EQ(w[0], original[0]);
  EXPECT_EQ(w[nx], original[nx]);
  apply_sine_transform(w.data(), nx);
  for (std::int32_t i = 0; i <= nx; ++i)
    ASSERT_NEAR(w[i], original[i], 1e-13) << "entry " << i;
}

TEST_F(Preconditioner, DividesEachEigenvectorByItsEigenvalue) {
  for (std::int32_t j : {1, 2, 77, 128, 255}) {
    SCOPED_TRACE(j);
    std::vector<double> w = eigenvector(j);
    std::vector<double> expected = w;
    apply_preconditioner(w.data(), nx);
    // The rounding of the two transforms leaves noise of a few 1e-16 on the
    // other eigenvectors, divided by eigenvalues as small as |sx[1]| ~ 10.
    for (std::int32_t i = 1; i < nx; ++i)
      ASSERT_NEAR(w[i], expected[i] / program::sx[j], 1e-14) << "entry " << i;
  }
}

TEST_F(Preconditioner, InvertsTheSecondDifference) {
  std::vector<double> w(COL_DIM, 0.0);
  for (std::int32_t i = 1; i < nx; ++i)
    w[i] = std::sin(0.05 * i) * std::exp(-0.01 * i) + (i % 9) * 0.01;
  std::vector<double> Lw(COL_DIM, 0.0);
  // The loop above left w[0] and w[nx] at zero, the boundary values for which the sine transform
  // inverts this difference.
  for (std::int32_t i = 1; i < nx; ++i)
    Lw[i] = (w[i - 1] - 2.0 * w[i] + w[i + 1]) / (dx * dx);
  apply_preconditioner(Lw.data(), nx);
  for (std::int32_t i = 1; i < nx; ++i)
    ASSERT_NEAR(Lw[i], w[i], 1e-10) << "entry " << i;
  EXPECT_EQ(Lw[0], 0.0);
  EXPECT_EQ(Lw[nx], 0.0);
}

TEST(PreconditionerSmallestGrid, DividesTheSingleInteriorEntry) {
  solver_test::ProgramArrays arrays;
  init_preconditioner(2, 0.5, program::sx, program::wx);
  std::vector<double> w = {5.0, 3.0, 7.0};
  apply_preconditioner(w.data(), 2);
  // With one interior entry the scaled sine factor is sqrt(2/2) sin(pi/2) = 1, hence the exact
  // comparison: 3 divided by about -8.
  EXPECT_EQ(w[1], 3.0 / program::sx[1]);
  EXPECT_EQ(w[0], 5.0);
  EXPECT_EQ(w[2], 7.0);
}

}  // namespace
