/*
 * Holds the tridiagonal kernels to exact results, rounding included, and presets the boundary
 * entries with recognisable values so that a write outside rows 1..n-1 shows.
 */
#include "solver/tridiagonal.h"

#include <gtest/gtest.h>

#include <vector>

#include "solver/testcase_1.h"
#include "solver/tests/solver_test_support.h"

namespace {

TEST(Matvec, OneRowGridAddsTheTwoLeadingTermsFirst) {
  // With n = 2 only row 1 exists; the values make the order of the sums
  // visible: (1e16 * 1 + -1e16 * 1) + 1 = 1, where 1e16 + (-1e16 + 1) = 0.
  std::vector<tridiag_row> A(3, tridiag_row{0.0, 0.0, 0.0});
  A[1] = {1e16, -1e16, 1.0};
  std::vector<double> p = {1.0, 1.0, 1.0};
  // The 7 and the 9 must survive; only y[1] may change.
  std::vector<double> y = {7.0, 0.0, 9.0};
  matvec(2, A.data(), p.data(), y.data());
  EXPECT_EQ(y[1], 1.0);
  EXPECT_EQ(y[0], 7.0);
  EXPECT_EQ(y[2], 9.0);
}

TEST(Matvec, ModelMatrixTimesOnesVanishesInsideTheGrid) {
  // fort.43 is opened below by its bare name, so the current folder has to be the test's own.
  test_support::scratch_folder folder{test_support::scratch_folder::enter::yes};
  random_state = 1;
  const std::int32_t nx = 256;
  std::vector<tridiag_row> A(COL_DIM, tridiag_row{0.0, 0.0, 0.0});
  set_coefficients(nx, A.data());
  std::vector<double> ones(COL_DIM, 1.0);
  std::vector<double> y(COL_DIM, 5.0);
  matvec(nx, A.data(), ones.data(), y.data());
  EXPECT_EQ(y[1], -1.0);
  for (std::int32_t i = 2; i <= nx - 2; ++i)
    ASSERT_EQ(y[i], 0.0) << "row " << i;
  // Row nx-1 keeps -c_{nx-1}: fort.43 records c_{nx-1} on its line nx.
  std::vector<std::string> lines = solver_test::crlf_lines(test_support::read_file("fort.43"));
  // Asserted because entry 255 is read next and a shorter list would not have it.
  ASSERT_EQ(lines.size(), 257u);
  EXPECT_EQ(y[nx - 1], -std::stod(lines[nx - 1]));
  EXPECT_EQ(y[0], 5.0);
  EXPECT_EQ(y[nx], 5.0);
}

TEST(DotProduct, SumsTheInteriorOnlyInIncreasingOrder) {
  // At this size doubles lie 2 apart, so 1e16 + 1 rounds back to 1e16 and the 1 is lost; an exact
  // sum would give 1.
  std::vector<double> a = {1e300, 1e16, 1.0, -1e16, 1e300};
  std::vector<double> ones(5, 1.0);
  // Boundary entries 0 and 4 take no part; ((1e16 + 0) + 1) - 1e16 = 0.
  EXPECT_EQ(dot_product(4, a.data(), ones.data()), 0.0);
  EXPECT_EQ(dot_product(1, a.data(), ones.data()), 0.0);
  EXPECT_EQ(dot_product(0, a.data(), ones.data()), 0.0);
  // 2*2 + 3*3 = 13; a boundary 9 let in would add 81.
  std::vector<double> c = {9.0, 2.0, 3.0, 9.0};
  EXPECT_EQ(dot_product(3, c.data(), c.data()), 13.0);
}

TEST(FixedKernels, AreTheGeneralKernelsOnTheLargestGrid) {
  std::vector<tridiag_row> A(COL_DIM);
  std::vector<double> p(COL_DIM), y_fixed(COL_DIM, -1.0), y(COL_DIM, -1.0);
  for (std::int32_t i = 0; i < COL_DIM; ++i) {
    // The remainders have different periods, so neighbouring rows differ: row 10 is {-5, 2, 0.5}.
    A[i] = {-2.0 - i % 7, 1.0 + i % 3, 0.5 + i % 5};
    p[i] = 1.0 / (1.0 + i);
  }
  matvec_fixed(A.data(), p.data(), y_fixed.data());
  matvec(1599, A.data(), p.data(), y.data());
  EXPECT_EQ(y_fixed, y);
  EXPECT_EQ(y_fixed[0], -1.0);
  EXPECT_EQ(y_fixed[1599], -1.0);
  EXPECT_EQ(dot_product_fixed(p.data(), y.data()), dot_product(1599, p.data(), y.data()));
}

}  // namespace
