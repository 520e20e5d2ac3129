/*
 * Reads the -2 option, joins the argument words and searches for the program to run. In the
 * search, build_candidate writes a completed name into the caller's buffer and the caller's file
 * test judges it; find_program tries the typed name and its extensions before search_path walks
 * the folders of PATH. No state is kept between calls, so the buffer alone carries a found name
 * back.
 */
#include "clockrun/command_line.h"

#include <algorithm>

namespace clockrun {

namespace {

constexpr std::string_view extensions[] = {"", ".exe", ".com"};

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

stderr_option parse_option(const char* word1) {
  stderr_option option;
  if (word1 == nullptr || word1[0] != '-')
    return option;
  if (word1[1] != '2') {
    option.kind = option_kind::bad;
    return option;
  }
  option.kind = option_kind::redirect;
  const char* name = word1 + 2;
  if (*name == '+') {
    option.append = true;
    ++name;
  }
  // A view into word1, which must outlive the option. "-2++x" gives append and the name "+x", as
  // only one '+' is taken.
  option.file_name = name;
  return option;
}

std::string argument_text(std::span<const char* const> args) {
  std::string text;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0)
      text += ' ';
    text += args[i];
  }
  return text;
}

const char* find_environment(const char* const* env, std::string_view name) {
  if (env == nullptr)
    return nullptr;
  for (; *env != nullptr; ++env) {
    const char* entry = *env;
    std::size_t i = 0;
    // An entry shorter than the name stops here at its terminator, so nothing beyond it is read.
    while (i < name.size() && entry[i] == upper(name[i]))
      ++i;
    if (i == name.size() && entry[i] == '=')
      return entry + i + 1;
  }
  return nullptr;
}

bool build_candidate(std::span<char> program_path, bool in_dir, std::string_view dir,
                     std::string_view name, std::string_view ext) {
  if (program_path.empty())
    return false;
  const std::size_t length = (in_dir ? dir.size() + 1 : 0) + name.size() + ext.size();
  // Equality fails too, since the terminator needs a byte: "abc.exe" (7) fits a buffer of 8,
  // "abcd.exe" (8) does not.
  if (length >= program_path.size()) {
    program_path[0] = '\0';
    return false;
  }
  char* out = program_path.data();
  if (in_dir) {
    out = std::copy(dir.begin(), dir.end(), out);
    *out++ = '/';
  }
  out = std::copy(name.begin(), name.end(), out);
  out = std::copy(ext.begin(), ext.end(), out);
  *out = '\0';
  return true;
}

bool search_path(std::string_view name, const char* const* env, std::span<char> program_path,
                 const file_test& exists) {
  const char* path = find_environment(env, "PATH");
  if (path == nullptr)
    return false;
  std::string_view rest = path;
  while (!rest.empty()) {
    const std::size_t end = rest.find(path_separator);
    const std::string_view dir = rest.substr(0, end);
    for (std::string_view ext : extensions) {
      if (build_candidate(program_path, true, dir, name, ext) && exists(program_path.data()))
        return true;
    }
    // Without this exit, end + 1 would wrap to 0, nothing would be removed and the last element
    // would be tried forever.
    if (end == std::string_view::npos)
      break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

found_as find_program(const char* name, const char* const* env, std::span<char> program_path,
                      const file_test& exists) {
  if (exists(name))
    return found_as::typed;
  // The empty extension is left out because the bare name was tested just above.
  for (std::string_view ext : {extensions[1], extensions[2]}) {
    if (build_candidate(program_path, false, {}, name, ext) && exists(program_path.data()))
      return found_as::program_path;
  }
  if (search_path(name, env, program_path, exists))
    return found_as::program_path;
  return found_as::nowhere;
}

}  // namespace clockrun
