/*
 * Splits list contents into words and rebuilds the argument list in a second vector, reaching
 * files and folders only through the two callables passed in.
 */
#include "crcfile/arguments.h"

#include <new>
#include <utility>

namespace crcfile {

std::vector<std::string> list_words(std::string_view contents) {
  std::vector<std::string> words;
  std::string word;
  for (char c : contents) {
    // Where char is signed, bytes from 128 up would otherwise compare as negative and split words.
    unsigned char b = static_cast<unsigned char>(c);
    if (b == 26)
      break;
    // Tested before the separator check, so a, 13, b gives the one word ab.
    if (b == 13)
      continue;
    if (b > 32) {
      word.push_back(c);
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty())
    words.push_back(std::move(word));
  return words;
}

bool is_pattern(std::string_view argument) {
  return argument.find_first_of("*?") != std::string_view::npos;
}

bool expand_arguments(std::vector<std::string>& args, const list_reader& read_list,
                      const directory_search& search) {
  try {
    std::vector<std::string> expanded;
    std::string contents;
    for (std::string& arg : args) {
      if (!arg.empty() && arg[0] == '@') {
        // A failed read falls through to the push below, so an unreadable @*.txt is kept without a
        // pattern search.
        if (read_list(arg.substr(1), contents)) {
          for (std::string& word : list_words(contents))
            expanded.push_back(std::move(word));
          continue;
        }
      } else if (is_pattern(arg)) {
        std::vector<std::string> matches = search(arg);
        if (!matches.empty()) {
          for (std::string& match : matches)
            expanded.push_back(std::move(match));
          continue;
        }
      }
      expanded.push_back(std::move(arg));
    }
    args = std::move(expanded);
    return true;
  } catch (const std::bad_alloc&) {
    // Strings already moved out of args are not put back; other exceptions reach the caller.
    return false;
  }
}

}  // namespace crcfile
