// Test arrays in the transforms' multi-sequence storage (element j of
// sequence s at offset (s - 1) + mdim * (j - 1)), surrounded by guards.
// Everything a transform must neither read nor write -- rows m+1..mdim and a
// margin before and after the array -- holds a quiet NaN with a marked
// payload: a stray write shows as a changed bit pattern, a stray read as a
// NaN in the result.
#pragma once

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

class sequence_block {
 public:
  static constexpr int margin = 8;

  sequence_block(int m, int len, int mdim)
      : m_(m),
        len_(len),
        mdim_(mdim),
        store_(static_cast<std::size_t>(2 * margin + mdim * len), poison()) {}

  // Fills rows 1..m with values drawn uniformly from [-1, 1).
  void fill_random(std::uint32_t seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    for (int j = 1; j <= len_; ++j) {
      for (int s = 1; s <= m_; ++s) {
        at(s, j) = dist(gen);
      }
    }
  }

  double* data() { return store_.data() + margin; }
  double& at(int s, int j) { return data()[(s - 1) + mdim_ * (j - 1)]; }
  double at(int s, int j) const { return store_[margin + (s - 1) + mdim_ * (j - 1)]; }

  // Elements 1..count of sequence s, in long double for the oracles.
  std::vector<long double> sequence(int s, int count) const {
    std::vector<long double> x(static_cast<std::size_t>(count));
    for (int j = 1; j <= count; ++j) {
      x[j - 1] = at(s, j);
    }
    return x;
  }

  // True when the margins and rows m+1..mdim still hold the poison.
  bool guards_intact() const {
    for (std::size_t i = 0; i < store_.size(); ++i) {
      const std::size_t offset = i - margin;
      const bool inside = i >= margin && offset < static_cast<std::size_t>(mdim_ * len_);
      const bool guarded = !inside || static_cast<int>(offset % mdim_) >= m_;
      if (guarded && !is_poison(store_[i])) {
        return false;
      }
    }
    return true;
  }

  // True when every double, guards included, has the same bits in both.
  bool same_bits(const sequence_block& other) const {
    if (store_.size() != other.store_.size()) {
      return false;
    }
    for (std::size_t i = 0; i < store_.size(); ++i) {
      if (std::bit_cast<std::uint64_t>(store_[i]) !=
          std::bit_cast<std::uint64_t>(other.store_[i])) {
        return false;
      }
    }
    return true;
  }

  static double poison() { return std::bit_cast<double>(std::uint64_t{0x7ff8dead0000beefULL}); }
  static bool is_poison(double v) {
    return std::bit_cast<std::uint64_t>(v) == 0x7ff8dead0000beefULL;
  }

 private:
  int m_;
  int len_;
  int mdim_;
  std::vector<double> store_;
};
