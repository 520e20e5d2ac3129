// A library the end-to-end tests preload into clockrun (LD_PRELOAD) to make
// something happen at one exact point of its run, where a signal or a file
// from outside would land only by chance. Each meddling is asked for by a
// variable of the environment:
//   MEDDLER_BREAK_AT_EXIT  a terminal interrupt (SIGINT) from the process to
//                          itself as it calls _exit: the last moment a Ctrl-C
//                          can come.
//   MEDDLER_APPEARS=NAME   when an open of NAME without O_CREAT finds no
//                          file, NAME is made holding "another run\n" before
//                          the failure is returned, as another run appending
//                          to the same file could make it just then.
// The program clockrun runs inherits the library and the variables, but the
// probe never meets them: it opens files only to create them, and it ends
// through exit, which does not call _exit by its public name.

// The functions below take the place of the C library's own: its inline
// checking wrappers of open would be a second definition.
#undef _FORTIFY_SOURCE

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int open_directly(const char* path, int flags, mode_t mode) {
  return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, unsigned));
    va_end(args);
  }
  const int handle = open_directly(path, flags, mode);
  const char* appears = std::getenv("MEDDLER_APPEARS");
  if (handle < 0 && errno == ENOENT && (flags & O_CREAT) == 0 && appears != nullptr &&
      std::strcmp(path, appears) == 0) {
    const int other = open_directly(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (other >= 0) {
      const char text[] = "another run\n";
      const ssize_t written = write(other, text, sizeof text - 1);
      (void)written;
      close(other);
    }
    errno = ENOENT;
  }
  return handle;
}

// The same function under the name of its 64-bit form.
extern "C" int open64(const char* path, int flags, ...) __attribute__((alias("open")));

extern "C" void _exit(int status) {
  if (std::getenv("MEDDLER_BREAK_AT_EXIT") != nullptr)
    kill(getpid(), SIGINT);
  for (;;)
    syscall(SYS_exit_group, status);
}
