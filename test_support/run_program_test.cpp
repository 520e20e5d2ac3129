// The helper itself, with /bin/sh as the program: each way a run can start
// and each way it can end reaches the program and comes back as described.
#include "test_support/run_program.h"

#include <gtest/gtest.h>

#include <gtest/gtest-spi.h>

#include <csignal>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using test_support::outcome;
using test_support::program_run;
using test_support::stream_kind;

// With sh -c, whatever a test appends to args after the script becomes $0, $1 and so on inside it.
program_run shell(const std::string& script) {
  program_run run;
  run.program = "/bin/sh";
  run.args = {"-c", script};
  return run;
}

TEST(RunProgram, ArgumentsEnvironmentFolderAndStatus) {
  test_support::scratch_folder folder;
  // The second command prints the shell's own argument vector from /proc, turning the NUL that
  // ends each argument into a space; hence the trailing space in the expected text.
  program_run run = shell(
      "echo \"$0|$1|$KEEP|${HOME-unset}|$(pwd)\"; tr '\\0' ' ' </proc/$$/cmdline; echo oops >&2; "
      "exit 7");
  run.args.push_back("zero");
  run.args.push_back("first");
  // This replaces argv[0] only: the command line shows "name", while $0 is still "zero" because sh
  // -c takes it from the argument after the script.
  run.arg0 = "name";
  run.set_env = {"KEEP=kept"};
  run.unset_env = {"HOME"};
  run.folder = folder.path();
  outcome got = test_support::run_program(run);
  EXPECT_EQ(got.out, "zero|first|kept|unset|" + folder.path().string() + "\nname -c " +
                         run.args[1] + " zero first ");
  EXPECT_EQ(got.err, "oops\n");
  EXPECT_EQ(got.status, 7);
  EXPECT_EQ(got.signal, 0);
  EXPECT_TRUE(got.started);

  // Assigning a whole new program_run drops the earlier folder, arguments and variables. env
  // without arguments prints its environment, so one line of output proves nothing was inherited.
  run = {.program = "/usr/bin/env", .inherit_environment = false, .set_env = {"ONLY=this"}};
  EXPECT_EQ(test_support::run_program(run).out, "ONLY=this\n");
}

TEST(RunProgram, StreamsFromAndToEachKindOfHandle) {
  test_support::scratch_folder folder;
  test_support::write_file(folder.path() / "in", "from a file\n");
  program_run run = shell("cat; echo more");
  run.folder = folder.path();
  run.in = {.kind = stream_kind::named_file, .path = "in"};
  run.out = {.kind = stream_kind::named_file, .path = "out"};
  EXPECT_EQ(test_support::run_program(run).out, "from a file\nmore\n");
  // The file is not emptied between runs, so out holds the text of both.
  run.out.append = true;
  EXPECT_EQ(test_support::run_program(run).out, "from a file\nmore\nfrom a file\nmore\n");

  // 200000 bytes exceed the usual 64 KiB pipe buffer, and cat writes while it reads, so the run
  // finishes only if input is fed and output drained together.
  run.in = {.kind = stream_kind::pipe, .text = std::string(200000, 'p')};
  run.out = {.kind = stream_kind::pipe};
  EXPECT_EQ(test_support::run_program(run).out, std::string(200000, 'p') + "more\n");

  run = shell("echo x || echo failed >&2");
  run.out.kind = stream_kind::full;
  EXPECT_NE(test_support::run_program(run).err, "");
  run.out.kind = stream_kind::closed;
  EXPECT_NE(test_support::run_program(run).err, "");

  // If either descriptor is no terminal, the chain stops and err stays empty. Terminals by default
  // turn \n into \r\n on output.
  run = shell("test -t 0 && test -t 2 && printf 'a\\nb' >&2");
  run.in.kind = stream_kind::terminal;
  run.err.kind = stream_kind::terminal;
  EXPECT_EQ(test_support::run_program(run).err, "a\nb");  // no CR added
}

TEST(RunProgram, ReadersThatGoAway) {
  program_run run{.program = "/usr/bin/yes"};
  run.out = {.kind = stream_kind::pipe, .close_after = 0};
  outcome got = test_support::run_program(run);
  EXPECT_EQ(got.signal, SIGPIPE);
  // 128 + 13, the shell's convention for death by SIGPIPE.
  EXPECT_EQ(got.shell_status(), 141);

  run.out.close_after = 10;
  got = test_support::run_program(run);
  EXPECT_EQ(got.out, "y\ny\ny\ny\ny\n");
  EXPECT_EQ(got.signal, SIGPIPE);

  // An ignored signal stays ignored across exec, so the write fails with EPIPE instead of killing
  // yes.
  run.sigpipe = test_support::disposition::ignored;
  got = test_support::run_program(run);
  EXPECT_EQ(got.signal, 0);
  EXPECT_EQ(got.status, 1);  // yes reports the failed write
}

TEST(RunProgram, SignalsSentDuringTheRun) {
  test_support::scratch_folder folder;
  // Output held in a full pipe until the interrupt; everything arrives after.
  program_run run = shell(
      "trap 'echo int >&2; exit 3' INT; touch started; head -c 300000 /dev/zero; "
      "while :; do sleep 0.01; done");
  run.folder = folder.path();
  run.out = {.kind = stream_kind::pipe, .read_late = true};
  // The script touches the file after setting its trap, so the signal cannot come too early. It
  // goes to the shell alone: head would die of it and cut the output short. The shell runs the
  // trap once head has ended, so all 300000 bytes come before exit 3.
  run.signals = {{.signal = SIGINT, .to_group = false, .file_appears = "started", .delay = 50ms}};
  outcome got = test_support::run_program(run);
  EXPECT_EQ(got.out.size(), 300000u);
  EXPECT_EQ(got.status, 3);

  run = shell("head -c 5000 /dev/zero; sleep 20");
  run.out.kind = stream_kind::pipe;
  // Sent once all of head's output has arrived; the sleep of 20 s keeps the shell alive until
  // then.
  run.signals = {{.signal = SIGTERM, .out_bytes = 5000}};
  got = test_support::run_program(run);
  EXPECT_EQ(got.signal, SIGTERM);
  EXPECT_LT(got.seconds, 10);

  // No signal, a step of the test's own once the program waits in the open
  // of a named pipe: the test reads it.
  const std::filesystem::path fifo = folder.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a named pipe for writing blocks until a reader opens it, so "done" cannot appear
  // before the step below has run.
  run = shell("echo through >fifo; echo done");
  std::string read_back;
  run.signals = {
      {.signal = 0,
       .when = [](pid_t pid) { return test_support::waiting_in(pid) == "wait_for_partner"; },
       .then =
           [&](pid_t) {
             // O_NONBLOCK lets this open return at once even if no writer is there, so the test
             // cannot hang here.
             const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
             read_back = test_support::read_for(reader, 10s);
             ::close(reader);
           }}};
  run.folder = folder.path();
  got = test_support::run_program(run);
  EXPECT_EQ(read_back, "through\n");
  EXPECT_EQ(got.out, "done\n");
}

TEST(RunProgram, DispositionsMaskAndLimitsAtStart) {
  // grep reads its own status with no shell in between that could change the signal settings.
  program_run run{.program = "/bin/grep", .args = {"-E", "^Sig(Blk|Ign)", "/proc/self/status"}};
  run.sigint = test_support::disposition::ignored;
  run.sigchld = test_support::disposition::ignored;
  run.blocked = {SIGQUIT};
  // SIGINT is 2, SIGQUIT 3, SIGCHLD 17: bits 1, 2 and 16 of the masks.
  EXPECT_EQ(test_support::run_program(run).out,
            "SigBlk:\t0000000000000004\nSigIgn:\t0000000000010002\n");

  run = shell("ulimit -v");
  // 300 << 20 is 314572800 bytes; ulimit -v reports units of 1024 bytes, so 307200.
  run.limits = {{RLIMIT_AS, rlim_t{300} << 20}};
  EXPECT_EQ(test_support::run_program(run).out, "307200\n");
}

TEST(RunProgram, RunPastTheTimeLimitIsKilledAndFails) {
  program_run run = shell("sleep 30 & sleep 30");
  run.out.kind = stream_kind::pipe;  // held open by the background sleep too
  run.time_limit = 300ms;
  outcome got;
  // The macro passes only if the statement raises exactly one non-fatal failure containing this
  // text; got keeps the outcome for the checks below.
  EXPECT_NONFATAL_FAILURE(got = test_support::run_program(run), "/bin/sh -c sleep 30 & sleep 30");
  EXPECT_TRUE(got.timed_out);
  EXPECT_EQ(got.signal, SIGKILL);
  // Well under 30 s, so the helper waited neither for the sleeps nor for the background one to
  // close the pipe.
  EXPECT_LT(got.seconds, 5);
}

TEST(RunProgram, ProgramThatCannotStartFails) {
  program_run run;
  run.program = "/nonexistent/program";
  outcome got;
  EXPECT_NONFATAL_FAILURE(got = test_support::run_program(run), "could not start");
  EXPECT_FALSE(got.started);
}

TEST(PrintedBy, CapturesStandardOutputOfACall) {
  std::string text = test_support::printed_by([] {
    std::printf("k=%d\r\n", 1);
    // Without a newline this text may still sit in stdio's buffer when the call returns, and it
    // must be captured too.
    std::fputs("partial", stdout);
  });
  EXPECT_EQ(text, "k=1\r\npartial");
  EXPECT_EQ(test_support::printed_by([] {}), "");
}

}  // namespace
