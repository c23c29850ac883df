// REGEXP_LIKE as the other database matches: its POSIX patterns on PCRE2, row by row.
#include "check/oracle_regex.h"

#include <gtest/gtest.h>

namespace korval {
namespace {

TEST(OracleRegex, MatchesAsTheOtherDatabase) {
  struct Row {
    const char* pattern;
    const char* params;
    const char* subject;
    bool matches;
  } rows[] = {
      {"^[1-9][0-9]{3}$", "", "3000", true},
      {"^[1-9][0-9]{3}$", "", "0300", false},
      {"^[1-9][0-9]{3}$", "", "30000", false},
      {"^[1-9][0-9]{3}$", "", "3000\n", false},   // "$" only at the very end
      {"^[1-9][0-9]{3}$", "m", "3000\nx", true},  // ... or of a line with m
      {"[\\d]", "", "\\", true},                  // a backslash in brackets is itself
      {"[\\d]", "", "5", false},
      {"\\d{2}", "", "a12", true},
      {"^a.c$", "", "a\nc", false},  // "." is no line break
      {"^a.c$", "n", "a\nc", true},
      {"^abc$", "i", "ABC", true},
      {"^abc$", "ic", "ABC", false},  // the last of i and c counts
      {"^abc$", "", "ABC", false},
      {"^[[:alpha:]]+$", "", "Zürich", true},
      {"^.{6}$", "", "Zürich", true},  // characters, not bytes
      {"a b", "x", "ab", true},
      {"(ab)\\1", "", "abab", true},
      {"^M[0-9]{3}|^K", "", "K1", true},
      {"\\.", "", "a.b", true},
      {"\\.", "", "ab", false},
  };
  for (const Row& r : rows) {
    std::string reason;
    const auto regex = OracleRegex::Compile(r.pattern, r.params, &reason);
    ASSERT_NE(regex, nullptr) << r.pattern << ": " << reason;
    std::string error;
    const auto got = regex->Matches(r.subject, &error);
    ASSERT_TRUE(got.has_value()) << r.pattern << ": " << error;
    EXPECT_EQ(*got, r.matches) << r.pattern << " /" << r.params << " on '" << r.subject << "'";
  }
}

TEST(OracleRegex, RefusesWhatMeansOtherwiseThere) {
  struct Row {
    const char* pattern;
    const char* params;
  } rows[] = {
      {"(?i)abc", ""}, {"a(?=b)", ""},  {"\\bword", ""},    {"\\n", ""},
      {"[[.a.]]", ""}, {"[[=a=]]", ""}, {"abc\\", ""},      {"[abc", ""},
      {"a{2", "q"},    {"(ab", ""},     {"[[:alpha:]", ""},
  };
  for (const Row& r : rows) {
    std::string reason;
    EXPECT_EQ(OracleRegex::Compile(r.pattern, r.params, &reason), nullptr) << r.pattern;
    EXPECT_FALSE(reason.empty()) << r.pattern;
  }
}

TEST(OracleRegex, BoundsAMatch) {
  std::string reason;
  const auto regex = OracleRegex::Compile("^(a+)+$", "", &reason);
  ASSERT_NE(regex, nullptr) << reason;
  std::string error;
  const auto got = regex->Matches(std::string(40, 'a') + "!", &error);
  EXPECT_FALSE(got.has_value());
  EXPECT_NE(error.find("bound"), std::string::npos) << error;
}

}  // namespace
}  // namespace korval
