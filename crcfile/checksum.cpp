#include "crcfile/checksum.h"

#include "crcfile/checksum_wide.h"

#include <bit>
#include <cstring>

namespace crcfile {
namespace {

// The step is linear over GF(2): with M(r) = (r >> 8) ^ checksum_table[r & 0xFF],
//     step(r, b) = M(r) ^ checksum_table[b].
// So folding a run of bytes is the XOR of independent contributions, and a
// register carried across n further bytes becomes M^n applied to it. The
// table path rests on two consequences:
//  * slicing: slice[k][b] = M^k(checksum_table[b]) is what byte b contributes
//    when k bytes follow it, so sixteen bytes fold with sixteen lookups and
//    no chain from one byte to the next;
//  * streams: fold(r, A B) = M^|B|(fold(r, A)) ^ fold(0, B), so a long run
//    splits into parts folded side by side from zero and joined at the end by
//    the linear map M^|B|, applied bytewise through four tables.
// On the vector paths (checksum_wide.h), the whole rows or steps of a long
// run go to the vector code first, which uses the same two facts with 32 or
// 64 streams at once; what is left takes the table path.

using table_set = std::array<std::array<std::uint32_t, 256>, 16>;

constexpr table_set make_slices() {
  table_set slices{};
  slices[0] = checksum_table;
  for (int k = 1; k < 16; ++k)
    for (int b = 0; b < 256; ++b)
      slices[k][b] = zero_step(slices[k - 1][b]);
  return slices;
}

alignas(64) constexpr table_set slice = make_slices();

// A long run is folded as four streams side by side, each of one of the
// lengths below, longest first; shift[level] carries a register across the
// length of one stream.
constexpr std::size_t stream_count = 4;
constexpr std::array<std::size_t, 3> stream_bytes = {1024, 256, 64};

alignas(64) constexpr std::array<shift_tables, 3> shift = {
    make_shift(stream_bytes[0]), make_shift(stream_bytes[1]), make_shift(stream_bytes[2])};

inline std::uint32_t load32(const unsigned char* p) {
  std::uint32_t w;
  std::memcpy(&w, p, 4);
  if constexpr (std::endian::native == std::endian::big)
    w = __builtin_bswap32(w);
  return w;
}

// Sixteen bytes folded at once into the register reg: byte i contributes
// slice[15 - i] of itself, and the register's four bytes enter with the first
// four bytes. The first eight bytes are taken from two words, the last eight
// one by one, which spreads the work over the load and arithmetic units.
inline std::uint32_t fold16(std::uint32_t reg, const unsigned char* p) {
  std::uint32_t a = load32(p) ^ reg;
  std::uint32_t b = load32(p + 4);
  return slice[15][a & 0xFF] ^ slice[14][(a >> 8) & 0xFF] ^ slice[13][(a >> 16) & 0xFF] ^
         slice[12][a >> 24] ^ slice[11][b & 0xFF] ^ slice[10][(b >> 8) & 0xFF] ^
         slice[9][(b >> 16) & 0xFF] ^ slice[8][b >> 24] ^ slice[7][p[8]] ^ slice[6][p[9]] ^
         slice[5][p[10]] ^ slice[4][p[11]] ^ slice[3][p[12]] ^ slice[2][p[13]] ^ slice[1][p[14]] ^
         slice[0][p[15]];
}

std::uint32_t fold_bytes(std::uint32_t reg, const unsigned char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    reg = (reg >> 8) ^ checksum_table[(reg ^ p[i]) & 0xFF];
  return reg;
}

// Folds the whole groups of four streams of stream_bytes[level] at the start
// of the run, moving p and n past them. The stream length is a constant here
// so that the four streams are addressed from one pointer.
template <std::size_t level>
std::uint32_t fold_groups(std::uint32_t reg, const unsigned char*& p, std::size_t& n) {
  constexpr std::size_t len = stream_bytes[level];
  for (; n >= stream_count * len; p += stream_count * len, n -= stream_count * len) {
    const unsigned char* q = p;
    std::uint32_t r0 = reg, r1 = 0, r2 = 0, r3 = 0;
    for (std::size_t i = 0; i < len; i += 16, q += 16) {
      r0 = fold16(r0, q);
      r1 = fold16(r1, q + len);
      r2 = fold16(r2, q + 2 * len);
      r3 = fold16(r3, q + 3 * len);
    }
    const shift_tables& m = shift[level];
    reg = apply_shift(m, apply_shift(m, apply_shift(m, r0) ^ r1) ^ r2) ^ r3;
  }
  return reg;
}

// Below this many bytes the affine path's join of its lanes would cost more
// than the table path's folding of them.
constexpr std::size_t affine_min_bytes = 512;

// Folds a run in which every byte counts on the given path (not plain).
std::uint32_t fold_run(std::uint32_t reg, const unsigned char* p, std::size_t n,
                       checksum_path path) {
  if (path == checksum_path::affine64 && n >= affine_min_bytes) {
    std::size_t rows = n / affine_row_bytes;
    reg = fold_affine64(reg, p, rows);
    p += rows * affine_row_bytes;
    n -= rows * affine_row_bytes;
  }
  if (path == checksum_path::shuffle32 && n >= shuffle32_step_bytes) {
    std::size_t steps = n / shuffle32_step_bytes;
    reg = fold_shuffle32(reg, p, steps);
    p += steps * shuffle32_step_bytes;
    n -= steps * shuffle32_step_bytes;
  }
  reg = fold_groups<0>(reg, p, n);
  reg = fold_groups<1>(reg, p, n);
  reg = fold_groups<2>(reg, p, n);
  for (; n >= 16; p += 16, n -= 16)
    reg = fold16(reg, p);
  return fold_bytes(reg, p, n);
}

// The position of the first carriage return among the eight bytes of w, or 8
// when there is none. x has a zero byte where w holds 13, and (x - 1s) & ~x
// & 0x80s has its lowest set bit in the lowest zero byte of x (bits above it
// may be set falsely by the borrow, never bits below).
inline unsigned first_cr(std::uint64_t w) {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  std::uint64_t x = w ^ (13 * ones);
  return static_cast<unsigned>(std::countr_zero((x - ones) & ~x & (0x80 * ones))) >> 3;
}

// Copies bytes from in[i] on to out[held] on, leaving out carriage returns,
// sixteen bytes at a time while sixteen remain and held < limit: the copy is
// kept up to the first carriage return among them, and the scan goes on after
// it. Moves i on and gives the new held; out needs room for limit + 16.
std::size_t gather_words(const unsigned char* in, std::size_t n, std::size_t& i, unsigned char* out,
                         std::size_t held, std::size_t limit) {
  while (i + 16 <= n && held < limit) {
    std::uint64_t w, v;
    std::memcpy(&w, in + i, 8);
    std::memcpy(&v, in + i + 8, 8);
    std::memcpy(out + held, &w, 8);
    std::memcpy(out + held + 8, &v, 8);
    unsigned kw = first_cr(w), kv = first_cr(v);
    if (kw + kv == 16) {
      held += 16;
      i += 16;
    } else {
      std::size_t k = kw < 8 ? kw : 8 + kv;
      held += k;
      i += k + 1;
    }
  }
  return held;
}

// Copies the bytes other than carriage returns from in[i] on to out[held] on,
// by whole vectors on the vector paths (out needs room for limit + 64).
std::size_t gather(const unsigned char* in, std::size_t n, std::size_t& i, unsigned char* out,
                   std::size_t held, std::size_t limit, checksum_path path) {
  switch (path) {
    case checksum_path::affine64:
      return gather_affine64(in, n, i, out, held, limit);
    case checksum_path::shuffle32:
      return gather_shuffle32(in, n, i, out, held, limit);
    default:
      return gather_words(in, n, i, out, held, limit);
  }
}

// The bytes that count under -r are gathered into this many bytes at a time
// and folded each time the gathering buffer fills.
constexpr std::size_t kept_bytes = 16384;

std::uint32_t block_step(std::uint32_t reg, const unsigned char* block, std::size_t length,
                         bool skip_cr, std::int64_t* byte_count, checksum_path path) {
  if (!skip_cr)
    return fold_run(reg, block, length, path);

  unsigned char kept[kept_bytes + 64];
  std::size_t held = 0, folded = 0, i = 0;
  for (;;) {
    held = gather(block, length, i, kept, held, kept_bytes, path);
    if (held < kept_bytes)
      break;
    reg = fold_run(reg, kept, kept_bytes, path);
    folded += kept_bytes;
    held -= kept_bytes;
    std::memmove(kept, kept + kept_bytes, held);
  }
  for (; i < length; ++i) {
    kept[held] = block[i];
    held += block[i] != 13;
  }
  *byte_count -= static_cast<std::int64_t>(length - (folded + held));
  return fold_run(reg, kept, held, path);
}

}  // namespace

bool checksum_path_available(checksum_path path) {
  switch (path) {
    case checksum_path::affine64:
      return affine64_available();
    case checksum_path::shuffle32:
      return shuffle32_available();
    default:
      return true;
  }
}

checksum_path fastest_checksum_path() {
  static const checksum_path fastest = affine64_available()    ? checksum_path::affine64
                                       : shuffle32_available() ? checksum_path::shuffle32
                                                               : checksum_path::tables;
  return fastest;
}

std::uint32_t checksum_block_on(checksum_path path, std::uint32_t reg, const unsigned char* block,
                                std::size_t length, bool skip_cr, std::int64_t* byte_count) {
  if (path == checksum_path::plain)
    return checksum_block_plain(reg, block, length, skip_cr, byte_count);
  return block_step(reg, block, length, skip_cr, byte_count, path);
}

std::uint32_t checksum_block(std::uint32_t reg, const unsigned char* block, std::size_t length,
                             bool skip_cr, std::int64_t* byte_count) {
  return block_step(reg, block, length, skip_cr, byte_count, fastest_checksum_path());
}

std::uint32_t checksum_block_plain(std::uint32_t reg, const unsigned char* block,
                                   std::size_t length, bool skip_cr, std::int64_t* byte_count) {
  for (std::size_t i = 0; i < length; ++i) {
    unsigned char b = block[i];
    if (skip_cr && b == 13) {
      --*byte_count;
      continue;
    }
    reg = (reg >> 8) ^ checksum_table[(reg ^ b) & 0xFF];
  }
  return reg;
}

}  // namespace crcfile
