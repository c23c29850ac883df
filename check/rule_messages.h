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

// `text` with its placeholders filled by `values` (one per placeholder of `query`).
std::string FilledText(const std::string& text, const RuleQuery& query,
                       const std::vector<std::string_view>& values);

// "DIAGNOSE: diagnose_id, diagnose_kode; ADMINISTRATIVES: abc_fall": the tables and attributes
// that the message in `language` names, in its order; the validated table when it names none.
std::string FindingField(const Rule& rule, const RuleQuery& query, RuleLanguage language);
// The values of those placeholders, joined by ", ".
std::string FindingValue(const Rule& rule, const RuleQuery& query,
                         const std::vector<std::string_view>& values, RuleLanguage language);
// The short text, then the filled message in brackets (either alone when the other is empty).
std::string FindingNote(const Rule& rule, const RuleQuery& query,
                        const std::vector<std::string_view>& values, RuleLanguage language);

}  // namespace korval
