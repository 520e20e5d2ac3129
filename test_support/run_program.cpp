/*
 * Starts a program with fork and exec under conditions the test sets, then feeds, reads and
 * signals it from one loop until it ends or its time runs out. start_program opens the streams and
 * builds the argument and environment arrays before the fork; become_program, in the child,
 * installs them and reports a failure back over a pipe. finish_program takes the running record
 * from there and has to follow each start, since it collects the exit status. Smaller helpers make
 * scratch folders, read and write files, and watch a process.
 */
#include "test_support/run_program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace test_support {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// mkdtemp fills in the X's in place, so pattern holds the real name afterwards. On failure path_
// stays empty and the current folder is unchanged.
scratch_folder::scratch_folder(enter how) {
  std::string pattern = (fs::temp_directory_path() / "kit-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a scratch folder: " << std::strerror(errno);
    return;
  }
  path_ = pattern;
  if (how == enter::yes) {
    previous_ = fs::current_path();
    fs::current_path(path_);
  }
}

// Goes back before removing, so the process is not left in a deleted folder. The error code keeps
// a failed clean-up from throwing out of the destructor. Nested entered folders must end in
// reverse order.
scratch_folder::~scratch_folder() {
  std::error_code ignored;
  if (!previous_.empty())
    fs::current_path(previous_, ignored);
  if (!path_.empty())
    fs::remove_all(path_, ignored);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& contents) {
  if (path.has_parent_path())
    fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << contents;
}

namespace {

// An unnamed file in the temporary folder, open for reading and writing.
int unnamed_file() {
  // Unlinked at once, the file lives only while a handle to it is open, so even a test that
  // crashes later leaves nothing behind.
  std::string pattern = (fs::temp_directory_path() / "kit-io-XXXXXX").string();
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0)
    ::unlink(pattern.c_str());
  return fd;
}

std::string read_whole(int fd) {
  std::string text;
  char buffer[65536];
  off_t at = 0;
  for (;;) {
    // pread uses a position of its own, because the handle may share its offset with the program
    // that wrote the file. An error ends the loop as the end of the file does.
    ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n <= 0)
      break;
    text.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
  return text;
}

// The command as a message shows it, shortened when long.
std::string describe(const program_run& run) {
  std::string text = run.program.string();
  for (const std::string& a : run.args) {
    text += ' ';
    text += a;
    if (text.size() > 200) {
      text.resize(200);
      text += "...";
      break;
    }
  }
  return text;
}

// The environment the program starts with, as "NAME=value" words.
std::vector<std::string> environment(const program_run& run) {
  // Removals come before settings, so a name in both lists ends up set, and the last of several
  // settings stays: unset_env {A} with set_env {A=1, A=2} gives only A=2.
  std::vector<std::string> words;
  if (run.inherit_environment)
    for (char** e = environ; *e != nullptr; ++e)
      words.emplace_back(*e);
  auto name_of = [](const std::string& word) { return word.substr(0, word.find('=')); };
  auto drop = [&](const std::string& name) {
    std::erase_if(words, [&](const std::string& w) { return name_of(w) == name; });
  };
  for (const std::string& name : run.unset_env)
    drop(name);
  for (const std::string& word : run.set_env) {
    drop(name_of(word));
    words.push_back(word);
  }
  return words;
}

// Pipes the test reads are never made the test's death: writes to a pipe
// whose program has gone get EPIPE, not SIGPIPE.
void ignore_sigpipe_in_tests() {
  // The static initialiser runs once, on the first start. The setting covers the whole test
  // process and would pass through exec too, so become_program resets it in the child.
  static const bool done = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)done;
}

// The child's side of each standard stream, opened before the fork.
struct child_ends {
  int fd[3] = {-1, -1, -1};  // -1: closed
  bool inherit[3] = {false, false, false};
};

// What the child failed at before exec, sent to the parent.
struct start_failure {
  int step;
  int error;
};

enum step : int { step_chdir = 1, step_dup, step_limit, step_signals, step_exec };

const char* step_name(int s) {
  switch (s) {
    case step_chdir:
      return "changing to the working folder";
    case step_dup:
      return "setting up the standard streams";
    case step_limit:
      return "setting a resource limit";
    case step_signals:
      return "setting the signals";
    default:
      return "executing the program";
  }
}

[[noreturn]] void child_fails(int report, int s) {
  // errno is copied before write can change it. _exit then skips the exit handlers and the
  // buffered output that the child copied from the test process.
  start_failure f{s, errno};
  ssize_t ignored = ::write(report, &f, sizeof f);
  (void)ignored;
  ::_exit(127);
}

// Between fork and exec: only calls that are safe in a child of a process
// that may have threads.
[[noreturn]] void become_program(const program_run& run, const char* folder, const child_ends& ends,
                                 char* const* argv, char* const* envp, int report) {
  ::setpgid(0, 0);
  // This comes before exec, so a relative program path is looked up from the new folder, not the
  // test's.
  if (folder != nullptr && ::chdir(folder) != 0)
    child_fails(report, step_chdir);
  // Move the ends above 2 first so that one dup2 cannot overwrite another.
  int moved[3];
  for (int i = 0; i < 3; ++i) {
    moved[i] = -1;
    if (ends.fd[i] >= 0) {
      moved[i] = ::fcntl(ends.fd[i], F_DUPFD_CLOEXEC, 3);
      if (moved[i] < 0)
        child_fails(report, step_dup);
    }
  }
  for (int i = 0; i < 3; ++i) {
    if (ends.inherit[i])
      continue;
    if (moved[i] >= 0) {
      if (::dup2(moved[i], i) < 0)
        child_fails(report, step_dup);
    } else {
      ::close(i);
    }
  }
  // No other handle of the test reaches the program.
  if (report > 3)
    ::close_range(3, static_cast<unsigned>(report) - 1, 0);
  ::close_range(static_cast<unsigned>(report) + 1, ~0u, 0);

  // Set after the handles are in place: with RLIMIT_NOFILE at 3 the F_DUPFD_CLOEXEC calls above
  // would already fail.
  for (const resource_limit& l : run.limits) {
    rlimit now{};
    if (::getrlimit(l.resource, &now) != 0)
      child_fails(report, step_limit);
    now.rlim_cur = l.soft;
    if (::setrlimit(l.resource, &now) != 0)
      child_fails(report, step_limit);
  }

  // exec resets caught signals by itself but leaves ignored ones ignored, so whatever the test
  // process ignores, SIGPIPE among it, has to be undone here.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int s = 1; s < NSIG; ++s)
    if (s != SIGKILL && s != SIGSTOP)
      ::sigaction(s, &action, nullptr);  // the real-time ones the C library keeps fail: fine
  auto set = [&](int s, disposition d) {
    struct sigaction a {};
    a.sa_handler = d == disposition::ignored ? SIG_IGN : SIG_DFL;
    sigemptyset(&a.sa_mask);
    if (::sigaction(s, &a, nullptr) != 0)
      child_fails(report, step_signals);
  };
  set(SIGINT, run.sigint);
  set(SIGQUIT, run.sigquit);
  set(SIGPIPE, run.sigpipe);
  set(SIGCHLD, run.sigchld);
  for (int s : run.also_ignored)
    set(s, disposition::ignored);
  sigset_t mask;
  sigemptyset(&mask);
  for (int s : run.blocked)
    sigaddset(&mask, s);
  if (::sigprocmask(SIG_SETMASK, &mask, nullptr) != 0)
    child_fails(report, step_signals);

  ::execve(run.program.c_str(), argv, envp);
  child_fails(report, step_exec);
}

void close_fd(int& fd) {
  if (fd >= 0)
    ::close(fd);
  fd = -1;
}

}  // namespace

// Prepares the arrays, opens the streams, forks, then waits for the child's word on the report
// pipe. A failure on the way is recorded in the test and gives pid -1, so the result can go to
// finish_program without a check.
running start_program(const program_run& run) {
  ignore_sigpipe_in_tests();
  running r;
  r.run = run;
  r.command = describe(run);

  // Everything the child needs is made here, before the fork.
  std::vector<std::string> words = {run.arg0.empty() ? run.program.string() : run.arg0};
  words.insert(words.end(), run.args.begin(), run.args.end());
  // The pointers lead into words, and those of envp into env, so neither vector may change before
  // the fork.
  std::vector<char*> argv;
  for (std::string& w : words)
    argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = environment(run);
  std::vector<char*> envp;
  for (std::string& e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string folder = run.folder.string();

  child_ends ends;
  std::vector<int> parent_only;  // the parent's ends, closed in the child by the sweep
  int terminal_slave = -1;
  const stream* streams[3] = {&r.run.in, &r.run.out, &r.run.err};
  bool failed = false;
  for (int i = 0; i < 3 && !failed; ++i) {
    const stream& s = *streams[i];
    const bool input = i == 0;
    switch (s.kind) {
      case stream_kind::temp_file: {
        int fd = unnamed_file();
        if (fd < 0) {
          failed = true;
          break;
        }
        // The program shares this file offset, so it goes back to 0; otherwise its first read
        // would find the end of the file.
        if (input) {
          if (::write(fd, s.text.data(), s.text.size()) != static_cast<ssize_t>(s.text.size()))
            failed = true;
          ::lseek(fd, 0, SEEK_SET);
        }
        ends.fd[i] = fd;
        if (i == 1)
          r.out_file = fd;
        if (i == 2)
          r.err_file = fd;
        break;
      }
      case stream_kind::named_file: {
        // The parent opens the file, before the child's chdir, so a relative path has to be joined
        // to the working folder here.
        fs::path p = s.path.is_absolute() || run.folder.empty() ? s.path : run.folder / s.path;
        int flags = input ? O_RDONLY : O_WRONLY | O_CREAT | (s.append ? O_APPEND : O_TRUNC);
        int fd = ::open(p.c_str(), flags | O_CLOEXEC, 0644);
        if (fd < 0) {
          ADD_FAILURE() << "cannot open " << p << " for " << r.command;
          failed = true;
          break;
        }
        ends.fd[i] = fd;
        if (!input) {
          // Read back through a handle of its own, from the start.
          int back = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
          if (i == 1)
            r.out_file = back;
          else
            r.err_file = back;
        }
        break;
      }
      case stream_kind::pipe: {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
          failed = true;
          break;
        }
        if (input) {
          ends.fd[i] = fds[0];
          r.input = fds[1];
          r.input_closed = false;
          ::fcntl(r.input, F_SETFL, O_NONBLOCK);
        } else {
          ends.fd[i] = fds[1];
          int& reader = i == 1 ? r.output : r.error;
          reader = fds[0];
          // With the reader gone before the fork, the first write already meets a broken pipe, and
          // finish_program sets up no reader for this stream.
          if (s.close_after == 0)
            close_fd(reader);
        }
        break;
      }
      case stream_kind::terminal: {
        if (r.terminal < 0) {
          r.terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
          if (r.terminal < 0 || ::grantpt(r.terminal) != 0 || ::unlockpt(r.terminal) != 0) {
            failed = true;
            break;
          }
          ::fcntl(r.terminal, F_SETFL, O_NONBLOCK);  // input fed as the program takes it
          terminal_slave = ::open(::ptsname(r.terminal), O_RDWR | O_NOCTTY | O_CLOEXEC);
          if (terminal_slave < 0) {
            failed = true;
            break;
          }
          termios mode{};
          ::tcgetattr(terminal_slave, &mode);
          mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // bytes through as written
          // With echo left on, the text fed in would come back on the master side and count as the
          // program's output.
          mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
          ::tcsetattr(terminal_slave, TCSANOW, &mode);
        }
        ends.fd[i] = terminal_slave;
        if (input) {
          r.input = r.terminal;
          r.input_closed = false;
        } else if (i == 1) {
          r.output = r.terminal;
        } else {
          r.error = r.terminal;
        }
        break;
      }
      case stream_kind::null:
      case stream_kind::full:
        ends.fd[i] = ::open(s.kind == stream_kind::null ? "/dev/null" : "/dev/full",
                            (input ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
        failed = ends.fd[i] < 0;
        break;
      case stream_kind::closed:
        break;
      case stream_kind::inherit:
        ends.inherit[i] = true;
        break;
      case stream_kind::handle:
        ends.fd[i] = s.fd;
        break;
    }
  }
  if (failed) {
    ADD_FAILURE() << "cannot set up the streams for " << r.command << ": " << std::strerror(errno);
  }

  int report[2] = {-1, -1};
  if (!failed && ::pipe2(report, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "cannot make a pipe for " << r.command;
    failed = true;
  }
  if (!failed) {
    r.began = std::chrono::steady_clock::now();
    r.pid = ::fork();
    if (r.pid == 0)
      become_program(r.run, folder.empty() ? nullptr : folder.c_str(), ends, argv.data(),
                     envp.data(), report[1]);
    if (r.pid < 0)
      ADD_FAILURE() << "cannot fork for " << r.command;
  }

  // The child's ends belong to the child now (a handle stays the test's).
  for (int i = 0; i < 3; ++i)
    if (streams[i]->kind != stream_kind::handle && ends.fd[i] >= 0 && ends.fd[i] != r.out_file &&
        ends.fd[i] != r.err_file && ends.fd[i] != terminal_slave)
      ::close(ends.fd[i]);
  // The parent must not keep the slave side: reading the master reports the end only once the last
  // user of that side has closed it.
  close_fd(terminal_slave);
  // Otherwise the read below would never see the end, since the test itself would hold the write
  // end.
  if (report[1] >= 0)
    ::close(report[1]);

  if (r.pid > 0) {
    start_failure f{};
    ssize_t n;
    // The pipe is close-on-exec, so a successful exec makes this read return 0, while a full
    // record means the child gave up earlier. After a 0 the process group, signal settings and
    // limits are in place, so signals can be sent at once.
    while ((n = ::read(report[0], &f, sizeof f)) < 0 && errno == EINTR) {
    }
    if (n == static_cast<ssize_t>(sizeof f)) {
      ADD_FAILURE() << "could not start " << r.command << ": " << step_name(f.step) << ": "
                    << std::strerror(f.error);
      int ignored = 0;
      ::waitpid(r.pid, &ignored, 0);
      r.pid = -1;
    }
  }
  if (report[0] >= 0)
    ::close(report[0]);
  if (r.pid <= 0) {
    close_fd(r.input);
    close_fd(r.output);
    close_fd(r.error);
    close_fd(r.terminal);
    r.pid = -1;
  }
  return r;
}

void close_input(running& r) {
  // The terminal is only marked as closed, because the same handle still reads the program's
  // output.
  if (!r.input_closed && r.input != r.terminal)
    close_fd(r.input);
  r.input_closed = true;
}

namespace {

// One output the helper reads while the program runs.
struct reader {
  int fd;
  std::string* into[2];  // the terminal feeds both streams on it
  std::size_t left;      // bytes before the reader closes its end
  bool late;
};

std::size_t bytes_out(const running& r, const outcome& o) {
  // The program writes a capture file directly, so the file's size is the count; for a pipe or
  // terminal only what has been read so far counts.
  if (r.out_file >= 0) {
    struct stat st {};
    return ::fstat(r.out_file, &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
  }
  return o.out.size();
}

bool input_taken(const running& r) {
  // For a file input, or a pipe already closed after its text, there is nothing to ask and the
  // answer is true at once. With keep_open the pipe stays, and FIONREAD gives the bytes still
  // unread in it.
  if (r.input < 0)
    return true;
  if (r.input_written < r.run.in.text.size())
    return false;
  int pending = 0;
  return ::ioctl(r.input, FIONREAD, &pending) == 0 && pending == 0;
}

}  // namespace

// Each pass of the loop handles the next signal, the input, a poll of at most 1 ms, the output and
// then a check for exit. The deadline is tested once per pass, so a new step in the loop must not
// block. If the start failed, the outcome comes back with started false.
outcome finish_program(running& r) {
  outcome o;
  if (r.pid <= 0)
    return o;
  o.started = true;
  const auto deadline = r.began + r.run.time_limit;

  std::vector<reader> readers;
  if (r.terminal >= 0 && (r.output == r.terminal || r.error == r.terminal)) {
    // One reader serves both outputs: with both on the terminal, "a" written to output and then
    // "b" to error leave "ab" in both strings.
    reader t{r.terminal, {nullptr, nullptr}, static_cast<std::size_t>(-1), false};
    if (r.output == r.terminal)
      t.into[0] = &o.out;
    if (r.error == r.terminal)
      t.into[1] = &o.err;
    readers.push_back(t);
  }
  if (r.output >= 0 && r.output != r.terminal)
    readers.push_back({r.output, {&o.out, nullptr}, r.run.out.close_after, r.run.out.read_late});
  if (r.error >= 0 && r.error != r.terminal)
    readers.push_back({r.error, {&o.err, nullptr}, r.run.err.close_after, r.run.err.read_late});
  const bool terminal_input = r.input >= 0 && r.input == r.terminal;

  std::size_t next_signal = 0;
  std::chrono::steady_clock::time_point condition_met{};
  bool condition_holds = false;
  bool exited = false;
  int wait_status = 0;

  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    const bool signals_done = next_signal == r.run.signals.size();

    // The signals, each once its conditions hold and its delay has passed.
    if (!exited && !signals_done) {
      const send_signal& s = r.run.signals[next_signal];
      // Once met, the conditions are not asked again and only the delay still counts, so a file
      // that disappears meanwhile changes nothing.
      if (!condition_holds) {
        fs::path file = s.file_appears;
        if (!file.empty() && file.is_relative() && !r.run.folder.empty())
          file = r.run.folder / file;
        condition_holds = (file.empty() || fs::exists(file)) && bytes_out(r, o) >= s.out_bytes &&
                          (!s.input_taken || input_taken(r)) && (!s.when || s.when(r.pid));
        condition_met = now;
      }
      // A negative pid names the process group the child made with setpgid. Signal 0 delivers
      // nothing, which lets an entry with only a then step take the same path.
      if (condition_holds && now - condition_met >= s.delay) {
        ::kill(s.to_group ? -r.pid : r.pid, s.signal);
        // Streams are neither fed nor read during this step, so a program that fills its pipe
        // stalls until the step returns.
        if (s.then)
          s.then(r.pid);
        ++next_signal;
        condition_holds = false;
      }
    }

    // The input, fed without blocking.
    if (!r.input_closed && r.input >= 0) {
      const std::string& text = r.run.in.text;
      bool gone = false;  // the program closed its end
      // A full pipe gives EAGAIN, and a later pass goes on from input_written. EPIPE means nobody
      // will read the rest, so the input is given up without failing the test.
      while (r.input_written < text.size()) {
        ssize_t n = ::write(r.input, text.data() + r.input_written, text.size() - r.input_written);
        if (n <= 0) {
          gone = n < 0 && errno == EPIPE;
          break;
        }
        r.input_written += static_cast<std::size_t>(n);
      }
      if ((r.input_written == text.size() && !r.run.in.keep_open && !terminal_input) || gone)
        close_input(r);
    }

    // polled[i] belongs to ready[i]; the input's entry is added last and has no reader, so the
    // loop over polled does not reach it.
    std::vector<pollfd> ready;
    std::vector<reader*> polled;
    for (reader& rd : readers) {
      // out_bytes on a pipe is counted from these reads, so a signal waiting for output cannot go
      // out while read_late holds that reader back.
      if (rd.fd < 0 || (rd.late && !signals_done && !exited))
        continue;
      ready.push_back({rd.fd, POLLIN, 0});
      polled.push_back(&rd);
    }
    // POLLOUT is asked for only while text is left; a pipe with room would otherwise make each
    // poll return at once.
    bool input_pending = !r.input_closed && r.input >= 0 && r.input_written < r.run.in.text.size();
    if (input_pending)
      ready.push_back({r.input, POLLOUT, 0});

    // Exit alone does not end the loop: output still in the pipes is read first, and late readers
    // join in now.
    if (exited && polled.empty())
      break;
    if (now >= deadline) {
      ::kill(-r.pid, SIGKILL);
      ::kill(r.pid, SIGKILL);
      if (!exited)
        while (::waitpid(r.pid, &wait_status, 0) < 0 && errno == EINTR) {
        }
      exited = true;
      o.timed_out = true;
      ADD_FAILURE() << "killed after " << r.run.time_limit.count()
                    << " ms, the time limit: " << r.command;
      break;
    }

    ::poll(ready.data(), ready.size(), 1);
    for (std::size_t i = 0; i < polled.size(); ++i) {
      if (ready[i].revents == 0)
        continue;
      reader& rd = *polled[i];
      char buffer[65536];
      // With close_after 10 at most 10 bytes are taken, even if 4096 are waiting. left is above 0
      // for a polled reader, so a read of 0 does mean the end of the stream.
      std::size_t want = std::min(sizeof buffer, rd.left);
      ssize_t n = ::read(rd.fd, buffer, want);
      if (n < 0 && (errno == EINTR || errno == EAGAIN))
        continue;
      if (n <= 0) {
        // End of the stream (EIO on a terminal whose last user has gone).
        if (rd.fd != r.terminal)
          ::close(rd.fd);
        rd.fd = -1;
        continue;
      }
      for (std::string* s : rd.into)
        if (s != nullptr)
          s->append(buffer, static_cast<std::size_t>(n));
      rd.left -= static_cast<std::size_t>(n);
      if (rd.left == 0) {
        ::close(rd.fd);  // the reader goes away
        rd.fd = -1;
      }
    }

    if (!exited) {
      pid_t got = ::waitpid(r.pid, &wait_status, WNOHANG);
      if (got == r.pid)
        exited = true;
      // The program has gone; what is still unread is read to its end (a
      // program it left behind holding the stream is bounded by the limit).
    }
  }
  o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - r.began).count();

  // status keeps its -1 when a signal ended the program.
  if (WIFEXITED(wait_status)) {
    o.status = WEXITSTATUS(wait_status);
  } else if (WIFSIGNALED(wait_status)) {
    o.signal = WTERMSIG(wait_status);
  }
  if (r.out_file >= 0)
    o.out = read_whole(r.out_file);
  if (r.err_file >= 0)
    o.err = read_whole(r.err_file);

  close_input(r);
  r.input = -1;
  close_fd(r.out_file);
  close_fd(r.err_file);
  if (r.output != r.terminal)
    close_fd(r.output);
  if (r.error != r.terminal)
    close_fd(r.error);
  close_fd(r.terminal);
  r.output = r.error = -1;
  r.pid = -1;
  return o;
}

outcome run_program(const program_run& run) {
  running r = start_program(run);
  return finish_program(r);
}

std::string read_for(int fd, std::chrono::milliseconds wait) {
  std::string got;
  pollfd p{fd, POLLIN, 0};
  int wait_ms = static_cast<int>(wait.count());
  // wait covers only the first arrival: with 2000, bytes that come after 500 ms and then silence
  // end the call at about 600 ms.
  while (::poll(&p, 1, wait_ms) > 0) {
    char buffer[4096];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0)
      break;
    got.append(buffer, static_cast<std::size_t>(n));
    wait_ms = 100;
  }
  return got;
}

// The name in brackets may hold brackets itself, so the state letter is counted from the last ')':
// in "12 (a) b) S 1" it stands two places after it. A process that has gone gives empty text and
// so false.
bool sleeping(pid_t pid) {
  std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  std::size_t paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'S';
}

std::string waiting_in(pid_t pid) {
  return read_file("/proc/" + std::to_string(pid) + "/wchan");
}

std::string printed_by(const std::function<void()>& call) {
  // Text buffered earlier goes to the real output first, or it would end up in the file.
  std::fflush(stdout);
  int file = unnamed_file();
  int saved = ::dup(1);
  if (file < 0 || saved < 0 || ::dup2(file, 1) < 0) {
    ADD_FAILURE() << "cannot point standard output at a file";
    return "";
  }
  // Flushes while handle 1 is still the file, then puts the old handle back, even when call
  // throws. Its block ends before the file is read, so the text is complete by then.
  struct restore {
    int saved;
    ~restore() {
      std::fflush(stdout);
      ::dup2(saved, 1);
      ::close(saved);
    }
  };
  {
    restore back{saved};
    call();
  }
  std::string text = read_whole(file);
  ::close(file);
  return text;
}

}  // namespace test_support
