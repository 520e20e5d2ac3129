// The solve allocates nothing: every array is taken once, at start-up. This
// test binary counts the calls into the C library's allocator (which
// operator new also goes through) around one whole solve of the run.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

#include "solver/pcg.h"
#include "solver/program_state.h"
#include "solver/tests/solver_test_support.h"

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);

static long allocations = 0;

void* malloc(std::size_t size) {
  ++allocations;
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
  ++allocations;
  return __libc_calloc(count, size);
}

void* realloc(void* pointer, std::size_t size) {
  ++allocations;
  return __libc_realloc(pointer, size);
}
}

namespace {

TEST(Allocation, TheSolveTakesNoMemory) {
  using namespace program;
  test_support::scratch_folder folder{test_support::scratch_folder::enter::yes};
  solver_test::ProgramArrays arrays;
  const std::int32_t nx = 256;
  solver_test::set_up_run_problem(nx);

  // The log goes to /dev/null; its stream buffer exists before counting.
  std::fflush(stdout);
  int saved = ::dup(1);
  int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, 1);
  std::fputs("\n", stdout);

  long before = allocations;
  std::int32_t k = pcg_solve(nx, A, x, b, r, r_hat, v, z, nx, 1e-8, 1e-8);
  long during = allocations - before;

  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
  ::close(null);
  EXPECT_GT(k, 1);
  EXPECT_EQ(during, 0);
}

}  // namespace
