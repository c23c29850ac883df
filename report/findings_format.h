// The findings file: the doubts about the cases of one run, written by the engine beside the
// result file X.txt as X_findings.csv and read by the report. UTF-8, RFC 4180 (fields quoted where
// they hold ",", '"' or a line break), CR LF line ends, a header row, one row a finding:
//
//   case_id,line,field,value,check,severity,note
//
// `case_id` is the case's identifier and `line` the input line the value was read from; a finding
// about the whole run has both empty, one about a record outside any case has only `line`. The
// checks are described in doc/checks.md.
#pragma once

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

// The findings file of the result file `result`: its extension replaced by "_findings.csv".
inline std::string FindingsFileNameOf(std::string_view result) {
  return ChangeFileExt(result, "_findings.csv");
}

}  // namespace korval
