// The vector paths of the block step, used by checksum_block for long runs
// where the processor has them (x86-64; elsewhere none is available and the
// functions are never called):
//  * shuffle32 (checksum_wide.cpp): 32 byte lanes, each byte map looked up
//    by nibbles with 256-bit byte shuffles (AVX2);
//  * affine64 (checksum_affine.cpp): 64 byte lanes, each byte map applied as
//    8-by-8 bit matrices by GF(2) affine instructions (AVX-512BW, VBMI2 and
//    GFNI).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "crcfile/checksum.h"

namespace crcfile {

// The step on a zero byte, M(r) = (r >> 8) ^ checksum_table[r & 0xFF]: the
// map of the register alone, linear over GF(2).
constexpr std::uint32_t zero_step(std::uint32_t r) {
  return (r >> 8) ^ checksum_table[r & 0xFF];
}

// M^n(r).
constexpr std::uint32_t zero_steps(std::uint32_t r, int n) {
  for (int k = 0; k < n; ++k)
    r = zero_step(r);
  return r;
}

// The map M^n on registers as four tables, [j][b] = M^n(b << 8j): M^n is
// linear, so its value is the XOR of its values on the four bytes.
using shift_tables = std::array<std::array<std::uint32_t, 256>, 4>;

constexpr shift_tables make_shift(int n) {
  std::array<std::uint32_t, 32> image{};
  for (int bit = 0; bit < 32; ++bit)
    image[bit] = zero_steps(std::uint32_t{1} << bit, n);
  shift_tables shifts{};
  for (int j = 0; j < 4; ++j)
    for (int b = 0; b < 256; ++b)
      for (int bit = 0; bit < 8; ++bit)
        if ((b >> bit) & 1)
          shifts[j][b] ^= image[8 * j + bit];
  return shifts;
}

constexpr std::uint32_t apply_shift(const shift_tables& m, std::uint32_t r) {
  return m[0][r & 0xFF] ^ m[1][(r >> 8) & 0xFF] ^ m[2][(r >> 16) & 0xFF] ^ m[3][r >> 24];
}

bool shuffle32_available();

// fold_shuffle32 takes its input in steps of this many bytes.
constexpr std::size_t shuffle32_step_bytes = 1024;

// Folds steps * shuffle32_step_bytes bytes from p into reg (steps >= 1).
std::uint32_t fold_shuffle32(std::uint32_t reg, const unsigned char* p, std::size_t steps);

// Copies bytes from in[i] on to out[held] on, leaving out carriage returns,
// 32 bytes at a time while 32 remain and held < limit; moves i on and gives the
// new held. out needs room for limit + 32 bytes.
std::size_t gather_shuffle32(const unsigned char* in, std::size_t n, std::size_t& i,
                             unsigned char* out, std::size_t held, std::size_t limit);

bool affine64_available();

// fold_affine64 takes its input in rows of this many bytes, and joins its
// lanes after at most affine_max_rows rows.
constexpr std::size_t affine_row_bytes = 64;
constexpr std::size_t affine_max_rows = 256;

// Folds rows * affine_row_bytes bytes from p into reg (rows >= 1).
std::uint32_t fold_affine64(std::uint32_t reg, const unsigned char* p, std::size_t rows);

// As gather_shuffle32, 64 bytes at a time; out needs room for limit + 64.
std::size_t gather_affine64(const unsigned char* in, std::size_t n, std::size_t& i,
                            unsigned char* out, std::size_t held, std::size_t limit);

}  // namespace crcfile
