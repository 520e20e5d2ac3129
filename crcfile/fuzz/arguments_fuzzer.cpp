// Argument expansion over a folder held in memory: list files of arbitrary
// bytes (word splitting, carriage returns, Ctrl-Z) and patterns with
// arbitrary matches, named by arguments with at signs and wildcards. The
// result must equal the rule worked out directly, and the reader and the
// search must only ever be asked about the original arguments (nothing is
// expanded twice). Touches no real file.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "crcfile/arguments.h"

namespace {

using strings = std::vector<std::string>;

// The words of a list: cut at the first Ctrl-Z, carriage returns erased,
// then split at every byte of 32 or below.
strings reference_words(std::string text) {
  text = text.substr(0, text.find('\x1a'));
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  strings words(1);
  for (char c : text) {
    if (static_cast<unsigned char>(c) > 32)
      words.back() += c;
    else if (!words.back().empty())
      words.emplace_back();
  }
  if (words.back().empty())
    words.pop_back();
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  std::map<std::string, std::string> lists;
  std::map<std::string, strings> matches;
  for (int n = in.ConsumeIntegralInRange(0, 4); n > 0; --n) {
    std::string name = in.ConsumeRandomLengthString(8);
    lists[name] = in.ConsumeRandomLengthString(512);
  }
  for (int n = in.ConsumeIntegralInRange(0, 3); n > 0; --n) {
    std::string pattern = in.ConsumeRandomLengthString(8) + (in.ConsumeBool() ? "*" : "?");
    strings& found = matches[pattern];
    for (int k = in.ConsumeIntegralInRange(0, 4); k > 0; --k)
      found.push_back(in.ConsumeRandomLengthString(12));
  }
  strings args;
  for (int n = in.ConsumeIntegralInRange(0, 10); n > 0; --n) {
    switch (in.ConsumeIntegralInRange(0, 2)) {
      case 0:  // a list file, often one that exists
        if (!lists.empty() && in.ConsumeBool()) {
          auto it = lists.begin();
          std::advance(it, in.ConsumeIntegralInRange<std::size_t>(0, lists.size() - 1));
          args.push_back("@" + it->first);
        } else {
          args.push_back("@" + in.ConsumeRandomLengthString(8));
        }
        break;
      case 1:  // a pattern, often one that matches
        if (!matches.empty() && in.ConsumeBool()) {
          auto it = matches.begin();
          std::advance(it, in.ConsumeIntegralInRange<std::size_t>(0, matches.size() - 1));
          args.push_back(it->first);
          break;
        }
        [[fallthrough]];
      default:
        args.push_back(in.ConsumeRandomLengthString(12));
    }
  }

  const strings original = args;
  std::set<std::string> asked_lists, asked_patterns;
  crcfile::list_reader reader = [&](const std::string& name, std::string& contents) {
    asked_lists.insert(name);
    auto it = lists.find(name);
    if (it == lists.end())
      return false;
    contents = it->second;
    return true;
  };
  crcfile::directory_search search = [&](const std::string& pattern) {
    asked_patterns.insert(pattern);
    auto it = matches.find(pattern);
    return it == matches.end() ? strings{} : it->second;
  };
  if (!crcfile::expand_arguments(args, reader, search))
    __builtin_trap();

  strings expected;
  for (const std::string& arg : original) {
    if (!arg.empty() && arg[0] == '@') {
      if (auto it = lists.find(arg.substr(1)); it != lists.end()) {
        for (std::string& w : reference_words(it->second))
          expected.push_back(w);
        continue;
      }
    } else if (arg.find_first_of("*?") != std::string::npos) {
      if (auto it = matches.find(arg); it != matches.end() && !it->second.empty()) {
        expected.insert(expected.end(), it->second.begin(), it->second.end());
        continue;
      }
    }
    expected.push_back(arg);
  }
  if (args != expected)
    __builtin_trap();
  if (crcfile::list_words(lists.empty() ? std::string() : lists.begin()->second) !=
      reference_words(lists.empty() ? std::string() : lists.begin()->second))
    __builtin_trap();
  for (const std::string& name : asked_lists)
    if (std::find(original.begin(), original.end(), "@" + name) == original.end())
      __builtin_trap();
  for (const std::string& pattern : asked_patterns)
    if (std::find(original.begin(), original.end(), pattern) == original.end())
      __builtin_trap();
  return 0;
}
