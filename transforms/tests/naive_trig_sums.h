// The trigonometric transforms straight from their defining sums, in long
// double, as oracles for the fast transforms. Every angle is pi * a / b with
// whole a and b, so a is reduced modulo the period 2b before the cosine or
// sine is taken: the oracle stays accurate for long sequences.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace naive {

using vec = std::vector<long double>;

inline long double pi() {
  return std::acos(-1.0L);
}

// cos(pi * a / b) and sin(pi * a / b) for whole a >= 0, b >= 1.
inline long double cos_pi(long long a, long long b) {
  return std::cos(pi() * static_cast<long double>(a % (2 * b)) / static_cast<long double>(b));
}
inline long double sin_pi(long long a, long long b) {
  return std::sin(pi() * static_cast<long double>(a % (2 * b)) / static_cast<long double>(b));
}

// Element j and k are counted from 1 in the formulas, from 0 in the vectors.
// The sums hold for n >= 2; a sequence of length 1 is left as it is.

// y_k = sqrt(2/(n+1)) sum_j x_j sin(pi j k/(n+1))
inline vec sine(const vec& x) {
  const long long n = static_cast<long long>(x.size());
  vec y(x.size());
  for (long long k = 1; k <= n; ++k) {
    long double sum = 0;
    for (long long j = 1; j <= n; ++j) {
      sum += x[j - 1] * sin_pi(j * k, n + 1);
    }
    y[k - 1] = std::sqrt(2.0L / static_cast<long double>(n + 1)) * sum;
  }
  return y;
}

// y_k = sqrt(2/(n-1)) (x_1/2 + (-1)^(k-1) x_n/2 + sum_{j=2..n-1} x_j cos(pi (j-1)(k-1)/(n-1)))
inline vec cosine(const vec& x) {
  if (x.size() == 1) {
    return x;
  }
  const long long n = static_cast<long long>(x.size());
  vec y(x.size());
  for (long long k = 1; k <= n; ++k) {
    long double sum = x[0] / 2 + ((k - 1) % 2 == 0 ? 1 : -1) * x[n - 1] / 2;
    for (long long j = 2; j <= n - 1; ++j) {
      sum += x[j - 1] * cos_pi((j - 1) * (k - 1), n - 1);
    }
    y[k - 1] = std::sqrt(2.0L / static_cast<long double>(n - 1)) * sum;
  }
  return y;
}

// y_k = (x_1 + 2 sum_{j=2..n} x_j cos(pi (2k-1)(j-1)/(2n))) / (2 sqrt(n))
inline vec quarter_cosine_forward(const vec& x) {
  if (x.size() == 1) {
    return x;
  }
  const long long n = static_cast<long long>(x.size());
  vec y(x.size());
  for (long long k = 1; k <= n; ++k) {
    long double sum = 0;
    for (long long j = 2; j <= n; ++j) {
      sum += x[j - 1] * cos_pi((2 * k - 1) * (j - 1), 2 * n);
    }
    y[k - 1] = (x[0] + 2 * sum) / (2 * std::sqrt(static_cast<long double>(n)));
  }
  return y;
}

// y_k = (2/sqrt(n)) sum_j x_j cos(pi (2j-1)(k-1)/(2n))
inline vec quarter_cosine_backward(const vec& x) {
  if (x.size() == 1) {
    return x;
  }
  const long long n = static_cast<long long>(x.size());
  vec y(x.size());
  for (long long k = 1; k <= n; ++k) {
    long double sum = 0;
    for (long long j = 1; j <= n; ++j) {
      sum += x[j - 1] * cos_pi((2 * j - 1) * (k - 1), 2 * n);
    }
    y[k - 1] = 2 / std::sqrt(static_cast<long double>(n)) * sum;
  }
  return y;
}

// y_k = ((-1)^(k-1) x_n + 2 sum_{j=1..n-1} x_j sin(pi (2k-1) j/(2n))) / (2 sqrt(n))
inline vec quarter_sine_forward(const vec& x) {
  if (x.size() == 1) {
    return x;
  }
  const long long n = static_cast<long long>(x.size());
  vec y(x.size());
  for (long long k = 1; k <= n; ++k) {
    long double sum = 0;
    for (long long j = 1; j <= n - 1; ++j) {
      sum += x[j - 1] * sin_pi((2 * k - 1) * j, 2 * n);
    }
    const long double last = ((k - 1) % 2 == 0 ? 1 : -1) * x[n - 1];
    y[k - 1] = (last + 2 * sum) / (2 * std::sqrt(static_cast<long double>(n)));
  }
  return y;
}

// y_k = (2/sqrt(n)) sum_j x_j sin(pi (2j-1) k/(2n))
inline vec quarter_sine_backward(const vec& x) {
  if (x.size() == 1) {
    return x;
  }
  const long long n = static_cast<long long>(x.size());
  vec y(x.size());
  for (long long k = 1; k <= n; ++k) {
    long double sum = 0;
    for (long long j = 1; j <= n; ++j) {
      sum += x[j - 1] * sin_pi((2 * j - 1) * k, 2 * n);
    }
    y[k - 1] = 2 / std::sqrt(static_cast<long double>(n)) * sum;
  }
  return y;
}

}  // namespace naive
