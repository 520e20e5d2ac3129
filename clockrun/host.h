// The Linux host layer of clockrun: the only code that calls the operating
// system.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

#include "clockrun/timing.h"

namespace clockrun::host {

// The longest path the host takes, terminator included: the size of
// program_path.
inline constexpr std::size_t path_limit = PATH_MAX;

// Signals. At start the tool notes the signal mask and the dispositions it
// inherited, then takes what it needs for itself:
//   SIGINT   the terminal interrupt stands for Ctrl-C and Ctrl-Break: a
//            handler only records the request. When it was ignored at start
//            (a background job of a shell), it stays ignored.
//   SIGCHLD  the default action, whatever was inherited, so that the wait
//            for the program gets its status (an ignored SIGCHLD would have
//            the kernel discard it).
//   SIGPIPE  ignored: a report whose reader has gone is a failed write, not
//            the end of the tool and of the program's status.
//   SIGXFSZ  ignored likewise: a report beyond the limit on the size of
//            files is a failed write, as on a full disk.
//   SIGQUIT  ignored from the start of the program to the end of the tool,
//            so that the status of a program ended by Ctrl-\ is reported.
// The program starts with the mask and the dispositions the tool inherited,
// as if it had been started directly.
void take_signals();
bool take_break_request();  // whether one was recorded since the last call; clears it
void ignore_breaks();       // from now to the end of the tool

// The tool's own environment: "name=value" entries, null-terminated.
const char* const* environment();

// Handles for the -2 option. Each returns the new handle, -1 when the file
// cannot be opened, or `interrupted` when a break request came while the
// open waited (for the reader of a named pipe). A file opened for appending
// takes every write at its end, wherever other writers of the file are.
inline constexpr int interrupted = -2;
int open_for_appending(const char* name);    // an existing file
int create_for_appending(const char* name);  // created; one made meanwhile is kept whole
int create_file(const char* name);           // created, or truncated to length 0
void seek_to_end(int handle);
void duplicate_onto(int handle, int target);
void close_handle(int handle);

bool is_terminal(int handle);
// Writes all of `data`; false when the host refused some of it.
bool write_handle(int handle, const char* data, std::size_t size);

// A candidate is found when it is an existing file, not a folder, that can be
// opened for reading (without waiting on a pipe). It is closed again at once.
bool is_candidate(const char* path);

// The date and time of day, in UTC: the realtime clock read at the first call
// and advanced by a clock that never goes back, so a clock set back or a
// change of summer time during the run cannot make the time negative.
void read_clock(clock_stamp& stamp);

// Nanoseconds on a clock that never goes back, from an arbitrary origin.
std::int64_t steady_nanoseconds();

// Starts the program at `path` with the argument list `args` (its name as run
// first, null-terminated), a copy of the environment, the standard handles
// and the signal mask and dispositions the tool inherited, waits for it to
// end and returns the return code word (-1 when it could not be started).
std::int16_t run_program(const char* path, char* const* args);

// Closes handles 0 to 19.
void close_handles();

// Ends the process with the exit status `status` (0 to 255).
[[noreturn]] void exit_process(int status);

}  // namespace clockrun::host
