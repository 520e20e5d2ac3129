// The tool's error output (handle 2) and its one way of ending.
//
// Text goes out byte for byte (the line ends are already in it). To a
// terminal each piece is written at once, and after each such write a
// recorded break request ends the tool with status 2. To a file or pipe it is
// held in a buffer of 4096 bytes, written when full and at the end; those
// writes never end the tool, so that a report of any length reaches a file
// whole, with the program's status, whenever the break came.
#pragma once

#include <string_view>

namespace clockrun {

void write_error_output(std::string_view text);

// The exit path: further break requests are ignored, the buffer is written
// out, handles 0 to 19 are closed, the break handling is restored and the low
// eight bits of `status` become the exit status. When some of the tool's own
// output could not be written, a status of 0 becomes 1, so that a lost report
// never passes for success.
[[noreturn]] void end_tool(int status);

}  // namespace clockrun
