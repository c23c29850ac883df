// What a report is about, said on the page and in the JSON so that it stands on its own: the
// program that made it and when, each result file with its date, the programs and grouper and
// cost-weight versions that wrote it, and whether its figures come from the bundled
// demonstration catalogue (then they are not for billing).
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "report/exact_sums.h"
#include "report/labels.h"
#include "report/report_tables.h"
#include "report/summary.h"

namespace korval {

struct ReportedFile {
  std::string file;
  std::string modified;  // the file's last change, local time ("2011-03-01 14:05 +01:00")
  std::string modified_iso;  // the same in ISO 8601, for JSON
  std::vector<std::string> program_versions;  // "Korvalen 6.0/1.11/2011"
  std::vector<std::string> grouper_versions;
  std::vector<std::string> cost_weight_versions;
};

struct ReportContext {
  std::string program;  // "korvalreport 6.0/1.11/2011"
  std::string made;     // when the report was made, local time as `modified`
  std::string made_iso;  // the same in ISO 8601 ("2011-03-01T14:05:09+01:00"), for JSON
  std::time_t made_time = 0;  // the same moment
  std::vector<ReportedFile> files;
  // The drg.inx beside the program is marked as the demonstration catalogue, and the files'
  // cost weights agree with it: the figures are for demonstration, not for billing.
  bool demonstration = false;
  std::string catalogue;  // the index file that was asked
  // The base rate the revenue is reckoned at (--base-rate); none: no revenue is shown.
  std::optional<BaseRate> base_rate;
};

// The context of a report on `summaries` (one file, or the two of a comparison). The time of the
// report is now, or SOURCE_DATE_EPOCH (seconds since 1970) when that is set, so that a report
// can be made again to the same bytes.
ReportContext MakeReportContext(const std::vector<const Summary*>& summaries);

// Per file (one column each) its date, the program versions that wrote it and its grouper
// versions, then when and by what the report was made; the demonstration note as the table's
// note.
Table ContextTable(const ReportContext& context, const Labels& l);

}  // namespace korval
