// The function of korvalreport's library (report/korval_report.h) that the window program calls
// for the workbook beside a result; in the library korval_report_workbook.
#include <exception>

#include "common/errors.h"
#include "report/korval_report.h"
#include "report/labels.h"
#include "report/report_workbook.h"
#include "report/summary.h"

namespace korval {

void WriteWorkbookReport(const std::string& result_file, const std::string& xlsx_file,
                         char language) {
  Summary summary = SummariseResultFile(result_file, nullptr, false);
  const char chosen = LabelLanguage(language, summary.file_language);
  try {
    WriteReportWorkbook(result_file, summary, MakeReportContext({&summary}), chosen, xlsx_file);
  } catch (const ReportError&) {
    throw;
  } catch (const std::exception& e) {
    throw ReportError(xlsx_file, e.what());
  }
}

}  // namespace korval
