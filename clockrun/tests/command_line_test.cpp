// The command line and the program search, without starting anything.
#include "clockrun/command_line.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace clockrun {
namespace {

// A null word stands for a command line with nothing after the tool's name. "-2+" yields append
// with an empty file name; apply_option looks at the empty name first, so the flag makes no
// difference there and both forms go to standard output.
TEST(ClockrunOption, ReadsWordOne) {
  struct row {
    const char* name;
    const char* word;
    option_kind kind;
    bool append;
    const char* file;
  };
  const row rows[] = {
      {"no word", nullptr, option_kind::none, false, ""},
      {"program name", "prog", option_kind::none, false, ""},
      {"onto standard output", "-2", option_kind::redirect, false, ""},
      {"plus alone is the same", "-2+", option_kind::redirect, true, ""},
      {"file", "-2x", option_kind::redirect, false, "x"},
      {"append to file", "-2+log", option_kind::redirect, true, "log"},
      {"second plus is part of the name", "-2++", option_kind::redirect, true, "+"},
      {"other digit", "-3", option_kind::bad, false, ""},
      {"dash alone", "-", option_kind::bad, false, ""},
      {"letter", "-x2", option_kind::bad, false, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const stderr_option option = parse_option(r.word);
    EXPECT_EQ(option.kind, r.kind);
    // For the other kinds the last two columns of the row are only fillers, so they are not
    // compared.
    if (r.kind == option_kind::redirect) {
      EXPECT_EQ(option.append, r.append);
      EXPECT_EQ(option.file_name, r.file);
    }
  }
}

// The blank goes between words and takes no notice of what they hold: "", "x", "" has two gaps and
// so becomes " x ". Blanks and tabs inside a word are neither quoted nor squeezed, so the text
// cannot show where a word began.
TEST(ClockrunArgumentText, JoinsWordsWithOneBlank) {
  struct row {
    const char* name;
    std::vector<const char*> words;
    std::string text;
  };
  const row rows[] = {
      {"none", {}, ""},
      {"one", {"a"}, "a"},
      {"several", {"a", "b", "c"}, "a b c"},
      {"blanks and tab inside a word stay", {"a   b", "c\td"}, "a   b c\td"},
      {"empty words keep their blanks", {"", "x", ""}, " x "},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(argument_text(r.words), r.text);
  }
}

TEST(ClockrunEnvironment, NameUpperCasedEntriesAsStored) {
  // Near misses come before the real entry: a longer name, a name without an equals sign and a
  // lower-case one. The second PATH entry shows that the first match wins.
  const char* env[] = {"PATHX=no",           "PATH",        "path=lower", "HOME=/h",
                       "PATH=/bin:/usr/bin", "PATH=second", nullptr};
  EXPECT_STREQ(find_environment(env, "PATH"), "/bin:/usr/bin");
  // The name asked for is upper-cased before the comparison but the stored entries are not, so
  // "path" finds PATH here, while an environment holding just "path=/bin" gives null below.
  EXPECT_STREQ(find_environment(env, "path"), "/bin:/usr/bin");
  EXPECT_STREQ(find_environment(env, "HOME"), "/h");
  // A mere beginning of a stored name is no match.
  EXPECT_EQ(find_environment(env, "PAT"), nullptr);
  EXPECT_EQ(find_environment(env, "USER"), nullptr);
  const char* lower_only[] = {"path=/bin", nullptr};
  EXPECT_EQ(find_environment(lower_only, "PATH"), nullptr);
  const char* empty_value[] = {"PATH=", nullptr};
  // A variable set to nothing gives an empty string, distinct from the null of one that is
  // missing.
  EXPECT_STREQ(find_environment(empty_value, "PATH"), "");
  EXPECT_EQ(find_environment(nullptr, "PATH"), nullptr);
}

TEST(ClockrunCandidate, FitsOrIsPassedOver) {
  // Room for 8 characters and the terminating zero.
  char buffer[9];
  EXPECT_TRUE(build_candidate(buffer, false, {}, "ab", ".exe"));
  EXPECT_STREQ(buffer, "ab.exe");
  EXPECT_TRUE(build_candidate(buffer, true, "d", "ab", ".com"));  // 8 characters and the zero
  EXPECT_STREQ(buffer, "d/ab.com");
  // "dd/ab.com" has 9 characters and would need 10 bytes. The refusal leaves an empty string in
  // the buffer, not a shortened name that might match some other file.
  EXPECT_FALSE(build_candidate(buffer, true, "dd", "ab", ".com"));
  EXPECT_STREQ(buffer, "");
  // The flag, not the folder's length, decides on the slash: an empty folder gives "/x", which is
  // how an empty PATH entry comes to mean the root.
  EXPECT_TRUE(build_candidate(buffer, true, "", "x", ""));
  EXPECT_STREQ(buffer, "/x");
  // Even an empty candidate needs one byte for its zero, so a buffer of no size is refused.
  EXPECT_FALSE(build_candidate(std::span<char>(), false, {}, "", ""));
}

// Every candidate the search tries, in order; `present` are the files that
// are there.
struct search_log {
  std::set<std::string> present;
  std::vector<std::string> tried;
  // The returned function holds a pointer to this log, so the log must outlive the search that
  // uses it.
  file_test test() {
    return [this](const char* candidate) {
      // Recorded before the answer is given, so the list holds the misses and, as its last entry,
      // the hit.
      tried.emplace_back(candidate);
      return present.count(candidate) > 0;
    };
  }
};

// Each row gives the environment, the files that exist and the full list of names expected to be
// tried. The list shows the order (as typed, .exe, .com, then the same three in each folder) and
// that the search stops at the first hit: with b/prog and c/prog both present, nothing in c is
// tried.
TEST(ClockrunSearch, CandidatesInOrder) {
  struct row {
    const char* name;
    std::vector<const char*> env;
    const char* program;
    std::set<std::string> present;
    found_as found;
    std::string found_name;
    std::vector<std::string> tried;
  };
  const row rows[] = {
      {"found as typed", {"PATH=/bin"}, "prog", {"prog"}, found_as::typed, "prog", {"prog"}},
      {"with .exe",
       {},
       "prog",
       {"prog.exe", "prog.com"},
       found_as::program_path,
       "prog.exe",
       {"prog", "prog.exe"}},
      {"with .com",
       {},
       "prog",
       {"prog.com"},
       found_as::program_path,
       "prog.com",
       {"prog", "prog.exe", "prog.com"}},
      {"extensions appended to an extension",
       {},
       "p.exe",
       {"p.exe.com"},
       found_as::program_path,
       "p.exe.com",
       {"p.exe", "p.exe.exe", "p.exe.com"}},
      {"no PATH: the current folder only",
       {"HOME=/h"},
       "prog",
       {"/bin/prog"},
       found_as::nowhere,
       "",
       {"prog", "prog.exe", "prog.com"}},
      {"lower-case path is not PATH",
       {"path=/bin"},
       "prog",
       {"/bin/prog"},
       found_as::nowhere,
       "",
       {"prog", "prog.exe", "prog.com"}},
      {"empty PATH adds nothing",
       {"PATH="},
       "prog",
       {},
       found_as::nowhere,
       "",
       {"prog", "prog.exe", "prog.com"}},
      {"second of three folders",
       {"PATH=a:b:c"},
       "prog",
       {"b/prog", "c/prog"},
       found_as::program_path,
       "b/prog",
       {"prog", "prog.exe", "prog.com", "a/prog", "a/prog.exe", "a/prog.com", "b/prog"}},
      {"extension in a PATH folder",
       {"PATH=a:b"},
       "prog",
       {"b/prog.com"},
       found_as::program_path,
       "b/prog.com",
       {"prog", "prog.exe", "prog.com", "a/prog", "a/prog.exe", "a/prog.com", "b/prog",
        "b/prog.exe", "b/prog.com"}},
      {"leading separator tries the root first",
       {"PATH=:a"},
       "prog",
       {"a/prog"},
       found_as::program_path,
       "a/prog",
       {"prog", "prog.exe", "prog.com", "/prog", "/prog.exe", "/prog.com", "a/prog"}},
      {"two separators in a row: the root between",
       {"PATH=a::b"},
       "p",
       {},
       found_as::nowhere,
       "",
       {"p", "p.exe", "p.com", "a/p", "a/p.exe", "a/p.com", "/p", "/p.exe", "/p.com", "b/p",
        "b/p.exe", "b/p.com"}},
      {"trailing separator adds nothing",
       {"PATH=a:"},
       "p",
       {},
       found_as::nowhere,
       "",
       {"p", "p.exe", "p.com", "a/p", "a/p.exe", "a/p.com"}},
      {"colon separates, a backslash is ordinary",
       {"PATH=C:\\BIN"},
       "prog",
       {"\\BIN/prog"},
       found_as::program_path,
       "\\BIN/prog",
       {"prog", "prog.exe", "prog.com", "C/prog", "C/prog.exe", "C/prog.com", "\\BIN/prog"}},
      {"a name with a folder is tried in each folder",
       {"PATH=/x"},
       "sub/prog",
       {"/x/sub/prog"},
       found_as::program_path,
       "/x/sub/prog",
       {"sub/prog", "sub/prog.exe", "sub/prog.com", "/x/sub/prog"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<const char*> env = r.env;
    // The rows leave out the null pointer that ends an environment array; it is added to a copy
    // because the rows are const.
    env.push_back(nullptr);
    search_log log;
    log.present = r.present;
    // Filled beforehand, so that a search reporting a completed name without storing one fails the
    // comparison below.
    char program_path[64] = "left over";
    const found_as found = find_program(r.program, env.data(), program_path, log.test());
    EXPECT_EQ(found, r.found);
    // When the name is found as typed or not at all, the buffer's content is left unchecked.
    if (found == found_as::program_path) {
      EXPECT_EQ(std::string(program_path), r.found_name);
    }
    EXPECT_EQ(log.tried, r.tried);
  }
}

TEST(ClockrunSearch, CandidateTooLongIsPassedOverNotCut) {
  // A 16-character program_path: "longfolder/prog" (15) fits, "longfolder/prog.exe" does
  // not, so it is never tried, and the later, shorter candidates still are.
  search_log log;
  log.present = {"b/prog.exe"};
  const char* env[] = {"PATH=longfolder:b", nullptr};
  // 15 characters and the zero. Both extended names in longfolder are too long
  // ("longfolder/prog.com" has 19 characters), so just the bare name from that folder shows up in
  // the list.
  char program_path[16];
  EXPECT_EQ(find_program("prog", env, program_path, log.test()), found_as::program_path);
  EXPECT_STREQ(program_path, "b/prog.exe");
  const std::vector<std::string> tried = {"prog",   "prog.exe",  "prog.com", "longfolder/prog",
                                          "b/prog", "b/prog.exe"};
  EXPECT_EQ(log.tried, tried);
}

TEST(ClockrunSearch, LeavesTheEnvironmentAsItWas) {
  std::string value = "PATH=a:b:c";
  const std::string before = value;
  // The entry points straight into value, so a search that cut the folders apart in place, by
  // writing zeros over the colons, would show up in the comparison below.
  const char* env[] = {value.c_str(), nullptr};
  search_log log;
  char program_path[32];
  EXPECT_FALSE(search_path("prog", env, program_path, log.test()));
  EXPECT_EQ(value, before);
  // Three folders with three names each. search_path does not try the bare name outside PATH; the
  // 3 further names seen at the head of the lists above come from find_program.
  EXPECT_EQ(log.tried.size(), 9u);
}

}  // namespace
}  // namespace clockrun
