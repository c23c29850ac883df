// A finding in the office's words: the rule's message in the chosen language (German where that
// one is empty) with each "[alias.COLUMN]" replaced by the value of the finding's row (NULL as
// nothing, a number as the other database writes it), a placeholder that names no column of the
// rule left as written; the columns it names and their values for the findings file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "check/rule_file.h"
#include "check/sql_translate.h"

namespace korval {

// The language of a --language letter (D, F, I, E, any letter case); false for another.
bool RuleLanguageOf(std::string_view letter, RuleLanguage& language);

// The texts of one rule's findings in one language, made once for all its findings.
class FindingTexts {
 public:
  FindingTexts(const Rule& rule, const RuleQuery& query, RuleLanguage language);

  // "DIAGNOSE: diagnose_id, diagnose_kode; ADMINISTRATIVES: abc_fall": the tables and attributes
  // that the message names, in its order; the validated table when it names none.
  const std::string& field() const { return field_; }
  // The values of those placeholders (`values` holds one per placeholder of the query), joined
  // by ", ".
  std::string Value(const std::vector<std::string_view>& values) const;
  // The short text, then the filled message in brackets (either alone when the other is empty).
  std::string Note(const std::vector<std::string_view>& values) const;
  // The message with its placeholders filled.
  std::string Message(const std::vector<std::string_view>& values) const;

 private:
  struct Piece {
    std::string text;      // written as it stands
    int placeholder = -1;  // or the value of this placeholder of the query
  };
  std::vector<Piece> message_;
  std::vector<int> named_;  // the distinct placeholders of the message that name a column
  std::string short_text_;
  std::string field_;
};

}  // namespace korval
