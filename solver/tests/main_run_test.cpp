// The built main, run end to end in a scratch folder.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "solver/tests/solver_test_support.h"
#include "solver/tridiagonal.h"
#include "test_support/run_program.h"

namespace {

namespace fs = std::filesystem;
using solver_test::crlf_lines;
using test_support::outcome;
using test_support::read_file;

// Runs main with the given arguments in the current folder; standard output
// is captured, or goes where `out` says.
outcome run_main(const std::vector<std::string>& args = {},
                 test_support::stream_kind out = test_support::stream_kind::temp_file) {
  test_support::program_run run;
  run.program = KIT_MAIN_BINARY;
  run.args = args;
  run.out.kind = out;
  return test_support::run_program(run);
}

// Three-digit exponents wherever a number is in exponent form.
const std::regex number(R"(-?(\d+(\.\d+)?(e[-+]\d{3})?|nan|inf))");

TEST(MainRun, PrintsTheIterationLogTheNormsAndTheParameters) {
  test_support::scratch_folder folder{test_support::scratch_folder::enter::yes};
  outcome run = run_main();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");

  std::vector<std::string> lines = crlf_lines(run.out);
  ASSERT_GE(lines.size(), 4u);
  std::size_t iterations = lines.size() - 3;
  const std::regex iteration(R"(k=(\d+) , <r_hat,r> = (\S+), <r,r> = (\S+))");
  // The last line closes the iteration: converged, or a direction too short.
  const std::regex closing(
      R"((?:go k=(\d+) , <r_hat,r> = (\S+) , <r,r> = (\S+) )|(?:k=(\d+) , <r_hat,r> = (\S+)))");
  for (std::size_t i = 0; i < iterations; ++i) {
    SCOPED_TRACE(lines[i]);
    std::smatch m;
    bool last = i + 1 == iterations;
    ASSERT_TRUE(std::regex_match(lines[i], m, last ? closing : iteration));
    int first = m[1].matched ? 1 : 4;
    EXPECT_EQ(std::stoul(m[first]), i + 1);
    EXPECT_TRUE(std::regex_match(m[first + 1].str(), number));
    if (m[first + 2].matched) {
      EXPECT_TRUE(std::regex_match(m[first + 2].str(), number));
    }
  }
  EXPECT_LT(iterations, 256u);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[iterations], m,
                               std::regex(R"(errinf = (\S+) , errL1 = (\S+) , errL2 = (\S+))")));
  EXPECT_EQ(lines[iterations + 1], "nx = 256 , dx = 0.00390625 ");
  EXPECT_EQ(lines[iterations + 2], "eps = 1e-008, delta = 1e-008 , imax = 256");
}

TEST(MainRun, WritesTheCoefficientsTheSolutionAndItsError) {
  test_support::scratch_folder folder{test_support::scratch_folder::enter::yes};
  ASSERT_EQ(run_main().status, 0);
  std::vector<std::string> coefficients = crlf_lines(read_file("fort.43"));
  std::vector<std::string> solution = crlf_lines(read_file("fort.42"));
  ASSERT_EQ(coefficients.size(), 257u);
  ASSERT_EQ(solution.size(), 257u);
  EXPECT_EQ(read_file("fort.41"), read_file("fort.42"));  // the reference solution is zero
  EXPECT_EQ(solution.front(), "0");
  EXPECT_EQ(solution.back(), "0");
  EXPECT_EQ(coefficients.front(), "1.0");
  EXPECT_EQ(coefficients.back(), "0");

  // The printed solution agrees with a direct solve of the same system to
  // what the stopping tests allow (about one part in 1e6) and the six digits
  // it is printed with.
  std::vector<tridiag_row> A(257, tridiag_row{0.0, 0.0, 0.0});
  for (int i = 1; i < 256; ++i) {
    double left = std::stod(coefficients[i - 1]);
    double right = std::stod(coefficients[i]);
    A[i] = {-(left + right), i == 1 ? 0.0 : left, i == 255 ? 0.0 : right};
  }
  std::vector<double> rhs(257, 0.0);
  rhs[64] = 1.0;
  std::vector<long double> y = solver_test::direct_solve(256, A.data(), rhs.data());
  long double largest = 0.0L;
  for (int i = 1; i < 256; ++i)
    largest = std::max(largest, std::fabs(y[i]));
  for (int i = 1; i < 256; ++i) {
    ASSERT_TRUE(std::regex_match(solution[i], number)) << solution[i];
    ASSERT_NEAR(std::stod(solution[i]), static_cast<double>(y[i]),
                2e-5 * static_cast<double>(largest))
        << i;
  }
}

TEST(MainRun, GivesTheSameBytesEveryRunWhateverTheArguments) {
  test_support::scratch_folder folder{test_support::scratch_folder::enter::yes};
  outcome first = run_main();
  std::string files = read_file("fort.41") + read_file("fort.42") + read_file("fort.43");
  outcome second = run_main({"-x", "fort.41", "999"});
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, first.out);
  EXPECT_EQ(read_file("fort.41") + read_file("fort.42") + read_file("fort.43"), files);

  // The log is the one this kit has always printed, to the bit.
  EXPECT_EQ(first.out, read_file(KIT_EXPECTED_RUN_LOG));
}

struct FailureCase {
  const char* name;
  const char* blocked;     // a folder standing where this file must go
  const char* expression;  // the check the message quotes
  const char* source;
  std::vector<const char*> created;
  std::vector<const char*> absent;
};

TEST(MainRun, FileThatCannotBeCreatedEndsWithTheAssertion) {
  const FailureCase cases[] = {
      {"fort.41", "fort.41", "fout1", "main.cpp", {}, {"fort.42", "fort.43"}},
      {"fort.42", "fort.42", "fout2", "main.cpp", {"fort.41"}, {"fort.43"}},
      {"fort.43", "fort.43", "fout", "testcase_1.cpp", {"fort.41", "fort.42"}, {}},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::scratch_folder folder{test_support::scratch_folder::enter::yes};
    fs::create_directory(c.blocked);
    outcome run = run_main();
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(
        std::regex_match(run.err, std::regex(std::string("Assertion failed: ") + c.expression +
                                             ", file " + c.source + ", line \\d+\n")))
        << run.err;
    for (const char* name : c.created) {
      EXPECT_TRUE(fs::is_regular_file(name)) << name;
      EXPECT_EQ(fs::file_size(name), 0u) << name;
    }
    for (const char* name : c.absent)
      EXPECT_FALSE(fs::exists(name)) << name;
  }
}

struct FullDeviceCase {
  const char* name;
  const char* on_full_device;  // the file linked to /dev/full, or "stdout"
  const char* expression;      // the check the message quotes, as a regex
  const char* source;
  bool log_printed;  // whether the whole log comes before that check
};

TEST(MainRun, OutputThatCannotBeWrittenIsNotASuccess) {
  const FullDeviceCase cases[] = {
      {"fort.41", "fort.41", R"(closed_cleanly\(fout1\))", "main.cpp", true},
      {"fort.42", "fort.42", R"(closed_cleanly\(fout2\))", "main.cpp", true},
      {"fort.43", "fort.43", R"(closed_cleanly\(fout\))", "testcase_1.cpp", false},
      {"standard output", "stdout", R"(flushed_cleanly\(stdout\))", "main.cpp", false},
  };
  const std::string log = read_file(KIT_EXPECTED_RUN_LOG);
  for (const FullDeviceCase& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::scratch_folder folder{test_support::scratch_folder::enter::yes};
    bool to_stdout = std::string(c.on_full_device) == "stdout";
    if (!to_stdout)
      fs::create_symlink("/dev/full", c.on_full_device);
    outcome run = run_main(
        {}, to_stdout ? test_support::stream_kind::full : test_support::stream_kind::temp_file);
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(
        std::regex_match(run.err, std::regex(std::string("Assertion failed: ") + c.expression +
                                             ", file " + c.source + ", line \\d+\n")))
        << run.err;
    // What the log printed before the failed check reaches its reader whole.
    if (!to_stdout) {
      EXPECT_EQ(run.out, c.log_printed ? log : "");
    }
  }
}

}  // namespace
