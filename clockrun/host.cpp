#include "clockrun/host.h"

#include <cerrno>
#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "clockrun/report.h"

extern char** environ;

namespace clockrun::host {

namespace {

volatile std::sig_atomic_t break_requested = 0;
struct sigaction saved_interrupt;
bool interrupt_handled = false;

extern "C" void record_break(int) {
  break_requested = 1;
}

}  // namespace

void install_break_handler() {
  struct sigaction handler {};
  handler.sa_handler = record_break;
  sigemptyset(&handler.sa_mask);
  handler.sa_flags = 0;  // no restart: a wait or write sees EINTR and goes on
  if (sigaction(SIGINT, nullptr, &saved_interrupt) != 0)
    return;
  if (saved_interrupt.sa_handler == SIG_IGN)
    return;
  interrupt_handled = sigaction(SIGINT, &handler, nullptr) == 0;
}

bool take_break_request() {
  const bool requested = break_requested != 0;
  break_requested = 0;
  return requested;
}

void ignore_breaks() {
  if (!interrupt_handled)
    return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, nullptr);
}

void restore_break_handling() {
  if (interrupt_handled)
    sigaction(SIGINT, &saved_interrupt, nullptr);
}

const char* const* environment() {
  return environ;
}

int open_for_writing(const char* name) {
  return open(name, O_WRONLY | O_CLOEXEC);
}

int create_file(const char* name) {
  return open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

void seek_to_end(int handle) {
  lseek(handle, 0, SEEK_END);
}

void duplicate_onto(int handle, int target) {
  // The copy must reach the program: dup2 clears close-on-exec on the target,
  // but does nothing when the file was opened straight onto it (the target
  // was closed at start), so clear it there by hand.
  if (handle == target) {
    fcntl(target, F_SETFD, 0);
    return;
  }
  while (dup2(handle, target) < 0 && errno == EINTR) {
  }
}

void close_handle(int handle) {
  close(handle);
}

bool is_terminal(int handle) {
  return isatty(handle) == 1;
}

bool write_handle(int handle, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(handle, data, size);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool is_candidate(const char* path) {
  const int handle = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (handle < 0)
    return false;
  struct stat info {};
  const bool found = fstat(handle, &info) == 0 && !S_ISDIR(info.st_mode);
  close(handle);
  return found;
}

void read_clock(clock_stamp& stamp) {
  // The realtime clock at the first reading, and the steady clock then.
  static timespec wall_start;
  static timespec steady_start;
  static bool started = false;
  // The broken-down date and time of the last whole second seen.
  static time_t cached_second = -1;
  static struct tm cached {};

  timespec steady{};
  clock_gettime(CLOCK_BOOTTIME, &steady);
  if (!started) {
    clock_gettime(CLOCK_REALTIME, &wall_start);
    steady_start = steady;
    started = true;
  }
  long long nanoseconds =
      (static_cast<long long>(steady.tv_sec) - steady_start.tv_sec + wall_start.tv_sec) *
          1000000000LL +
      (steady.tv_nsec - steady_start.tv_nsec) + wall_start.tv_nsec;
  const time_t second = static_cast<time_t>(nanoseconds / 1000000000LL);
  const long fraction = static_cast<long>(nanoseconds % 1000000000LL);
  if (second != cached_second) {
    gmtime_r(&second, &cached);
    cached_second = second;
  }
  stamp.years = static_cast<std::uint8_t>(cached.tm_year + 1900 - 1980);
  stamp.month = static_cast<std::uint8_t>(cached.tm_mon + 1);
  stamp.day = static_cast<std::uint8_t>(cached.tm_mday);
  stamp.weekday = static_cast<std::uint8_t>(cached.tm_wday);
  stamp.hour = static_cast<std::uint8_t>(cached.tm_hour);
  stamp.minute = static_cast<std::uint8_t>(cached.tm_min);
  stamp.second = static_cast<std::uint8_t>(cached.tm_sec);
  stamp.hundredths = static_cast<std::uint8_t>(fraction / 10000000L);
}

std::int16_t run_program(const char* path, char* const* args) {
  pid_t child = 0;
  if (posix_spawn(&child, path, nullptr, nullptr, args, environ) != 0)
    return return_code_word(end_kind::not_run, 0);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR)
      return return_code_word(end_kind::not_run, 0);
  }
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    return return_code_word(signal == SIGINT ? end_kind::interrupted : end_kind::signalled, signal);
  }
  return return_code_word(end_kind::exited, WEXITSTATUS(status));
}

void close_handles() {
  for (int handle = 0; handle < 20; ++handle)
    close(handle);
}

[[noreturn]] void exit_process(int status) {
  _exit(status);
}

}  // namespace clockrun::host
