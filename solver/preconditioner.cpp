#include "solver/preconditioner.h"

#include "solver/program_state.h"
#include "transforms/real_fft.h"
#include "transforms/rounded_trig.h"
#include "transforms/sine_transform.h"

void init_preconditioner(std::int32_t nx, double dx, double* sx, double* wx) {
  sine_transform_init(nx - 1, wx);

  // The sines sin(jk pi / nx) of the transform are the eigenvectors of L;
  // its eigenvalues are -4 sin^2(t) / dx^2 with t = i pi / (2 nx).
  const double pi = transform_pi();
  for (std::int32_t i = 0; i <= nx; ++i) {
    double t = ((static_cast<double>(i) * pi) / static_cast<double>(nx)) / 2.0;
    double s = rounded_sin(t) * -4.0;
    sx[i] = ((rounded_sin(t) * s) / dx) / dx;
  }
}

void apply_sine_transform(double* vec, std::int32_t nx) {
  double* work1 = program::work1;
  double* work2 = program::work2;
  for (std::int32_t i = 1; i < nx; ++i)
    work2[i - 1] = vec[i];
  sine_transform(1, nx - 1, work2, work1, 1, program::wx);
  for (std::int32_t i = 1; i < nx; ++i)
    vec[i] = work2[i - 1];
}

void apply_preconditioner(double* vec, std::int32_t nx) {
  apply_sine_transform(vec, nx);
  const double* sx = program::sx;
  for (std::int32_t i = 1; i < nx; ++i)
    vec[i] = vec[i] / sx[i];
  apply_sine_transform(vec, nx);
}
