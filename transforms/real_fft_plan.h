// The schedule of the real FFT as data: for a length and a layout, the
// plan is a short list of steps (a pass with its radix, the arrangement it
// runs in and its form; a regrouping from one arrangement of lanes to
// another; the scaling on its own), which the driver (real_fft_driver.h)
// then runs in a flat loop. The plan is formed on every call from the
// factor record of the table; it is a few comparisons per factor.
//
// The forward transform runs one pass per factor, last factor first; the
// backward transform runs them first factor first. Each pass reads the
// array holding the data and writes the other; the passes alternate between
// the data and the scratch array (in blocks of many sequences, between two
// parts of the scratch array), and the result, times 1/sqrt(n), lands in
// the data array: stored so by the last pass where it can write there, else
// scaled by a step of its own.
#pragma once

#include <cstdint>
#include <type_traits>

#include "transforms/vector_types.h"

namespace fft_plan {

using fft_simd::idx;

// The factor list of n >= 2 into f[1] .. f[nf] (as doubles, the factor
// record's form), returning nf: trial division by 4, 2, 3, 5, 7, 9, ...:
// all 4s first, then at most one 2, which moves to the front, then the odd
// factors in increasing order. The set-up records it (real_fft_setup.cpp);
// the driver forms it while compiling for the lengths whose plans it knows.
constexpr std::int32_t factor_list(std::int32_t n, double* f) {
  std::int32_t remaining = n;
  std::int32_t nf = 0;
  std::int32_t divisor = 0;
  for (std::int32_t j = 1; remaining > 1; ++j) {
    if (j <= 4) {
      const std::int32_t first_divisors[4] = {4, 2, 3, 5};
      divisor = first_divisors[j - 1];
    } else {
      divisor += 2;
    }
    while (remaining > 1 && remaining % divisor == 0) {
      ++nf;
      f[nf] = divisor;
      remaining /= divisor;
      if (divisor == 2 && nf != 1) {
        for (std::int32_t q = nf; q >= 2; --q)
          f[q] = f[q - 1];
        f[1] = 2;
      }
    }
  }
  return nf;
}

// The passes of length n in list order: radix p, inner length D, group
// count L and the factor's twiddle block (w_q starts (q-1)D further on).
struct pass_geometry {
  idx p, D, L;
  const double* w;
};
struct factor_walk {
  int count;
  pass_geometry pass[32];
};

// L is the product of the factors before a pass, D that of the factors
// after it (formed so, without dividing: the walk runs on every transform);
// the twiddle blocks are left to walk below.
constexpr factor_walk walk_shape(const double* record) {
  factor_walk f{};
  f.count = static_cast<int>(record[1]);
  idx L = 1;
  for (int k = 0; k < f.count; ++k) {
    f.pass[k].p = static_cast<idx>(record[2 + k]);
    f.pass[k].L = L;
    L *= f.pass[k].p;
  }
  idx D = 1;
  for (int k = f.count - 1; k >= 0; --k) {
    f.pass[k].D = D;
    D *= f.pass[k].p;
  }
  return f;
}

inline factor_walk walk(const double* twiddles_at, const double* record) {
  factor_walk f = walk_shape(record);
  const double* w = twiddles_at;
  for (int k = 0; k < f.count; ++k) {
    f.pass[k].w = w;
    w += (f.pass[k].p - 1) * f.pass[k].D;
  }
  return f;
}

// How the data of a call lies.
//   sequences  m sequences, rows mdim apart, the passes between the data
//              and the scratch array;
//   blocks     many sequences side by side (mdim = m), which fill more cache
//              than the passes can stream through fast: they run in blocks
//              of sequence_block sequences at a time through two parts of
//              the scratch array (which holds m n doubles, room for two
//              blocks when m >= 2 block), the first pass reading the
//              block's rows of data, the last storing its result scaled
//              straight back into them (places_of below says where the
//              blocks and the parts lie);
//   alone      one sequence held alone (m = mdim = 1), on a path with
//              vectors: four or eight of its groups side by side in their
//              lanes.
// The two parts of a block take 512 n bytes of cache (640 n where places_of
// pads their rows backward; 32 sequences were the fastest measured, against
// 16, 64 and 32768 / n); above n = 1024 they would not fit the
// second-level cache, and such lengths run without.
enum class layout : std::uint8_t { sequences, blocks, alone };
constexpr idx sequence_block = 32;

inline layout layout_of(idx m, idx n, idx mdim, idx lanes) {
  if (lanes > 1 && m == 1 && mdim == 1)
    return layout::alone;
  if (mdim == m && n <= 1024 && m * n > 32768 && m >= 2 * sequence_block)
    return layout::blocks;
  return layout::sequences;
}

// Doubles from x to the start of the next cache line (64 bytes), 0 .. 7;
// 0 for an address off the doubles' boundaries, where no vector of the
// rows starts a line.
inline idx to_line(const double* x) {
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(x);
  return at % sizeof(double) != 0 ? 0 : static_cast<idx>((64 - at % 64) % 64 / sizeof(double));
}

// Doubles from the last cache line boundary to x, 0 .. 7 (0 off the
// doubles' boundaries).
inline idx doubles_past_line(const double* x) {
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(x);
  return at % sizeof(double) != 0 ? 0 : static_cast<idx>(at % 64 / sizeof(double));
}

// count doubles rounded up to whole cache lines.
inline idx whole_lines(idx count) {
  return (count + 7) / 8 * 8;
}

// Where the blocks of a call lie. A vector load or store that straddles two
// cache lines costs two, and a block's vectors start where its sequences
// do; so the blocks start where the rows of the data array start a line
// (when m, the row length, keeps every row at the same place in its line),
// and the two parts of the scratch array start on a line (where the array
// has room to spare) with their rows in whole lines. The sequences before
// the first block (lead) and after the last whole vector of the blocks
// (tail) are gathered side by side into the first part of the scratch
// array (eight of them: m is a whole number of vectors of eight) and run
// there as one more block, through the rest of the array. A path without
// vectors (lanes 1) straddles no line and gathers nothing.
//
// Backward, where the scratch array has room, the rows of the two parts
// hold a line more than the block (pad): every pass then writes its
// straight side, whose four slices lie n/4 rows apart, at places that are
// no longer a power of two apart in the caches' sets. Measured 2-4% faster
// backward for 1024 and 256 of 256 sequences on pages; forward, where the
// passes read that side, 0-3% slower, so it keeps whole blocks.
struct block_places {
  idx lead, tail;
  idx pad;    // doubles past the block's whole lines in each row of the parts
  double* x;  // the two parts of the scratch array, (sequence_block + pad) n doubles each
  double* y;
};

inline block_places places_of(idx m, idx n, double* data, double* scratch, idx lanes,
                              bool forward) {
  block_places b;
  b.lead = lanes > 1 && m % 8 == 0 ? to_line(data) : 0;
  b.tail = b.lead > 0 ? 8 - b.lead : 0;
  // The scratch array holds m n doubles.
  b.pad = !forward && 2 * (sequence_block + 8) * n + to_line(scratch) <= m * n ? 8 : 0;
  const idx part = (sequence_block + b.pad) * n;
  b.x = scratch + (to_line(scratch) <= m * n - 2 * part ? to_line(scratch) : 0);
  b.y = b.x + part;
  return b;
}

// Many sequences (layout sequences) in rows of whole lines (mdim = m, a
// multiple of eight) whose data or scratch array does not start on a line:
// between the passes the rows of each array start on one, moved back by
// the doubles the array starts past it (lined, real_fft_driver.h). For a
// path with vectors and up to 64 sequences (the first rows go through
// buffers of that size), and passes of radix 2 to 5 (the general pass
// reads its rows through views of its own).
inline bool lines_rows(const factor_walk& f, idx m, idx mdim, idx lanes, const double* data,
                       const double* scratch) {
  if (lanes == 1 || mdim != m || m % 8 != 0 || m > 64 || f.count < 2)
    return false;
  for (int k = 0; k < f.count; ++k)
    if (f.pass[k].p > 5)
      return false;
  return doubles_past_line(data) != 0 || doubles_past_line(scratch) != 0;
}

// A sequence held alone whose data or scratch array does not start on a
// line (lines_alone): the passes on groups in lanes run on rows of W = 4 or
// 8 doubles (mdim = W), and between two such passes the rows of the array
// holding the data start on a line (rows of eight) or on a half line (rows
// of four), moved back by lined_shift doubles, as run_alone_lined
// (real_fft_driver.h) does. The radix passes only: the general pass reads
// its rows through views of its own. From n = 256 on: below, the steps
// take so little time that the extra work of each costs more than the
// lines save (128 measured 5-10% slower so).
inline bool lines_alone(idx n, const double* data, const double* scratch) {
  return n >= 256 && (doubles_past_line(data) != 0 || doubles_past_line(scratch) != 0);
}
inline idx lined_shift(const double* x, idx W) {
  return doubles_past_line(x) % W;
}

// The arrangement a pass runs in.
//   rows        the sequences of the layout side by side, any count;
//   one         a sequence held alone, its butterflies four or eight at a
//               time along it;
//   four_lanes  the radix-4 pass with one group, which finds its straight
//               side spread over four lanes (radix_passes.h);
//   lanes4, lanes8   four or eight groups side by side, the sequence seen
//               as that many sequences of length n/4 or n/8;
//   lanes8_halves    eight groups, the packed side kept in halves of four;
//   one_four_two     a sequence held alone, the radix-4 pass with two
//               groups (the step's factor) and the radix-2 pass of the
//               first factor as one pass along it, the straight side of
//               the radix-4 pass in four lanes (four_two_pass,
//               radix_passes.h).
//   lanes4_joined, lanes8_joined   four or eight groups side by side, the
//               pass of the step's factor q and that of factor q - 1 as
//               one step, block by block through a small array that stays
//               in the first-level cache (joined_passes, real_fft_driver.h);
//   lanes4_joined3, lanes8_joined3   so with the pass of factor q - 2 too.
enum class arrangement : std::uint8_t {
  rows,
  one,
  four_lanes,
  lanes4,
  lanes8,
  lanes8_halves,
  one_four_two,
  lanes4_joined,
  lanes8_joined,
  lanes4_joined3,
  lanes8_joined3
};

// A step. pass: factor q in its arrangement, storing the result scaled
// when scaled. regroup: the output of factor q (groups of D p elements, L
// of them) from the arrangement of from lanes into that of to lanes (1: one
// sequence). scale: the result, times 1/sqrt(n), into the data array.
struct step {
  enum class kind : std::uint8_t { pass, regroup, scale };
  kind what;
  std::uint8_t q;
  arrangement in;
  bool scaled;
  std::uint8_t from, to;
  bool in_place;  // a pass from the array holding the data into itself
};

// The steps are filled in by add alone: a plan is formed on every call, and
// its unused steps are never read (a plan formed while compiling, which
// must have every value set, has them all cleared first).
struct plan {
  int count;
  bool spare = false;  // the first step writes into the spare array (plan_alone)
  step steps[2 * 32 + 1];
  constexpr plan() : count(0) {
    if (std::is_constant_evaluated())
      for (step& s : steps)
        s = step{};
  }
  constexpr void add(const step& s) { steps[count++] = s; }
};

// The width of the rows in lanes that step s of a sequence held alone
// reads (takes) or writes, where they can lie moved onto lines
// (lines_alone): 8 or 4 for the radix passes on groups in lanes (a pass in
// halves: 8 on its straight side, 4 on its packed side), 4 for the side in
// four lanes of the joined radix-4 and radix-2 pass, W for both sides of
// passes joined on W groups side by side, and the lanes side of
// a regrouping between lanes and one sequence; 0 for every other side (a
// radix-4 pass from four lanes reads its first row as four doubles apart).
constexpr idx lined_width(const step& s, const pass_geometry& g, bool forward, bool takes) {
  if (s.what == step::kind::regroup)
    return takes ? (s.to == 1 ? s.from : 0) : (s.from == 1 ? s.to : 0);
  if (s.what != step::kind::pass || g.p > 5)
    return 0;
  switch (s.in) {
    case arrangement::lanes8:
      return 8;
    case arrangement::lanes4:
      return 4;
    case arrangement::lanes8_halves:
      return forward == takes ? 8 : 4;
    case arrangement::one_four_two:
      return forward == takes ? 4 : 0;
    case arrangement::lanes8_joined:
    case arrangement::lanes8_joined3:
      return 8;
    case arrangement::lanes4_joined:
    case arrangement::lanes4_joined3:
      return 4;
    default:
      return 0;
  }
}

constexpr bool takes_scale(const pass_geometry& g) {
  return g.p <= 5;  // the radix passes store their result scaled; the general pass does not
}

// The last pass stores the result scaled where it writes into the data
// array, which it does not read itself, and is a radix pass; else a scale
// step follows.
constexpr void finish(plan& pl, const factor_walk& f, bool forward, bool writes_data) {
  if (writes_data && takes_scale(f.pass[forward ? 0 : f.count - 1]))
    pl.steps[pl.count - 1].scaled = true;
  else
    pl.add({step::kind::scale, 0, arrangement::rows, false, 1, 1, false});
}

// The pass of the first factor has one group (L = 1): its straight and
// packed sides are the same rows, and a radix-2 or radix-4 pass with even
// D can work in place (radix_passes.h).
inline bool works_in_place(const pass_geometry& g) {
  return g.L == 1 && (g.p == 2 || g.p == 4) && g.D % 2 == 0;
}

// Many sequences: one pass a factor. Unblocked, the passes alternate
// between data and scratch from the data on, so the last one writes into
// the data array when their count is even; when it is odd, the pass of the
// first factor (the last forward, the first backward) runs in place in the
// data array where it can, else a scale step ends the plan. In blocks the
// first pass moves the block into the scratch array, and every pass after
// it can store the result back into the data array.
inline plan plan_rows(const factor_walk& f, bool forward, layout where) {
  plan pl;
  pl.count = 0;
  const bool in_place = where == layout::sequences && f.count % 2 == 1 && works_in_place(f.pass[0]);
  for (int t = 0; t < f.count; ++t) {
    const int q = forward ? f.count - 1 - t : t;
    pl.add({step::kind::pass, static_cast<std::uint8_t>(q), arrangement::rows, false, 1, 1,
            in_place && q == 0});
  }
  finish(pl, f, forward,
         where == layout::blocks ? f.count >= 2 : (f.count - (in_place ? 1 : 0)) % 2 == 0);
  return pl;
}

// An odd count of steps would end in the scratch array and need a scale
// step of its own; where the sequence fits a spare array (spare_doubles, on
// the stack of the call), the first of three or more steps writes into it
// instead, and the steps after it alternate between the scratch and the
// data array, the last into the data array.
constexpr idx spare_doubles = 2048;

// A single sequence held alone, with W = 4 or 8 (at most lanes) of its
// groups side by side. Seen as W sequences of length n/W side by side
// (mdim = W), one sequence is already the input of its forward pass with
// D = 1 for groups k = Wk' + g (lane g); and the output of a pass with
// group count L so seen is the input of the next, for every pass whose L is
// a multiple of W. Forward, those passes come first, on eight groups while
// L allows, then on four; then the elements go back to one sequence and
// the passes with fewer groups run along it. Backward, the other way round,
// the last pass leaving the lanes as one sequence again. The passes on
// eight groups keep their packed side in the arrangement of four lanes
// where a pass on four groups meets them, and a radix-4 pass with one group
// (the first factor is a 4) takes the sequence from four lanes, or leaves it
// there: regroupings remain only where a pass of those forms is missing.
// Where the first factor is a 2 and the second a 4 with an even inner
// length of at least 10, their two passes run as one, from four lanes or
// into them. The passes and regroupings alternate between the two arrays, so an even
// count of steps ends in the data array; an odd count, through the spare
// array where the sequence fits it and through_spare allows. Bit q of
// joins joins the passes of factors q and q - 1 into one step where both
// run on the same count of groups side by side (not in halves) and are
// radix passes (joined_passes, real_fft_driver.h); bits q and q - 1 join
// the passes of q, q - 1 and q - 2 so (not bits q + 1 or q - 2 too).
constexpr plan plan_alone(const factor_walk& f, bool forward, idx lanes, bool through_spare = true,
                          std::uint32_t joins = 0) {
  const bool four_lanes = f.count >= 2 && f.pass[0].p == 4;
  const auto width = [&](int q) -> idx {
    const idx L = f.pass[q].L;
    return lanes >= 8 && L % 8 == 0 ? 8 : (L % 4 == 0 ? 4 : 1);
  };
  // The radix-4 pass with two groups and the radix-2 pass as one, which
  // takes the sequence from four lanes (or leaves it there).
  const bool four_two = f.count >= 3 && f.pass[0].p == 2 && f.pass[1].p == 4 &&
                        f.pass[1].D % 2 == 0 && f.pass[1].D >= 10;
  // A pass on eight groups in halves, next to a pass (q - 1) on four lanes.
  const auto halves = [&](int q) {
    return width(q) == 8 && f.pass[q].p <= 5 && q >= 1 &&
           (width(q - 1) == 4 || (four_lanes && q - 1 == 0) || (four_two && q - 1 == 1));
  };
  // The count of passes joined into the step of factor q (0: none): q and
  // q - 1 for bit q, and q - 2 too for bits q and q - 1.
  const auto run = [&](int q) -> int {
    if (q < 1 || q >= f.count || (joins >> q & 1) == 0 || (joins >> (q + 1) & 1) != 0)
      return 0;
    const int c = q >= 2 && (joins >> (q - 1) & 1) != 0 ? 3 : 2;
    if (c == 3 && q >= 3 && (joins >> (q - 2) & 1) != 0)
      return 0;
    for (int r = q - c + 1; r <= q; ++r)
      if (width(r) == 1 || width(r) != width(q) || f.pass[r].p > 5 || halves(r) ||
          (four_lanes && r == 0) || (four_two && r <= 1))
        return 0;
    return c;
  };
  // The factor whose step runs the pass of factor q, or -1 for none.
  const auto top_of = [&](int q) {
    for (int top = q; top <= q + 2; ++top)
      if (run(top) > top - q)
        return top;
    return -1;
  };
  plan pl;
  // The arrangement the data is in: one sequence at first, which is also
  // the input of the first forward pass in lanes.
  idx now = forward ? width(f.count - 1) : 1;
  for (int t = 0; t < f.count; ++t) {
    const int q = forward ? f.count - 1 - t : t;
    if (four_two && q == (forward ? 0 : 1))
      continue;  // run with the pass before it
    if (const int top = top_of(q); top >= 0) {
      // The first of the passes joined (the top forward, the lowest
      // backward) runs the step, the others are in it. They take and leave
      // the arrangement of their groups, as the step before leaves it.
      if (q != (forward ? top : top - run(top) + 1))
        continue;
      const idx w = width(top);
      if (w != now)
        pl.add({step::kind::regroup, static_cast<std::uint8_t>(forward ? q + 1 : q),
                arrangement::rows, false, static_cast<std::uint8_t>(now),
                static_cast<std::uint8_t>(w), false});
      now = w;
      const bool three = run(top) == 3;
      pl.add({step::kind::pass, static_cast<std::uint8_t>(top),
              w == 8 ? (three ? arrangement::lanes8_joined3 : arrangement::lanes8_joined)
                     : (three ? arrangement::lanes4_joined3 : arrangement::lanes4_joined),
              false, 1, 1, false});
      continue;
    }
    const bool fused = four_two && q <= 1;
    const bool from_lanes = (four_lanes && q == 0) || fused;
    const bool in_halves = halves(q);
    const idx w = from_lanes ? 4 : width(q);
    // The arrangements the pass takes and leaves (its packed side is its
    // output forward and its input backward).
    const idx straight = w;
    const idx packed = from_lanes ? 1 : (in_halves ? 4 : w);
    const idx takes = forward ? straight : packed;
    const idx leaves = forward ? packed : straight;
    // Forward, the data is the output of the pass before (one more group
    // count in the list); backward, in the input shape of this pass, which
    // is the output shape of its forward twin.
    if (takes != now)
      pl.add({step::kind::regroup, static_cast<std::uint8_t>(forward ? q + 1 : q),
              arrangement::rows, false, static_cast<std::uint8_t>(now),
              static_cast<std::uint8_t>(takes), false});
    now = leaves;
    const arrangement in = fused        ? arrangement::one_four_two
                           : from_lanes ? arrangement::four_lanes
                           : in_halves  ? arrangement::lanes8_halves
                           : w == 8     ? arrangement::lanes8
                           : w == 4     ? arrangement::lanes4
                                        : arrangement::one;
    pl.add({step::kind::pass, static_cast<std::uint8_t>(fused ? 1 : q), in, false, 1, 1, false});
  }
  pl.spare = through_spare && pl.count % 2 == 1 && pl.count >= 3 &&
             f.pass[0].p * f.pass[0].D <= spare_doubles;
  finish(pl, f, forward, pl.count % 2 == 0 || pl.spare);
  return pl;
}

inline plan plan_of(const factor_walk& f, bool forward, layout where, idx lanes) {
  return where == layout::alone ? plan_alone(f, forward, lanes) : plan_rows(f, forward, where);
}

}  // namespace fft_plan
