#include "crcfile/checksum_wide.h"

#include <array>
#include <bit>

#include "crcfile/checksum.h"

// The block step on 64 byte lanes at once with GF(2) affine byte maps
// (x86-64 with AVX-512BW, VBMI2 and GFNI).
//
// The register is linear over GF(2) in the bytes folded into it. With M the
// step on a zero byte, byte p of an n-byte run folded from zero enters the
// final register as M^(n-1-p)(checksum_table[b]), and the table itself is a
// linear map of b (entry (i ^ j) == entry i ^ entry j). So each byte's
// contribution is a linear map from 8 bits to 32 bits, that is four 8-by-8
// bit matrices, one per byte of the register; and one affine instruction
// applies such a matrix to all 64 bytes of a vector. (The carriage returns of
// -r are no part of this: they are dropped before the fold, so the bytes
// that are folded are exactly the bytes that count.)
//
// A run of R rows of 64 bytes is read with column s (bytes s, s + 64, ...) in
// lane s. For p = 64j + s,
//     M^(n-1-p) = M^(63-s) M^(64(R-1-j)),
// so lane s sums the images of its bytes under A_e = M^(64e) checksum_table,
// e = R-1-j the number of rows after the byte's own, and no lane register is
// ever carried from one row to the next: each row is four affine maps XORed
// into four accumulators, byte o of every lane register in accumulator o.
// The lanes are joined at the end by R = sum over s of M^(63-s) R_s, halving
// the lanes three times (R_s' = M^32 R_s ^ R_(s+32), then M^16, then M^8) and
// joining the last eight by Horner's rule with M.
//
// The register that the run starts from is XORed into the first four bytes:
// folding r over b0..b3 equals folding 0 over (b0^r0)..(b3^r3), as the step
// shifts the register out one byte per byte.

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CRCFILE_AFFINE 1
#include <immintrin.h>
#endif

namespace crcfile {
namespace {

#ifdef CRCFILE_AFFINE

#define CRCFILE_AFFINE_TARGET \
  __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi2,gfni")))

constexpr int max_rows = static_cast<int>(affine_max_rows);

// The affine instruction's matrix for a linear map of bytes, given the
// images of its eight input bits as the bytes of w (image of bit k in byte
// k): output bit i is the parity of the input ANDed with byte 7 - i of the
// matrix, whose bit k is bit i of the image of bit k. So the matrix is w with
// its 8-by-8 bits transposed (three exchanges of blocks across the diagonal)
// and its bytes reversed.
constexpr std::uint64_t byte_matrix(std::uint64_t w) {
  std::uint64_t t = (w ^ (w >> 7)) & 0x00AA00AA00AA00AAu;
  w ^= t ^ (t << 7);
  t = (w ^ (w >> 14)) & 0x0000CCCC0000CCCCu;
  w ^= t ^ (t << 14);
  t = (w ^ (w >> 28)) & 0x00000000F0F0F0F0u;
  w ^= t ^ (t << 28);
  return __builtin_bswap64(w);
}

// The four matrices (one per output byte) of a map of bytes into registers,
// given the images of the eight input bits.
constexpr std::array<std::uint64_t, 4> register_matrices(
    const std::array<std::uint32_t, 8>& image) {
  std::array<std::uint64_t, 4> matrices{};
  for (int o = 0; o < 4; ++o) {
    std::uint64_t w = 0;
    for (int bit = 0; bit < 8; ++bit)
      w |= static_cast<std::uint64_t>((image[bit] >> (8 * o)) & 0xFF) << (8 * bit);
    matrices[o] = byte_matrix(w);
  }
  return matrices;
}

// [e][o]: byte o of A_e(b) = M^(64e)(checksum_table[b]).
constexpr std::array<std::array<std::uint64_t, 4>, max_rows> make_row_matrices() {
  constexpr shift_tables row_shift = make_shift(64);
  std::array<std::array<std::uint64_t, 4>, max_rows> matrices{};
  std::array<std::uint32_t, 8> image{};
  for (int bit = 0; bit < 8; ++bit)
    image[bit] = checksum_table[1u << bit];
  for (int e = 0; e < max_rows; ++e) {
    matrices[e] = register_matrices(image);
    for (std::uint32_t& v : image)
      v = apply_shift(row_shift, v);
  }
  return matrices;
}

// [q][o]: byte o of M^n(b << 8q), the map M^n from byte q of a register.
constexpr std::array<std::array<std::uint64_t, 4>, 4> make_shift_matrices(int n) {
  std::array<std::array<std::uint64_t, 4>, 4> matrices{};
  for (int q = 0; q < 4; ++q) {
    std::array<std::uint32_t, 8> image{};
    for (int bit = 0; bit < 8; ++bit)
      image[bit] = zero_steps(std::uint32_t{1} << (8 * q + bit), n);
    matrices[q] = register_matrices(image);
  }
  return matrices;
}

alignas(64) constexpr auto row_matrix = make_row_matrices();
alignas(64) constexpr std::array<std::array<std::array<std::uint64_t, 4>, 4>, 3> join_matrix = {
    make_shift_matrices(32), make_shift_matrices(16), make_shift_matrices(8)};

// Keeps a broadcast matrix in a register rather than let the compiler fold
// the broadcast into the affine instruction: clang 14 encodes the short
// displacement of such a folded operand unscaled, where the processor scales
// it by eight, and so reads the wrong matrix.
CRCFILE_AFFINE_TARGET inline void in_register(__m512i& v) {
  __asm__("" : "+v"(v));
}

CRCFILE_AFFINE_TARGET inline __m512i map512(__m512i x, std::uint64_t matrix) {
  __m512i m = _mm512_set1_epi64(static_cast<long long>(matrix));
  in_register(m);
  return _mm512_gf2p8affine_epi64_epi8(x, m, 0);
}

// R_s' = M^n R_s ^ R_(s+n) for the lanes s < n of the four planes (m the
// matrices of M^n, n a multiple of eight): the upper lanes are moved down by
// n / 8 qwords. Lanes from n on are left meaningless. (Here and below the
// zero-masking forms of permutes and extracts keep clear of GCC 12's false
// warning on the undefined values in the plain forms.)
CRCFILE_AFFINE_TARGET inline void halve(__m512i (&plane)[4], int n,
                                        const std::array<std::array<std::uint64_t, 4>, 4>& m) {
  const __m512i down =
      _mm512_add_epi64(_mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7), _mm512_set1_epi64(n / 8));
  __m512i out[4];
  for (int o = 0; o < 4; ++o) {
    __m512i y = _mm512_ternarylogic_epi64(map512(plane[0], m[0][o]), map512(plane[1], m[1][o]),
                                          map512(plane[2], m[2][o]), 0x96);
    out[o] = _mm512_ternarylogic_epi64(y, map512(plane[3], m[3][o]),
                                       _mm512_maskz_permutexvar_epi64(0xFF, down, plane[o]), 0x96);
  }
  for (int o = 0; o < 4; ++o)
    plane[o] = out[o];
}

// rows (1 to max_rows) rows of 64 bytes from p folded into reg.
CRCFILE_AFFINE_TARGET std::uint32_t fold_rows(std::uint32_t reg, const unsigned char* p, int rows) {
  __m512i acc[4];
  {
    __m512i x =
        _mm512_xor_si512(_mm512_loadu_si512(p), _mm512_maskz_set1_epi32(1, static_cast<int>(reg)));
    const std::array<std::uint64_t, 4>& m = row_matrix[rows - 1];
    for (int o = 0; o < 4; ++o)
      acc[o] = map512(x, m[o]);
  }
  int j = 1;
  for (; j + 2 <= rows; j += 2) {
    __m512i x = _mm512_loadu_si512(p + 64 * j);
    __m512i y = _mm512_loadu_si512(p + 64 * j + 64);
    const std::array<std::uint64_t, 4>& mx = row_matrix[rows - 1 - j];
    const std::array<std::uint64_t, 4>& my = row_matrix[rows - 2 - j];
    for (int o = 0; o < 4; ++o)
      acc[o] = _mm512_ternarylogic_epi64(acc[o], map512(x, mx[o]), map512(y, my[o]), 0x96);
  }
  if (j < rows) {
    __m512i x = _mm512_loadu_si512(p + 64 * j);
    for (int o = 0; o < 4; ++o)
      acc[o] = _mm512_xor_si512(acc[o], map512(x, row_matrix[0][o]));
  }

  halve(acc, 32, join_matrix[0]);
  halve(acc, 16, join_matrix[1]);
  halve(acc, 8, join_matrix[2]);
  // The last eight lanes as registers: byte o of lane s is byte s of plane o.
  __m128i lane8[4];
  for (int o = 0; o < 4; ++o)
    lane8[o] = _mm512_maskz_extracti32x4_epi32(0xF, acc[o], 0);
  __m128i low = _mm_unpacklo_epi8(lane8[0], lane8[1]);
  __m128i high = _mm_unpacklo_epi8(lane8[2], lane8[3]);
  alignas(16) std::uint32_t lane[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(lane), _mm_unpacklo_epi16(low, high));
  _mm_store_si128(reinterpret_cast<__m128i*>(lane + 4), _mm_unpackhi_epi16(low, high));
  std::uint32_t r = lane[0];
  for (int s = 1; s < 8; ++s)
    r = zero_step(r) ^ lane[s];
  return r;
}

// Bytes other than carriage returns, 64 at a time, packed together by the
// compress instruction.
CRCFILE_AFFINE_TARGET std::size_t gather_rows(const unsigned char* in, std::size_t n,
                                              std::size_t& i, unsigned char* out, std::size_t held,
                                              std::size_t limit) {
  const __m512i cr = _mm512_set1_epi8(13);
  for (; i + 64 <= n && held < limit; i += 64) {
    __m512i x = _mm512_loadu_si512(in + i);
    __mmask64 keep = _mm512_cmpneq_epi8_mask(x, cr);
    _mm512_storeu_si512(out + held, _mm512_maskz_compress_epi8(keep, x));
    held += static_cast<std::size_t>(std::popcount(static_cast<std::uint64_t>(keep)));
  }
  return held;
}

#endif

}  // namespace

bool affine64_available() {
#ifdef CRCFILE_AFFINE
  static const bool available =
      __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
      __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
      __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("gfni");
  return available;
#else
  return false;
#endif
}

std::uint32_t fold_affine64(std::uint32_t reg, [[maybe_unused]] const unsigned char* p,
                            [[maybe_unused]] std::size_t rows) {
#ifdef CRCFILE_AFFINE
  for (; rows > 0; p += 64 * affine_max_rows) {
    std::size_t now = rows < affine_max_rows ? rows : affine_max_rows;
    reg = fold_rows(reg, p, static_cast<int>(now));
    rows -= now;
  }
#endif
  return reg;
}

std::size_t gather_affine64([[maybe_unused]] const unsigned char* in,
                            [[maybe_unused]] std::size_t n, [[maybe_unused]] std::size_t& i,
                            [[maybe_unused]] unsigned char* out, std::size_t held,
                            [[maybe_unused]] std::size_t limit) {
#ifdef CRCFILE_AFFINE
  held = gather_rows(in, n, i, out, held, limit);
#endif
  return held;
}

}  // namespace crcfile
