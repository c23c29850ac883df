// The functions of korvalreport's library (report/korval_report.h) that the engine and the window
// program call.
#include "report/korval_report.h"

#include "common/errors.h"
#include "common/staged_file.h"
#include "report/labels.h"
#include "report/report_output.h"
#include "report/summary.h"

namespace korval {

ReportTotals ReadReportTotals(const std::string& result_file) {
  return TotalsOf(SummariseResultFile(result_file, nullptr, false));
}

void WriteHtmlReport(const std::string& result_file, const std::string& html_file, char language) {
  Summary summary = SummariseResultFile(result_file, nullptr, false);
  const char chosen = LabelLanguage(language, summary.file_language);
  // The result file is read before this block, so its failures keep their own message; only a
  // FileError from here becomes a ReportError naming html_file.
  try {
    StagedFile out(html_file);
    // The report is built before Commit, so an exception on the way leaves an existing html_file
    // unchanged.
    out.Write(HtmlReport(summary, MakeReportContext({&summary}), chosen));
    out.Commit();
  } catch (const FileError& e) {
    throw ReportError(html_file, e.what());
  }
}

}  // namespace korval
