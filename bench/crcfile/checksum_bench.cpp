// The block step on one block of 16384 bytes held in cache, side by side with
// the byte-at-a-time rule: random bytes without -r, and text with a CR LF
// line end every 60 bytes with -r. "fast" is checksum_block as crcfile runs it
// (the wide path where the processor has it), "tables_only" the table path.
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

// One block step timed: the text block with -r, the random block without.
using step_fn = std::uint32_t (*)(std::uint32_t, const unsigned char*, std::size_t, bool,
                                  std::int64_t*);

void checksum_block_16384(benchmark::State& state, step_fn step, bool text) {
  static const auto random = random_block();
  static const auto lines = text_block();
  const std::vector<unsigned char>& data = text ? lines : random;
  std::uint32_t reg = 0;
  std::int64_t count = 0;
  for (auto _ : state) {
    count += static_cast<std::int64_t>(data.size());
    reg = step(reg, data.data(), data.size(), text, &count);
    benchmark::DoNotOptimize(reg);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

}  // namespace

BENCHMARK_CAPTURE(checksum_block_16384, fast, crcfile::checksum_block, false);
BENCHMARK_CAPTURE(checksum_block_16384, tables_only, crcfile::checksum_block_tables, false);
BENCHMARK_CAPTURE(checksum_block_16384, plain, crcfile::checksum_block_plain, false);
BENCHMARK_CAPTURE(checksum_block_16384, r_text_fast, crcfile::checksum_block, true);
BENCHMARK_CAPTURE(checksum_block_16384, r_text_tables_only, crcfile::checksum_block_tables, true);
BENCHMARK_CAPTURE(checksum_block_16384, r_text_plain, crcfile::checksum_block_plain, true);

BENCHMARK_MAIN();
