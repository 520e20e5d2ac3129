// libFuzzer target for the real FFT: a length, a number of sequences and a
// leading dimension from the first four bytes, the sequence values from the
// rest. Builds the table and runs forward then backward inside guard
// regions; aborts if anything outside the caller's rows changes, if equal
// sequences give different bits, or if the round trip misses the input by
// more than rounding.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "transforms/real_fft.h"

namespace {

constexpr double kSentinel = -7.5e299;
constexpr std::size_t kGuard = 24;
constexpr std::int32_t kMaxLength = 3000;

bool is_sentinel(double v) {
  return std::memcmp(&v, &kSentinel, sizeof v) == 0;
}

void check(bool ok) {
  if (!ok)
    std::abort();
}

std::int32_t largest_prime_factor(std::int32_t n) {
  std::int32_t largest = 1, rest = n;
  for (std::int32_t d = 2; rest > 1; ++d) {
    if (static_cast<std::int64_t>(d) * d > rest)
      d = rest;
    while (rest % d == 0) {
      largest = d;
      rest /= d;
    }
  }
  return largest;
}

// Bound on the round-trip error for values of size 1: the general odd-radix
// pass builds its rotations by repeated multiplication, whose rounding
// grows about as the square of the largest prime factor.
double round_trip_bound(std::int32_t n) {
  const double r = largest_prime_factor(n) / 40.0;
  return 1e-13 * (r > 1 ? r * r : 1.0);
}

struct input_bytes {
  const std::uint8_t* p;
  std::size_t size, at;
  std::uint8_t next() { return at < size ? p[at++] : 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  input_bytes in{bytes, size, 0};
  const std::int32_t n = 1 + (in.next() | (in.next() << 8)) % kMaxLength;
  // -1 .. 46 sequences, fewer when the work of one run (about m n p for
  // the largest prime factor p) would slow the fuzzer down; up to 46
  // sequences of length 1024 side by side reach the blocked driver.
  std::int32_t m = static_cast<std::int32_t>(in.next() % 48) - 1;
  const std::int64_t work = static_cast<std::int64_t>(n) * largest_prime_factor(n);
  while (m > 1 && m * work > 4000000)
    m /= 2;
  const std::int32_t mdim = (m > 0 ? m : 1) + in.next() % 4;

  // The table inside guards: set-up writes positions 1 .. n + 2 + nf only.
  std::vector<double> table_cells(2 * kGuard + n + 2 + 32, kSentinel);
  double* const table = table_cells.data() + kGuard;
  real_fft_init(n, table);
  const std::int32_t nf = n > 1 ? static_cast<std::int32_t>(table[n + 1]) : 0;
  if (n > 1)
    check(table[n] == n && nf >= 1 && nf <= 32);
  for (std::size_t c = 0; c < table_cells.size(); ++c) {
    const bool inside = c >= kGuard && c < kGuard + static_cast<std::size_t>(n) + 2 + nf;
    if (!inside)
      check(is_sentinel(table_cells[c]));
  }

  // Data and scratch inside guards; rows 1..m of data hold the values (the
  // last sequence repeats the first, so that two sequences must agree bit
  // for bit), everything else the sentinel.
  const std::size_t cells = 2 * kGuard + static_cast<std::size_t>(mdim) * n;
  std::vector<double> data_cells(cells, kSentinel), scratch_cells(cells, kSentinel);
  double* const data = data_cells.data() + kGuard;
  double* const scratch = scratch_cells.data() + kGuard;
  const auto at = [&](std::int32_t s, std::int32_t j) {
    return static_cast<std::size_t>(s - 1) + static_cast<std::size_t>(mdim) * (j - 1);
  };
  for (std::int32_t s = 1; s <= m; ++s) {
    for (std::int32_t j = 1; j <= n; ++j) {
      const std::int16_t v = static_cast<std::int16_t>(in.next() | (in.next() << 8));
      data[at(s, j)] = (s == m && m > 1) ? data[at(1, j)] : v / 32768.0;
    }
  }
  const std::vector<double> before = data_cells;

  const auto rows_kept = [&] {
    for (const std::vector<double>* v : {&data_cells, &scratch_cells}) {
      for (std::size_t c = 0; c < cells; ++c) {
        const bool inside =
            c >= kGuard && c < cells - kGuard && static_cast<std::int32_t>((c - kGuard) % mdim) < m;
        if (!inside)
          check(is_sentinel((*v)[c]));
      }
    }
  };
  const auto sequences_agree = [&] {
    if (m > 1)
      for (std::int32_t j = 1; j <= n; ++j)
        check(std::memcmp(&data[at(1, j)], &data[at(m, j)], sizeof(double)) == 0);
  };

  const double* const t = n > 1 ? table : nullptr;  // length 1 reads no table
  real_fft_forward(m, n, data, scratch, mdim, t);
  rows_kept();
  sequences_agree();
  real_fft_backward(m, n, data, scratch, mdim, t);
  rows_kept();
  sequences_agree();

  if (m <= 0 || n == 1) {
    // Degenerate calls touch nothing at all.
    check(std::memcmp(data_cells.data(), before.data(), cells * sizeof(double)) == 0);
    for (double v : scratch_cells)
      check(is_sentinel(v));
    return 0;
  }
  const double bound = round_trip_bound(n);
  for (std::int32_t s = 1; s <= m; ++s)
    for (std::int32_t j = 1; j <= n; ++j)
      check(std::fabs(data[at(s, j)] - before[kGuard + at(s, j)]) <= bound);
  return 0;
}
