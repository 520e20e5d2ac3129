// Where a benchmark's arrays start: the same placement for every array of
// a run, the kit's and FFTW's alike, so that both libraries meet the
// addresses a user's program would hand them.
//
//   page     every array starts on a 4 KiB boundary
//   vector   every array is a std::vector<double> of its own, wherever the
//            allocator puts it (glibc: 16 bytes past a page boundary for
//            blocks it maps on their own, at least 128 KiB; any multiple
//            of 16 for smaller ones)
//   BYTES    every array starts BYTES past a 4 KiB boundary (a multiple of
//            8 below 4096)
//
// Each array has a block of its own, so in every placement two arrays lie
// a whole number of pages apart, or close to it, as two arrays a program
// allocates do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/transforms/bench_data.h"

namespace bench_placement {

struct placement {
  bool from_vector = false;  // as a std::vector<double> gives
  std::size_t bytes = 0;     // otherwise: bytes past a page boundary
};

// Reads "page", "vector" or a byte offset; false for anything else.
inline bool parse(const std::string& text, placement& p) {
  if (text == "page") {
    p = placement{};
    return true;
  }
  if (text == "vector") {
    p = placement{.from_vector = true};
    return true;
  }
  char* end = nullptr;
  const unsigned long bytes = std::strtoul(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || bytes % 8 != 0 || bytes >= 4096)
    return false;
  p = placement{.bytes = bytes};
  return true;
}

// The placement as the option names it: page, vector or the byte count.
inline std::string label(const placement& p) {
  if (p.from_vector)
    return "vector";
  return p.bytes == 0 ? "page" : std::to_string(p.bytes);
}

// Reads a comma-separated list of placements; false for an empty list or
// a word that is not one.
inline bool parse_list(const std::string& text, std::vector<placement>& list) {
  list.clear();
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = text.find(',', from);
    placement p;
    if (!parse(text.substr(from, comma - from), p))
      return false;
    list.push_back(p);
    if (comma == std::string::npos)
      return true;
    from = comma + 1;
  }
}

inline std::string describe(const placement& p) {
  if (p.from_vector)
    return "vector (each array a std::vector<double> of its own)";
  if (p.bytes == 0)
    return "page (each array on a 4 KiB boundary)";
  return std::to_string(p.bytes) + " bytes past a 4 KiB boundary";
}

// Bytes from the last 4 KiB boundary to x.
inline std::size_t page_offset(const double* x) {
  return reinterpret_cast<std::uintptr_t>(x) % 4096;
}

// count doubles, zeroed, placed as p says; the storage lives as long as
// the object.
class placed_array {
 public:
  placed_array(const placement& p, std::size_t count) {
    if (p.from_vector) {
      storage_.assign(count, 0.0);
      start_ = storage_.data();
    } else {
      storage_.assign(count + (4096 + p.bytes) / sizeof(double), 0.0);
      start_ = bench_data::page_start(storage_.data()) + p.bytes / sizeof(double);
    }
  }
  placed_array(const placed_array&) = delete;
  placed_array& operator=(const placed_array&) = delete;
  placed_array(placed_array&&) = default;
  placed_array& operator=(placed_array&&) = default;

  double* data() const { return start_; }

 private:
  std::vector<double> storage_;
  double* start_;
};

}  // namespace bench_placement
