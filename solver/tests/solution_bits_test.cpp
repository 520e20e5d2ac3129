// Golden bits of the run: every bit of the solution x after the solve, and a
// hash of each file the run writes (the same bytes main writes), against the values kept in
// solution_bits.txt beside this file. Six printed digits hide most bits; this
// does not, so any build on any machine proves it computes what every other
// build computes.
//
// A change of the arithmetic made on purpose changes the fixture once:
//   KIT_UPDATE_FIXTURES=1 ctest --preset release -R SolutionBits
// rewrites it, and the diff shows which entries moved.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "solver/pcg.h"
#include "solver/program_state.h"
#include "solver/report.h"
#include "solver/tests/solver_test_support.h"

namespace {

using test_support::read_file;

constexpr std::int32_t nx = 256;

// 64-bit FNV-1a: fixed on every host, with no byte-order question.
std::uint64_t fnv1a(const std::string& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3u;
  }
  return hash;
}

std::string hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// Name and value, one pair a line, in a fixed order; '#' starts a comment.
using Fixture = std::vector<std::pair<std::string, std::string>>;

// The run, as the driver runs it, in the current folder.
Fixture run_bits() {
  using namespace program;
  solver_test::set_up_run_problem(nx);
  // The log is expected_run_log.txt's business.
  test_support::printed_by([&] {
    pcg_solve(nx, A, x, b, r, r_hat, v, z, nx, 1e-8, 1e-8);
    std::FILE* fout1 = std::fopen("fort.41", "w+");
    std::FILE* fout2 = std::fopen("fort.42", "w+");
    write_results(nx, 1.0 / nx, fout1, fout2);
    std::fclose(fout1);
    std::fclose(fout2);
  });

  Fixture bits;
  for (const char* name : {"fort.41", "fort.42", "fort.43"})
    bits.emplace_back(name, hex(fnv1a(read_file(name))));
  for (std::int32_t i = 0; i <= nx; ++i)
    bits.emplace_back("x[" + std::to_string(i) + "]", hex(std::bit_cast<std::uint64_t>(x[i])));
  return bits;
}

Fixture read_fixture(const std::string& text) {
  Fixture fixture;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream fields(line);
    std::string name, value;
    fields >> name >> value;
    fixture.emplace_back(name, value);
  }
  return fixture;
}

void write_fixture(const Fixture& bits) {
  std::ofstream out(KIT_SOLUTION_BITS, std::ios::binary);
  out << "# The bits of main's run: a 64-bit FNV-1a hash of each file it writes, then\n"
         "# x[0..256] after the solve, each double as its 64 bits in hex.\n"
         "# Checked by SolutionBits.EveryBitOfTheRunIsTheFixedOne; rewritten by\n"
         "#   KIT_UPDATE_FIXTURES=1 ctest --preset release -R SolutionBits\n";
  for (const auto& [name, value] : bits)
    out << name << ' ' << value << '\n';
}

TEST(SolutionBits, EveryBitOfTheRunIsTheFixedOne) {
  test_support::scratch_folder folder{test_support::scratch_folder::enter::yes};
  solver_test::ProgramArrays arrays;
  Fixture bits = run_bits();

  const char* update = std::getenv("KIT_UPDATE_FIXTURES");
  if (update != nullptr && std::string(update) == "1") {
    write_fixture(bits);
    GTEST_SKIP() << "wrote " << KIT_SOLUTION_BITS;
  }

  Fixture expected = read_fixture(read_file(KIT_SOLUTION_BITS));
  ASSERT_EQ(expected.size(), bits.size()) << "fixture " << KIT_SOLUTION_BITS;
  int differing = 0;
  for (std::size_t i = 0; i < bits.size(); ++i) {
    ASSERT_EQ(expected[i].first, bits[i].first);
    if (expected[i].second != bits[i].second) {
      ++differing;
      ADD_FAILURE() << bits[i].first << ": " << bits[i].second << ", fixture "
                    << expected[i].second;
    }
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
