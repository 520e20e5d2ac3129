/*
 * Checks write_results through its three outputs: the printed line of norms, the solution in
 * fort.42 and the deviation x - u in fort.41. A test plants x and u in the program-wide arrays,
 * calls report(), then reads the files back from the scratch folder.
 */
#include "solver/report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "solver/program_state.h"
#include "solver/tests/solver_test_support.h"

namespace {

using solver_test::crlf_lines;
using test_support::read_file;

class Report : public ::testing::Test {
 protected:
  // Runs write_results and returns the printed line; the files stay in the
  // scratch folder.
  std::string report() {
    // Mode w+ empties an existing file, so a test may call report() repeatedly and still read the
    // last run alone.
    std::FILE* fout1 = std::fopen("fort.41", "w+");
    std::FILE* fout2 = std::fopen("fort.42", "w+");
    std::string printed = test_support::printed_by([&] { write_results(nx, dx, fout1, fout2); });
    // Closing writes out what is still buffered; the tests read the files right after this method
    // returns.
    std::fclose(fout1);
    std::fclose(fout2);
    return printed;
  }

  static constexpr std::int32_t nx = 16;
  // dx = 1/16 and sqrt(dx) = 1/4 are exact, which lets the norms be compared as text.
  static constexpr double dx = 1.0 / nx;
  test_support::scratch_folder folder{test_support::scratch_folder::enter::yes};
  solver_test::ProgramArrays arrays;
};

TEST_F(Report, ExactSolutionGivesZeroNorms) {
  for (std::int32_t i = 0; i <= nx; ++i)
    program::x[i] = program::u[i] = 0.5 * i;
  EXPECT_EQ(report(), "errinf = 0 , errL1 = 0 , errL2 = 0\r\n");
  std::vector<std::string> solution = crlf_lines(read_file("fort.42"));
  std::vector<std::string> deviation = crlf_lines(read_file("fort.41"));
  ASSERT_EQ(solution.size(), 17u);
  ASSERT_EQ(deviation.size(), 17u);
  EXPECT_EQ(solution[0], "0");
  EXPECT_EQ(solution[3], "1.5");
  EXPECT_EQ(solution[16], "8");
  for (const std::string& line : deviation)
    ASSERT_EQ(line, "0");
}

TEST_F(Report, SingleDeviationWeighsTheSameAnywhere) {
  // errinf = |d|, errL1 = |d| dx, errL2 = |d| sqrt(dx), boundary or not.
  for (std::int32_t where : {0, 5, nx}) {
    SCOPED_TRACE(where);
    for (std::int32_t i = 0; i <= nx; ++i)
      program::x[i] = program::u[i] = 1.0;
    // d = 0.25 - 1 = -0.75, so errL1 = 0.75 / 16 = 0.046875 and errL2 = 0.75 / 4 = 0.1875. The
    // file keeps the sign that the norms drop.
    program::x[where] = 1.0 - 0.75;
    EXPECT_EQ(report(), "errinf = 0.75 , errL1 = 0.046875 , errL2 = 0.1875\r\n");
    EXPECT_EQ(crlf_lines(read_file("fort.41"))[where], "-0.75");
    EXPECT_EQ(crlf_lines(read_file("fort.42"))[where], "0.25");
  }
}

TEST_F(Report, NotANumberLeavesTheMaximumAndSpoilsTheSums) {
  for (std::int32_t i = 0; i <= nx; ++i)
    program::u[i] = 0.0;
  program::x[2] = 3.0;
  // An ordered comparison with NaN is false, so the 3 found at entry 2 stays the maximum, while a
  // sum that takes in a NaN remains NaN.
  program::x[7] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(report(), "errinf = 3 , errL1 = nan , errL2 = nan\r\n");
  EXPECT_EQ(crlf_lines(read_file("fort.41"))[7], "nan");
}

}  // namespace
