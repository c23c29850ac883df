/*
 * Cuts one clause of SQL into tokens in a single pass from left to right. LexSql drops blanks and
 * comments, picks a branch by the first character of what follows, and throws SqlRefusal at the
 * first thing it cannot read. It does not judge keywords: they come out as names, and a caller
 * tests them with IsKeyword. The list closes with an end token, so it is never empty.
 */
#include "check/sql_lexer.h"

namespace korval {

namespace {

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
// Digits, '$' and '#' may only follow the first character: A$1 is one name, while $A is refused by
// LexSql as a character it does not know.
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '$' || c == '#'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// A non-breaking space (U+00A0) counts as a blank: the office's texts hold them.
bool IsNoBreakSpace(std::string_view s, std::size_t i) {
  // The character is two bytes in UTF-8, so both must be present. LexSql asks only between tokens;
  // inside a quoted text the two bytes stay as they are.
  return i + 1 < s.size() && s[i] == '\xC2' && s[i + 1] == '\xA0';
}

// The offset counts bytes from 0; the message counts from 1.
std::string Where(std::size_t offset) { return "character " + std::to_string(offset + 1); }

constexpr auto kNotSupported = SqlRefusal::Kind::kNotSupported;

}  // namespace

std::string UpperAscii(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

bool IsKeyword(const SqlToken& token, std::string_view keyword) {
  // Only names can match, so the quoted name "AND" is not the keyword AND. Only the token's
  // letters are raised, so a keyword passed in small letters would not match.
  if (token.kind != SqlTokenKind::kName || token.text.size() != keyword.size()) return false;
  for (std::size_t i = 0; i < keyword.size(); ++i) {
    char c = token.text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != keyword[i]) return false;
  }
  return true;
}

std::vector<SqlToken> LexSql(std::string_view s) {
  if (s.size() > kMaxClauseBytes) {
    throw SqlRefusal(kNotSupported,
                     "a clause longer than " + std::to_string(kMaxClauseBytes) + " bytes");
  }
  // Checked over the whole clause before the loop, so a NUL inside a quoted text or a comment is
  // refused as well.
  if (const std::size_t nul = s.find('\0'); nul != std::string_view::npos) {
    throw SqlRefusal(kNotSupported, "a NUL byte", Where(nul));
  }
  std::vector<SqlToken> tokens;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (IsBlank(c)) {
      ++i;
      continue;
    }
    if (IsNoBreakSpace(s, i)) {
      i += 2;
      continue;
    }
    // Must come before the operators, or "--" would be read as two minus signs. The line break is
    // left for the blank test.
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      while (i < s.size() && s[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const std::size_t end = s.find("*/", i + 2);
      if (end == std::string_view::npos)
        throw SqlRefusal(kNotSupported, "a comment is not closed", Where(i));
      i = end + 2;
      continue;
    }
    SqlToken t;
    t.offset = i;
    if (IsNameStart(c)) {
      std::size_t j = i;
      while (j < s.size() && IsNameChar(s[j])) ++j;
      t.kind = SqlTokenKind::kName;
      t.text.assign(s.substr(i, j - i));
      i = j;
    } else if (IsDigit(c) || (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]))) {
      std::size_t j = i;
      while (j < s.size() && IsDigit(s[j])) ++j;
      // Digits after the point are optional, so "1." is a number.
      if (j < s.size() && s[j] == '.') {
        ++j;
        while (j < s.size() && IsDigit(s[j])) ++j;
      }
      if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        // The 'e' is taken only when a digit follows, with or without a sign. In "1e" j stays
        // before the 'e', and the check below refuses it as a number running into a name.
        std::size_t k = j + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        if (k < s.size() && IsDigit(s[k])) {
          while (k < s.size() && IsDigit(s[k])) ++k;
          j = k;
        }
      }
      if (j < s.size() && IsNameStart(s[j])) {
        throw SqlRefusal(kNotSupported,
                         "a number runs into a name: '" + std::string(s.substr(i, j - i + 1)) + "'",
                         Where(i));
      }
      t.kind = SqlTokenKind::kNumber;
      t.text.assign(s.substr(i, j - i));
      i = j;
    } else if (c == '\'') {
      t.kind = SqlTokenKind::kText;
      std::size_t j = i + 1;
      // A doubled quote adds one quote and goes on; a single one ends the text. 'it''s' gives
      // it's, and '' alone gives an empty text.
      for (;;) {
        if (j >= s.size()) throw SqlRefusal(kNotSupported, "a quoted text is not closed", Where(i));
        if (s[j] == '\'') {
          if (j + 1 < s.size() && s[j + 1] == '\'') {
            t.text.push_back('\'');
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        t.text.push_back(s[j++]);
      }
      i = j;
    } else if (c == '"') {
      const std::size_t end = s.find('"', i + 1);
      if (end == std::string_view::npos || end == i + 1) {
        throw SqlRefusal(kNotSupported, "a quoted name is not closed", Where(i));
      }
      t.kind = SqlTokenKind::kQuotedName;
      t.text.assign(s.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (c == '[') {
      const std::size_t end = s.find(']', i + 1);
      if (end == std::string_view::npos)
        throw SqlRefusal(kNotSupported, "a '[' is not closed", Where(i));
      t.kind = SqlTokenKind::kBracket;
      // The content is kept raw; the parser runs LexSql on it again to split table and alias.
      t.text.assign(s.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (c == ';') {
      t.kind = SqlTokenKind::kSemicolon;
      t.text = ";";
      ++i;
    } else {
      static constexpr std::string_view kTwo[] = {"<>", "!=", "^=", "<=", ">=", "||"};
      t.kind = SqlTokenKind::kOperator;
      // Two-character operators are tried first, so "<=" does not become "<" and "=". A lone '!',
      // '^' or '|' is in neither list and is refused.
      for (std::string_view two : kTwo) {
        if (s.substr(i, 2) == two) t.text.assign(two);
      }
      if (t.text.empty()) {
        if (std::string_view("=<>+-*/(),.").find(c) == std::string_view::npos) {
          std::string shown = static_cast<unsigned char>(c) < 0x20
                                  ? "byte " + std::to_string(static_cast<unsigned char>(c))
                                  : "'" + std::string(1, c) + "'";
          if (static_cast<unsigned char>(c) >= 0x80) shown = "a character outside ASCII";
          throw SqlRefusal(kNotSupported, shown + " is no part of the rules' SQL", Where(i));
        }
        t.text.assign(1, c);
      }
      // The text holds one or two characters here, so the loop always moves forward.
      i += t.text.size();
    }
    tokens.push_back(std::move(t));
  }
  SqlToken end;
  // Points just past the last byte, so that an error about a missing token names the end of the
  // clause.
  end.offset = s.size();
  tokens.push_back(end);
  return tokens;
}

}  // namespace korval
