// The steps of crcfile between the argument list and the exit status.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "crcfile/output.h"

namespace crcfile {

// The number of bytes asked for by each read.
constexpr std::size_t block_size = 16384;

enum class option_action {
  run,      // checksum the files from first_file on
  usage,    // -?: the usage line, status 0
  invalid,  // the invalid-option message, the usage line, status 1
};

struct option_choice {
  option_action action = option_action::run;
  bool skip_cr = false;
  std::size_t first_file = 0;
};

// Looks at the first argument only, and only when it starts with a minus sign;
// its second character decides: r sets skip_cr, ? asks for the usage line,
// - only ends the options (the argument is consumed in these cases), anything
// else, the end of the text included, is an invalid option.
option_choice take_option(const std::vector<std::string>& args);

enum class file_result {
  reported,     // read to its end, report line written
  read_failed,  // the read-error message is due; no report line
  interrupted,  // a break request was seen after a read or write
  write_failed  // the report line could not be written
};

// Reads the open handle to its end in requests of block_size bytes, folding
// each block into the register and the count, then writes the report line
// under name to out and closes the handle. After a failed read the handle is
// left open and nothing is written.
file_result checksum_file(std::string_view name, int handle, bool skip_cr, out_stream& out);

}  // namespace crcfile
