// The adds and multiplies one real FFT of one sequence does, counted from
// the butterflies of its passes, for turning a time into a rate of
// arithmetic.
//
// A pass of radix p with inner length D and L groups does, in each group,
// one first butterfly (inner index 1), (D - 1) / 2 middle butterflies (the
// complex pairs at odd inner indices 3 .. D) and, when D is even, one last
// butterfly (index D). A middle butterfly's count includes the p - 1
// twiddle products that feed it (forward) or follow it (backward): each a
// complex product of 4 multiplies and 2 adds. L is the product of the
// factors before the pass and D that of the factors after it, in the order
// of the table's factor list (real_fft.h). The scaling by 1/sqrt(n) adds n
// multiplies, wherever it happens.
//
// Negations (the sign flips of radix 2 and 4) are counted as nothing: they
// are sign changes, not adds. The counts below are read off the formulas
// of the butterflies, an add for every + or -, a multiply for every *.
// A butterfly that a vector path forms twice (a last batch along a
// sequence that overlaps the one before it) counts once: the count is the
// transform's, the same on every path. The general pass of odd radix 7
// and more has no count here.
#pragma once

#include <optional>

namespace fft_op_count {

struct ops {
  double adds = 0, muls = 0;
  double total() const { return adds + muls; }
};

struct butterflies {
  ops first, middle, last;
};

// The butterflies of radix p (2 to 5) in one direction.
inline std::optional<butterflies> of_radix(int p, bool forward) {
  switch (p) {
    case 2:
      return forward ? butterflies{{2, 0}, {6, 4}, {0, 0}} : butterflies{{2, 0}, {6, 4}, {2, 0}};
    case 3:
      return forward ? butterflies{{4, 2}, {16, 12}, {}} : butterflies{{6, 2}, {16, 12}, {}};
    case 4:
      return forward ? butterflies{{6, 0}, {22, 12}, {6, 2}}
                     : butterflies{{8, 0}, {22, 12}, {8, 2}};
    case 5:
      return forward ? butterflies{{12, 8}, {40, 32}, {}} : butterflies{{16, 8}, {40, 32}, {}};
    default:
      return std::nullopt;
  }
}

// One sequence of length n, whose table (real_fft_init) holds the factor
// list at positions n+2 (the count) and n+3 onward; nothing when a factor
// has no count.
inline std::optional<ops> real_fft(int n, const double* table, bool forward) {
  const int count = static_cast<int>(table[n + 1]);
  const double* factors = table + n + 2;
  ops sum{0, static_cast<double>(n)};  // the scaling
  long L = 1;
  for (int k = 0; k < count; ++k) {
    const int p = static_cast<int>(factors[k]);
    const std::optional<butterflies> b = of_radix(p, forward);
    if (!b)
      return std::nullopt;
    const long D = n / (L * p);
    const double middles = static_cast<double>((D - 1) / 2);
    const double lasts = D % 2 == 0 ? 1.0 : 0.0;
    sum.adds += L * (b->first.adds + middles * b->middle.adds + lasts * b->last.adds);
    sum.muls += L * (b->first.muls + middles * b->middle.muls + lasts * b->last.muls);
    L *= p;
  }
  return sum;
}

}  // namespace fft_op_count
