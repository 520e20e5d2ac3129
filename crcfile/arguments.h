// Expanding list files and wildcard patterns in the argument list.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace crcfile {

// Reads a whole list file; false when it cannot be opened or read.
using list_reader = std::function<bool(const std::string& name, std::string& contents)>;
// The ordinary files matching a pattern, each with the pattern's folder part;
// may throw std::bad_alloc.
using directory_search = std::function<std::vector<std::string>(const std::string& pattern)>;

// The words of a list file's contents: maximal runs of bytes above 32 (as
// unsigned values), carriage returns dropped without splitting a run, and a
// Ctrl-Z (26) ending the contents.
std::vector<std::string> list_words(std::string_view contents);

// Whether the argument is a wildcard pattern: it holds * or ?.
bool is_pattern(std::string_view argument);

// Rewrites args in place, each original argument once, first to last:
//   @name  whose list file can be read: replaced by the file's words (none
//          removes it); otherwise left as it stands;
//   a pattern with at least one match: replaced by its matches in order;
//   anything else, and a pattern matching nothing: left as it stands.
// Words and matches put in are not expanded again. Gives false when memory
// runs out (args is then unspecified).
bool expand_arguments(std::vector<std::string>& args, const list_reader& read_list,
                      const directory_search& search);

}  // namespace crcfile
