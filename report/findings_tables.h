// The findings of a result file (its X_findings.csv) in the text and HTML reports: a title with
// the totals, the findings counted by check and severity, and the first findings one by one.
#pragma once

#include <string>

#include "report/findings_reader.h"
#include "report/report_tables.h"

namespace korval {

struct FindingsSection {
  std::string title;   // the section's heading
  std::string totals;  // the file, the cases with findings, errors and warnings
  Table counts;        // check, severity, findings
  Table listed;        // the first kListedFindings findings
};

// The section in `language` ('D' or 'F'). The checks' notes stay as the engine wrote them.
FindingsSection FindingsTables(const FindingsOverview& f, char language);

}  // namespace korval
