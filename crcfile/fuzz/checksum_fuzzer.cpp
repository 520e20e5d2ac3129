// Every path of the block step that the processor has against the
// byte-at-a-time rule on arbitrary bytes, arbitrary split points and -r.
//
// Input: a flag byte (bit 0: -r; bit 1: repeat the bytes out to a long run
// of 1024 to 8192 + 63 bytes, chosen by the upper bits, so that short inputs
// also reach the wide path), four bytes of start register, then the bytes.
// The pieces' lengths come from a generator seeded by the start register.
#include <cstdint>
#include <cstring>
#include <vector>

#include "crcfile/checksum.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5)
    return 0;
  const unsigned flags = data[0];
  const bool skip_cr = (flags & 1) != 0;
  std::uint32_t start;
  std::memcpy(&start, data + 1, 4);
  std::vector<unsigned char> bytes(data + 5, data + size);
  if ((flags & 2) && !bytes.empty()) {
    std::size_t want = 1024 * (1 + (flags >> 5)) + ((flags >> 2) & 7) * 9;
    for (std::size_t i = 0; bytes.size() < want; ++i)
      bytes.push_back(bytes[i]);
  }
  const std::size_t n = bytes.size();

  std::int64_t plain_count = static_cast<std::int64_t>(n);
  const std::uint32_t plain =
      crcfile::checksum_block_plain(start, bytes.data(), n, skip_cr, &plain_count);

  using crcfile::checksum_path;
  for (checksum_path path :
       {checksum_path::tables, checksum_path::shuffle32, checksum_path::affine64}) {
    if (!crcfile::checksum_path_available(path))
      continue;
    std::uint32_t x = start | 1;
    std::uint32_t reg = start;
    std::int64_t count = static_cast<std::int64_t>(n);
    for (std::size_t at = 0; at < n;) {
      x = x * 1664525u + 1013904223u;
      std::size_t left = n - at;
      std::size_t piece = (x >> 30) == 0 ? left : 1 + (x >> 8) % left;
      reg = crcfile::checksum_block_on(path, reg, bytes.data() + at, piece, skip_cr, &count);
      at += piece;
    }
    if (reg != plain || count != plain_count)
      __builtin_trap();
  }
  return 0;
}
