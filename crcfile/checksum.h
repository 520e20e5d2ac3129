// The checksum register, its table and the block step.
//
// A table-driven 32-bit cyclic check over the bit-reversed polynomial
// 0xEDB88320, with a register that starts at zero and no final inversion.
// The table is built with a sign-propagating shift, so its entries (and every
// checksum) differ from those of the common CRC-32 table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace crcfile {

// Entry i: i shifted right eight times as a signed 32-bit value (the top bit
// copied into the vacated place), XORed with 0xEDB88320 after each shift that
// drops a 1. Linear over XOR: entry (i ^ j) == entry i ^ entry j.
constexpr std::array<std::uint32_t, 256> make_checksum_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::int32_t work = static_cast<std::int32_t>(i);
    for (int bit = 0; bit < 8; ++bit) {
      bool low = (work & 1) != 0;
      work >>= 1;  // arithmetic: the sign bit is copied
      if (low)
        work ^= static_cast<std::int32_t>(0xEDB88320u);
    }
    table[i] = static_cast<std::uint32_t>(work);
  }
  return table;
}

inline constexpr std::array<std::uint32_t, 256> checksum_table = make_checksum_table();

// Folds `length` bytes of `block` into the register `reg` and returns the new
// register. Each byte b, taken as 0..255, does
//     reg = (reg >> 8) ^ checksum_table[(reg ^ b) & 0xFF]      (logical shift).
// With skip_cr every carriage return (13) is left out of the register and
// lowers *byte_count by one; without it *byte_count is not touched.
// length 0 leaves everything unchanged. Allocates nothing. Takes the fastest
// path that the processor has (fastest_checksum_path()).
std::uint32_t checksum_block(std::uint32_t reg, const unsigned char* block, std::size_t length,
                             bool skip_cr, std::int64_t* byte_count);

// The same step taken one byte at a time, exactly as the rule above reads:
// the reference that the fast paths are held to.
std::uint32_t checksum_block_plain(std::uint32_t reg, const unsigned char* block,
                                   std::size_t length, bool skip_cr, std::int64_t* byte_count);

// The ways of taking the step. Every path gives the same register and count
// for every input; each faster path hands what it leaves over (a short run,
// the tail of a block) to the table path.
enum class checksum_path {
  plain,      // checksum_block_plain
  tables,     // sixteen bytes per round of lookups, four streams side by side
  shuffle32,  // 32 byte lanes, 256-bit byte shuffles (x86-64 with AVX2)
  affine64,   // 64 byte lanes, GF(2) affine maps (x86-64 with AVX-512BW, VBMI2, GFNI)
};

// Whether this processor (and this build) can take the path; plain and
// tables always can.
bool checksum_path_available(checksum_path path);

// The path that checksum_block takes: the fastest available one.
checksum_path fastest_checksum_path();

// checksum_block on the given path, which must be available.
std::uint32_t checksum_block_on(checksum_path path, std::uint32_t reg, const unsigned char* block,
                                std::size_t length, bool skip_cr, std::int64_t* byte_count);

}  // namespace crcfile
