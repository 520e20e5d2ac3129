// The kit's transforms, for C99 and C++ programs alike: the real FFT of many
// sequences at once (real_fft.h) and the sine (sine_transform.h), cosine
// (cosine_transform.h) and quarter-wave (quarter_wave.h) transforms built on
// it. Installed as <kit/transforms.h>; link with -lkit-transforms.
//
// Every function gives the same bits on every processor, compiler, build
// flag, code path, count of sequences and count of threads. Any number of
// threads may run transforms at once, each on its own data and scratch,
// sharing tables, which the transforms only read.
#pragma once

#include "cosine_transform.h"
#include "quarter_wave.h"
#include "real_fft.h"
#include "sine_transform.h"
