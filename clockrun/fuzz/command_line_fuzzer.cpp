// Fuzzes the option word, the argument text and the building of program
// candidates against arbitrary words and PATH values.
//
// Input: one byte choosing the size of program_path, then fields separated by
// zero bytes: the PATH value, then the words (word 1 first). Every candidate
// is checked against a plain rebuild of the list: in order, each one fitting
// program_path, none cut short.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "clockrun/command_line.h"
#include "clockrun/report.h"

namespace {

using namespace clockrun;

void require(bool ok) {
  if (!ok)
    std::abort();
}

// The candidates after the name as typed, from the definition.
std::vector<std::string> expected_candidates(const std::string& name, const std::string& path,
                                             bool has_path, std::size_t capacity) {
  std::vector<std::string> all = {name + ".exe", name + ".com"};
  if (has_path && !path.empty()) {
    std::size_t start = 0;
    for (;;) {
      const std::size_t colon = path.find(':', start);
      const std::string dir =
          path.substr(start, colon == std::string::npos ? colon : colon - start);
      for (const char* ext : {"", ".exe", ".com"})
        all.push_back(dir + "/" + name + ext);
      if (colon == std::string::npos || colon + 1 == path.size())
        break;
      start = colon + 1;
    }
  }
  std::vector<std::string> fitting;
  for (const std::string& c : all)
    if (c.size() < capacity)
      fitting.push_back(c);
  return fitting;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const std::size_t capacity = 1 + data[0] % 64 * 4;  // 1 to 253 bytes
  std::vector<std::string> fields(1);
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == 0)
      fields.emplace_back();
    else
      fields.back() += static_cast<char>(data[i]);
  }
  const std::string path = fields[0];
  const bool has_path = fields.size() % 2 == 0;  // the field count decides whether PATH is set
  std::vector<const char*> words = {""};
  for (std::size_t i = 1; i < fields.size(); ++i)
    words.push_back(fields[i].c_str());

  // The option: only word 1, and the file name is the rest of the word.
  const char* word1 = words.size() > 1 ? words[1] : nullptr;
  const stderr_option option = parse_option(word1);
  if (word1 == nullptr || word1[0] != '-') {
    require(option.kind == option_kind::none);
  } else if (word1[1] != '2') {
    require(option.kind == option_kind::bad);
  } else {
    require(option.kind == option_kind::redirect);
    const std::string rebuilt =
        std::string("-2") + (option.append ? "+" : "") + std::string(option.file_name);
    require(rebuilt == word1);
    require(option.file_name.data() + option.file_name.size() == word1 + std::strlen(word1));
    words.erase(words.begin() + 1);
  }
  if (words.size() < 2)
    return 0;

  // The argument text: the words after the name joined by one blank.
  const std::span<const char* const> args(words.data() + 2, words.size() - 2);
  const std::string text = argument_text(args);
  std::string joined;
  for (std::size_t i = 0; i < args.size(); ++i)
    joined += (i ? " " : "") + std::string(args[i]);
  require(text == joined);

  // The environment: only an entry spelled PATH counts.
  const std::string entry = "PATH=" + path;
  const std::string lower = "path=" + path;
  std::vector<const char*> env = {lower.c_str()};
  if (has_path)
    env.push_back(entry.c_str());
  env.push_back(nullptr);
  const char* found_path = find_environment(env.data(), "PATH");
  require(has_path ? found_path != nullptr && path == found_path : found_path == nullptr);

  // The candidates, all of them (nothing is there), in an exactly sized buffer.
  const std::string name = words[1];
  std::vector<char> program_path(capacity, 'x');
  std::vector<std::string> tried;
  auto record = [&](const char* candidate) {
    if (candidate != name.c_str() && candidate != words[1]) {
      require(candidate == program_path.data());
      require(std::strlen(candidate) < capacity);  // terminated inside the buffer
    }
    tried.emplace_back(candidate);
    return false;
  };
  require(find_program(words[1], env.data(), program_path, record) == found_as::nowhere);
  std::vector<std::string> expected = {name};
  for (const std::string& c : expected_candidates(name, path, has_path, capacity))
    expected.push_back(c);
  require(tried == expected);

  // The search stops at the first candidate that is there and leaves it.
  if (tried.size() > 1) {
    const std::string wanted = tried[data[0] % tried.size()];
    auto present = [&](const char* candidate) { return wanted == candidate; };
    const found_as where = find_program(words[1], env.data(), program_path, present);
    if (wanted == name) {
      require(where == found_as::typed);
    } else {
      require(where == found_as::program_path);
      require(wanted == program_path.data());
    }
  }

  // The report holds the name and the text byte for byte and ends in the
  // format's one line end, CR LF.
  const report_pieces report = build_report({0, 5}, words[1], !args.empty(), text, 0);
  const std::string line = report.time_and_name + report.arguments + report.ending;
  require(line.size() == 5 + name.size() + (args.empty() ? 0 : 1 + text.size()) + 2);
  require(line.compare(5, name.size(), name) == 0);
  require(line.compare(line.size() - 2, 2, "\r\n") == 0);
  return 0;
}
