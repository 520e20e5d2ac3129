// The block step on one block of 16384 bytes held in cache, side by side with
// the byte-at-a-time rule: random bytes without -r, and text with a CR LF
// line end every 60 bytes with -r, on each path of the step (crcfile takes the
// fastest one that the processor has).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "crcfile/checksum.h"

namespace {

constexpr std::size_t block = 16384;

std::vector<unsigned char> random_block() {
  std::mt19937 gen(1);
  std::vector<unsigned char> data(block);
  for (auto& b : data)
    b = static_cast<unsigned char>(gen());
  return data;
}

std::vector<unsigned char> text_block() {
  std::mt19937 gen(2);
  std::vector<unsigned char> data(block);
  for (std::size_t i = 0; i < block; ++i)
    data[i] = i % 60 == 58 ? 13 : i % 60 == 59 ? 10 : static_cast<unsigned char>('a' + gen() % 26);
  return data;
}

// One block step timed on one path: the text block with -r, the random block
// without. Paths the processor lacks are reported as skipped.
void checksum_block_16384(benchmark::State& state, crcfile::checksum_path path, bool text) {
  if (!crcfile::checksum_path_available(path)) {
    state.SkipWithError("this processor lacks the path");
    return;
  }
  static const auto random = random_block();
  static const auto lines = text_block();
  const std::vector<unsigned char>& data = text ? lines : random;
  std::uint32_t reg = 0;
  std::int64_t count = 0;
  for (auto _ : state) {
    count += static_cast<std::int64_t>(data.size());
    reg = crcfile::checksum_block_on(path, reg, data.data(), data.size(), text, &count);
    benchmark::DoNotOptimize(reg);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

}  // namespace

using crcfile::checksum_path;
BENCHMARK_CAPTURE(checksum_block_16384, affine64, checksum_path::affine64, false);
BENCHMARK_CAPTURE(checksum_block_16384, shuffle32, checksum_path::shuffle32, false);
BENCHMARK_CAPTURE(checksum_block_16384, tables, checksum_path::tables, false);
BENCHMARK_CAPTURE(checksum_block_16384, plain, checksum_path::plain, false);
BENCHMARK_CAPTURE(checksum_block_16384, r_text_affine64, checksum_path::affine64, true);
BENCHMARK_CAPTURE(checksum_block_16384, r_text_shuffle32, checksum_path::shuffle32, true);
BENCHMARK_CAPTURE(checksum_block_16384, r_text_tables, checksum_path::tables, true);
BENCHMARK_CAPTURE(checksum_block_16384, r_text_plain, checksum_path::plain, true);

BENCHMARK_MAIN();
