// The findings of a result file (its X_findings.csv) in the text and HTML reports: a title with
// the totals, the findings counted by check and severity, and the first findings one by one.
#pragma once

#include <string>

#include "csv/findings_reader.h"
#include "report/report_tables.h"

namespace korval {

struct FindingsSection {
  std::string title;   // the section's heading
  std::string totals;  // the file, the cases with findings, errors and warnings
  Table counts;        // check, severity, findings
  Table listed;        // the first kListedFindings findings
};

// The words of the findings tables in one language.
struct FindingsWords {
  std::string_view title;
  std::string_view cases, errors, warnings;
  std::string_view check, check_id, severity, findings;
  std::string_view listed;  // "the first %d findings"
  std::string_view case_id, line, field, value, note;
  std::string_view all_listed;
  std::string_view none;
};
const FindingsWords& FindingsWordsFor(char language);

// The section in `language` ('D' or 'F'): the checks, severities, fields and notes in its words
// (report/check_words.h).
FindingsSection FindingsTables(const FindingsOverview& f, char language);

}  // namespace korval
