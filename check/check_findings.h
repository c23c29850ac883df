// The findings of a check in the findings file format of the engine (csv/findings_format.h),
// so that korvalreport, the window and a spreadsheet read both alike:
// - one row per rule and validated row: the case's fall_id, the line of the validated element,
//   the tables and attributes the message names, their values, the rule's name as the check, its
//   severity, its short text and filled message in the chosen language as the note;
// - a VALUE_NOT_NUMBER row (error) for each value of a number attribute that is no number;
// - a RULE_NOT_RUN row (about the whole run: no case, no line) for each rule not run, the
//   validated table as the field, the rule's name as the value and the reason as the note; a
//   warning, an error with --strict.
// Rows stand in the order of the file (the rows of one case together), rules in the order of the
// rule files, the rules not run at the end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "check/check_run.h"
#include "common/staged_file.h"

namespace korval {

inline constexpr std::string_view kCheckValueNotNumber = "VALUE_NOT_NUMBER";
inline constexpr std::string_view kCheckRuleNotRun = "RULE_NOT_RUN";

// One row of the findings, as the findings file writes it.
struct CheckFindingRow {
  std::string_view case_id;  // empty: no case
  std::int64_t line = 0;     // 0: no line
  std::string_view field;
  std::string_view value;
  std::string_view check;
  std::string_view severity;
  std::string_view note;
};

// Hands every row of the findings of `run` to `row` in the order of the findings file, until it
// returns false.
void ForEachFindingRow(const CheckRun& run, RuleLanguage language, bool strict,
                       const std::function<bool(const CheckFindingRow&)>& row);

// Writes the findings file of `run` to `out`.
void WriteCheckFindings(const CheckRun& run, RuleLanguage language, bool strict, StagedFile& out);

}  // namespace korval
