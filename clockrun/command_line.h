// The command line of clockrun and the search for the program to run.
//
// Nothing here touches the operating system: the words come in as a list, the
// environment as an array of "name=value" entries, and the test of whether a
// candidate file is there as a function the caller supplies.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace clockrun {

// The separator of PATH elements on this host.
inline constexpr char path_separator = ':';

// The option `-2[+][stderrfile]` as read from word 1.
enum class option_kind {
  none,      // word 1 is missing or does not begin with '-'
  redirect,  // "-2", "-2+", "-2name" or "-2+name"
  bad,       // begins with '-' but its second character is not '2'
};

struct stderr_option {
  option_kind kind = option_kind::none;
  bool append = false;              // a '+' after the '2'
  std::string_view file_name = {};  // the rest of the word; empty: onto standard output
};

// Reads word 1 (null when there is none). Only word 1 is ever examined.
stderr_option parse_option(const char* word1);

// The argument text of the report: the words after the program name joined
// with one blank each. Empty when there are none (`args` empty); a present but
// empty word still counts as an argument.
std::string argument_text(std::span<const char* const> args);

// The value of the variable `name` in `env` (a null-terminated list of
// "name=value" entries), or null when it is absent. The requested name is
// compared upper-cased, the entries as stored: "path=..." does not match.
const char* find_environment(const char* const* env, std::string_view name);

// Builds one candidate in `program_path`: `dir` + "/" + `name` + `ext` when
// `in_dir`, else `name` + `ext`, zero-terminated. Returns false, leaving the
// buffer holding an empty string, when the candidate and its terminator do
// not fit: such a candidate is passed over, never cut short.
bool build_candidate(std::span<char> program_path, bool in_dir, std::string_view dir,
                     std::string_view name, std::string_view ext);

// Whether a candidate is an existing file that can be run from: supplied by
// the caller (the host's file test, or a test's table).
using file_test = std::function<bool(const char* candidate)>;

// Tries, for every element of PATH in order, element + "/" + name with no
// extension, ".exe" and ".com". An empty element stands for the root folder;
// a separator at the very end adds no element. Returns true with the found
// candidate left in `program_path`; false when PATH is absent or nothing was
// found. PATH itself is left as it is.
bool search_path(std::string_view name, const char* const* env, std::span<char> program_path,
                 const file_test& exists);

// Where the program was found.
enum class found_as {
  typed,         // the name as typed: run it under that name
  program_path,  // the completed name in program_path
  nowhere,
};

// The whole search: the name as typed, with ".exe", with ".com", then along
// PATH. The extensions are appended whatever the name ends with.
found_as find_program(const char* name, const char* const* env, std::span<char> program_path,
                      const file_test& exists);

}  // namespace clockrun
