// The plausibility rule file of the federal statistics office (doc/korvalcheck.md): one rule a
// record of 18 fields in the office's CSV dialect (check/semicolon_csv.h), the first record the
// header. A rule names the table it validates and its alias, a join clause and a where clause in
// the office's SQL, a severity and its message and short text in five languages.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korval {

// The languages of a rule's texts, in the order of the file's columns.
enum class RuleLanguage { kGerman, kEnglish, kFrench, kItalian, kRomansh };
inline constexpr int kRuleLanguages = 5;

enum class RuleSeverity { kError, kWarning };

struct Rule {
  std::string name;  // "KV_RULE9001": capitals, digits and "_"
  std::int64_t number = 0;
  std::string description;
  std::string table;  // the validated table as written ("DIAGNOSE")
  std::string alias;  // its alias in the clauses ("dia")
  RuleSeverity severity = RuleSeverity::kError;
  std::string join_clause;  // empty, or "JOIN [T a] ON ..." one or more times
  std::string where_clause;
  std::array<std::string, kRuleLanguages> message;     // "LABEL = [alias.COLUMN], ..."
  std::array<std::string, kRuleLanguages> short_text;  // the sentence shown to the user
  std::string file;                                    // the rule file it was read from
  std::int64_t line = 0;                               // the line its record begins on

  // The message (or short text) in `language`, German where that one is empty.
  const std::string& MessageIn(RuleLanguage language) const;
  const std::string& ShortTextIn(RuleLanguage language) const;
};

// The header of a rule file, column by column.
inline constexpr std::array<std::string_view, 18> kRuleFileColumns = {
    "name",
    "number",
    "description",
    "validated_business_object",
    "validated_business_object_alias",
    "severity_level",
    "join_clause",
    "where_clause",
    "message_de",
    "message_en",
    "message_fr",
    "message_it",
    "message_rm",
    "short_text_de",
    "short_text_en",
    "short_text_fr",
    "short_text_it",
    "short_text_rm"};

// Reads the rule file `path` whole. Throws CsvFileError naming the file, the line and the reason
// when it cannot be read or is not a rule file: text that is not UTF-8, a header other than
// kRuleFileColumns, a record with another number of fields, an empty or malformed name, number,
// table or alias, a severity other than "error" and "warning", a name given twice.
std::vector<Rule> ReadRuleFile(const std::string& path);
// The same for the bytes of a file named `file`.
std::vector<Rule> ParseRuleFile(std::string_view bytes, const std::string& file);

}  // namespace korval
