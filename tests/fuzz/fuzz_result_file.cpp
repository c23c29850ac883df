// A result file through korvalreport's reading: the reader and the figures of every record, the
// CSV written beside (plain or for a spreadsheet), then the text, JSON and HTML reports.
// Input: one byte that picks the CSV form and the labels' language, then the file's bytes.
#include "report/csv_output.h"
#include "report/korval_report.h"
#include "report/report_context.h"
#include "report/report_output.h"
#include "report/summary.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korval;
  if (size == 0) return 0;
  const std::string in = fuzz::WriteScratchFile("cases_drg.txt", fuzz::AsText(data + 1, size - 1));
  const bool excel = (data[0] & 1) != 0;
  const char language = (data[0] & 2) != 0 ? 'F' : 'D';
  try {
    CsvOutput csv(fuzz::ScratchDir() + "cases.csv", excel ? kSpreadsheetCsv : kPlainCsv);
    Summary summary = SummariseResultFile(in, &csv, false);
    const ReportContext context = MakeReportContext({&summary});
    std::string text = TextReport(summary, context, language);
    text += JsonReport(summary, context);
    text += HtmlReport(summary, context, language);
    csv.Commit();
    TotalsOf(summary);
  } catch (const ReportError&) {
  } catch (const FileError&) {
  }
  return 0;
}
