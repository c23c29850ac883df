// korvalreport's library: the case-mix report of a result file (doc/korvalreport.md). The engine
// calls WriteHtmlReport after a successful run, the window program ReadReportTotals; both read
// the result file as written and never change it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "csv/content_error.h"

namespace korval {

// Every failure of the report: a result file that cannot be read or is not a result file (then
// line() and field() say where; 0 when the failure is not about one line or field), a findings
// file that is not one, or an output file that cannot be written. The message names the file,
// and the line and field when known. The failure of the findings file's reader too, so one type.
using ReportError = ContentError;

// The figures the window program shows after a run.
struct ReportTotals {
  std::int64_t cases = 0;          // cases read (short layouts: case lines, not variants)
  std::int64_t not_groupable = 0;  // final group 469 or 470
  std::int64_t reassigned_by_spg = 0;
  double case_mix = 0;        // sum of the weights the cases count with
  double case_mix_index = 0;  // case_mix / cases; 0 for a file without cases
  // Cases by outlier class: [1] inliers, [2] below the low trim point, [3] above the high trim
  // point, [4] above the second high trim point; [0] cases without a class.
  std::array<std::int64_t, 5> outliers{};
};

// Reads `result_file` (full or short layout) and returns its totals. Throws ReportError.
ReportTotals ReadReportTotals(const std::string& result_file);

// Reads `result_file` and writes the HTML report to `html_file` (UTF-8, self-contained), whole or
// not at all: it is written under a temporary name beside `html_file` and renamed into place.
// `language` 'D' or 'F' (first letter, either case) chooses the labels; any other value (0)
// follows the language of the file's texts. Throws ReportError.
void WriteHtmlReport(const std::string& result_file, const std::string& html_file,
                     char language = 0);

// Reads `result_file` and writes its workbook (".xlsx": an overview, the cases, every result
// field and the findings; report/report_workbook.h) to `xlsx_file`, whole or not at all, in
// `language` as WriteHtmlReport chooses it. In the library korval_report_workbook. Throws
// ReportError.
void WriteWorkbookReport(const std::string& result_file, const std::string& xlsx_file,
                         char language = 0);

// The program korvalreport: `argc`/`argv` as given to main; returns the exit code (0 done, 1 a
// file could not be read or written or is not a result file, 2 wrong command line).
int KorvalReportMain(int argc, char** argv);

}  // namespace korval
