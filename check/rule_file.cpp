/*
 * Turns the bytes of a rule file into Rule records, or throws CsvFileError at the first thing
 * wrong, so that a caller gets all the rules or none. ReadRuleFile loads the bytes for
 * ParseRuleFile, which has CheckHeader approve the first record and passes each further one to
 * MakeRule. They share one reader, whose current line goes into the errors and into each Rule.
 */
#include "check/rule_file.h"

#include <charconv>
#include <unordered_map>

#include "check/semicolon_csv.h"

namespace korval {

namespace {

bool IsRuleName(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

bool IsIdentifier(std::string_view s) {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  for (char c : s) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  }
  return true;
}

// A field quoted for a reason: "'abc'", control bytes and very long texts cut.
std::string Quoted(std::string_view s) {
  std::string q("'");
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and the letters
  // of UTF-8 text would turn into blanks.
  for (char c : s.substr(0, 60)) q.push_back(static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
  if (s.size() > 60) q.append("...");
  return q.append("'");
}

// Names are compared before the count, so that a column left out in the middle is pointed at:
// without "message_fr", column 11 is reported as 'message_it'. The count is reached only when the
// columns present agree, so kRuleFileColumns[fields.size()] is then the first missing one.
void CheckHeader(const std::vector<std::string>& fields, const SemicolonCsvReader& reader) {
  const std::size_t n = kRuleFileColumns.size();
  for (std::size_t i = 0; i < fields.size() && i < n; ++i) {
    if (fields[i] != kRuleFileColumns[i]) {
      throw CsvFileError(reader.file(), reader.line(),
                         "not the header of a rule file: column " + std::to_string(i + 1) + " is " +
                             Quoted(fields[i]) + " where '" + std::string(kRuleFileColumns[i]) +
                             "' belongs");
    }
  }
  if (fields.size() != n) {
    throw CsvFileError(
        reader.file(), reader.line(),
        "not the header of a rule file: " + std::to_string(fields.size()) +
            " columns where a rule file has " + std::to_string(n) +
            (fields.size() < n
                 ? " (missing: '" + std::string(kRuleFileColumns[fields.size()]) + "')"
                 : ""));
  }
}

// Moves the texts out of `f`, which must be filled again before its next use. The count is checked
// first because the code below reads up to f[17]. Description, clauses and texts are taken over
// unchecked.
Rule MakeRule(std::vector<std::string>& f, const SemicolonCsvReader& reader) {
  auto fail = [&](const std::string& reason) -> void {
    throw CsvFileError(reader.file(), reader.line(), reason);
  };
  if (f.size() != kRuleFileColumns.size()) {
    fail(std::to_string(f.size()) + " fields where a rule has " +
         std::to_string(kRuleFileColumns.size()) + " (a missing column, or a ';' too many)");
  }
  Rule r;
  r.file = reader.file();
  r.line = reader.line();
  r.name = std::move(f[0]);
  if (!IsRuleName(r.name)) {
    fail("the rule name " + Quoted(r.name) + " is not of capitals, digits and '_'");
  }
  const std::string& number = f[1];
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), r.number);
  // from_chars skips no blanks and stops at the first character that does not fit, so " 12" fails
  // by `ec` and "12a" by `end`; "007" gives 7.
  if (number.empty() || ec != std::errc() || end != number.data() + number.size() || r.number < 0) {
    fail("rule " + r.name + ": the number " + Quoted(number) + " is not a whole number");
  }
  r.description = std::move(f[2]);
  r.table = std::move(f[3]);
  if (!IsIdentifier(r.table))
    fail("rule " + r.name + ": the table " + Quoted(r.table) + " is no table name");
  r.alias = std::move(f[4]);
  if (!IsIdentifier(r.alias))
    fail("rule " + r.name + ": the alias " + Quoted(r.alias) + " is no alias");
  if (f[5] == "error") {
    r.severity = RuleSeverity::kError;
  } else if (f[5] == "warning") {
    r.severity = RuleSeverity::kWarning;
  } else {
    fail("rule " + r.name + ": the severity " + Quoted(f[5]) + " is neither 'error' nor 'warning'");
  }
  r.join_clause = std::move(f[6]);
  r.where_clause = std::move(f[7]);
  // The language's number is the offset in both groups of columns: Italian, 3, takes f[11] and
  // f[16].
  for (int i = 0; i < kRuleLanguages; ++i) {
    r.message[static_cast<std::size_t>(i)] = std::move(f[8 + static_cast<std::size_t>(i)]);
    r.short_text[static_cast<std::size_t>(i)] = std::move(f[13 + static_cast<std::size_t>(i)]);
  }
  return r;
}

}  // namespace

// The reference points into this Rule and lives no longer than it; it can be empty when the German
// text is.
const std::string& Rule::MessageIn(RuleLanguage language) const {
  const std::string& text = message[static_cast<std::size_t>(language)];
  return text.empty() ? message[0] : text;
}

const std::string& Rule::ShortTextIn(RuleLanguage language) const {
  const std::string& text = short_text[static_cast<std::size_t>(language)];
  return text.empty() ? short_text[0] : text;
}

std::vector<Rule> ParseRuleFile(std::string_view bytes, const std::string& file) {
  SemicolonCsvReader reader(bytes, file);
  std::vector<std::string> fields;
  if (!reader.Next(fields))
    throw CsvFileError(file, 1, "empty: a rule file begins with its header");
  CheckHeader(fields, reader);
  std::vector<Rule> rules;
  std::unordered_map<std::string, std::int64_t> lines;  // name -> line
  while (reader.Next(fields)) {
    Rule rule = MakeRule(fields, reader);
    // emplace leaves an existing entry alone, so at->second is still the first rule's line. The
    // map keeps a copy of the name, as `rule` is moved away below.
    if (const auto [at, fresh] = lines.emplace(rule.name, rule.line); !fresh) {
      throw CsvFileError(
          file, rule.line,
          "the rule name " + rule.name + " came before, on line " + std::to_string(at->second));
    }
    rules.push_back(std::move(rule));
  }
  return rules;
}

std::vector<Rule> ReadRuleFile(const std::string& path) {
  const std::string bytes = ReadWholeFile(path);
  return ParseRuleFile(bytes, path);
}

}  // namespace korval
