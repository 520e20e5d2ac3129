/*
 * Checks how the model problem is built: the random draws, the coefficients made from them, and
 * the vectors of the system. set_coefficients depends on random_state and writes fort.43 to the
 * current folder, so a test sets the state to 1 and enters a scratch folder before calling it.
 * Vectors and rows start from odd fill values, which reveal the entries a function leaves alone.
 */
#include "solver/testcase_1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solver/tests/solver_test_support.h"

namespace {

using solver_test::crlf_lines;
using test_support::read_file;

TEST(DrawRandom, StartsFromStateOne) {
  random_state = 1;
  EXPECT_EQ(draw_random(), 41);
  EXPECT_EQ(draw_random(), 18467);
  EXPECT_EQ(draw_random(), 6334);
  // The range matters to the coefficients: a negative draw would give a negative remainder and
  // could push one below 1.
  for (int i = 0; i < 100000; ++i) {
    int value = draw_random();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 32767);
  }
}

class ModelProblem : public ::testing::Test {
 protected:
  void SetUp() override {
    random_state = 1;
    set_coefficients(nx, A.data());
  }
  static constexpr std::int32_t nx = 256;
  test_support::scratch_folder folder{test_support::scratch_folder::enter::yes};
  std::vector<tridiag_row> A = std::vector<tridiag_row>(COL_DIM, tridiag_row{-7.0, -7.0, -7.0});
};

TEST_F(ModelProblem, RecordsTheDrawnCoefficientsInFort43) {
  std::string text = read_file("fort.43");
  std::vector<std::string> lines = crlf_lines(text);
  ASSERT_EQ(lines.size(), 257u);
  EXPECT_EQ(lines.front(), "1.0");
  EXPECT_EQ(lines.back(), "0");
  // These follow from the draws as draw % 100 + 1: 41 gives 42, 18467 gives 68 and 6334 gives 35.
  const std::vector<std::string> first_ten = {"42", "68", "35", "1",  "70",
                                              "25", "79", "59", "63", "65"};
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 11), first_ten);
  for (std::size_t line = 1; line < 256; ++line) {
    int c = std::stoi(lines[line]);
    // Converting back and comparing rejects forms such as 42.0, which stoi would accept.
    ASSERT_EQ(lines[line], std::to_string(c)) << "whole number on line " << line + 1;
    ASSERT_GE(c, 1);
    ASSERT_LE(c, 100);
  }

  // A second run writes the same file.
  random_state = 1;
  // Without the reset above, the draws would go on from where the first run left the state.
  set_coefficients(nx, A.data());
  EXPECT_EQ(read_file("fort.43"), text);
}

TEST_F(ModelProblem, FillsTheRowsWithNeighbouringCoefficients) {
  EXPECT_EQ(A[0].diag, 0.0);
  EXPECT_EQ(A[0].lower, 0.0);
  EXPECT_EQ(A[0].upper, 1.0);
  // The diagonal is -(1 + 42): the coefficient towards the boundary still counts here, although
  // the lower entry that would couple to it is zero. Row 2 has both neighbours, so -(42 + 68) =
  // -110.
  EXPECT_EQ(A[1].diag, -43.0);
  EXPECT_EQ(A[1].lower, 0.0);
  EXPECT_EQ(A[1].upper, 42.0);
  EXPECT_EQ(A[2].diag, -110.0);
  EXPECT_EQ(A[2].lower, 42.0);
  EXPECT_EQ(A[2].upper, 68.0);
  EXPECT_EQ(A[nx - 1].upper, 0.0);
  // Row i couples to i-1 with c_{i-1} and to i+1 with c_i (line i+1 of
  // fort.43), except across the boundary.
  std::vector<std::string> lines = crlf_lines(read_file("fort.43"));
  ASSERT_EQ(lines.size(), 257u);
  for (std::int32_t i = 1; i < nx; ++i) {
    double c_left = std::stod(lines[i - 1]);
    double c_right = std::stod(lines[i]);
    ASSERT_EQ(A[i].lower, i == 1 ? 0.0 : c_left) << "row " << i;
    ASSERT_EQ(A[i].upper, i == nx - 1 ? 0.0 : c_right) << "row " << i;
    ASSERT_EQ(A[i].diag, -(c_left + c_right)) << "row " << i;
  }
  // Rows from nx on are not touched.
  EXPECT_EQ(A[nx].diag, -7.0);
  EXPECT_EQ(A[nx].upper, -7.0);
}

TEST(ModelProblemVectors, PointSourceAndZeroBoundaryValues) {
  const std::int32_t nx = 256;
  const double dx = 1.0 / nx;
  std::vector<double> u(COL_DIM, 3.0), f(COL_DIM, 3.0), x(COL_DIM, 3.0), b(COL_DIM, 3.0);
  init_solution_and_source(nx, u.data(), f.data());
  for (std::int32_t i = 0; i <= nx; ++i) {
    ASSERT_EQ(u[i], 0.0);
    // The source sits at nx / 4 = 64.
    ASSERT_EQ(f[i], i == 64 ? 1.0 : 0.0);
  }
  set_initial_guess(nx, f.data(), x.data(), b.data());
  apply_boundary_values(nx, dx, u.data(), x.data(), b.data());
  EXPECT_EQ(x[0], 0.0);
  EXPECT_EQ(x[nx], 0.0);
  for (std::int32_t i = 1; i < nx; ++i) {
    ASSERT_EQ(x[i], 0.0);
    // With u zero at both ends the boundary step subtracts nothing, so b still equals f.
    ASSERT_EQ(b[i], f[i]);
  }
  EXPECT_EQ(b[0], 3.0);  // never set
  EXPECT_EQ(b[nx], 3.0);
}

TEST(ModelProblemVectors, BoundaryValuesMoveToTheRightHandSide) {
  const std::int32_t nx = 8;
  const double dx = 0.125;
  std::vector<double> u(nx + 1, 0.0), x(nx + 1, 9.0), b(nx + 1, 1.0);
  u[0] = 2.0;
  u[nx] = -3.0;
  apply_boundary_values(nx, dx, u.data(), x.data(), b.data());
  EXPECT_EQ(x[0], 2.0);
  EXPECT_EQ(x[nx], -3.0);
  // 1 / dx^2 is exactly 64, so b[1] = 1 - 128 = -127 and b[nx - 1] = 1 + 192 = 193. Entries
  // further in, such as b[2], keep their value.
  EXPECT_EQ(b[1], 1.0 - 2.0 / (dx * dx));
  EXPECT_EQ(b[nx - 1], 1.0 + 3.0 / (dx * dx));
  EXPECT_EQ(b[2], 1.0);
}

}  // namespace
