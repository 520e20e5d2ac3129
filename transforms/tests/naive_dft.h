// Test oracles for the real FFT: the packed half-complex transform and its
// inverse summed straight from their definitions in long double, and small
// helpers for the multi-sequence storage.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace naive {

// cos and sin of 2pi r / n for r = 0 .. n-1; callers reduce r modulo n, so
// every argument is small and exact.
struct unit_roots {
  explicit unit_roots(std::int64_t n_) : n(n_), c(n_), s(n_) {
    const long double pi = 3.141592653589793238462643383279502884L;
    for (std::int64_t r = 0; r < n; ++r) {
      const long double angle =
          2.0L * pi * static_cast<long double>(r) / static_cast<long double>(n);
      c[r] = std::cos(angle);
      s[r] = std::sin(angle);
    }
  }
  long double cos_of(std::int64_t r) const { return c[r % n]; }
  long double sin_of(std::int64_t r) const { return s[r % n]; }
  std::int64_t n;
  std::vector<long double> c, s;
};

// Packed forward transform of x[0..n-1], each term divided by sqrt(n):
// X_0, Re X_1, Im X_1, ..., X_(n/2) last when n is even, with
// X_k = sum_j x_j e^(-2 pi i k j / n).
inline std::vector<long double> forward(const std::vector<double>& x) {
  const std::int64_t n = static_cast<std::int64_t>(x.size());
  const unit_roots w(n);
  const long double root = std::sqrt(static_cast<long double>(n));
  std::vector<long double> y(x.size());
  for (std::int64_t k = 0; k <= n / 2; ++k) {
    long double re = 0, im = 0;
    for (std::int64_t j = 0; j < n; ++j) {
      re += x[j] * w.cos_of(k * j);
      im -= x[j] * w.sin_of(k * j);
    }
    if (k == 0) {
      y[0] = re / root;
    } else if (2 * k == n) {
      y[n - 1] = re / root;
    } else {
      y[2 * k - 1] = re / root;
      y[2 * k] = im / root;
    }
  }
  return y;
}

// Real sequence whose packed transform is a[0..n-1], divided by sqrt(n):
// x_j = a_1 + 2 sum_k (a_2k cos - a_2k+1 sin)(2 pi k j / n)
//       + [n even] a_n (-1)^j.
inline std::vector<long double> backward(const std::vector<double>& a) {
  const std::int64_t n = static_cast<std::int64_t>(a.size());
  const unit_roots w(n);
  const long double root = std::sqrt(static_cast<long double>(n));
  std::vector<long double> x(a.size());
  for (std::int64_t j = 0; j < n; ++j) {
    long double sum = a[0];
    for (std::int64_t k = 1; k <= (n - 1) / 2; ++k)
      sum += 2.0L * (a[2 * k - 1] * w.cos_of(k * j) - a[2 * k] * w.sin_of(k * j));
    if (n % 2 == 0)
      sum += (j % 2 == 0 ? 1.0L : -1.0L) * a[n - 1];
    x[j] = sum / root;
  }
  return x;
}

// Uniform values in [-1, 1) from a fixed seed.
inline std::vector<double> random_values(std::size_t count, std::uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<double> v(count);
  for (double& e : v)
    e = dist(gen);
  return v;
}

// Element j (from 1) of sequence s (from 1) in the multi-sequence storage.
inline std::size_t at(std::int32_t s, std::int32_t j, std::int32_t mdim) {
  return static_cast<std::size_t>(s - 1) + static_cast<std::size_t>(mdim) * (j - 1);
}

inline std::vector<double> sequence(const std::vector<double>& a, std::int32_t s, std::int32_t n,
                                    std::int32_t mdim) {
  std::vector<double> x(n);
  for (std::int32_t j = 1; j <= n; ++j)
    x[j - 1] = a[at(s, j, mdim)];
  return x;
}

}  // namespace naive
