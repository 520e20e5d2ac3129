// Every text clockrun writes. A "\n" is written as carriage return and line
// feed.
#pragma once

namespace clockrun::messages {

inline constexpr char usage[] = "usage: clockrun [-2[+][stderrfile]] cmd args\n";
inline constexpr char cant_open[] = "can't open %s\n";

// The report line: the time and the program name, the arguments when there
// are any, the return code when it is not 0.
inline constexpr char time_and_name_below_ten[] = "%lu.0%d\t%s";
inline constexpr char time_and_name[] = "%lu.%d\t%s";
inline constexpr char arguments[] = " %s";
inline constexpr char return_code[] = " (return code %d)\n";
inline constexpr char line_end[] = "\n";

}  // namespace clockrun::messages
