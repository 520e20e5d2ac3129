// The checksum step on 32 byte lanes at once, where the processor has 256-bit
// byte shuffles (x86-64 with AVX2). Used by checksum_block for long runs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crcfile {

// fold_wide takes its input in steps of this many bytes.
constexpr std::size_t wide_step_bytes = 1024;

// Whether this processor runs fold_wide.
bool wide_path_available();

// Folds steps * wide_step_bytes bytes from p into reg (steps >= 1); only
// where wide_path_available().
std::uint32_t fold_wide(std::uint32_t reg, const unsigned char* p, std::size_t steps);

// Copies bytes from in[i] on to out[held] on, leaving out carriage returns,
// 32 bytes at a time while 32 remain and held < limit; moves i on and gives the
// new held. out needs room for limit + 32 bytes. Only where
// wide_path_available().
std::size_t gather_wide(const unsigned char* in, std::size_t n, std::size_t& i, unsigned char* out,
                        std::size_t held, std::size_t limit);

}  // namespace crcfile
