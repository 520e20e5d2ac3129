// The kit checks itself as someone porting it to a new machine would: main
// runs under clockrun in a scratch folder, crcfile checksums the three files
// and the log, and those lines must be the ones kept in reference.txt beside
// this file. Only clockrun's elapsed time may differ from machine to machine;
// the rest of its report, its status and every checksum are fixed.
//
// A change of main's output made on purpose changes the reference once:
//   KIT_UPDATE_FIXTURES=1 ctest --preset release -R SelfCheck

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/run_program.h"

namespace {

namespace fs = std::filesystem;

using test_support::read_file;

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

TEST(SelfCheck, MainUnderClockrunGivesTheReferenceChecksums) {
  test_support::scratch_folder folder;
  const fs::path& dir = folder.path();
  fs::create_symlink(KIT_MAIN_BINARY, dir / "main");

  std::vector<std::string> observed;
  test_support::program_run timed;
  timed.program = KIT_CLOCKRUN_BINARY;
  timed.args = {"./main"};
  timed.folder = dir;
  timed.out = {.kind = test_support::stream_kind::named_file, .path = "main.log"};
  test_support::outcome clockrun = test_support::run_program(timed);
  std::vector<std::string> report = tool_lines(clockrun.err);
  ASSERT_EQ(report.size(), 1u) << clockrun.err;
  std::smatch m;
  ASSERT_TRUE(std::regex_match(report[0], m, std::regex(R"(\d+\.\d\d(\t.*))"))) << report[0];
  observed.push_back("*.**" + m[1].str());
  observed.push_back("status " + std::to_string(clockrun.status));

  test_support::program_run sums;
  sums.program = KIT_CRCFILE_BINARY;
  sums.args = {"fort.41", "fort.42", "fort.43", "main.log"};
  sums.folder = dir;
  test_support::outcome crcfile = test_support::run_program(sums);
  ASSERT_EQ(crcfile.status, 0) << crcfile.err;
  EXPECT_EQ(crcfile.err, "");
  for (const std::string& line : tool_lines(crcfile.out))
    observed.push_back(line);

  const char* update = std::getenv("KIT_UPDATE_FIXTURES");
  if (update != nullptr && std::string(update) == "1") {
    write_reference(observed);
    GTEST_SKIP() << "wrote " << KIT_SELFCHECK_REFERENCE;
  }
  EXPECT_EQ(observed, reference_lines(read_file(KIT_SELFCHECK_REFERENCE)));
}

}  // namespace
