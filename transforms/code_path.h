// The instruction sets the passes of the real FFT are built for, and the
// switch that picks one. Every path does the same operations on the same
// operands in the same order (vector lanes round exactly as scalar
// operations, and no path fuses a multiply with an add), so every path
// gives the same bits; the switch lets the tests prove it on any processor.
#pragma once

namespace fft_path {

// plain: the base instruction set of the build, one double at a time.
// avx2, avx512: the passes built once more for AVX2 and for AVX-512, on
// vectors of four and eight doubles over the sequences and, for a single
// sequence, over four or eight of its groups side by side and its
// butterflies four or eight at a time (x86-64 only).
enum class code_path { plain, avx2, avx512 };

// True when this build has path p and the processor runs it.
bool available(code_path p);

// The path the passes run on: the widest one available, unless set.
code_path current();

// Runs the passes on p from now on; p must be available. For the tests,
// which run each path in turn; not to be called while a transform runs.
void set(code_path p);

// The name of p, for test messages.
const char* name(code_path p);

}  // namespace fft_path
