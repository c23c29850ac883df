// The library functions that the engine and the window program call.
#include "common/errors.h"
#include "common/staged_file.h"
#include "report/korval_report.h"
#include "report/labels.h"
#include "report/report_output.h"
#include "report/summary.h"

namespace korval {

namespace {

std::string Where(const std::string& file, std::int64_t line, int field,
                  std::string_view field_name, std::string_view reason) {
  std::string m = file;
  if (line > 0) m += ", line " + std::to_string(line);
  if (field > 0) {
    m += ", field " + std::to_string(field);
    if (!field_name.empty()) m.append(" (").append(field_name).append(")");
  }
  return m.append(": ").append(reason);
}

}  // namespace

// The base class is initialised before the members, so the message is built from `file` before it
// is moved away.
ReportError::ReportError(std::string file, std::string_view reason)
    : std::runtime_error(Where(file, 0, 0, {}, reason)), file_(std::move(file)) {}

ReportError::ReportError(std::string file, std::int64_t line, int field,
                         std::string_view field_name, std::string_view reason)
    : std::runtime_error(Where(file, line, field, field_name, reason)),
      file_(std::move(file)),
      line_(line),
      field_(field) {}

ReportTotals ReadReportTotals(const std::string& result_file) {
  return TotalsOf(SummariseResultFile(result_file, nullptr, false));
}

void WriteHtmlReport(const std::string& result_file, const std::string& html_file, char language) {
  Summary summary = SummariseResultFile(result_file, nullptr, false);
  // The language found in the file serves only when the caller asked for neither German nor
  // French.
  const char chosen = LabelLanguage(language, summary.file_language);
  try {
    StagedFile out(html_file);
    out.Write(HtmlReport(summary, MakeReportContext({&summary}), chosen));
    out.Commit();
  } catch (const FileError& e) {
    // Reported against the HTML file, since the result file has already been read by then.
    throw ReportError(html_file, e.what());
  }
}

}  // namespace korval
