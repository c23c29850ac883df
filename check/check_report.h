// What a check found, for its user: the summary on standard output (the file, the rules run and
// not run with the reasons, findings by severity and by rule, cases with findings) and the same
// as one HTML page with the findings listed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "check/check_run.h"

namespace korval {

// The rules not run for one cause.
struct NotRunGroup {
  NotRunKind kind = NotRunKind::kNotSupported;
  std::string subject;
  std::vector<std::size_t> rules;  // indexes in CheckRun::rules
};

// The causes in the order they first occur.
std::vector<NotRunGroup> GroupNotRun(const CheckRun& run);

// Cases with at least one finding (rule findings and values that are no number).
std::int64_t CasesWithFindings(const CheckRun& run);

// The summary text. `findings_file` names where the findings went.
std::string CheckSummaryText(const CheckRun& run, RuleLanguage language,
                             const std::string& findings_file);

// The HTML page: the summary and up to kHtmlFindings findings.
inline constexpr std::size_t kHtmlFindings = 10000;
std::string CheckHtml(const CheckRun& run, RuleLanguage language, bool strict);

}  // namespace korval
