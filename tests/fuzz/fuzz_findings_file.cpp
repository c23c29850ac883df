// A findings file as korvalreport reads it beside a result file: every row read and counted, and
// the checks of each case taken in step with the cases of a result file, as its CSV does.
// Input: the file's bytes.
#include "csv/findings_reader.h"
#include "report/korval_report.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korval;
  const std::string path = fuzz::WriteScratchFile("r_drg_findings.csv", fuzz::AsText(data, size));
  try {
    ReadFindings(path);
    FindingsMerge merge(path);
    for (const char* id : {"C1", "", "C1", "F01", "C2", "F01"}) merge.ChecksOf(id);
  } catch (const ReportError&) {
  }
  return 0;
}
