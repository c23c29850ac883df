// REGEXP_LIKE of the other database on PCRE2. Its patterns are POSIX extended regular expressions
// with a few Perl classes; they are mapped to PCRE2 with the differences that change a match
// taken care of: a backslash inside brackets is a plain character, "$" matches only at the very
// end, "." no line break; match parameters i, c, n, m, x. What has another meaning in PCRE2, or
// none in the other database, is refused rather than guessed: the Perl extensions "(?", escapes
// other than \d \D \w \W \s \S \A \Z \z and back references, collating elements [. .] and
// equivalence classes [= =]. A match is bounded in steps, depth and memory.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace korval {

class OracleRegex {
 public:
  ~OracleRegex();
  OracleRegex(const OracleRegex&) = delete;
  OracleRegex& operator=(const OracleRegex&) = delete;

  // The pattern with its match parameters compiled, or null with `reason` set.
  static std::unique_ptr<OracleRegex> Compile(std::string_view pattern, std::string_view params,
                                              std::string* reason);

  // True when `subject` (UTF-8) holds a match; empty with `error` set when a bound was broken
  // or the subject is not UTF-8.
  std::optional<bool> Matches(std::string_view subject, std::string* error) const;

 private:
  OracleRegex() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The PCRE2 pattern that means what the other database's `pattern` means, or empty with `reason`
// set (exposed for the tests of the mapping).
std::optional<std::string> MapOracleRegex(std::string_view pattern, std::string* reason);

}  // namespace korval
