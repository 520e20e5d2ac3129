// The kit checks itself as someone porting it to a new machine would: main
// runs under clockrun in a scratch folder, crcfile checksums the three files
// and the log, and those lines must be the ones kept in reference.txt beside
// this file. Only clockrun's elapsed time may differ from machine to machine;
// the rest of its report, its status and every checksum are fixed.
//
// A change of main's output made on purpose changes the reference once:
//   KIT_UPDATE_FIXTURES=1 ctest --preset release -R SelfCheck

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs program with args in folder, standard output and error into files
// there; returns the exit status (-1 when it did not exit).
int run(const fs::path& folder, const std::vector<std::string>& command, const char* out_name,
        const char* err_name) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.c_str()) != 0)
      ::_exit(126);
    int out = ::open(out_name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(err_name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv;
    for (const std::string& word : command)
      argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The lines of a tool's output, each of which must end in CR LF.
std::vector<std::string> tool_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "output does not end in CR LF: " << text.substr(start);
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The reference lines, without the comments.
std::vector<std::string> reference_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#')
      lines.push_back(line);
  return lines;
}

void write_reference(const std::vector<std::string>& lines) {
  std::ofstream out(KIT_SELFCHECK_REFERENCE, std::ios::binary);
  out << "# main run under clockrun in an empty folder, its log in main.log:\n"
         "#   clockrun ./main >main.log\n"
         "# clockrun's report (the elapsed time shown as *.**) and its exit status,\n"
         "# then the lines of\n"
         "#   crcfile fort.41 fort.42 fort.43 main.log\n"
         "# Every line the tools write ends in CR LF; the lines here end in LF.\n"
         "# Rewritten by KIT_UPDATE_FIXTURES=1 ctest --preset release -R SelfCheck\n";
  for (const std::string& line : lines)
    out << line << '\n';
}

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "selfcheck-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~ScratchFolder() { fs::remove_all(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

TEST(SelfCheck, MainUnderClockrunGivesTheReferenceChecksums) {
  ScratchFolder folder;
  const fs::path& dir = folder.path();
  fs::create_symlink(KIT_MAIN_BINARY, dir / "main");

  std::vector<std::string> observed;
  int clockrun_status = run(dir, {KIT_CLOCKRUN_BINARY, "./main"}, "main.log", "report.txt");
  std::vector<std::string> report = tool_lines(read_file(dir / "report.txt"));
  ASSERT_EQ(report.size(), 1u) << read_file(dir / "report.txt");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(report[0], m, std::regex(R"(\d+\.\d\d(\t.*))"))) << report[0];
  observed.push_back("*.**" + m[1].str());
  observed.push_back("status " + std::to_string(clockrun_status));

  ASSERT_EQ(run(dir, {KIT_CRCFILE_BINARY, "fort.41", "fort.42", "fort.43", "main.log"}, "sums.txt",
                "sums_err.txt"),
            0)
      << read_file(dir / "sums_err.txt");
  EXPECT_EQ(read_file(dir / "sums_err.txt"), "");
  for (const std::string& line : tool_lines(read_file(dir / "sums.txt")))
    observed.push_back(line);

  const char* update = std::getenv("KIT_UPDATE_FIXTURES");
  if (update != nullptr && std::string(update) == "1") {
    write_reference(observed);
    GTEST_SKIP() << "wrote " << KIT_SELFCHECK_REFERENCE;
  }
  EXPECT_EQ(observed, reference_lines(read_file(KIT_SELFCHECK_REFERENCE)));
}

}  // namespace
