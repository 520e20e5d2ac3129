// libFuzzer target for the sine, cosine and quarter-wave transforms. The
// first bytes give a length, a number of sequences, a leading dimension and
// the transform pair; the rest give the sequence values. The table and both
// arrays sit inside guard regions. Each pair runs one way and back (sine
// twice, cosine twice, each quarter-wave pair forward then backward and
// backward then forward); the target aborts if anything outside the
// caller's rows and the transform's elements changes, if two equal
// sequences give different bits, if a degenerate call touches anything, or
// if the round trip misses the input by more than rounding.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "transforms/cosine_transform.h"
#include "transforms/quarter_wave.h"
#include "transforms/sine_transform.h"

namespace {

constexpr double sentinel = -7.5e299;
constexpr std::size_t guard = 24;
constexpr std::int32_t max_length = 3000;

bool is_sentinel(double v) {
  return std::memcmp(&v, &sentinel, sizeof v) == 0;
}

void check(bool ok) {
  if (!ok) {
    std::abort();
  }
}

// The number of factors of the FFT table for length len >= 2: 4s, one 2,
// then odd factors.
std::int32_t factor_count(std::int32_t len) {
  std::int32_t nf = 0;
  if (len < 2) {
    return 0;
  }
  for (; len % 4 == 0; len /= 4) {
    ++nf;
  }
  for (std::int32_t d = 2; len > 1; d = (d == 2 ? 3 : d + 2)) {
    for (; len % d == 0; len /= d) {
      ++nf;
    }
  }
  return nf;
}

std::int32_t largest_prime_factor(std::int32_t len) {
  std::int32_t largest = 1;
  for (std::int32_t d = 2; len > 1; ++d) {
    if (static_cast<std::int64_t>(d) * d > len) {
      d = len;
    }
    for (; len % d == 0; len /= d) {
      largest = d;
    }
  }
  return largest;
}

using init_fn = void (*)(std::int32_t, double*);
using transform_fn = void (*)(std::int32_t, std::int32_t, double*, double*, std::int32_t,
                              const double*);

enum class family { sine, cosine, quarter };

struct round_trip {
  family kind;
  init_fn init;
  transform_fn first;
  transform_fn second;
};

const round_trip round_trips[] = {
    {family::sine, sine_transform_init, sine_transform, sine_transform},
    {family::cosine, cosine_transform_init, cosine_transform, cosine_transform},
    {family::quarter, quarter_cosine_init, quarter_cosine_forward, quarter_cosine_backward},
    {family::quarter, quarter_cosine_init, quarter_cosine_backward, quarter_cosine_forward},
    {family::quarter, quarter_sine_init, quarter_sine_forward, quarter_sine_backward},
    {family::quarter, quarter_sine_init, quarter_sine_backward, quarter_sine_forward},
};

// FFT length behind a transform of length n.
std::int32_t fft_length(family kind, std::int32_t n) {
  switch (kind) {
    case family::sine:
      return n + 1;
    case family::cosine:
      return n - 1;
    case family::quarter:
      return n;
  }
  return n;
}

// Table positions the set-up may write: its own section, then the FFT
// table of fft_length + 2 + nf doubles.
std::size_t table_length(family kind, std::int32_t n) {
  const std::int32_t len = fft_length(kind, n);
  const std::size_t fft_table = static_cast<std::size_t>(len + 2 + factor_count(len));
  switch (kind) {
    case family::sine:
      return n <= 1 ? 0 : static_cast<std::size_t>(n / 2) + fft_table;
    case family::cosine:
      return n <= 3 ? 0 : static_cast<std::size_t>(n) + fft_table;
    case family::quarter:
      return n == 1 ? 1 : static_cast<std::size_t>(n) + fft_table;
  }
  return 0;
}

// Elements per sequence the transform may write in data and in scratch.
std::int32_t data_elements(family kind, std::int32_t n) {
  return kind == family::sine ? n + 1 : n;
}
std::int32_t scratch_elements(family kind, std::int32_t n) {
  return kind == family::sine ? n + 1 : kind == family::cosine ? n - 1 : n;
}

// Bound on the round-trip error for values of size 1. The FFT's general
// odd-radix pass builds its rotations by repeated multiplication, so its
// rounding grows about as the square of the largest prime factor; the
// running sums in the unpacking of the sine and cosine transforms add the
// FFT's errors up along the sequence, which grows them about as n.
double round_trip_bound(family kind, std::int32_t n) {
  const double p = largest_prime_factor(fft_length(kind, n)) / 40.0;
  const double fft = p > 1 ? p * p : 1.0;
  if (kind == family::quarter) {
    return 4e-12 * fft;
  }
  return 2e-13 * (n > 10 ? n : 10) * fft;
}

struct input_bytes {
  const std::uint8_t* p;
  std::size_t size;
  std::size_t at;
  std::uint8_t next() { return at < size ? p[at++] : 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  input_bytes in{bytes, size, 0};
  const std::int32_t n = 1 + (in.next() | (in.next() << 8)) % max_length;
  const std::int32_t m = static_cast<std::int32_t>(in.next() % 8) - 1;  // -1 .. 6
  const std::int32_t mdim = (m > 0 ? m : 1) + in.next() % 4;
  const round_trip& rt = round_trips[in.next() % std::size(round_trips)];

  // The table inside guards.
  const std::size_t written = table_length(rt.kind, n);
  std::vector<double> table_cells(2 * guard + 3 * static_cast<std::size_t>(n) + 64, sentinel);
  double* const table = table_cells.data() + guard;
  rt.init(n, table);
  for (std::size_t c = 0; c < table_cells.size(); ++c) {
    if (c < guard || c >= guard + written) {
      check(is_sentinel(table_cells[c]));
    }
  }

  // Data and scratch of n+1 elements per sequence inside guards; rows 1..m
  // of data hold the values (the last sequence repeats the first, so that
  // two sequences must agree bit for bit), everything else the sentinel.
  const std::size_t cells = 2 * guard + static_cast<std::size_t>(mdim) * (n + 1);
  std::vector<double> data_cells(cells, sentinel);
  std::vector<double> scratch_cells(cells, sentinel);
  double* const data = data_cells.data() + guard;
  double* const scratch = scratch_cells.data() + guard;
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

  // Only rows 1..m and the transform's elements may change.
  const auto outside_kept = [&] {
    const struct {
      const std::vector<double>* cells;
      std::int32_t elements;
    } arrays[] = {{&data_cells, data_elements(rt.kind, n)},
                  {&scratch_cells, scratch_elements(rt.kind, n)}};
    for (const auto& a : arrays) {
      const std::size_t end = guard + static_cast<std::size_t>(mdim) * a.elements;
      for (std::size_t c = 0; c < cells; ++c) {
        const bool inside =
            c >= guard && c < end && static_cast<std::int32_t>((c - guard) % mdim) < m;
        if (!inside) {
          check(is_sentinel((*a.cells)[c]));
        }
      }
    }
  };
  const auto sequences_agree = [&] {
    if (m > 1) {
      for (std::int32_t j = 1; j <= n; ++j) {
        check(std::memcmp(&data[at(1, j)], &data[at(m, j)], sizeof(double)) == 0);
      }
    }
  };

  rt.first(m, n, data, scratch, mdim, table);
  outside_kept();
  sequences_agree();
  rt.second(m, n, data, scratch, mdim, table);
  outside_kept();
  sequences_agree();

  if (m <= 0 || n == 1) {
    // Degenerate calls touch nothing at all.
    check(std::memcmp(data_cells.data(), before.data(), cells * sizeof(double)) == 0);
    for (double v : scratch_cells) {
      check(is_sentinel(v));
    }
    return 0;
  }
  const double bound = round_trip_bound(rt.kind, n);
  for (std::int32_t s = 1; s <= m; ++s) {
    for (std::int32_t j = 1; j <= n; ++j) {
      check(std::fabs(data[at(s, j)] - before[guard + at(s, j)]) <= bound);
    }
  }
  return 0;
}
