// Sine and cosine rounded once to the nearest double, so that every table of
// the transforms holds the same bits on every processor, compiler and C
// library.
//
// Range: |x| <= 4. It holds every angle the set-up routines form from
// transform_pi: u * q * L * 2pi/n and 2pi/p for the real FFT (all below pi),
// k * pi/(n+1) and k * pi/(n-1) for the sine and cosine tables (below pi/2),
// k * pi/(2n) for the quarter-wave table and i * pi/(2 nx) for the
// preconditioner's eigenvalues (at most pi/2 and a few units in the last
// place).
//
// Inside the range the result is the exact sine or cosine of the double x
// rounded to nearest: x is reduced by a multiple of pi/2 held in four words,
// the reduced argument and the Taylor series are carried in double-double
// (about 100 correct bits), and the sum is rounded to double once. A result
// could misround only where the exact value lies within about 2^-100
// (relative) of a halfway point between two doubles; the tests find none
// among every angle the set-up routines form and millions of others. Only plain
// IEEE double sums and products are used (no fused multiply-add, no wider
// intermediates), so the result depends on nothing but x.
// sin(+-0) is +-0, cos(+-0) is 1.
//
// Outside the range, and for NaN, both return NaN.
#pragma once

double rounded_sin(double x);
double rounded_cos(double x);
