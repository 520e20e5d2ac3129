// End-to-end tests of the built clockrun: each case runs the binary in a fresh
// folder with the kit's probe program and compares the whole standard output,
// standard error, the files left in the folder and the exit status.
//
// In expected texts "@T" stands for a reported time (digits, a point, two
// digits), "@L" for the rest of a line, "@D" for the run folder and "@R" for
// the run folder without its leading slash.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_support/run_program.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string usage = "usage: clockrun [-2[+][stderrfile]] cmd args\r\n";

// What a case puts into the run folder before it runs.
enum class made { probe, text, script, folder, fifo };
struct item {
  made kind;
  std::string path;
  std::string content = {};
};

// How standard error of clockrun is set up: `gone` is a pipe whose reader
// has closed it before clockrun starts, `unread` a pipe the test reads only
// once it has sent its signals (so writes block on it once it is full).
enum class error_output { file, closed, full, terminal, gone, unread };

// What clockrun inherits besides its standard error.
struct start_state {
  error_output mode = error_output::file;
  bool output_gone = false;              // standard output a pipe whose reader has gone
  std::string output_appended_to = {};   // standard output appended to this file, as by >>
  std::vector<int> ignored = {};         // signals ignored at start
  std::vector<int> blocked = {};         // signals blocked at start
  rlim_t address_space = RLIM_INFINITY;  // the limit on its address space, in bytes
  rlim_t file_size = RLIM_INFINITY;      // the limit on the size of the files it writes
};

struct file_content {
  std::string path;
  std::string content;
};

// A fresh folder with the probe in it; removed at the end.
class run_folder {
 public:
  const fs::path& dir() const { return root_.path(); }

  // "@D" and "@R" replaced by the run folder.
  std::string expand(const std::string& text) const {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '@' && i + 1 < text.size() && (text[i + 1] == 'D' || text[i + 1] == 'R')) {
        out += text[i + 1] == 'D' ? dir().string() : dir().string().substr(1);
        ++i;
      } else {
        out += text[i];
      }
    }
    return out;
  }

  void make(const item& it) {
    const fs::path path = dir() / expand(it.path);
    fs::create_directories(path.parent_path());
    switch (it.kind) {
      case made::probe:
        fs::copy_file(CLOCKRUN_PROBE, path);
        fs::permissions(path, fs::perms::owner_all);
        programs_.push_back(path);
        break;
      case made::text:
      case made::script:
        std::ofstream(path, std::ios::binary) << it.content;
        if (it.kind == made::script)
          fs::permissions(path, fs::perms::owner_all);
        break;
      case made::folder:
        fs::create_directories(path);
        break;
      case made::fifo:
        mkfifo(path.c_str(), 0600);
        break;
    }
  }

  // Every file in the run folder except the probe copies, with its content.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir())) {
      if (!entry.is_regular_file())
        continue;
      bool program = false;
      for (const fs::path& p : programs_)
        program = program || p == entry.path();
      if (!program)
        found[fs::relative(entry.path(), dir()).string()] = test_support::read_file(entry.path());
    }
    return found;
  }

 private:
  test_support::scratch_folder root_;
  std::vector<fs::path> programs_;
};

// Whether `text` is `pattern`, where "@T" in the pattern matches a time and
// "@L" the rest of a line (up to its line feed).
bool matches(const std::string& pattern, const std::string& text) {
  std::size_t t = 0;
  for (std::size_t p = 0; p < pattern.size(); ++p) {
    if (pattern.compare(p, 2, "@L") == 0) {
      while (t < text.size() && text[t] != '\n')
        ++t;
      ++p;
      continue;
    }
    if (pattern.compare(p, 2, "@T") == 0) {
      auto digits = [&](std::size_t at_least, std::size_t at_most) {
        std::size_t n = 0;
        while (n < at_most && t < text.size() && text[t] >= '0' && text[t] <= '9')
          ++t, ++n;
        return n >= at_least;
      };
      if (!digits(1, 10))
        return false;
      if (t >= text.size() || text[t] != '.')
        return false;
      ++t;
      if (!digits(2, 2))
        return false;
      ++p;
      continue;
    }
    if (t >= text.size() || text[t] != pattern[p])
      return false;
    ++t;
  }
  return t == text.size();
}

// The exit status, or 1000 + the signal that ended clockrun.
int status_of(const test_support::outcome& got) {
  return got.signal != 0 ? 1000 + got.signal : got.status;
}

// Runs clockrun with `args` and the environment `env` (and nothing else) in
// the run folder, standard input from /dev/null, standard output captured,
// what it inherits as `start` says and the signals `during` sent while it
// runs (to the process group, led by clockrun).
test_support::outcome run_clockrun(const run_folder& folder, const std::vector<std::string>& args,
                                   const std::vector<std::string>& env, const start_state& start,
                                   const std::vector<test_support::send_signal>& during = {}) {
  using test_support::disposition;
  using test_support::stream_kind;
  test_support::program_run run;
  run.program = CLOCKRUN_BINARY;
  run.arg0 = "clockrun";
  for (const std::string& a : args)
    run.args.push_back(folder.expand(a));
  run.inherit_environment = false;
  for (const std::string& e : env)
    run.set_env.push_back(folder.expand(e));
  run.folder = folder.dir();
  run.in.kind = stream_kind::null;
  if (start.output_gone) {
    run.out.kind = stream_kind::pipe;
    run.out.close_after = 0;
  }
  if (!start.output_appended_to.empty()) {
    run.out.kind = stream_kind::named_file;
    run.out.path = start.output_appended_to;
    run.out.append = true;
  }
  switch (start.mode) {
    case error_output::file:
      run.err.kind = stream_kind::temp_file;
      break;
    case error_output::closed:
      run.err.kind = stream_kind::closed;
      break;
    case error_output::full:
      run.err.kind = stream_kind::full;
      break;
    case error_output::terminal:
      run.err.kind = stream_kind::terminal;
      break;
    case error_output::gone:
      run.err.kind = stream_kind::pipe;
      run.err.close_after = 0;
      break;
    case error_output::unread:
      run.err.kind = stream_kind::pipe;
      run.err.read_late = true;
      break;
  }
  for (const int sig : start.ignored) {
    if (sig == SIGINT)
      run.sigint = disposition::ignored;
    else if (sig == SIGQUIT)
      run.sigquit = disposition::ignored;
    else if (sig == SIGPIPE)
      run.sigpipe = disposition::ignored;
    else if (sig == SIGCHLD)
      run.sigchld = disposition::ignored;
    else
      run.also_ignored.push_back(sig);
  }
  run.blocked = start.blocked;
  if (start.address_space != RLIM_INFINITY)
    run.limits.push_back({RLIMIT_AS, start.address_space});
  if (start.file_size != RLIM_INFINITY)
    run.limits.push_back({RLIMIT_FSIZE, start.file_size});
  run.signals = during;
  return test_support::run_program(run);
}

struct run_case {
  const char* name;
  std::vector<std::string> args;
  std::vector<item> setup;
  std::string out;
  std::string err;
  int status;
  std::vector<file_content> files = {};
  std::vector<std::string> env = {"PATH=@D/none"};
  error_output mode = error_output::file;
};

// The run folder holds `files` (besides the probes) and nothing else.
void expect_files(const run_folder& folder, const std::vector<file_content>& files) {
  std::map<std::string, std::string> expected;
  for (const file_content& f : files)
    expected[folder.expand(f.path)] = folder.expand(f.content);
  const std::map<std::string, std::string> left = folder.files();
  EXPECT_EQ(left.size(), expected.size());
  for (const auto& [path, content] : expected) {
    const auto it = left.find(path);
    if (it == left.end()) {
      ADD_FAILURE() << "no file " << path;
      continue;
    }
    if (content.size() < 1000) {
      EXPECT_TRUE(matches(content, it->second)) << path << ": " << it->second;
    } else {
      EXPECT_TRUE(matches(content, it->second))
          << path << " differs (" << it->second.size() << " bytes)";
    }
  }
  for (const auto& [path, content] : left)
    if (expected.count(path) == 0)
      ADD_FAILURE() << "unexpected file " << path;
}

void check(const run_case& c) {
  SCOPED_TRACE(c.name);
  run_folder folder;
  folder.make({made::probe, "probe"});
  for (const item& it : c.setup)
    folder.make(it);
  const test_support::outcome got = run_clockrun(folder, c.args, c.env, {.mode = c.mode});
  EXPECT_TRUE(matches(folder.expand(c.out), got.out)) << "stdout: " << got.out;
  EXPECT_TRUE(matches(folder.expand(c.err), got.err)) << "stderr: " << got.err;
  EXPECT_EQ(status_of(got), c.status);
  expect_files(folder, c.files);
}

TEST(ClockrunRun, CommandLines) {
  const std::string long_folder(5000, 'a');
  const run_case cases[] = {
      {"no words: usage", {}, {}, "", usage, 1},
      {"report of a plain run", {"./probe"}, {}, "", "@T\t./probe\r\n", 0},
      {"-2: standard error onto standard output",
       {"-2", "./probe", "err:oops"},
       {},
       "oops\n@T\t./probe err:oops\r\n",
       "",
       0},
      {"-2+ is the same as -2",
       {"-2+", "./probe", "err:oops"},
       {},
       "oops\n@T\t./probe err:oops\r\n",
       "",
       0},
      {"-2x creates x",
       {"-2x", "./probe", "err:oops"},
       {},
       "",
       "",
       0,
       {{"x", "oops\n@T\t./probe err:oops\r\n"}}},
      {"-2x truncates x",
       {"-2x", "./probe", "err:oops"},
       {{made::text, "x", "old old old\n"}},
       "",
       "",
       0,
       {{"x", "oops\n@T\t./probe err:oops\r\n"}}},
      {"-2+log appends",
       {"-2+log", "./probe", "err:oops"},
       {{made::text, "log", "old\n"}},
       "",
       "",
       0,
       {{"log", "old\noops\n@T\t./probe err:oops\r\n"}}},
      {"-2+log creates log", {"-2+log", "./probe"}, {}, "", "", 0, {{"log", "@T\t./probe\r\n"}}},
      {"-3: usage, no file made", {"-3", "./probe"}, {}, "", usage, 1},
      {"-: usage, no file made", {"-", "./probe"}, {}, "", usage, 1},
      {"-2err without a program: usage into err", {"-2err"}, {}, "", "", 1, {{"err", usage}}},
      {"-2 without a program: usage on standard output", {"-2"}, {}, usage, "", 1},
      {"prog -2: an argument of the program",
       {"./probe", "args", "-2"},
       {},
       "[./probe]\n[args]\n[-2]\n",
       "@T\t./probe args -2\r\n",
       0},
      {"-2 -2 prog: the second -2 is the program",
       {"-2", "-2", "args"},
       {{made::probe, "-2"}},
       "[-2]\n[args]\n@T\t-2 args\r\n",
       "",
       0},
      {"blanks and a tab inside a word reach the program",
       {"./probe", "args", "a   b", "c\td"},
       {},
       "[./probe]\n[args]\n[a   b]\n[c\td]\n",
       "@T\t./probe args a   b c\td\r\n",
       0},
      {"an empty word is an argument",
       {"./probe", "args", ""},
       {},
       "[./probe]\n[args]\n[]\n",
       "@T\t./probe args \r\n",
       0},
      {"found with .exe", {"tool"}, {{made::probe, "tool.exe"}}, "", "@T\ttool.exe\r\n", 0},
      {"no PATH: the forms in the current folder",
       {"tool"},
       {{made::probe, "tool.com"}, {made::probe, "d1/tool"}},
       "",
       "@T\ttool.com\r\n",
       0,
       {},
       {"HOME=/"}},
      {"no PATH: nothing else is tried",
       {"tool"},
       {{made::probe, "d1/tool"}},
       "",
       "can't open tool\r\n",
       127,
       {},
       {"HOME=/"}},
      {"lower-case path is not PATH",
       {"tool"},
       {{made::probe, "d1/tool"}},
       "",
       "can't open tool\r\n",
       127,
       {},
       {"path=@D/d1"}},
      {"second of three PATH folders, PATH unchanged",
       {"tool", "env:PATH"},
       {{made::probe, "d2/tool"}, {made::probe, "d3/tool"}},
       "PATH=@D/d1:@D/d2:@D/d3\n",
       "@T\t@D/d2/tool env:PATH\r\n",
       0,
       {},
       {"PATH=@D/d1:@D/d2:@D/d3"}},
      {"PATH starting with a colon tries the root first",
       {"@R/tool"},
       {{made::probe, "tool"}, {made::probe, "d1/@R/tool"}},
       "",
       "@T\t/@R/tool\r\n",
       0,
       {},
       {"PATH=:@D/d1"}},
      {"without the colon the folder is used",
       {"@R/tool"},
       {{made::probe, "tool"}, {made::probe, "d1/@R/tool"}},
       "",
       "@T\t@D/d1/@R/tool\r\n",
       0,
       {},
       {"PATH=@D/d1"}},
      {"a candidate beyond the path limit is passed over",
       {"tool"},
       {{made::probe, "d1/tool"}},
       "",
       "@T\t@D/d1/tool\r\n",
       0,
       {},
       {"PATH=" + long_folder + ":@D/d1"}},
      {"missing program: can't open", {"nothere"}, {}, "", "can't open nothere\r\n", 127},
      {"missing program: the message goes where -2 says",
       {"-2x", "nothere"},
       {},
       "",
       "",
       127,
       {{"x", "can't open nothere\r\n"}}},
      {"option file that cannot be made",
       {"-2nodir/x", "./probe"},
       {},
       "",
       "can't open nodir/x\r\n",
       127},
      {"a folder is not a candidate", {"d1"}, {{made::folder, "d1"}}, "", "can't open d1\r\n", 127},
      {"a file that cannot be run: -1 and 255",
       {"data"},
       {{made::text, "data", "hello\n"}},
       "",
       "@T\tdata (return code -1)\r\n",
       255,
       {{"data", "hello\n"}}},
      {"no shell for a file without #!",
       {"./script"},
       {{made::script, "script", "echo hi\n"}},
       "",
       "@T\t./script (return code -1)\r\n",
       255,
       {{"script", "echo hi\n"}}},
      {"a #! script runs",
       {"./script", "x"},
       {{made::script, "script", "#!/bin/sh\nexit 4\n"}},
       "",
       "@T\t./script x (return code 4)\r\n",
       4,
       {{"script", "#!/bin/sh\nexit 4\n"}}},
      {"a pipe is found but not run, without waiting",
       {"pipe"},
       {{made::fifo, "pipe"}},
       "",
       "@T\tpipe (return code -1)\r\n",
       255},
      {"return code 3", {"./probe", "exit:3"}, {}, "", "@T\t./probe exit:3 (return code 3)\r\n", 3},
  };
  for (const run_case& c : cases)
    check(c);
}

// Faults and loads around the run: a program ended by a signal, a report
// longer than the output buffer, megabytes of error output through -2file,
// and an error output that is closed or full. Nothing crashes or hangs, and a
// lost report never ends with status 0.
TEST(ClockrunRun, FaultsAndStress) {
  const std::string long_word(10000, 'w');
  const std::string megabytes(5000000, 'e');
  std::vector<std::string> many_words = {"./probe"};
  std::string many_text;
  for (int i = 0; i < 20000; ++i) {
    many_words.push_back(std::to_string(i));
    many_text += ' ';
    many_text += std::to_string(i);
  }
  const run_case cases[] = {
      {"ended by SIGTERM",
       {"./probe", "kill:15"},
       {},
       "",
       "@T\t./probe kill:15 (return code 655)\r\n",
       143},
      {"ended by SIGKILL",
       {"./probe", "kill:9"},
       {},
       "",
       "@T\t./probe kill:9 (return code 649)\r\n",
       137},
      {"report longer than the output buffer",
       {"./probe", long_word},
       {},
       "",
       "@T\t./probe " + long_word + "\r\n",
       0},
      {"twenty thousand arguments", many_words, {}, "", "@T\t./probe" + many_text + "\r\n", 0},
      {"megabytes of standard error through -2file",
       {"-2big", "./probe", "errbytes:5000000"},
       {},
       "",
       "",
       0,
       {{"big", megabytes + "@T\t./probe errbytes:5000000\r\n"}}},
      {"standard error closed: the lost report is no success",
       {"./probe", "err:lost"},
       {},
       "",
       "",
       1,
       {},
       {"PATH=@D/none"},
       error_output::closed},
      {"standard error closed keeps the program's failure",
       {"./probe", "exit:3"},
       {},
       "",
       "",
       3,
       {},
       {"PATH=@D/none"},
       error_output::closed},
      {"standard error closed, -2log still gets everything",
       {"-2log", "./probe", "err:kept"},
       {},
       "",
       "",
       0,
       {{"log", "kept\n@T\t./probe err:kept\r\n"}},
       {"PATH=@D/none"},
       error_output::closed},
      {"standard error full: the lost report is no success",
       {"./probe"},
       {},
       "",
       "",
       1,
       {},
       {"PATH=@D/none"},
       error_output::full},
  };
  for (const run_case& c : cases)
    check(c);
}

// A terminal interrupt sent to the tool and the program together, as the
// terminal does, while the program sleeps.
TEST(ClockrunRun, BreakDuringTheRun) {
  struct row {
    const char* name;
    std::vector<std::string> args;
    error_output mode;
    std::string err;
    int status;
    std::vector<int> ignored = {};
  };
  const row rows[] = {
      {"terminal: the report stops after the name, status 2",
       {"./probe", "touch:started", "sleep:20"},
       error_output::terminal,
       "@T\t./probe",
       2},
      {"terminal: a program that goes on is waited for",
       {"./probe", "ignoreint", "touch:started", "sleep:1"},
       error_output::terminal,
       "@T\t./probe",
       2},
      {"file: the whole line with the program's status",
       {"./probe", "touch:started", "sleep:20"},
       error_output::file,
       "@T\t./probe touch:started sleep:20 (return code 386)\r\n",
       130},
      {"file: a program that goes on ends normally",
       {"./probe", "ignoreint", "touch:started", "sleep:1"},
       error_output::file,
       "@T\t./probe ignoreint touch:started sleep:1\r\n",
       0},
      {"ignored at start: stays ignored for the program, no break",
       {"./probe", "touch:started", "sleep:1"},
       error_output::terminal,
       "@T\t./probe touch:started sleep:1\r\n",
       0,
       {SIGINT}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    run_folder folder;
    folder.make({made::probe, "probe"});
    const test_support::outcome got =
        run_clockrun(folder, r.args, {"PATH=@D/none"}, {.mode = r.mode, .ignored = r.ignored},
                     {{.signal = SIGINT, .file_appears = "started"}});
    EXPECT_TRUE(matches(r.err, got.err)) << "stderr: " << got.err;
    EXPECT_EQ(status_of(got), r.status);
    EXPECT_LT(got.seconds, 10) << "the program was not ended by the interrupt";
  }
}

// "ignored 13 17\nblocked 10\n": the probe's account of its signals.
std::string signals_seen(std::vector<int> ignored, std::vector<int> blocked) {
  std::string text = "ignored";
  std::sort(ignored.begin(), ignored.end());
  for (const int sig : ignored)
    text += ' ' + std::to_string(sig);
  text += "\nblocked";
  std::sort(blocked.begin(), blocked.end());
  for (const int sig : blocked)
    text += ' ' + std::to_string(sig);
  return text + "\n";
}

// Whether clockrun is blocked in the open of a named pipe that has no reader.
bool in_open_of_pipe(pid_t pid) {
  return test_support::waiting_in(pid) == "wait_for_partner";
}

// Whether clockrun is blocked writing into a full pipe ("anon_pipe_write" on
// recent kernels).
bool in_write_to_full_pipe(pid_t pid) {
  return test_support::waiting_in(pid).ends_with("pipe_write");
}

// Whether `signal`, sent to the process, has yet to be delivered to it.
bool pending(pid_t pid, int signal) {
  const std::string status = test_support::read_file("/proc/" + std::to_string(pid) + "/status");
  for (const std::string field : {"\nSigPnd:", "\nShdPnd:"}) {
    const std::size_t at = status.find(field);
    if (at != std::string::npos &&
        (std::stoull(status.substr(at + field.size()), nullptr, 16) >> (signal - 1) & 1) != 0)
      return true;
  }
  return false;
}

// What is done to clockrun while it runs.
enum class meddling {
  none,
  interrupt_when_started,       // SIGINT to the group once the program has made "started"
  quit_when_started,            // SIGQUIT (Ctrl-\) to the group likewise
  interrupt_in_open,            // SIGINT once clockrun waits in the open of "fifo"
  interrupt_in_open_then_read,  // the same, then "fifo" is read to its end
  interrupt_in_report_write,    // SIGINT to clockrun alone once its report waits on a full
                                // pipe (error_output::unread), read once it has been delivered
  // By the meddler preloaded into clockrun:
  interrupt_at_exit,    // SIGINT from clockrun to itself as it calls _exit
  log_appears_in_open,  // "log" made, holding "another run\n", just after an open of it found none
};

// The world clockrun may meet: inherited dispositions and masks, readers
// that go away, Ctrl-C while it waits, bytes of every kind in its data.
TEST(ClockrunRun, HostileWorld) {
  const std::vector<int> all_ignored = {SIGINT,  SIGQUIT, SIGPIPE, SIGCHLD,
                                        SIGXFSZ, SIGTTOU, SIGHUP};
  const std::vector<int> all_blocked = {SIGUSR1, SIGCHLD, SIGINT, SIGTERM};
  std::vector<std::string> long_args = {"./probe", "touch:started", "sleep:20"};
  std::vector<std::string> long_args_kept = {"./probe", "ignoreint", "touch:started", "sleep:1"};
  std::string long_text;
  for (int i = 0; i < 1500; ++i) {
    long_args.push_back("arg" + std::to_string(i));
    long_args_kept.push_back("arg" + std::to_string(i));
    long_text += " arg" + std::to_string(i);
  }
  // A report of 200 kB, three times what a pipe holds.
  std::vector<std::string> pipe_filling_args = {"./probe"};
  std::string pipe_filling_text;
  for (int i = 0; i < 40; ++i) {
    pipe_filling_args.push_back(std::to_string(i) + std::string(5000, 'r'));
    pipe_filling_text += ' ' + pipe_filling_args.back();
  }
  const std::string nested_clockrun = CLOCKRUN_BINARY;
  struct row {
    const char* name;
    std::vector<std::string> args;
    std::vector<item> setup;
    start_state start;
    meddling done;
    std::string out;
    std::string err;
    int status;
    std::vector<file_content> files = {};
    std::string fifo = {};  // what the reader of "fifo" got
    std::vector<std::string> env = {"PATH=@D/none"};
  };
  const row rows[] = {
      {"SIGCHLD ignored at start: the program's status is still known",
       {"./probe", "exit:3"},
       {},
       {.ignored = {SIGCHLD}},
       meddling::none,
       "",
       "@T\t./probe exit:3 (return code 3)\r\n",
       3},
      {"the program inherits nothing the tool took for itself",
       {"./probe", "signals"},
       {},
       {},
       meddling::none,
       signals_seen({}, {}),
       "@T\t./probe signals\r\n",
       0},
      {"the program inherits the tool's ignored and blocked signals",
       {"./probe", "signals"},
       {},
       {.ignored = all_ignored, .blocked = all_blocked},
       meddling::none,
       signals_seen(all_ignored, all_blocked),
       "@T\t./probe signals\r\n",
       0},
      {"report reader gone: the program's failure is the status",
       {"./probe", "exit:3"},
       {},
       {.mode = error_output::gone},
       meddling::none,
       "",
       "",
       3},
      {"report reader gone after a success: 1",
       {"./probe", "signals"},
       {},
       {.mode = error_output::gone},
       meddling::none,
       signals_seen({}, {}),
       "",
       1},
      {"report reader gone: the program meets SIGPIPE as it would alone",
       {"./probe", "err:lost"},
       {},
       {.mode = error_output::gone},
       meddling::none,
       "",
       "",
       128 + SIGPIPE},
      {"-2 onto an output whose reader has gone",
       {"-2", "./probe", "exit:3"},
       {},
       {.output_gone = true},
       meddling::none,
       "",
       "",
       3},
      {"file-size limit on the report file: the lost report after a success is 1",
       {"./probe"},
       {},
       {.file_size = 0},
       meddling::none,
       "",
       "",
       1},
      {"file-size limit on the report file: the program's failure is the status",
       {"./probe", "exit:3"},
       {},
       {.file_size = 0},
       meddling::none,
       "",
       "",
       3},
      {"file-size limit: the program meets SIGXFSZ as it would alone",
       {"./probe", "err:lost"},
       {},
       {.file_size = 0},
       meddling::none,
       "",
       "",
       128 + SIGXFSZ},
      {"-2+log shared with standard output appended to it: nothing overwritten",
       {"-2+log", "./probe", "args", "err:err"},
       {{made::text, "log", "old\n"}},
       {.output_appended_to = "log"},
       meddling::none,
       "old\n[./probe]\n[args]\n[err:err]\nerr\n@T\t./probe args err:err\r\n",
       "",
       0,
       {{"log", "old\n[./probe]\n[args]\n[err:err]\nerr\n@T\t./probe args err:err\r\n"}}},
      {"-2+log by two runs at once, one timing the other: both reports kept",
       {"-2+log", nested_clockrun, "-2+log", "./probe", "err:inner"},
       {},
       {},
       meddling::none,
       "",
       "",
       0,
       {{"log", "inner\n@T\t./probe err:inner\r\n@T\t" + nested_clockrun +
                    " -2+log ./probe err:inner\r\n"}}},
      {"-2+log made by another run just after the open found none: kept whole",
       {"-2+log", "./probe", "err:mine"},
       {},
       {},
       meddling::log_appears_in_open,
       "",
       "",
       0,
       {{"log", "another run\nmine\n@T\t./probe err:mine\r\n"}}},
      {"Ctrl-C, report longer than the buffer: the whole line into the file",
       long_args,
       {},
       {},
       meddling::interrupt_when_started,
       "",
       "@T\t./probe touch:started sleep:20" + long_text + " (return code 386)\r\n",
       130,
       {{"started", ""}}},
      {"Ctrl-C, report longer than the buffer, a program that goes on",
       long_args_kept,
       {},
       {},
       meddling::interrupt_when_started,
       "slept @L\n",
       "@T\t./probe ignoreint touch:started sleep:1" + long_text + "\r\n",
       0,
       {{"started", ""}}},
      {"Ctrl-C while the report waits on a full pipe: the whole line, the program's status",
       pipe_filling_args,
       {},
       {.mode = error_output::unread},
       meddling::interrupt_in_report_write,
       "",
       "@T\t./probe" + pipe_filling_text + "\r\n",
       0},
      {"Ctrl-C as the tool ends: ignored, the status is the program's",
       {"./probe", "exit:3"},
       {},
       {},
       meddling::interrupt_at_exit,
       "",
       "@T\t./probe exit:3 (return code 3)\r\n",
       3},
      {"Ctrl-\\ during the run: the tool stays to report the program",
       {"./probe", "ignore:3", "touch:started", "sleep:1"},
       {},
       {},
       meddling::quit_when_started,
       "slept @L\n",
       "@T\t./probe ignore:3 touch:started sleep:1\r\n",
       0,
       {{"started", ""}}},
      {"-2+fifo with no reader: one Ctrl-C ends it with 2",
       {"-2+fifo", "./probe"},
       {{made::fifo, "fifo"}},
       {},
       meddling::interrupt_in_open,
       "",
       "",
       2},
      {"-2fifo with no reader: one Ctrl-C ends it with 2",
       {"-2fifo", "./probe"},
       {{made::fifo, "fifo"}},
       {},
       meddling::interrupt_in_open,
       "",
       "",
       2},
      {"-2+fifo, SIGINT ignored at start: the open waits for its reader",
       {"-2+fifo", "./probe"},
       {{made::fifo, "fifo"}},
       {.ignored = {SIGINT}},
       meddling::interrupt_in_open_then_read,
       "",
       "",
       0,
       {},
       "@T\t./probe\r\n"},
      {"a line feed in an argument goes out as it is",
       {"./probe", "args", "a\nb"},
       {},
       {},
       meddling::none,
       "[./probe]\n[args]\n[a\nb]\n",
       "@T\t./probe args a\nb\r\n",
       0},
      {"a line feed in a folder of PATH goes out as it is",
       {"tool"},
       {{made::probe, "d\n1/tool"}},
       {},
       meddling::none,
       "",
       "@T\t@D/d\n1/tool\r\n",
       0,
       {},
       {},
       {"PATH=@D/d\n1"}},
      {"can't open a program with a line feed in its name",
       {"no\nthere"},
       {},
       {},
       meddling::none,
       "",
       "can't open no\nthere\r\n",
       127},
      {"can't open an option file with a line feed in its name",
       {"-2no\ndir/x", "./probe"},
       {},
       {},
       meddling::none,
       "",
       "can't open no\ndir/x\r\n",
       127},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    run_folder folder;
    folder.make({made::probe, "probe"});
    for (const item& it : r.setup)
      folder.make(it);
    const fs::path fifo = folder.dir() / "fifo";
    std::string fifo_got;
    // After the interrupt the open should go on waiting; the test then
    // reads "fifo" to its end (within 10 s) as its reader.
    auto read_fifo = [&](pid_t pid) {
      std::this_thread::sleep_for(200ms);
      EXPECT_EQ(test_support::waiting_in(pid), "wait_for_partner")
          << "the open did not go on waiting";
      const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
      fifo_got = test_support::read_for(reader, 10s);
      close(reader);
    };
    // The interrupted write has returned once the signal is delivered; only
    // then does the reader make room (within 10 s).
    auto delivered = [](pid_t pid) {
      const auto give_up = std::chrono::steady_clock::now() + 10s;
      while (pending(pid, SIGINT) && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(1ms);
    };
    std::vector<std::string> env = r.env;
    auto preload_meddler = [&](const std::string& request) {
      env.push_back("LD_PRELOAD=" CLOCKRUN_MEDDLER);
      env.push_back(request);
      // The sanitizers' runtime would otherwise insist on being loaded first.
      env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    };
    std::vector<test_support::send_signal> during;
    switch (r.done) {
      case meddling::none:
        break;
      case meddling::interrupt_when_started:
      case meddling::quit_when_started:
        during.push_back({.signal = r.done == meddling::quit_when_started ? SIGQUIT : SIGINT,
                          .file_appears = "started"});
        break;
      case meddling::interrupt_in_open:
        during.push_back({.signal = SIGINT, .when = in_open_of_pipe});
        break;
      case meddling::interrupt_in_open_then_read:
        during.push_back({.signal = SIGINT, .when = in_open_of_pipe, .then = read_fifo});
        break;
      case meddling::interrupt_in_report_write:
        during.push_back({.signal = SIGINT,
                          .to_group = false,
                          .when = in_write_to_full_pipe,
                          .then = delivered});
        break;
      case meddling::interrupt_at_exit:
        preload_meddler("MEDDLER_BREAK_AT_EXIT=1");
        break;
      case meddling::log_appears_in_open:
        preload_meddler("MEDDLER_APPEARS=log");
        break;
    }
    const test_support::outcome got = run_clockrun(folder, r.args, env, r.start, during);
    EXPECT_TRUE(matches(folder.expand(r.out), got.out)) << "stdout: " << got.out;
    EXPECT_TRUE(matches(folder.expand(r.err), got.err)) << "stderr: " << got.err;
    EXPECT_TRUE(matches(folder.expand(r.fifo), fifo_got)) << "fifo: " << fifo_got;
    EXPECT_EQ(status_of(got), r.status);
    expect_files(folder, r.files);
  }
}

// Memory that runs out under a limit on the address space ends clockrun
// through its exit path, never by a signal: before the program has run with
// status 255 and the program not run; after it with the report whole, or
// missing with the program's status (1 for a program that succeeded). The
// sweep starts from the lowest limit at which a plain run succeeds, raised by
// the room the long argument list takes at the start, and goes up to where
// everything fits.
TEST(ClockrunRun, MemoryLimitSweep) {
  struct row {
    const char* program_end;
    int status;          // with the whole report
    int lost_status;     // with the report lost
    std::string ending;  // of the report
  };
  const row rows[] = {{"exit:3", 3, 3, " (return code 3)\r\n"}, {"exit:0", 0, 1, "\r\n"}};
  const std::string word(4000, 'a');
  const int word_count = 300;

  run_folder folder;
  folder.make({made::probe, "probe"});
  auto run_under = [&](const std::vector<std::string>& words, rlim_t limit) {
    fs::remove(folder.dir() / "ran");
    return run_clockrun(folder, words, {"PATH=@D/none"}, {.address_space = limit});
  };
  auto plain_run = [&](rlim_t limit) {
    const test_support::outcome got = run_under({"./probe"}, limit);
    return status_of(got) == 0 && matches("@T\t./probe\r\n", got.err);
  };
  const rlim_t kib = 1024;
  rlim_t low = 256 * kib, high = 1024 * 1024 * kib;
  if (!plain_run(high))
    GTEST_SKIP() << "clockrun does not run under a limit on its address space here";
  while (high - low > 16 * kib) {
    const rlim_t mid = low + (high - low) / 2;
    (plain_run(mid) ? high : low) = mid;
  }

  enum class seen { not_run, report_lost, whole_report };
  const char* const names[] = {"not run", "report lost", "whole report"};
  for (const row& r : rows) {
    SCOPED_TRACE(r.program_end);
    std::vector<std::string> args = {"./probe", "touch:ran", r.program_end};
    std::string text = "./probe touch:ran " + std::string(r.program_end);
    args.insert(args.end(), word_count, word);
    for (int i = 0; i < word_count; ++i)
      text += ' ' + word;
    const std::string report = "@T\t" + text + r.ending;
    rlim_t argument_bytes = 0;
    for (const std::string& a : args)
      argument_bytes += a.size() + 1 + sizeof(char*);

    const rlim_t bottom = high + argument_bytes + 64 * kib;  // a little over, for the rounding
    std::string history;  // each change of outcome, with the limit where it began
    seen first = seen::not_run, last = seen::not_run;
    for (rlim_t limit = bottom; limit <= bottom + 10 * 1024 * kib; limit += 256 * kib) {
      SCOPED_TRACE("limit " + std::to_string(limit / kib) + " KiB");
      const test_support::outcome got = run_under(args, limit);
      ASSERT_LT(status_of(got), 256) << "ended by a signal; stderr: " << got.err.substr(0, 200);
      const bool ran = fs::exists(folder.dir() / "ran");
      EXPECT_EQ(got.out, "");
      seen now;
      if (status_of(got) == 255 && !ran && got.err.empty()) {
        now = seen::not_run;
      } else if (status_of(got) == r.lost_status && ran && got.err.empty()) {
        now = seen::report_lost;
      } else if (status_of(got) == r.status && ran && matches(report, got.err)) {
        now = seen::whole_report;
      } else {
        ADD_FAILURE() << "status " << status_of(got) << (ran ? ", the program ran" : "")
                      << ", stderr: " << got.err.substr(0, 200);
        continue;
      }
      if (limit == bottom)
        first = now;
      if (limit == bottom || now != last)
        history += std::to_string(limit / kib) + " KiB " + names[static_cast<int>(now)] + "; ";
      last = now;
    }
    EXPECT_EQ(first, seen::not_run) << "memory did not run out at the bottom: " << history;
    EXPECT_EQ(last, seen::whole_report) << "no room to spare at the top: " << history;
  }
}

// Programs of known length. The start is taken just after a tick of the
// hundredths, so the report counts whole hundredths of the run itself: never
// less than the hundredths the program measured itself sleeping, never more
// than the whole run of the tool as the test saw it (which began before the
// tick). A start at any point between ticks would read one hundredth more
// than the run in about half the short runs.
TEST(ClockrunRun, TimedRunsOfKnownLength) {
  struct row {
    const char* length;
    int runs;
  };
  const row rows[] = {{"0.005", 20}, {"0.015", 20}, {"0.5", 1}};
  for (const row& r : rows) {
    for (int run = 0; run < r.runs; ++run) {
      SCOPED_TRACE(std::string("sleep ") + r.length + ", run " + std::to_string(run));
      run_folder folder;
      folder.make({made::probe, "probe"});
      const test_support::outcome got =
          run_clockrun(folder, {"./probe", std::string("sleep:") + r.length}, {"PATH=@D/none"}, {});
      ASSERT_EQ(status_of(got), 0);
      double slept = 0;
      ASSERT_EQ(std::sscanf(got.out.c_str(), "slept %lf", &slept), 1) << got.out;
      long seconds = 0;
      int hundredths = 0;
      ASSERT_EQ(std::sscanf(got.err.c_str(), "%ld.%d", &seconds, &hundredths), 2) << got.err;
      const long reported = seconds * 100 + hundredths;
      EXPECT_GE(slept, std::atof(r.length));
      EXPECT_GE(reported, static_cast<long>(slept * 100)) << got.err;
      EXPECT_LE(static_cast<double>(reported), got.seconds * 100)
          << got.err << " in " << got.seconds;
    }
  }
}

}  // namespace
