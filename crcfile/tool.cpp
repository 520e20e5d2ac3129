/*
 * Turns the first argument into a choice of action, and folds an open file block by block into a
 * checksum and count that end up in one report line.
 */
#include "crcfile/tool.h"

#include <cstdint>

#include "crcfile/checksum.h"
#include "crcfile/host.h"
#include "crcfile/messages.h"

namespace crcfile {

option_choice take_option(const std::vector<std::string>& args) {
  option_choice choice;
  if (args.empty() || args[0].empty() || args[0][0] != '-')
    return choice;
  // A lone "-" gives '\0' here and so lands in the default case, while "-rx" counts as r.
  char second = args[0].size() > 1 ? args[0][1] : '\0';
  switch (second) {
    case 'r':
      choice.skip_cr = true;
      choice.first_file = 1;
      break;
    case '-':
      choice.first_file = 1;
      break;
    case '?':
      choice.action = option_action::usage;
      break;
    default:
      choice.action = option_action::invalid;
      break;
  }
  return choice;
}

file_result checksum_file(std::string_view name, int handle, bool skip_cr, out_stream& out) {
  alignas(4096) unsigned char buffer[block_size];
  // An empty file never enters the loop, so it reports 0 for both values.
  std::uint32_t reg = 0;
  std::int64_t byte_count = 0;
  long n;
  while ((n = host::read_handle(handle, buffer, block_size)) > 0) {
    if (host::break_requested())
      return file_result::interrupted;
    byte_count += n;
    reg = checksum_block(reg, buffer, static_cast<std::size_t>(n), skip_cr, &byte_count);
  }
  // Tested before n, so a break during a failing read gives interrupted, not read_failed.
  if (host::break_requested())
    return file_result::interrupted;
  if (n < 0)
    return file_result::read_failed;
  // The number texts are temporaries that last only until this statement ends, so their views must
  // not be kept.
  bool written =
      out_format(out, report_format, {name, hex_text(reg).view(), decimal_text(byte_count).view()});
  host::close_handle(handle);
  if (host::break_requested())
    return file_result::interrupted;
  return written ? file_result::reported : file_result::write_failed;
}

}  // namespace crcfile
