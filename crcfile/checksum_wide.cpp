#include "crcfile/checksum_wide.h"

#include <array>

#include "crcfile/checksum.h"

// The block step on 32 byte lanes at once with 256-bit byte shuffles (x86-64
// with AVX2).
//
// The block is read as rows of 32 bytes, and column s of the rows (the bytes
// at s, s + 32, s + 64, ...) as a stream of its own, one stream per byte lane
// of a 256-bit register. With M the step on a zero byte (the map of the
// register alone), byte p of an n-byte run enters the final register as
// M^(n-1-p) of its table entry. For p = 32k + s in a run of K rows this is
//     M^(31-s) M^(32(K-1-k)) checksum_table[b],
// so each lane folds its column with M^32 per row (R_s), and the lanes are
// joined at the end by R = sum over s of M^(31-s) R_s.
//
// A step takes 32 rows (shuffle32_step_bytes): lane register r becomes
//     M^1024(r) ^ sum over rows j of M^(32(31-j)) checksum_table[b_j].
// Both terms are linear maps of bytes, and a linear map of a byte is the XOR
// of its values on the two nibbles, each a lookup in a table of 16: a byte
// shuffle looks up 32 lanes at once. Each output byte of each map has its own
// table, held twice so that both 128-bit halves of a register see it.
//
// The register that the run starts from is XORed into the first four bytes:
// folding r over b0..b3 equals folding 0 over (b0^r0)..(b3^r3), as the step
// shifts the register out one byte per byte.

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CRCFILE_WIDE 1
#include <immintrin.h>
#endif

namespace crcfile {
namespace {

#ifdef CRCFILE_WIDE

constexpr int rows = static_cast<int>(shuffle32_step_bytes / 32);

// M^4(x) = the XOR over the bytes x_t of x of M^(3-t) checksum_table[x_t].
constexpr std::array<std::array<std::uint32_t, 256>, 4> make_four_steps() {
  std::array<std::array<std::uint32_t, 256>, 4> t{};
  for (int k = 0; k < 4; ++k)
    for (int b = 0; b < 256; ++b)
      t[k][b] = zero_steps(checksum_table[b], 3 - k);
  return t;
}

constexpr std::array<std::array<std::uint32_t, 256>, 4> four_steps = make_four_steps();

constexpr std::uint32_t zero_steps4(std::uint32_t x) {
  return four_steps[0][x & 0xFF] ^ four_steps[1][(x >> 8) & 0xFF] ^
         four_steps[2][(x >> 16) & 0xFF] ^ four_steps[3][x >> 24];
}

// [nibble][output byte][v]: byte o of map(v << 4 * nibble), v = 0..15 and
// then again for the upper half of the register.
template <int nibbles>
using nibble_tables = std::array<std::array<std::array<std::uint8_t, 32>, 4>, nibbles>;

// The tables of a linear map given by its values on the input bits.
template <int nibbles>
constexpr nibble_tables<nibbles> make_nibble_tables(
    const std::array<std::uint32_t, 4 * nibbles>& image) {
  nibble_tables<nibbles> t{};
  for (int h = 0; h < nibbles; ++h)
    for (int v = 0; v < 16; ++v) {
      std::uint32_t value = 0;
      for (int bit = 0; bit < 4; ++bit)
        if ((v >> bit) & 1)
          value ^= image[4 * h + bit];
      for (int o = 0; o < 4; ++o)
        t[h][o][v] = t[h][o][v + 16] = static_cast<std::uint8_t>(value >> (8 * o));
    }
  return t;
}

// Row j of a step: byte b goes to M^(32(rows-1-j)) checksum_table[b]. Built
// from the last row up, each row's images being M^32 of the next row's.
constexpr std::array<nibble_tables<2>, rows> make_row_tables() {
  std::array<nibble_tables<2>, rows> t{};
  std::array<std::uint32_t, 8> image{};
  for (int bit = 0; bit < 8; ++bit)
    image[bit] = checksum_table[1u << bit];
  for (int j = rows - 1; j >= 0; --j) {
    t[j] = make_nibble_tables<2>(image);
    for (std::uint32_t& v : image)
      v = zero_steps(v, 32);
  }
  return t;
}

// The lane register across a step, M^1024, as a map of each of its bytes.
constexpr std::array<nibble_tables<2>, 4> make_carry_tables() {
  std::array<nibble_tables<2>, 4> t{};
  for (int plane = 0; plane < 4; ++plane) {
    std::array<std::uint32_t, 8> image{};
    for (int bit = 0; bit < 8; ++bit)
      image[bit] = zero_steps(std::uint32_t{1} << (8 * plane + bit), 32 * rows);
    t[plane] = make_nibble_tables<2>(image);
  }
  return t;
}

alignas(32) constexpr std::array<nibble_tables<2>, rows> row_table = make_row_tables();
alignas(32) constexpr std::array<nibble_tables<2>, 4> carry_table = make_carry_tables();

struct lanes {
  __m256i byte0, byte1, byte2, byte3;  // byte o of the register of each lane
};

__attribute__((target("avx2"))) inline __m256i table(const std::array<std::uint8_t, 32>& t) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(t.data()));
}

__attribute__((target("avx2"))) inline __m256i look_up(const nibble_tables<2>& t, int o, __m256i lo,
                                                       __m256i hi) {
  return _mm256_xor_si256(_mm256_shuffle_epi8(table(t[0][o]), lo),
                          _mm256_shuffle_epi8(table(t[1][o]), hi));
}

// acc ^= map(x) in every lane, for the byte map with tables t.
__attribute__((target("avx2"))) inline void add_map(lanes& acc, const nibble_tables<2>& t,
                                                    __m256i x) {
  const __m256i low = _mm256_set1_epi8(0x0F);
  __m256i lo = _mm256_and_si256(x, low);
  __m256i hi = _mm256_and_si256(_mm256_srli_epi16(x, 4), low);
  acc.byte0 = _mm256_xor_si256(acc.byte0, look_up(t, 0, lo, hi));
  acc.byte1 = _mm256_xor_si256(acc.byte1, look_up(t, 1, lo, hi));
  acc.byte2 = _mm256_xor_si256(acc.byte2, look_up(t, 2, lo, hi));
  acc.byte3 = _mm256_xor_si256(acc.byte3, look_up(t, 3, lo, hi));
}

__attribute__((target("avx2"))) std::uint32_t fold_rows(std::uint32_t reg, const unsigned char* p,
                                                        std::size_t steps) {
  const __m256i zero = _mm256_setzero_si256();
  lanes lane = {zero, zero, zero, zero};
  __m256i start = _mm256_setr_epi32(static_cast<int>(reg), 0, 0, 0, 0, 0, 0, 0);
  for (std::size_t step = 0; step < steps; ++step, p += shuffle32_step_bytes) {
    lanes next = {zero, zero, zero, zero};
    add_map(next, carry_table[0], lane.byte0);
    add_map(next, carry_table[1], lane.byte1);
    add_map(next, carry_table[2], lane.byte2);
    add_map(next, carry_table[3], lane.byte3);
    add_map(next, row_table[0],
            _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), start));
#pragma GCC unroll 2
    for (int j = 1; j < rows; ++j)
      add_map(next, row_table[j], _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * j)));
    start = zero;
    lane = next;
  }
  alignas(32) std::uint8_t plane[4][32];
  _mm256_store_si256(reinterpret_cast<__m256i*>(plane[0]), lane.byte0);
  _mm256_store_si256(reinterpret_cast<__m256i*>(plane[1]), lane.byte1);
  _mm256_store_si256(reinterpret_cast<__m256i*>(plane[2]), lane.byte2);
  _mm256_store_si256(reinterpret_cast<__m256i*>(plane[3]), lane.byte3);
  // Join the lanes, R = sum of M^(31-s) R_s, as four chains of lanes s = c
  // mod 4 (Horner's rule with M^4), then R = M^3 C0 ^ M^2 C1 ^ M C2 ^ C3.
  std::uint32_t chain[4] = {0, 0, 0, 0};
  for (int s = 0; s < 32; s += 4)
    for (int c = 0; c < 4; ++c) {
      int l = s + c;
      std::uint32_t r = plane[0][l] | plane[1][l] << 8 | plane[2][l] << 16 |
                        static_cast<std::uint32_t>(plane[3][l]) << 24;
      chain[c] = zero_steps4(chain[c]) ^ r;
    }
  return zero_step(zero_step(zero_step(chain[0]) ^ chain[1]) ^ chain[2]) ^ chain[3];
}

// Copies 32 bytes at once and keeps the copy up to the first carriage return
// among them, if any; the scan goes on after that carriage return.
__attribute__((target("avx2"))) std::size_t gather_rows(const unsigned char* in, std::size_t n,
                                                        std::size_t& i, unsigned char* out,
                                                        std::size_t held, std::size_t limit) {
  const __m256i cr = _mm256_set1_epi8(13);
  while (i + 32 <= n && held < limit) {
    __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + held), x);
    unsigned found = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, cr)));
    if (found == 0) {
      held += 32;
      i += 32;
    } else {
      unsigned k = static_cast<unsigned>(__builtin_ctz(found));
      held += k;
      i += k + 1;
    }
  }
  return held;
}

#endif

}  // namespace

bool shuffle32_available() {
#ifdef CRCFILE_WIDE
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
#else
  return false;
#endif
}

std::uint32_t fold_shuffle32(std::uint32_t reg, [[maybe_unused]] const unsigned char* p,
                             [[maybe_unused]] std::size_t steps) {
#ifdef CRCFILE_WIDE
  reg = fold_rows(reg, p, steps);
#endif
  return reg;
}

std::size_t gather_shuffle32([[maybe_unused]] const unsigned char* in,
                             [[maybe_unused]] std::size_t n, [[maybe_unused]] std::size_t& i,
                             [[maybe_unused]] unsigned char* out, std::size_t held,
                             [[maybe_unused]] std::size_t limit) {
#ifdef CRCFILE_WIDE
  held = gather_rows(in, n, i, out, held, limit);
#endif
  return held;
}

}  // namespace crcfile
