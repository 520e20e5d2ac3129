// Prints the plans the real FFT's driver forms (transforms/real_fft_plan.h):
// for each length, each direction and each layout, the steps in the order
// they run. A sequence held alone has a plan for each code path, whose
// vectors set how many of its groups run side by side; many sequences have
// one plan on every path.
//
//   fft_plan [n ...]     (without lengths: 112 240 256 448)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "transforms/code_path.h"
#include "transforms/real_fft.h"
#include "transforms/real_fft_plan.h"

namespace {

using fft_plan::arrangement;
using fft_plan::step;

// A code path as the listings need it: the name they print, and the number of lanes in its
// vectors, which print_length hands to both layout_of and plan_of.
struct path_lanes {
  const char* name;
  fft_simd::idx lanes;
};
// FFT_CODE_PATHS applies this to each path it lists. The comma that ends each expansion turns them
// into one initialiser list, so the array follows that list without a count kept here.
#define FFT_PATH_LANES(path_name, target) {#path_name, fft_simd::lanes<target::element>},
const path_lanes paths[] = {FFT_CODE_PATHS(FFT_PATH_LANES)};
#undef FFT_PATH_LANES

// The switch has no default, so a compiler that warns about unhandled enumerators points at an
// arrangement added without a phrase here. At run time such a value prints as "?".
const char* arrangement_name(arrangement a) {
  switch (a) {
    case arrangement::rows:
      return "across the sequences";
    case arrangement::one:
      return "along the sequence, its butterflies side by side";
    case arrangement::four_lanes:
      return "one group, the sequence in four lanes";
    case arrangement::lanes4:
      return "four groups side by side";
    case arrangement::lanes8:
      return "eight groups side by side";
    case arrangement::lanes8_halves:
      return "eight groups side by side, packed side in halves of four";
    case arrangement::one_four_two:
      return "two groups, the sequence in four lanes, and the radix-2 pass of the first factor "
             "as one pass";
    case arrangement::lanes4_joined:
      return "four groups side by side, with the pass of the factor before it as one step";
    case arrangement::lanes8_joined:
      return "eight groups side by side, with the pass of the factor before it as one step";
    case arrangement::lanes4_joined3:
      return "four groups side by side, with the passes of the two factors before it as one step";
    case arrangement::lanes8_joined3:
      return "eight groups side by side, with the passes of the two factors before it as one "
             "step";
  }
  return "?";
}

std::string lanes_name(int w) {
  return w == 1 ? "one sequence" : std::to_string(w) + " lanes";
}

// Steps name their pass by its index q into f.pass, so f must be the walk from which pl was
// formed.
void print_plan(const fft_plan::plan& pl, const fft_plan::factor_walk& f) {
  for (int t = 0; t < pl.count; ++t) {
    const step& s = pl.steps[t];
    const fft_plan::pass_geometry& g = f.pass[s.q];
    std::printf("    %2d. ", t + 1);
    // Only the first step can carry this note, and only when the plan sets spare.
    const char* into = t == 0 && pl.spare ? " (into the spare array)" : "";
    switch (s.what) {
      case step::kind::pass:
        std::printf("pass     radix %ld, D %ld, L %ld: %s%s%s%s\n", static_cast<long>(g.p),
                    static_cast<long>(g.D), static_cast<long>(g.L), arrangement_name(s.in),
                    s.in_place ? ", in place" : "", into,
                    s.scaled ? "; stores the result scaled" : "");
        break;
      case step::kind::regroup:
        // A regroup does no butterflies: p, D and L here identify the pass whose output it
        // rearranges.
        std::printf("regroup  the output of radix %ld, D %ld, L %ld: %s to %s%s\n",
                    static_cast<long>(g.p), static_cast<long>(g.D), static_cast<long>(g.L),
                    lanes_name(s.from).c_str(), lanes_name(s.to).c_str(), into);
        break;
      case step::kind::scale:
        std::printf("scale    the result by 1/sqrt(n) into the data array\n");
        break;
    }
  }
}

bool same(const fft_plan::plan& a, const fft_plan::plan& b) {
  // Equal counts come first, since the loop indexes both step lists with the one bound.
  if (a.count != b.count)
    return false;
  for (int t = 0; t < a.count; ++t) {
    const step &x = a.steps[t], &y = b.steps[t];
    if (x.what != y.what || x.q != y.q || x.in != y.in || x.scaled != y.scaled ||
        x.in_place != y.in_place)
      return false;
  }
  return true;
}

void print_length(std::int32_t n) {
  // The length is widened before doubling, so the product is formed in size_t: n = 112 gives 258
  // doubles.
  std::vector<double> table(2 * static_cast<std::size_t>(n) + 34);
  real_fft_init(n, table.data());
  // The second pointer starts at the factor list's header: for n = 112 the count is table[113] and
  // the first factor table[114], elements 1 and 2 from there.
  const fft_plan::factor_walk f = fft_plan::walk(table.data(), table.data() + n);
  // For n = 60, with factors 4, 3 and 5, the heading reads "n = 60 = 4 x 3 x 5 (factors in list
  // order)".
  std::printf("n = %d =", n);
  for (int k = 0; k < f.count; ++k)
    std::printf("%s %ld", k == 0 ? "" : " x", static_cast<long>(f.pass[k].p));
  std::printf(" (factors in list order)\n");
  for (bool forward : {true, false}) {
    const char* dir = forward ? "forward" : "backward";
    for (const path_lanes& p : paths) {
      // The layout is asked for anew on each path because it is chosen with the path's lane count
      // in hand.
      const fft_plan::layout where = fft_plan::layout_of(1, n, 1, p.lanes);
      std::printf("  %s, a sequence held alone, %s path:\n", dir, p.name);
      print_plan(fft_plan::plan_of(f, forward, where, p.lanes), f);
    }
    const fft_plan::plan rows = fft_plan::plan_of(f, forward, fft_plan::layout::sequences, 1);
    const fft_plan::plan blocks = fft_plan::plan_of(f, forward, fft_plan::layout::blocks, 1);
    std::printf("  %s, many sequences, every path:\n", dir);
    print_plan(rows, f);
    // No newline yet: either " the same" finishes this line, or a newline and the second plan
    // follow.
    std::printf("  %s, many sequences in blocks of %ld, every path:", dir,
                static_cast<long>(fft_plan::sequence_block));
    if (same(rows, blocks)) {
      std::printf(" the same\n");
    } else {
      std::printf("\n");
      print_plan(blocks, f);
    }
  }
}

}  // namespace

// Every argument is checked before anything is printed, so one bad length ends the run with status
// 2 and no partial listing.
int main(int argc, char** argv) {
  std::vector<std::int32_t> lengths;
  for (int i = 1; i < argc; ++i) {
    // Text without a leading number gives 0 and an overflowing one the limit of long, so both fall
    // outside the range tested next.
    const long n = std::strtol(argv[i], nullptr, 10);
    // The upper bound, 2^24 = 16777216, also keeps the narrowing to int32_t below exact.
    if (n < 2 || n > (1L << 24)) {
      std::fprintf(stderr, "usage: fft_plan [n ...], each n from 2 to 16777216\n");
      return 2;
    }
    lengths.push_back(static_cast<std::int32_t>(n));
  }
  if (lengths.empty())
    lengths = {112, 240, 256, 448};
  for (std::int32_t n : lengths)
    print_length(n);
  return 0;
}
