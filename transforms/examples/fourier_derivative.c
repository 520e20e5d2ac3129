/* The derivative of a periodic function from its samples, by the real FFT:
 * transform, multiply each term X_k by i k, transform back.
 *
 * Build:  cc fourier_derivative.c $(pkg-config --cflags --libs kit-transforms) -lm
 */
#include <kit/transforms.h>
#include <math.h>
#include <stdio.h>

enum { N = 16 };

int main(void) {
  /* The table of length n holds n + 2 + nf doubles, nf the number of
     factors of n: 4 4 for 16. */
  double table[N + 2 + 2];
  double f[N], scratch[N];
  const double pi = 3.14159265358979323846;

  for (int j = 0; j < N; ++j) {
    double x = 2 * pi * j / N;
    f[j] = sin(3 * x) + 0.5 * cos(5 * x);
  }

  real_fft_init(N, table);
  /* One sequence (m = 1), so the leading dimension is 1. */
  real_fft_forward(1, N, f, scratch, 1, table);

  /* Packed half-complex form, counted from 0: f[0] = X_0,
     f[2k-1] = Re X_k, f[2k] = Im X_k, f[N-1] = X_(N/2).
     (a + ib) * ik = -kb + ika; the mean and the Nyquist term have no
     derivative. */
  f[0] = 0;
  for (int k = 1; 2 * k < N; ++k) {
    double re = f[2 * k - 1], im = f[2 * k];
    f[2 * k - 1] = -k * im;
    f[2 * k] = k * re;
  }
  f[N - 1] = 0;

  /* The backward transform is the exact inverse of the forward one. */
  real_fft_backward(1, N, f, scratch, 1, table);

  printf("   x        f'(x)     exact\n");
  for (int j = 0; j < N; j += 2) {
    double x = 2 * pi * j / N;
    printf("%6.4f %10.6f %10.6f\n", x, f[j], 3 * cos(3 * x) - 2.5 * sin(5 * x));
  }
  return 0;
}
