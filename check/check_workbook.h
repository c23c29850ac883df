// A check as an Excel workbook (common/workbook.h): a summary sheet (the file, the rules run and
// not run, the findings by rule), the findings as a list sheet with the columns of the findings
// file (continued on further sheets past a spreadsheet's rows), and the rules not run with their
// reasons.
#pragma once

#include <string>

#include "check/check_run.h"

namespace korval {

// Writes the workbook of `run` to `path` ("-" standard output), whole or not at all. Throws
// FileError.
void WriteCheckWorkbook(const CheckRun& run, RuleLanguage language, bool strict,
                        const std::string& path);

}  // namespace korval
