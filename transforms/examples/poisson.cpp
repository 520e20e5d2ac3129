// -u'' = f on (0, 1) with u(0) = u(1) = 0, discretised on n interior points,
// solved for three right-hand sides at once with the sine transform: it
// diagonalises the second difference, and it is its own inverse.
//
// Build:  c++ poisson.cpp $(pkg-config --cflags --libs kit-transforms)
#include <kit/transforms.h>

#include <cmath>
#include <cstdio>
#include <vector>

int main() {
  const int n = 255;  // interior points; the sine transform runs an FFT of n + 1
  const int m = 3;    // right-hand sides, solved together
  const int mdim = m;
  const double pi = 3.14159265358979323846;
  const double h = 1.0 / (n + 1);

  // Sequence s holds f_s(x) = (s pi)^2 sin(s pi x), whose solution is
  // u_s(x) = sin(s pi x). Element j of sequence s lies at s + mdim * j
  // (counting from 0); data and scratch hold n + 1 elements a sequence.
  std::vector<double> data(mdim * n + m), scratch(mdim * n + m);
  for (int j = 0; j < n; ++j)
    for (int s = 0; s < m; ++s) {
      double x = (j + 1) * h, w = (s + 1) * pi;
      data[s + mdim * j] = w * w * std::sin(w * x);
    }

  // The table: floor(n/2) + (n + 1) + 2 + nf doubles, nf the number of
  // factors of n + 1 (4 4 4 4 for 256).
  std::vector<double> table(n / 2 + (n + 1) + 2 + 4);
  sine_transform_init(n, table.data());

  // In sine space the second difference is diagonal: divide term k by
  // (2 - 2 cos(k pi h)) / h^2, then transform back.
  sine_transform(m, n, data.data(), scratch.data(), mdim, table.data());
  for (int k = 0; k < n; ++k) {
    double eigenvalue = (2 - 2 * std::cos((k + 1) * pi * h)) / (h * h);
    for (int s = 0; s < m; ++s)
      data[s + mdim * k] /= eigenvalue;
  }
  sine_transform(m, n, data.data(), scratch.data(), mdim, table.data());

  for (int s = 0; s < m; ++s) {
    double worst = 0;
    for (int j = 0; j < n; ++j) {
      double exact = std::sin((s + 1) * pi * (j + 1) * h);
      worst = std::fmax(worst, std::fabs(data[s + mdim * j] - exact));
    }
    std::printf("right-hand side %d: max |u - exact| = %.3e\n", s + 1, worst);
  }
  return 0;
}
