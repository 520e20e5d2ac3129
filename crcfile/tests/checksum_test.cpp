#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "crcfile/checksum.h"

namespace {

using crcfile::checksum_block;
using crcfile::checksum_block_on;
using crcfile::checksum_block_plain;
using crcfile::checksum_path;
using crcfile::checksum_table;

// The common CRC-32 table: the same rule with a logical shift.
std::uint32_t common_entry(std::uint32_t i) {
  std::uint32_t w = i;
  for (int k = 0; k < 8; ++k)
    w = (w & 1) ? (w >> 1) ^ 0xEDB88320u : w >> 1;
  return w;
}

TEST(ChecksumTable, TellingEntries) {
  struct row {
    int index;
    std::uint32_t entry, common;
  };
  const row rows[] = {
      {0, 0x00000000, 0x00000000},  {1, 0x09073096, 0x77073096},   {2, 0x120E612C, 0xEE0E612C},
      {4, 0xFF6DC419, 0x076DC419},  {8, 0xFEDB8832, 0x0EDB8832},   {16, 0xFDB71064, 0x1DB71064},
      {32, 0xFB6E20C8, 0x3B6E20C8}, {64, 0xF6DC4190, 0x76DC4190},  {128, 0xEDB88320, 0xEDB88320},
      {3, 0x1B0951BA, 0x990951BA},  {255, 0x0702EF8D, 0x2D02EF8D},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.index);
    EXPECT_EQ(checksum_table[r.index], r.entry);
    EXPECT_EQ(common_entry(r.index), r.common);
  }
}

TEST(ChecksumTable, LinearAndCloseToTheCommonTable) {
  std::uint32_t all = 0;
  int equal_to_common = 0;
  for (std::uint32_t i = 0; i < 256; ++i) {
    all ^= checksum_table[i];
    for (std::uint32_t j = 0; j < 256; ++j)
      ASSERT_EQ(checksum_table[i ^ j], checksum_table[i] ^ checksum_table[j]) << i << " " << j;
    EXPECT_EQ(checksum_table[i] & 0x01FFFFFFu, common_entry(i) & 0x01FFFFFFu) << i;
    equal_to_common += checksum_table[i] == common_entry(i);
  }
  EXPECT_EQ(all, 0u);
  EXPECT_EQ(equal_to_common, 2);  // entries 0 and 128
}

std::vector<unsigned char> bytes_of(const std::string& text) {
  return {text.begin(), text.end()};
}

std::vector<unsigned char> all_byte_values() {
  std::vector<unsigned char> v(256);
  for (int i = 0; i < 256; ++i)
    v[i] = static_cast<unsigned char>(i);
  return v;
}

TEST(ChecksumBlock, WorkedValues) {
  struct row {
    const char* what;
    std::vector<unsigned char> input;
    bool skip_cr;
    std::uint32_t reg;
    std::int64_t count;
  };
  const row rows[] = {
      {"empty", {}, false, 0, 0},
      {"empty -r", {}, true, 0, 0},
      {"abc", bytes_of("abc"), false, 0x14ada6d0, 3},
      {"abc -r", bytes_of("abc"), true, 0x14ada6d0, 3},
      {"abc CR LF", bytes_of("abc\r\n"), false, 0xede0403c, 5},
      {"abc CR LF -r", bytes_of("abc\r\n"), true, 0xa12966c, 4},
      {"abc LF", bytes_of("abc\n"), false, 0xa12966c, 4},
      {"1 to 9", bytes_of("123456789"), false, 0xee37352d, 9},
      {"1 to 9 -r", bytes_of("123456789"), true, 0xee37352d, 9},
      {"lone CR -r", bytes_of("\r"), true, 0, 0},
      {"256 values", all_byte_values(), false, 0xe75744f5, 256},
      {"256 values -r", all_byte_values(), true, 0xef1646c5, 255},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    for (auto step : {checksum_block, checksum_block_plain}) {
      std::int64_t count = static_cast<std::int64_t>(r.input.size());
      std::uint32_t reg = step(0, r.input.data(), r.input.size(), r.skip_cr, &count);
      EXPECT_EQ(reg, r.reg);
      EXPECT_EQ(count, r.count);
    }
  }
}

TEST(ChecksumBlock, SplittingDoesNotMatterAndCarriageReturnsVanish) {
  const auto abc = bytes_of("abc");
  std::int64_t count = 0;
  std::uint32_t reg = 0;
  for (unsigned char b : abc)
    reg = checksum_block(reg, &b, 1, false, &count);
  EXPECT_EQ(reg, 0x14ada6d0u);

  // Text with CR LF line ends under -r equals the same text with LF ends.
  std::string crlf, lf;
  for (int line = 0; line < 500; ++line) {
    std::string text = "line " + std::to_string(line * 7919);
    crlf += text + "\r\n";
    lf += text + "\n";
  }
  std::int64_t count_crlf = static_cast<std::int64_t>(crlf.size());
  std::int64_t count_lf = static_cast<std::int64_t>(lf.size());
  auto a = bytes_of(crlf), b = bytes_of(lf);
  EXPECT_EQ(checksum_block(0, a.data(), a.size(), true, &count_crlf),
            checksum_block(0, b.data(), b.size(), false, &count_lf));
  EXPECT_EQ(count_crlf, count_lf);

  // A block of carriage returns only leaves the register as it was.
  std::vector<unsigned char> returns(5000, 13);
  std::int64_t count_cr = 5000;
  EXPECT_EQ(checksum_block(0x12345678, returns.data(), returns.size(), true, &count_cr),
            0x12345678u);
  EXPECT_EQ(count_cr, 0);
}

TEST(ChecksumBlock, TheCommonTableGivesOtherResults) {
  std::uint32_t reg = 0;
  for (unsigned char b : bytes_of("abc"))
    reg = (reg >> 8) ^ common_entry((reg ^ b) & 0xFF);
  EXPECT_NE(reg, 0x14ada6d0u);
}

// The paths faster than the byte-at-a-time rule, each forced in turn.
struct fast_path {
  const char* name;
  checksum_path path;
};

const fast_path fast_paths[] = {
    {"tables", checksum_path::tables},
    {"shuffle32", checksum_path::shuffle32},
    {"affine64", checksum_path::affine64},
};

class FastPath : public testing::TestWithParam<fast_path> {
 protected:
  void SetUp() override {
    if (!crcfile::checksum_path_available(GetParam().path))
      GTEST_SKIP() << "this processor or build lacks the " << GetParam().name << " path";
  }

  std::uint32_t step(std::uint32_t reg, const std::vector<unsigned char>& data, bool skip_cr,
                     std::int64_t* count) const {
    return checksum_block_on(GetParam().path, reg, data.data(), data.size(), skip_cr, count);
  }
};

INSTANTIATE_TEST_SUITE_P(Paths, FastPath, testing::ValuesIn(fast_paths),
                         [](const testing::TestParamInfo<fast_path>& param) {
                           return std::string(param.param.name);
                         });

TEST(ChecksumPath, FastestIsAvailableAndIsWhatTheBlockStepTakes) {
  const checksum_path fastest = crcfile::fastest_checksum_path();
  EXPECT_TRUE(crcfile::checksum_path_available(fastest));
  EXPECT_TRUE(crcfile::checksum_path_available(checksum_path::plain));
  EXPECT_TRUE(crcfile::checksum_path_available(checksum_path::tables));
  // A path the processor has is never passed over for a slower one.
  if (crcfile::checksum_path_available(checksum_path::affine64))
    EXPECT_EQ(fastest, checksum_path::affine64);
  else if (crcfile::checksum_path_available(checksum_path::shuffle32))
    EXPECT_EQ(fastest, checksum_path::shuffle32);
  else
    EXPECT_EQ(fastest, checksum_path::tables);
}

// Each path against the byte-at-a-time rule: every length from 0 to 400 and
// lengths around the stream groups, rows and wide steps, each cut at random
// points, from a random register, on random bytes and on bytes thick with
// carriage returns.
TEST_P(FastPath, EqualsPlainRule) {
  std::mt19937 gen(20261221);
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 400; ++n)
    lengths.push_back(n);
  for (std::size_t base : {512u, 1024u, 1536u, 4096u, 8192u, 16320u, 16384u, 32768u})
    for (std::size_t n = base - 20; n <= base + 20; ++n)
      lengths.push_back(n);
  for (std::size_t n : lengths) {
    for (int kind = 0; kind < 3; ++kind) {
      std::vector<unsigned char> data(n);
      for (auto& b : data) {
        unsigned x = gen();
        // 0: any byte; 1: one byte in four a CR; 2: text, CR LF every 60
        b = kind == 0   ? static_cast<unsigned char>(x)
            : kind == 1 ? (x % 4 == 0 ? 13 : static_cast<unsigned char>(x >> 8))
                        : static_cast<unsigned char>('a' + x % 26);
      }
      if (kind == 2)
        for (std::size_t i = 58; i + 1 < n; i += 60)
          data[i] = 13, data[i + 1] = 10;
      for (bool skip_cr : {false, true}) {
        SCOPED_TRACE("length " + std::to_string(n) + " kind " + std::to_string(kind) +
                     (skip_cr ? " -r" : ""));
        std::uint32_t start = gen();
        std::int64_t plain_count = 0;
        std::uint32_t plain = checksum_block_plain(start, data.data(), n, skip_cr, &plain_count);
        // Cut into pieces at random points and fold piece by piece.
        std::int64_t cut_count = 0;
        std::uint32_t cut = start;
        for (std::size_t at = 0; at < n;) {
          std::size_t piece = 1 + gen() % (n - at);
          if (gen() % 2)
            piece = n - at;
          cut =
              checksum_block_on(GetParam().path, cut, data.data() + at, piece, skip_cr, &cut_count);
          at += piece;
        }
        ASSERT_EQ(cut, plain);
        ASSERT_EQ(cut_count, plain_count);
        std::int64_t whole_count = 0;
        ASSERT_EQ(step(start, data, skip_cr, &whole_count), plain);
        ASSERT_EQ(whole_count, plain_count);
      }
    }
  }
}

// Under -r, carriage returns at every position of a vector and in runs that
// cross the vectors' edges, in a block long enough to fill the gathering
// buffer more than once.
TEST_P(FastPath, CarriageReturnsAnywhere) {
  std::mt19937 gen(7);
  for (int pattern = 0; pattern < 6; ++pattern) {
    SCOPED_TRACE("pattern " + std::to_string(pattern));
    std::vector<unsigned char> data(40000);
    for (std::size_t i = 0; i < data.size(); ++i) {
      bool cr = pattern == 0   ? i % 64 == (i / 64) % 64           // one per row, walking
                : pattern == 1 ? (i / 61) % 3 == 0                 // long runs of CRs
                : pattern == 2 ? i % 64 == 63                      // last byte of each row
                : pattern == 3 ? i % 2 == 0                        // every other byte
                : pattern == 4 ? i >= 16384 - 3 && i < 16384 + 70  // around a block edge
                               : gen() % 64 == 0;                  // rare, at random
      data[i] = cr ? 13 : static_cast<unsigned char>(gen() % 13);
    }
    std::int64_t fast_count = 0, plain_count = 0;
    EXPECT_EQ(step(99, data, true, &fast_count),
              checksum_block_plain(99, data.data(), data.size(), true, &plain_count));
    EXPECT_EQ(fast_count, plain_count);
  }
}

}  // namespace
