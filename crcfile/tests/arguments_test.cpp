/*
 * Checks how list_words splits text and how expand_arguments replaces list files and patterns in
 * an argument list. The expansion cases run on memory alone: fake_host supplies the two callbacks
 * that stand for reading a list file and searching a folder, and each row gets a fresh one, so
 * rows cannot affect each other.
 */
#include <gtest/gtest.h>

#include <map>
#include <new>
#include <string>
#include <vector>

#include "crcfile/arguments.h"

namespace {

using crcfile::expand_arguments;
using crcfile::list_words;
using strings = std::vector<std::string>;

TEST(ListWords, SplittingRules) {
  struct row {
    const char* what;
    std::string contents;
    strings words;
  };
  // The row with a zero byte passes the length 7 because a plain literal would end at that byte.
  // Literals are broken after some hexadecimal escapes because a following letter such as c would
  // be taken as one more digit of the escape.
  const row rows[] = {
      {"blanks, tabs and line ends separate", "a b\tc\r\nd\n", {"a", "b", "c", "d"}},
      {"a carriage return inside a run does not split it", "ab\rcd", {"abcd"}},
      {"Ctrl-Z ends the contents",
       "a b\x1a"
       "c d",
       {"a", "b"}},
      {"every code up to 32 separates",
       std::string("a\0b\x1f"
                   "c\x01"
                   "d",
                   7),
       {"a", "b", "c", "d"}},
      {"bytes above 127 are word bytes", "caf\xc3\xa9 \xff", {"caf\xc3\xa9", "\xff"}},
      {"only blanks", " \r\n\t ", {}},
      {"empty", "", {}},
      {"Ctrl-Z first",
       "\x1a"
       "a",
       {}},
      {"at signs and wildcards are plain bytes", "@x *.c -r", {"@x", "*.c", "-r"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(list_words(r.contents), r.words);
  }
}

// A folder held in memory: list files by name, and what a pattern matches.
struct fake_host {
  std::map<std::string, std::string> lists;
  std::map<std::string, strings> matches;
  int reads = 0, searches = 0;

  // The callback keeps a pointer to this fake_host, which must outlive it.
  crcfile::list_reader reader() {
    return [this](const std::string& name, std::string& contents) {
      ++reads;
      auto it = lists.find(name);
      if (it == lists.end())
        return false;
      contents = it->second;
      return true;
    };
  }
  crcfile::directory_search search() {
    return [this](const std::string& pattern) {
      ++searches;
      auto it = matches.find(pattern);
      // An unknown pattern gives an empty result, not an error; the "*.none" row relies on this to
      // see its argument kept.
      return it == matches.end() ? strings{} : it->second;
    };
  }
};

TEST(ExpandArguments, Cases) {
  struct row {
    const char* what;
    strings args, expected;
  };
  const row rows[] = {
      {"nothing to expand", {"a", "b@c", "-r"}, {"a", "b@c", "-r"}},
      {"a list file in place", {"x", "@list", "y"}, {"x", "one", "two", "y"}},
      {"an empty list removes the argument", {"x", "@empty", "y"}, {"x", "y"}},
      {"an unreadable list stays as it is", {"@missing", "y"}, {"@missing", "y"}},
      {"a lone at sign names no file", {"@"}, {"@"}},
      {"words are not expanded again", {"@nested"}, {"@list", "*.c", "-?"}},
      {"an at sign with wildcards is a list file", {"@l*"}, {"from", "l*"}},
      {"a pattern in place, in the search's order",
       {"a", "d/*.c", "z"},
       {"a", "d/b.c", "d/a.c", "z"}},
      {"a pattern matching nothing stays", {"*.none"}, {"*.none"}},
      {"a question mark is a wildcard", {"-?"}, {"-x"}},
      {"matches are not expanded again", {"odd*"}, {"odd*1", "@odd"}},
      {"the option may come from a list", {"@opts", "f"}, {"-r", "g", "f"}},
      {"each argument once", {"@list", "@list"}, {"one", "two", "one", "two"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    fake_host host;
    // "three" follows a Ctrl-Z, so it must not show up in any result. "nested" holds words that
    // would expand if looked at again: "@list" names a list here and "-?" has a match below.
    host.lists = {{"list",
                   "one\r\ntwo\r\n\x1a"
                   "three"},
                  {"empty", " \r\n"},
                  {"nested", "@list *.c -?"},
                  {"l*", "from l*"},
                  {"opts", "-r g"}};
    // "d/b.c" comes before "d/a.c" on purpose: sorting the matches would fail the row that expects
    // the search's order.
    host.matches = {{"d/*.c", {"d/b.c", "d/a.c"}}, {"-?", {"-x"}}, {"odd*", {"odd*1", "@odd"}}};
    strings args = r.args;
    ASSERT_TRUE(expand_arguments(args, host.reader(), host.search()));
    EXPECT_EQ(args, r.expected);
  }
}

TEST(ExpandArguments, OutOfMemoryIsReported) {
  strings args = {"a", "*"};
  // The "*" argument reaches this search, whose exception must come back as false rather than
  // leave expand_arguments.
  auto failing = [](const std::string&) -> strings { throw std::bad_alloc(); };
  auto no_lists = [](const std::string&, std::string&) { return false; };
  EXPECT_FALSE(expand_arguments(args, no_lists, failing));
}

}  // namespace
