// The built crcfile run end to end in a fresh temporary folder: whole standard
// output, standard error and exit status for a table of command lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "crcfile/checksum.h"
#include "test_support/run_program.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using strings = std::vector<std::string>;

using test_support::outcome;
using test_support::read_file;
using test_support::stream_kind;

// What the run inherits besides its handles: signal dispositions (SIGINT and
// SIGPIPE start with the default action unless ignored here, whatever the
// test process has) and a limit on its address space.
struct start_env {
  bool ignore_sigint = false;
  bool ignore_sigpipe = false;
  rlim_t address_space = RLIM_INFINITY;  // bytes
};

// A scratch folder the program runs in.
class scratch {
 public:
  fs::path work() const { return root_.path(); }
  void file(const std::string& name, const std::string& contents) {
    test_support::write_file(work() / name, contents);
  }
  void folder(const std::string& name) { fs::create_directories(work() / name); }

  // crcfile with args in the folder, starting as env says.
  test_support::program_run command(const strings& args, const start_env& env = {}) const {
    using test_support::disposition;
    test_support::program_run run;
    run.program = CRCFILE_BINARY;
    run.args = args;
    run.folder = work();
    run.sigint = env.ignore_sigint ? disposition::ignored : disposition::default_action;
    run.sigpipe = env.ignore_sigpipe ? disposition::ignored : disposition::default_action;
    if (env.address_space != RLIM_INFINITY)
      run.limits = {{RLIMIT_AS, env.address_space}};
    return run;
  }

  outcome run(const strings& args, const std::string& input = "",
              stream_kind out = stream_kind::temp_file, const start_env& env = {}) const {
    test_support::program_run run = command(args, env);
    run.in.text = input;
    run.out.kind = out;
    return test_support::run_program(run);
  }

 private:
  test_support::scratch_folder root_;
};

std::string line(const std::string& name, const char* reg, long count) {
  return name + "\t" + reg + "\t" + std::to_string(count) + "\r\n";
}

const std::string usage = "usage: crcfile [-r] [file [file...]]\r\n";

std::string all_byte_values() {
  std::string s;
  for (int i = 0; i < 256; ++i)
    s += static_cast<char>(i);
  return s;
}

// A block of exactly 16384 bytes and its line, by the byte-at-a-time rule.
std::string block_file() {
  std::string s(16384, '\0');
  std::uint32_t x = 12345;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

std::string block_line() {
  std::string s = block_file();
  std::int64_t count = 16384;
  std::uint32_t reg = crcfile::checksum_block_plain(
      0, reinterpret_cast<const unsigned char*>(s.data()), s.size(), false, &count);
  std::ostringstream hex;
  hex << std::hex << reg;
  return line("block", hex.str().c_str(), count);
}

struct cli_case {
  const char* what;
  std::map<std::string, std::string> files;  // name -> contents; a name ending in / is a folder
  strings args;
  std::string input;
  std::string out, err;
  int status;
};

const std::map<std::string, std::string> common = {
    {"abc", "abc"}, {"crlf", "abc\r\n"},          {"digits", "123456789"},
    {"empty", ""},  {"bytes", all_byte_values()}, {"onlycr", "\r\r\r"},
    {"sub/", ""},   {"block", block_file()},
};

std::vector<cli_case> cases() {
  const std::string abc = line("abc", "14ada6d0", 3), digits = line("digits", "ee37352d", 9);
  return {
      {"worked values",
       {},
       {"abc", "crlf", "digits", "bytes", "empty"},
       "",
       abc + line("crlf", "ede0403c", 5) + digits + line("bytes", "e75744f5", 256) +
           line("empty", "0", 0),
       "",
       0},
      {"worked values with -r",
       {},
       {"-r", "crlf", "bytes", "onlycr", "abc"},
       "",
       line("crlf", "a12966c", 4) + line("bytes", "ef1646c5", 255) + line("onlycr", "0", 0) + abc,
       "",
       0},
      {"no arguments: standard input", {}, {}, "abc", line("/dev/stdin", "14ada6d0", 3), "", 0},
      {"-r alone: standard input", {}, {"-r"}, "abc\r\n", line("/dev/stdin", "a12966c", 4), "", 0},
      {"-- alone: standard input", {}, {"--"}, "abc\r\n", line("/dev/stdin", "ede0403c", 5), "", 0},
      {"empty standard input", {}, {}, "", line("/dev/stdin", "0", 0), "", 0},
      {"-? gives the usage line", {}, {"-?", "abc"}, "", "", usage, 0},
      {"-? matching a file named -x is that file",
       {{"-x", "abc"}},
       {"-?"},
       "",
       "",
       "invalid option -x\r\n" + usage,
       1},
      {"-- -? matching -x checksums it",
       {{"-x", "abc"}},
       {"--", "-?"},
       "",
       line("-x", "14ada6d0", 3),
       "",
       0},
      {"-rx acts as -r", {}, {"-rx", "crlf"}, "", line("crlf", "a12966c", 4), "", 0},
      {"-?x acts as -?", {}, {"-?x"}, "", "", usage, 0},
      {"a lone minus sign is invalid", {}, {"-", "abc"}, "", "", "invalid option -\r\n" + usage, 1},
      {"an unknown option is invalid",
       {},
       {"-x", "abc"},
       "",
       "",
       "invalid option -x\r\n" + usage,
       1},
      {"-- -r checksums a file named -r",
       {{"-r", "abc"}},
       {"--", "-r"},
       "",
       line("-r", "14ada6d0", 3),
       "",
       0},
      {"-r -- checksums a file named --",
       {{"--", "abc\r\n"}},
       {"-r", "--"},
       "",
       line("--", "a12966c", 4),
       "",
       0},
      {"a second -r is a file name",
       {},
       {"-r", "abc", "-r"},
       "",
       abc,
       "crcfile: can't open -r\r\n",
       1},
      {"a list file whose first word is -r",
       {{"opts", "-r\r\ncrlf\r\n"}},
       {"@opts"},
       "",
       line("crlf", "a12966c", 4),
       "",
       0},
      {"an empty list file: standard input",
       {{"none", " \r\n"}},
       {"@none"},
       "abc",
       line("/dev/stdin", "14ada6d0", 3),
       "",
       0},
      {"a missing list file stays as it is",
       {},
       {"@nolist"},
       "",
       "",
       "crcfile: can't open @nolist\r\n",
       1},
      {"a list file whose read fails stays as it is",
       {},
       {"@/proc/self/mem", "abc"},
       "",
       line("abc", "14ada6d0", 3),
       "crcfile: can't open @/proc/self/mem\r\n",
       1},
      {"a pattern matching nothing", {}, {"*.none"}, "", "", "crcfile: can't open *.none\r\n", 1},
      {"three files, the second missing",
       {},
       {"abc", "missing", "digits"},
       "",
       abc + digits,
       "crcfile: can't open missing\r\n",
       1},
      {"a read failure on the second of three",
       {},
       {"abc", "/proc/self/mem", "digits"},
       "",
       abc,
       "Error -1 reading /proc/self/mem\r\n",
       1},
      {"a file of exactly 16384 bytes", {}, {"block"}, "", block_line(), "", 0},
      {"a directory cannot be opened",
       {},
       {"abc", "sub", "digits"},
       "",
       abc + digits,
       "crcfile: can't open sub\r\n",
       1},
      {"hidden files and folders are left out of a pattern",
       {{"p/a1", "abc"},
        {"p/b1", "123456789"},
        {"p/.h1", "x"},
        {"p/d1/", ""},
        {"p/.hd/", ""},
        {"p/.hd/g", "x"}},
       {"p/*", "p/.*"},
       "",
       line("p/a1", "14ada6d0", 3) + line("p/b1", "ee37352d", 9),
       "crcfile: can't open p/.*\r\n",
       1},
      {"a pattern keeps its folder part",
       {{"q/x.c", "abc"}, {"q/y.h", "x"}},
       {"./q/*.c"},
       "",
       line("./q/x.c", "14ada6d0", 3),
       "",
       0},
      {"a UTF-8 name through a list file",
       {{"caf\xc3\xa9.txt", "abc"}, {"names", "caf\xc3\xa9.txt\r\n"}},
       {"@names"},
       "",
       line("caf\xc3\xa9.txt", "14ada6d0", 3),
       "",
       0},
      {"a UTF-8 name through a pattern",
       {{"r/\xc3\xa9t\xc3\xa9", "abc"}},
       {"r/*t*"},
       "",
       line("r/\xc3\xa9t\xc3\xa9", "14ada6d0", 3),
       "",
       0},
      {"a line feed in a name goes out as it is",
       {{"nl\nhere", "abc"}},
       {"nl\nhere", "nl*", "gone\nfile"},
       "",
       line("nl\nhere", "14ada6d0", 3) + line("nl\nhere", "14ada6d0", 3),
       "crcfile: can't open gone\nfile\r\n",
       1},
      {"a line feed in an invalid option goes out as it is",
       {},
       {"-x\ny"},
       "",
       "",
       "invalid option -x\ny\r\n" + usage,
       1},
      {"a carriage return and %s in a name go out as they are",
       {{"cr\r%s", "abc"}},
       {"cr\r%s"},
       "",
       line("cr\r%s", "14ada6d0", 3),
       "",
       0},
  };
}

TEST(CrcfileCommandLine, Cases) {
  for (const cli_case& c : cases()) {
    SCOPED_TRACE(c.what);
    scratch dir;
    for (const auto& [name, contents] : common)
      name.back() == '/' ? dir.folder(name) : dir.file(name, contents);
    for (const auto& [name, contents] : c.files)
      name.back() == '/' ? dir.folder(name) : dir.file(name, contents);
    outcome r = dir.run(c.args, c.input);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.shell_status(), c.status);
  }
}

TEST(CrcfileCommandLine, OutputLongerThanOneBuffer) {
  scratch dir;
  dir.file("abc", "abc");
  strings args(600, "abc");
  std::string expected;
  for (int i = 0; i < 600; ++i)
    expected += line("abc", "14ada6d0", 3);
  outcome r = dir.run(args);
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.shell_status(), 0);
}

// Report lines that cannot be written are a failure, not a success.
TEST(CrcfileCommandLine, UnwritableStandardOutput) {
  const char* message = "crcfile: can't write standard output\r\n";
  struct row {
    const char* what;
    stream_kind out;
  };
  for (row r : {row{"standard output full", stream_kind::full},
                row{"standard output closed", stream_kind::closed}}) {
    SCOPED_TRACE(r.what);
    scratch dir;
    dir.file("abc", "abc");
    outcome res = dir.run({"abc", "abc"}, "", r.out);
    EXPECT_EQ(res.err, message);
    EXPECT_EQ(res.shell_status(), 1);
    // A missing file keeps its own message before the write failure.
    res = dir.run({"abc", "missing"}, "", r.out);
    EXPECT_EQ(res.err, std::string("crcfile: can't open missing\r\n") + message);
    EXPECT_EQ(res.shell_status(), 1);
    // More lines than one buffer holds: the run stops at the first failed write.
    res = dir.run(strings(2000, "abc"), "", r.out);
    EXPECT_EQ(res.err, message);
    EXPECT_EQ(res.shell_status(), 1);
  }
}

// A list file of 100000 names, one in seven missing: a line for every file
// that opens, a message for every one that does not, in order, status 1.
TEST(CrcfileStress, ListFileOfManyNames) {
  scratch dir;
  const char* regs[] = {"14ada6d0", "ee37352d", "0"};
  const char* contents[] = {"abc", "123456789", ""};
  const long counts[] = {3, 9, 0};
  const std::string names[] = {"f0", "f1", "f2"};
  for (int k = 0; k < 3; ++k)
    dir.file(names[k], contents[k]);
  std::string list, out, err;
  for (int i = 0; i < 100000; ++i) {
    std::string name = names[i % 3];
    if (i % 7 == 3)
      name = std::to_string(i).insert(0, "gone");
    list += name + (i % 2 ? "\r\n" : " ");
    if (i % 7 == 3)
      err += "crcfile: can't open " + name + "\r\n";
    else
      out += line(name, regs[i % 3], counts[i % 3]);
  }
  dir.file("names", list);
  outcome r = dir.run({"@names"});
  EXPECT_TRUE(r.out == out) << "stdout differs; " << r.out.size() << " bytes against "
                            << out.size();
  EXPECT_TRUE(r.err == err) << "stderr differs; " << r.err.size() << " bytes against "
                            << err.size();
  EXPECT_EQ(r.shell_status(), 1);
}

// 300 folders, named as files or as list files, under a limit of 64 handles:
// each is refused with its message and gives its handle back, so the file
// after them still opens.
TEST(CrcfileStress, ManyFoldersUnderAFewHandles) {
  scratch dir;
  dir.file("abc", "abc");
  for (const char* prefix : {"", "@"}) {
    SCOPED_TRACE(*prefix ? "as list files" : "as files");
    strings args;
    std::string err;
    for (int i = 0; i < 300; ++i) {
      const std::string name = std::string("d").append(std::to_string(i));
      dir.folder(name);
      args.push_back(prefix + name);
      err += "crcfile: can't open " + args.back() + "\r\n";
    }
    args.push_back("abc");
    test_support::program_run run = dir.command(args);
    run.limits = {{RLIMIT_NOFILE, 64}};
    outcome r = test_support::run_program(run);
    EXPECT_EQ(r.out, line("abc", "14ada6d0", 3));
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(r.shell_status(), 1);
  }
}

// A sparse file of 4 GiB of zeros and then abc: the count goes past 32 bits
// exactly, and zeros leave a zero register as it is, so the checksum is abc's.
TEST(CrcfileStress, SparseFileBeyondFourGiB) {
  scratch dir;
  const off_t zeros = off_t{1} << 32;
  std::string path = (dir.work() / "sparse").string();
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, zeros), 0);
  ASSERT_EQ(pwrite(fd, "abc", 3, zeros), 3);
  close(fd);
  outcome r = dir.run({"-r", "sparse"});
  fs::remove(path);
  EXPECT_EQ(r.out, line("sparse", "14ada6d0", 4294967299));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.shell_status(), 0);
}

// Under every limit on its address space from the lowest at which crcfile
// runs at all to one with room to spare, each run ends with one of its
// shape's outcomes (running out of memory is "Memory overflow!" and status 1,
// never an exception or a signal): the lowest limits run out, the highest
// gives the last outcome.
TEST(CrcfileStress, MemoryLimitSweep) {
  scratch dir;
  const std::string word(20'000'000, 'w');
  dir.file("big", word + "\r\n");
  dir.file("dashbig", "-" + word + "\r\n");
  dir.file("abc", "abc");
  std::string names, reports;
  for (int i = 0; i < 20000; ++i) {
    names += "abc\r\n";
    reports += line("abc", "14ada6d0", 3);
  }
  dir.file("names", names);
  std::string matches;
  for (int i = 0; i < 3000; ++i) {
    std::string name = "d/" + std::to_string(10000 + i);
    dir.file(name, "");
    matches += line(name, "0", 0);
  }
  const outcome memory{"", "Memory overflow!\r\n", 1};
  struct shape {
    const char* what;
    strings args;
    std::vector<outcome> outcomes;  // the last one with memory enough
    rlim_t step, sweep;             // from the lowest limit up to sweep above it
  };
  const rlim_t mib = 1 << 20;
  const shape shapes[] = {
      {"a list file of one 20 MB word",
       {"@big"},
       {memory, {"", "crcfile: can't open " + word + "\r\n", 1}},
       8 * mib,
       160 * mib},
      {"a 20 MB invalid option from a list file",
       {"@dashbig", "abc"},
       {memory, {"", "invalid option -" + word + "\r\n" + usage, 1}},
       8 * mib,
       160 * mib},
      {"a list file of 20000 names", {"@names"}, {memory, {reports, "", 0}}, mib / 4, 8 * mib},
      {"a pattern matching 3000 files", {"d/*"}, {memory, {matches, "", 0}}, mib / 4, 8 * mib},
  };

  auto run_under = [&](const strings& args, rlim_t limit) {
    start_env env;
    env.address_space = limit;
    return dir.run(args, "", stream_kind::temp_file, env);
  };
  auto starts = [&](rlim_t limit) {
    outcome r = run_under({}, limit);
    return r.shell_status() == 0 && r.out == line("/dev/stdin", "0", 0);
  };
  rlim_t low = mib, high = 1024 * mib;
  if (!starts(high))
    GTEST_SKIP() << "crcfile does not run under a limit on its address space here";
  while (high - low > 64 * 1024) {
    rlim_t mid = low + (high - low) / 2;
    (starts(mid) ? high : low) = mid;
  }

  for (const shape& sh : shapes) {
    SCOPED_TRACE(sh.what);
    std::size_t last = 0;
    bool ran_out = false;
    for (rlim_t above = 0; above <= sh.sweep; above += sh.step) {
      SCOPED_TRACE("limit " + std::to_string((high + above) / 1024) + " KiB");
      outcome r = run_under(sh.args, high + above);
      ASSERT_LT(r.shell_status(), 128)
          << "ended by a signal; standard error: " << r.err.substr(0, 200);
      auto is = [&](const outcome& o) {
        return r.out == o.out && r.err == o.err && r.shell_status() == o.status;
      };
      auto found = std::find_if(sh.outcomes.begin(), sh.outcomes.end(), is);
      ASSERT_NE(found, sh.outcomes.end())
          << "status " << r.shell_status() << ", standard error: " << r.err.substr(0, 200);
      last = static_cast<std::size_t>(found - sh.outcomes.begin());
      ran_out = ran_out || last == 0;
    }
    EXPECT_TRUE(ran_out) << "memory never ran out at the bottom of the sweep";
    EXPECT_EQ(last, sh.outcomes.size() - 1) << "no room to spare at the top of the sweep";
  }
}

// Blocks until crcfile sleeps with the pipe it reads (if any) empty.
void wait_until_reading(pid_t pid, int pipe_write) {
  for (int tries = 0; tries < 2000; ++tries) {
    int pending = 0;
    if (pipe_write >= 0)
      ioctl(pipe_write, FIONREAD, &pending);
    if (pending == 0 && test_support::sleeping(pid))
      return;
    usleep(5000);
  }
}

// Ctrl-C while a slow pipe is read: status 2, no line for that input, the
// lines before it kept.
TEST(CrcfileCommandLine, InterruptWhileReadingASlowPipe) {
  scratch dir;
  dir.file("abc", "abc");
  dir.file("digits", "123456789");
  test_support::program_run run = dir.command({"abc", "/dev/stdin", "digits"});
  run.in = {.kind = stream_kind::pipe, .text = "partial", .keep_open = true};
  run.signals = {{.signal = SIGINT,
                  .to_group = false,
                  .input_taken = true,
                  .when = test_support::sleeping,
                  .delay = 20ms}};
  outcome r = test_support::run_program(run);
  EXPECT_EQ(r.out, line("abc", "14ada6d0", 3));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.shell_status(), 2);
}

// Standard output to a terminal is written at once; to a pipe it is held
// until the end. Each run reports abc, then waits on standard input.
TEST(CrcfileCommandLine, TerminalOutputAtOncePipeOutputAtTheEnd) {
  const std::string abc = line("abc", "14ada6d0", 3), input = line("/dev/stdin", "0", 0);
  scratch dir;
  dir.file("abc", "abc");
  test_support::program_run run = dir.command({"abc", "/dev/stdin"});
  run.in = {.kind = stream_kind::pipe, .keep_open = true};

  run.out.kind = stream_kind::terminal;
  test_support::running p = test_support::start_program(run);
  EXPECT_EQ(test_support::read_for(p.output, 10s), abc);  // while crcfile still waits
  test_support::close_input(p);
  EXPECT_EQ(test_support::read_for(p.output, 10s), input);
  EXPECT_EQ(test_support::finish_program(p).shell_status(), 0);

  run.out.kind = stream_kind::pipe;
  p = test_support::start_program(run);
  EXPECT_EQ(test_support::read_for(p.output, 300ms), "");
  test_support::close_input(p);
  EXPECT_EQ(test_support::read_for(p.output, 10s), abc + input);
  EXPECT_EQ(test_support::finish_program(p).shell_status(), 0);
}

// Ctrl-C while the open of a named pipe waits for a writer ends the run too.
TEST(CrcfileCommandLine, InterruptWhileOpeningANamedPipe) {
  scratch dir;
  dir.file("abc", "abc");
  ASSERT_EQ(mkfifo((dir.work() / "fifo").c_str(), 0644), 0);
  test_support::program_run run = dir.command({"abc", "fifo"});
  run.signals = {
      {.signal = SIGINT, .to_group = false, .when = test_support::sleeping, .delay = 20ms}};
  outcome r = test_support::run_program(run);
  EXPECT_EQ(r.out, line("abc", "14ada6d0", 3));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.shell_status(), 2);
}

// What the world around the run does while it runs.
enum class event {
  // standard input is a pipe holding abc: Ctrl-C while crcfile waits on it
  // for more, then the pipe is closed
  interrupt_reading,
  // Ctrl-C while crcfile waits in the open of the named pipe fifo
  interrupt_opening,
  // standard output is a pipe of one page that nobody reads: Ctrl-C while a
  // write waits on it, then the reader takes everything
  interrupt_blocked_write,
  // standard output is a pipe whose reader went away before the start
  reader_gone,
  // standard output is a pipe of one page: once a write waits on it, the
  // reader takes the page and goes away, as head -1 does
  reader_late,
};

// A pipe that holds one page (4096 bytes, one output buffer); false where the
// kernel will not make it that small.
bool one_page_pipe(int fds[2]) {
  return pipe(fds) == 0 && fcntl(fds[1], F_SETPIPE_SZ, 4096) == 4096;
}

// Blocks until the child sleeps in a write with its output pipe full (read
// end given): a page waiting, still there a moment later.
void wait_until_blocked_writing(pid_t pid, int pipe_read) {
  int settled = 0;
  for (int tries = 0; tries < 2000 && settled < 3; ++tries) {
    int pending = 0;
    ioctl(pipe_read, FIONREAD, &pending);
    settled = pending == 4096 && test_support::sleeping(pid) ? settled + 1 : 0;
    usleep(5000);
  }
}

// Blocks until a signal sent to the child is no longer pending: its handler
// has run (and whatever the signal interrupted has returned), and a moment
// more for the child to act on it.
void wait_until_delivered(pid_t pid, int signal) {
  std::string proc = "/proc/" + std::to_string(pid) + "/status";
  const unsigned long long bit = 1ull << (signal - 1);
  for (int tries = 0; tries < 2000; ++tries) {
    std::istringstream status(read_file(proc));
    bool pending = false;
    for (std::string row; std::getline(status, row);)
      if (row.rfind("SigPnd:", 0) == 0 || row.rfind("ShdPnd:", 0) == 0)
        pending = pending || (std::stoull(row.substr(7), nullptr, 16) & bit) != 0;
    if (!pending)
      break;
    usleep(5000);
  }
  usleep(20000);
}

std::string read_to_end(int fd) {
  std::string got;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0)
    got.append(buf, static_cast<std::size_t>(n));
  return got;
}

struct hostile_case {
  const char* what;
  strings args;
  start_env env;
  stream_kind out;  // for the events that do not give standard output a pipe
  event happens;
  std::string out_bytes, err;
  int status;
};

// The report for the list file many: 2000 empty files, 7 bytes a line.
std::string many_lines(std::size_t count) {
  std::string s;
  for (std::size_t i = 0; i < count; ++i)
    s += line("e", "0", 0);
  return s;
}

std::vector<hostile_case> hostile_cases() {
  const std::string abc = line("abc", "14ada6d0", 3);
  const std::string write_error = "crcfile: can't write standard output\r\n";
  start_env no_int, no_pipe;
  no_int.ignore_sigint = true;
  no_pipe.ignore_sigpipe = true;
  // Blocked on the second page, crcfile finishes the line under way once the
  // reader drains the pipe: the lines that reach past byte 8192, 1171 of them.
  const std::size_t past_two_pages = (2 * 4096 + 1 + 6) / 7;
  return {
      {"Ctrl-C while reading a pipe",
       {"abc", "/dev/stdin", "abc"},
       {},
       stream_kind::temp_file,
       event::interrupt_reading,
       abc,
       "",
       2},
      {"an inherited ignored SIGINT stays ignored",
       {"abc", "/dev/stdin", "abc"},
       no_int,
       stream_kind::temp_file,
       event::interrupt_reading,
       abc + line("/dev/stdin", "14ada6d0", 3) + abc,
       "",
       0},
      {"Ctrl-C with standard output full: still status 2",
       {"abc", "/dev/stdin"},
       {},
       stream_kind::full,
       event::interrupt_reading,
       "",
       write_error,
       2},
      {"Ctrl-C with standard output closed: still status 2",
       {"abc", "/dev/stdin"},
       {},
       stream_kind::closed,
       event::interrupt_reading,
       "",
       write_error,
       2},
      {"Ctrl-C while a list file is read from a pipe",
       {"@/dev/stdin", "abc"},
       {},
       stream_kind::temp_file,
       event::interrupt_reading,
       "",
       "",
       2},
      {"one Ctrl-C while opening the first of two named pipes",
       {"abc", "fifo", "fifo2"},
       {},
       stream_kind::temp_file,
       event::interrupt_opening,
       abc,
       "",
       2},
      {"one Ctrl-C while opening the first of two named list files",
       {"@fifo", "@fifo2", "abc"},
       {},
       stream_kind::temp_file,
       event::interrupt_opening,
       "",
       "",
       2},
      {"Ctrl-C while output waits for its reader: nothing dropped",
       {"@many"},
       {},
       stream_kind::handle,
       event::interrupt_blocked_write,
       many_lines(past_two_pages),
       "",
       2},
      {"a reader that goes away: SIGPIPE",
       {"abc"},
       {},
       stream_kind::handle,
       event::reader_gone,
       "",
       "",
       128 + SIGPIPE},
      {"a reader that goes away, SIGPIPE ignored: a failed write",
       {"abc"},
       no_pipe,
       stream_kind::handle,
       event::reader_gone,
       "",
       write_error,
       1},
      {"a reader that takes a page and goes away: SIGPIPE",
       {"@many"},
       {},
       stream_kind::handle,
       event::reader_late,
       many_lines(2000).substr(0, 4096),
       "",
       128 + SIGPIPE},
      {"a reader that takes a page and goes away, SIGPIPE ignored",
       {"@many"},
       no_pipe,
       stream_kind::handle,
       event::reader_late,
       many_lines(2000).substr(0, 4096),
       write_error,
       1},
  };
}

// Ctrl-C at awkward moments, inherited dispositions and readers that go away.
TEST(CrcfileHostile, Cases) {
  for (const hostile_case& c : hostile_cases()) {
    SCOPED_TRACE(c.what);
    scratch dir;
    dir.file("abc", "abc");
    dir.file("e", "");
    std::string many;
    for (int i = 0; i < 2000; ++i)
      many += "e\r\n";
    dir.file("many", many);
    ASSERT_EQ(mkfifo((dir.work() / "fifo").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((dir.work() / "fifo2").c_str(), 0644), 0);
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    if (c.happens == event::interrupt_reading) {
      ASSERT_EQ(pipe(in), 0);
      ASSERT_EQ(write(in[1], "abc", 3), 3);
    }
    if (c.out == stream_kind::handle && !one_page_pipe(out))
      GTEST_SKIP() << "no pipe of one page here";
    if (c.happens == event::reader_gone)
      close(out[0]);
    test_support::program_run run = dir.command(c.args, c.env);
    if (in[0] >= 0)
      run.in = {.kind = stream_kind::handle, .fd = in[0]};
    run.out = {.kind = c.out, .fd = out[1]};
    test_support::running started = test_support::start_program(run);
    const pid_t pid = started.pid;
    if (in[0] >= 0)
      close(in[0]);
    if (out[1] >= 0)
      close(out[1]);
    std::string out_bytes;
    switch (c.happens) {
      case event::interrupt_reading:
        wait_until_reading(pid, in[1]);
        usleep(20000);
        kill(pid, SIGINT);
        close(in[1]);
        break;
      case event::interrupt_opening:
        wait_until_reading(pid, -1);
        usleep(20000);
        kill(pid, SIGINT);
        break;
      case event::interrupt_blocked_write:
        wait_until_blocked_writing(pid, out[0]);
        kill(pid, SIGINT);
        wait_until_delivered(pid, SIGINT);  // so that the write sees it before the drain
        out_bytes = read_to_end(out[0]);
        close(out[0]);
        break;
      case event::reader_gone:
        break;
      case event::reader_late: {
        wait_until_blocked_writing(pid, out[0]);
        char page[4096];
        out_bytes.assign(page, static_cast<std::size_t>(read(out[0], page, sizeof page)));
        close(out[0]);
        break;
      }
    }
    outcome r = test_support::finish_program(started);
    if (c.out != stream_kind::handle)
      out_bytes = r.out;
    EXPECT_EQ(out_bytes, c.out_bytes);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.shell_status(), c.status);
  }
}

}  // namespace
