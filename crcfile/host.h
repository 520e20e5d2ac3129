// The Linux host: the only place where crcfile calls the operating system.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace crcfile::host {

constexpr int standard_input = 0;
constexpr int standard_output = 1;
constexpr int standard_error = 2;

// Opens a file for reading only. Gives its handle, or -1 when the file cannot
// be opened: missing, refused, or a directory (which cannot be read as an
// input). Once a break request has been recorded (also by a signal that
// interrupts an open waiting on a named pipe) it gives -1 without opening.
int open_input(const std::string& name);

// Reads up to size bytes. Gives the number read (fewer than asked is allowed),
// 0 at the end of the data, or -1 when the read fails. A read interrupted by a
// signal is taken again, unless a break request has been recorded: then, and
// whenever one is recorded before the read, it gives -1 and break_requested()
// tells why.
long read_handle(int handle, unsigned char* buffer, std::size_t size);

// Writes all size bytes, resuming after short and interrupted writes: an
// interrupted write is not a failed one, and a break request is acted on by
// the caller once the bytes are out. Gives false when the writing fails.
bool write_handle(int handle, const char* data, std::size_t size);

void close_handle(int handle);

// Whether the handle is a terminal, whose output is written at once.
bool is_terminal(int handle);

// Reads the whole list file into contents. Gives false when it cannot be
// opened or read (a directory counts as a file that cannot be opened), and
// after a break request. Throws std::bad_alloc when memory runs out.
bool read_list_file(const std::string& name, std::string& contents);

// The ordinary files matching a wildcard pattern, in the order the directory
// search gives them, each as the pattern's folder part followed by the name.
// Directories and hidden files (names starting with a dot) are left out.
// Gives none after a break request. When the search runs out of memory it
// calls the new handler, as operator new does, then throws std::bad_alloc.
std::vector<std::string> find_files(const std::string& pattern);

// The keyboard interrupt (SIGINT) only records a break request; when it was
// inherited as ignored it stays ignored. SIGPIPE keeps what was inherited: by
// default a reader that goes away ends the process, as for any filter.
void install_break_handler();
bool break_requested();
// From here on break requests are not recorded.
void ignore_breaks();

[[noreturn]] void end_process(int status);

}  // namespace crcfile::host
