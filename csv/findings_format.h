// The findings file: the doubts about the cases of one run, written by the engine beside the
// result file X.txt as X_findings.csv (and by korvalcheck beside a SpiGes file), read by the
// report and the window program. UTF-8, RFC 4180 (fields quoted where
// they hold ",", '"' or a line break), CR LF line ends, a header row, one row a finding:
//
//   case_id,line,field,value,check,severity,note
//
// `case_id` is the case's identifier and `line` the input line the value was read from; a finding
// about the whole run has both empty, one about a record outside any case has only `line`. The
// checks are described in doc/checks.md.
//
// The file is opened in spreadsheet programs (the window's button does so), and its case ids and
// values come from outside files: a text that the spreadsheet would take for a formula is written
// with a leading "'" (GuardFormula), which the readers take off again (UnguardFormula), so that
// what they show is the text as the input had it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/korval_global.h"

namespace korval {

inline constexpr std::string_view kFindingsHeader = "case_id,line,field,value,check,severity,note";
inline constexpr int kFindingsColumns = 7;

// Severity words: an error is a value that could not be read, on which the case's group, stay or
// weight rests; a warning is a value that is implausible but used as given.
inline constexpr std::string_view kSeverityError = "error";
inline constexpr std::string_view kSeverityWarning = "warning";

// The checks that the report treats apart: a case whose identifier came before in the file (the
// first finding of every later case with that identifier), and the findings that belong to no
// case.
inline constexpr std::string_view kCheckCaseIdTwice = "CASE_ID_TWICE";
inline constexpr std::string_view kCheckRecordBeforeMb = "RECORD_BEFORE_MB";

// True when the text column `text` (case_id, field, value, note) is written with a leading "'":
// the spreadsheet would read it as a formula (LooksLikeFormula, csv/csv_fields.h), or it is
// such a text behind one or more "'" of its own, so that every text reads back as it was.
bool NeedsFormulaGuard(std::string_view text);
// `text` as the file holds it: with the leading "'" when it needs one.
std::string GuardFormula(std::string_view text);
// A text column as the file holds it, back to the text it was written from.
void UnguardFormula(std::string& text);

// The findings' figures as the engine's line on standard error gives them at the end of a run,
// "korval: N cases with findings (E errors, W warnings): FILE": the text up to the closing
// parenthesis. The window leaves that line out of the engine's lines it shows, and reads the
// figures from the file itself.
inline constexpr std::string_view kFindingsCountsWords = " cases with findings (";
std::string FindingsCountsText(std::int64_t cases, std::int64_t errors, std::int64_t warnings);

// The findings file of the result file `result`: its extension replaced by "_findings.csv".
inline std::string FindingsFileNameOf(std::string_view result) {
  return ChangeFileExt(result, "_findings.csv");
}

// korvalcheck's findings file of `spiges_file` when its command line names none: the extension
// replaced by "_check_findings.csv".
inline std::string CheckFindingsFileNameOf(std::string_view spiges_file) {
  return ChangeFileExt(spiges_file, "_check_findings.csv");
}

}  // namespace korval
