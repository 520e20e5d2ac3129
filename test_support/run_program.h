// Test-only support for the kit's end-to-end tests: a scratch folder, and a
// built program run in it with everything it starts with set by the test
// (arguments, environment, working folder, the three standard streams, signal
// dispositions and mask, resource limits) and signals sent to it during the
// run. One time limit holds for every run: a run that exceeds it is killed
// with its process group and the test fails with a message naming the
// command; the test process itself never hangs and never exits.
//
// The three programs share no code; this library is linked by their tests
// only.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

// A fresh folder under the temporary folder, removed with everything in it
// when this ends. With enter::yes it is also the current folder for as long
// as it lives (for code under test that writes into the current folder).
class scratch_folder {
 public:
  enum class enter { no, yes };
  explicit scratch_folder(enter how = enter::no);
  ~scratch_folder();
  scratch_folder(const scratch_folder&) = delete;
  scratch_folder& operator=(const scratch_folder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;  // empty unless entered
};

// The whole file as bytes ("" when it cannot be read).
std::string read_file(const std::filesystem::path& path);
// Writes the bytes, making the folders above the file first.
void write_file(const std::filesystem::path& path, const std::string& contents);

// Where one standard stream of the program comes from or goes to.
enum class stream_kind {
  temp_file,   // input: a file holding `text`; output: a file read back after the run.
               // The file lies outside the working folder and has no name.
  named_file,  // the file at `path` (relative to the working folder): input read from
               // it; output created or truncated (appended to with `append`), read back
  pipe,        // input: the helper writes `text`, then closes the pipe (unless
               // `keep_open`); output: the helper reads it (see `close_after`, `read_late`)
  terminal,    // a pseudo-terminal (no output processing, no echo); the helper writes
               // `text` into it and reads what the program writes. Every stream on the
               // terminal shares the one terminal.
  null,        // /dev/null
  full,        // /dev/full: every write fails with ENOSPC
  closed,      // no handle at all
  inherit,     // the test process's own handle
  handle,      // `fd`, a handle the test owns and keeps
};

struct stream {
  stream_kind kind = stream_kind::temp_file;
  std::string text{};            // input: the bytes fed (temp_file, pipe, terminal)
  std::filesystem::path path{};  // named_file
  bool append = false;           // named_file output: append instead of truncating
  int fd = -1;                   // handle
  // pipe input: the write end stays open after `text` until the program ends
  // or close_input() is called.
  bool keep_open = false;
  // pipe output: the reader closes its end after this many bytes (0: before
  // the program starts, a reader that has gone away; the default never).
  std::size_t close_after = static_cast<std::size_t>(-1);
  // pipe output: nothing is read until every planned signal has been sent
  // (or the program has ended), so the program's writes block on a full pipe.
  bool read_late = false;
};

// What a signal a program starts with is set to.
enum class disposition { default_action, ignored };

// A signal sent during the run, once its conditions hold, in the order given.
struct send_signal {
  int signal = 0;        // 0: none (for a `then` step alone)
  bool to_group = true;  // the program's process group, as a terminal sends Ctrl-C
  // First wait until all of these hold: the file exists (relative to the
  // working folder), standard output has reached out_bytes, the program has
  // read all of `text` from its input pipe, `when` holds (polled every ms).
  std::filesystem::path file_appears{};
  std::size_t out_bytes = 0;
  bool input_taken = false;
  std::function<bool(pid_t)> when{};
  std::chrono::milliseconds delay{0};  // then wait this long
  // Once the signal is sent: a step of the test's own while the program runs
  // (reading a named pipe it writes, say). It should end soon: the time limit
  // is checked only around it.
  std::function<void(pid_t)> then{};
};

struct resource_limit {
  int resource = 0;  // RLIMIT_AS, RLIMIT_NOFILE, ...
  rlim_t soft = 0;   // the soft limit the program starts with; the hard limit stays
};

// One run of a program. Every field has a plain default: the program's own
// name as argv[0], the test's environment, the current folder, an empty
// input file, output and error captured in files, every signal at its default
// action and none blocked, no limits.
struct program_run {
  std::filesystem::path program{};  // the file executed (no PATH search)
  std::vector<std::string> args{};  // argv[1] on
  std::string arg0{};               // argv[0]; empty: `program`

  bool inherit_environment = true;       // start from the test's environment, or from none
  std::vector<std::string> set_env{};    // "NAME=value", replacing any NAME already there
  std::vector<std::string> unset_env{};  // NAME, removed
  std::filesystem::path folder{};        // working folder; empty: the test's current folder

  stream in{}, out{}, err{};

  // Every signal starts with its default action except these, set apart here
  // because the tools treat them specially. Set explicitly whatever the test
  // process has.
  disposition sigint = disposition::default_action;
  disposition sigquit = disposition::default_action;
  disposition sigpipe = disposition::default_action;
  disposition sigchld = disposition::default_action;
  std::vector<int> also_ignored{};  // any further signals started as ignored
  std::vector<int> blocked{};       // the signal mask at start (empty: nothing blocked)

  std::vector<resource_limit> limits{};  // set between fork and exec
  std::vector<send_signal> signals{};    // sent during the run

  std::chrono::milliseconds time_limit{60000};  // the one time-out
};

struct outcome {
  std::string out{}, err{};  // what reached the test on standard output and error
  int status = -1;           // the exit status, or -1 when ended by a signal
  int signal = 0;            // the signal that ended the program, or 0
  bool started = false;      // exec succeeded
  bool timed_out = false;
  double seconds = 0;  // from the start to the end, by the test's clock

  // As a shell gives it: the exit status, or 128 + the signal.
  int shell_status() const { return signal != 0 ? 128 + signal : status; }
};

// A started program; hand it to finish().
struct running {
  pid_t pid = -1;   // also its process group
  int input = -1;   // write end of an input pipe or the terminal, when the helper holds one
  int output = -1;  // read end of the standard output pipe or the terminal, else -1
  int error = -1;   // read end of the standard error pipe or the terminal, else -1
  // Internal state of the run.
  program_run run;
  std::string command;
  std::chrono::steady_clock::time_point began;
  int out_file = -1, err_file = -1;  // capture files
  int terminal = -1;                 // the terminal's master side
  std::size_t input_written = 0;
  bool input_closed = true;
};

// Starts the program; a failure to start fails the test (finish() then
// returns at once).
running start_program(const program_run& run);
// Closes the write end of an input pipe held open with keep_open.
void close_input(running& r);
// Sends the planned signals, feeds and reads the streams, and waits for the
// end, at most until the time limit from the start.
outcome finish_program(running& r);
// start_program and finish_program.
outcome run_program(const program_run& run);

// What arrives on `fd` within `wait` (then 100 ms after each arrival), up to
// the end of the stream: for a test reading a handle itself during a run.
std::string read_for(int fd, std::chrono::milliseconds wait);
// Whether the process sleeps (waiting for input, output or a timer).
bool sleeping(pid_t pid);
// What the kernel says the process waits in (its wchan, e.g.
// "wait_for_partner" in the open of a named pipe; "" once it has gone).
std::string waiting_in(pid_t pid);

// What `call` writes to standard output (handle 1), which goes to a
// temporary file while it runs.
std::string printed_by(const std::function<void()>& call);

}  // namespace test_support
