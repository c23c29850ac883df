// Two result files through korvalreport --compare: both read side by side, their cases paired by
// case id, the changed cases written as CSV, then the text, JSON and HTML forms.
// Input: one byte that picks the CSV form and the language, one byte that says where the old file
// ends (its share of the rest, in 256ths), then the two files' bytes.
#include "report/compare/compare_csv.h"
#include "report/compare/compare_output.h"
#include "report/compare/comparison.h"
#include "report/korval_report.h"
#include "report/report_context.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korval;
  if (size < 2) return 0;
  const std::string_view rest = fuzz::AsText(data + 2, size - 2);
  const std::size_t cut = rest.size() * data[1] / 256;
  const std::string old_file = fuzz::WriteScratchFile("old_drg.txt", rest.substr(0, cut));
  const std::string new_file = fuzz::WriteScratchFile("new_drg.txt", rest.substr(cut));
  const bool excel = (data[0] & 1) != 0;
  const char language = (data[0] & 2) != 0 ? 'F' : 'D';
  try {
    CompareCsv csv(fuzz::ScratchDir() + "changes.csv", excel ? kSpreadsheetCsv : kPlainCsv);
    Comparison c = CompareResultFiles(old_file, new_file, &csv, false);
    if (c.change.Total() != c.case_mix_new - c.case_mix_old) __builtin_trap();
    const ReportContext context = MakeReportContext({&c.old_file, &c.new_file});
    std::string text = CompareText(c, context, language);
    text += CompareJson(c, context);
    text += CompareHtml(c, context, language);
    csv.Commit();
  } catch (const ReportError&) {
  } catch (const FileError&) {
  }
  return 0;
}
