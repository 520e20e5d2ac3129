#include "clockrun/host.h"

#include <cerrno>
#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "clockrun/report.h"

extern char** environ;

namespace clockrun::host {

namespace {

volatile std::sig_atomic_t break_requested = 0;
bool interrupt_handled = false;

extern "C" void record_break(int) {
  break_requested = 1;
}

// A signal whose disposition the tool changes for itself, with the one it
// inherited; the program gets the inherited one back before it starts.
struct inherited_disposition {
  int signal;
  struct sigaction action = {};
  bool saved = false;
};
inherited_disposition interrupt_at_start{SIGINT};
inherited_disposition child_at_start{SIGCHLD};
inherited_disposition pipe_at_start{SIGPIPE};
inherited_disposition quit_at_start{SIGQUIT};
inherited_disposition file_size_at_start{SIGXFSZ};
inherited_disposition* const changed[] = {&interrupt_at_start, &child_at_start, &pipe_at_start,
                                          &quit_at_start, &file_size_at_start};
sigset_t inherited_mask;

// Saves the inherited disposition; whether the signal was ignored.
bool note_inherited(inherited_disposition& d) {
  d.saved = sigaction(d.signal, nullptr, &d.action) == 0;
  return d.saved && d.action.sa_handler == SIG_IGN;
}

bool set_disposition(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a wait, open or write sees EINTR
  return sigaction(signal, &action, nullptr) == 0;
}

// In the new process, before it becomes the program: the inherited
// dispositions and mask back.
void restore_inherited_signals() {
  for (const inherited_disposition* d : changed)
    if (d->saved)
      sigaction(d->signal, &d->action, nullptr);
  sigprocmask(SIG_SETMASK, &inherited_mask, nullptr);
}

// Retries a call that a break request interrupted.
template <typename Call>
auto retry_interrupted(Call call) {
  auto result = call();
  while (result < 0 && errno == EINTR)
    result = call();
  return result;
}

}  // namespace

void take_signals() {
  sigprocmask(SIG_SETMASK, nullptr, &inherited_mask);
  if (!note_inherited(interrupt_at_start) && interrupt_at_start.saved)
    interrupt_handled = set_disposition(SIGINT, record_break);
  note_inherited(child_at_start);
  set_disposition(SIGCHLD, SIG_DFL);
  note_inherited(pipe_at_start);
  set_disposition(SIGPIPE, SIG_IGN);
  note_inherited(file_size_at_start);
  set_disposition(SIGXFSZ, SIG_IGN);
  note_inherited(quit_at_start);
}

bool take_break_request() {
  const bool requested = break_requested != 0;
  break_requested = 0;
  return requested;
}

void ignore_breaks() {
  if (interrupt_handled)
    set_disposition(SIGINT, SIG_IGN);
}

const char* const* environment() {
  return environ;
}

namespace {

// An open that waits (for the reader of a named pipe) ends when a break
// request comes: the request is the answer, not a failure to open.
int open_or_interrupted(const char* name, int flags) {
  const int handle = open(name, flags, 0666);
  if (handle < 0 && errno == EINTR)
    return interrupted;
  return handle;
}

}  // namespace

int open_for_appending(const char* name) {
  return open_or_interrupted(name, O_WRONLY | O_APPEND | O_CLOEXEC);
}

int create_for_appending(const char* name) {
  // No truncation: another run may have made the file since the open found
  // none, and written to it.
  return open_or_interrupted(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC);
}

int create_file(const char* name) {
  return open_or_interrupted(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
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
  retry_interrupted([&] { return dup2(handle, target); });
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
  const int handle =
      retry_interrupted([&] { return open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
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

  timespec steady{};
  clock_gettime(CLOCK_BOOTTIME, &steady);
  if (!started) {
    clock_gettime(CLOCK_REALTIME, &wall_start);
    steady_start = steady;
    started = true;
  }
  const std::int64_t nanoseconds =
      (std::int64_t{steady.tv_sec} - steady_start.tv_sec + wall_start.tv_sec) * 1000000000 +
      (steady.tv_nsec - steady_start.tv_nsec) + wall_start.tv_nsec;
  std::int64_t seconds = nanoseconds / 1000000000;
  long fraction = static_cast<long>(nanoseconds % 1000000000);
  if (fraction < 0) {
    fraction += 1000000000;
    seconds -= 1;
  }
  stamp = stamp_at(seconds, fraction);
}

std::int64_t steady_nanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

std::int16_t run_program(const char* path, char* const* args) {
  // The program's status is reported even when it ends by Ctrl-\.
  set_disposition(SIGQUIT, SIG_IGN);

  // The new process tells through this pipe why it could not become the
  // program; a successful start closes it with nothing written.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0)
    return return_code_word(end_kind::not_run, 0);
  // No handler of the tool may run in the new process before its inherited
  // dispositions are back: signals wait until its mask is restored.
  sigset_t all;
  sigfillset(&all);
  sigset_t before;
  sigprocmask(SIG_SETMASK, &all, &before);
  const pid_t child = fork();
  if (child == 0) {
    restore_inherited_signals();
    execve(path, args, environ);
    const int error = errno;
    retry_interrupted([&] { return write(report[1], &error, sizeof error); });
    _exit(127);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  close(report[1]);
  int error = 0;
  const ssize_t told =
      child < 0 ? 0 : retry_interrupted([&] { return read(report[0], &error, sizeof error); });
  close(report[0]);
  if (child < 0)
    return return_code_word(end_kind::not_run, 0);

  int status = 0;
  if (retry_interrupted([&] { return waitpid(child, &status, 0); }) < 0 || told > 0)
    return return_code_word(end_kind::not_run, 0);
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
