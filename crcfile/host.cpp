/*
 * Wraps the POSIX calls for opening, reading, writing, pattern search and signals. The SIGINT
 * handler sets one process-wide flag that nothing here clears; open_input, read_handle and
 * find_files look at it before they call the system and give up once it is set. write_handle
 * ignores it, so bytes already collected still go out. install_break_handler must run first, or an
 * interrupt takes its inherited action instead of being recorded.
 */
#include "crcfile/host.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <new>

#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

namespace crcfile::host {
namespace {

// A signal handler may portably write only a few kinds of object; volatile sig_atomic_t is one of
// them.
volatile std::sig_atomic_t break_flag = 0;

extern "C" void record_break(int) {
  break_flag = 1;
}

bool is_directory(int handle) {
  struct stat st;
  return fstat(handle, &st) == 0 && S_ISDIR(st.st_mode);
}

// Looks at the last path component alone: "p/.h1" is hidden, "p/.hd/g" is not.
bool is_hidden(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  return start < path.size() && path[start] == '.';
}

}  // namespace

int open_input(const std::string& name) {
  int handle;
  do {
    // Checked again after each EINTR, so an interrupted wait on a named pipe ends here instead of
    // starting over.
    if (break_flag)
      return -1;
    handle = open(name.c_str(), O_RDONLY);
  } while (handle < 0 && errno == EINTR);
  // Opening a directory with O_RDONLY succeeds on Linux, so it can be refused only now, and its
  // handle must be given back.
  if (handle >= 0 && is_directory(handle)) {
    close(handle);
    return -1;
  }
  return handle;
}

long read_handle(int handle, unsigned char* buffer, std::size_t size) {
  for (;;) {
    if (break_flag)
      return -1;
    ssize_t n = read(handle, buffer, size);
    if (n >= 0)
      return static_cast<long>(n);
    if (errno != EINTR)
      return -1;
  }
}

bool write_handle(int handle, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(handle, data, size);
    if (n < 0) {
      if (errno == EINTR)
        continue;  // not a failure: what was asked is still written
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void close_handle(int handle) {
  close(handle);
}

bool is_terminal(int handle) {
  return isatty(handle) == 1;
}

bool read_list_file(const std::string& name, std::string& contents) {
  int handle = open_input(name);
  if (handle < 0)
    return false;
  contents.clear();
  unsigned char chunk[16384];
  long n = 0;
  try {
    while ((n = read_handle(handle, chunk, sizeof chunk)) > 0)
      contents.append(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(n));
  } catch (...) {
    close(handle);
    throw;
  }
  close(handle);
  // Only the end of the data leaves n at 0; after -1 contents may hold part of the file.
  return n == 0;
}

std::vector<std::string> find_files(const std::string& pattern) {
  std::vector<std::string> matches;
  if (break_flag)
    return matches;
  glob_t found{};
  int rc = glob(pattern.c_str(), 0, nullptr, &found);
  if (rc == GLOB_NOSPACE) {
    // Freed first because the handler may not return.
    globfree(&found);
    // Out of memory as in operator new: the handler, when there is one, ends
    // the run; otherwise the caller sees std::bad_alloc.
    if (std::new_handler handler = std::get_new_handler())
      handler();
    throw std::bad_alloc();
  }
  if (rc == 0) {
    try {
      for (std::size_t i = 0; i < found.gl_pathc; ++i) {
        std::string path = found.gl_pathv[i];
        struct stat st;
        // stat follows symbolic links, so a link to an ordinary file is kept and a dangling one is
        // dropped.
        if (!is_hidden(path) && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
          matches.push_back(std::move(path));
      }
    } catch (...) {
      globfree(&found);
      throw;
    }
  }
  globfree(&found);
  return matches;
}

void install_break_handler() {
  struct sigaction inherited {};
  if (sigaction(SIGINT, nullptr, &inherited) != 0 || inherited.sa_handler == SIG_IGN)
    return;  // started with the interrupt ignored (a background job): it stays so
  struct sigaction action {};
  action.sa_handler = record_break;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocked read returns and the flag is seen
  sigaction(SIGINT, &action, nullptr);
}

bool break_requested() {
  return break_flag != 0;
}

void ignore_breaks() {
  std::signal(SIGINT, SIG_IGN);
}

void end_process(int status) {
  std::exit(status & 0xFF);
}

}  // namespace crcfile::host
