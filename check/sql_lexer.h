// The words of the office's SQL (an Oracle dialect): names, bracketed table references
// ("[DIAGNOSE dia]"), numbers, quoted texts, operators; blanks, line breaks and comments between
// them are skipped.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korval {

// A clause that cannot be given its meaning. `reason` says why in words for the list of rules not
// run ("the function DECODE is not supported"), `where` names the place ("where clause, character
// 12"); what() is both.
class SqlRefusal : public std::runtime_error {
 public:
  enum class Kind {
    kNotSupported,  // the dialect has it, korvalcheck does not give it its meaning
    kForbidden,     // a rule must not: write, administer, a second statement
    kNoMeaning,     // the other database refuses it too (an unknown name, a type that does not fit)
  };
  SqlRefusal(Kind kind, std::string reason, std::string where = {})
      : std::runtime_error(where.empty() ? reason : reason + " (" + where + ")"),
        kind_(kind),
        reason_(std::move(reason)),
        where_(std::move(where)) {}
  Kind kind() const { return kind_; }
  const std::string& reason() const { return reason_; }
  const std::string& where() const { return where_; }

 private:
  Kind kind_;
  std::string reason_;
  std::string where_;
};

enum class SqlTokenKind {
  kName,        // a name, or a keyword: compared without regard to letter case
  kQuotedName,  // "Name": a name whose letter case counts
  kBracket,     // [TABLE alias]: the text between the brackets
  kNumber,      // 12, 1.5, .5, 1e3
  kText,        // 'abc' with '' for one quote, the quotes taken off
  kOperator,    // = <> != ^= < > <= >= + - * / || ( ) , .
  kSemicolon,   // ;  (ends a statement: a second one is refused)
  kEnd,
};

struct SqlToken {
  SqlTokenKind kind = SqlTokenKind::kEnd;
  std::string text;        // names as written; operators as written ("<>")
  std::size_t offset = 0;  // where it begins in the clause
};

// The tokens of `clause`, ending with one kEnd. Throws SqlRefusal for a character that is no part
// of the dialect, a text or comment that is not closed, or a clause longer than kMaxClauseBytes.
std::vector<SqlToken> LexSql(std::string_view clause);

inline constexpr std::size_t kMaxClauseBytes = 1 << 16;

// True when `token` is the name `keyword` (given in capitals), in any letter case.
bool IsKeyword(const SqlToken& token, std::string_view keyword);

// `s` in capitals (ASCII letters only).
std::string UpperAscii(std::string_view s);

}  // namespace korval
