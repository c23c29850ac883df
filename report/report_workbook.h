// The workbook of a result file (korvalreport --xlsx), in the report's language: an overview
// (the key figures, the outlier classes, the table per category, the top groups, the files and
// versions), the cases (one row per case with the fields a controller works with, named in
// words), all result fields (one row per record, the columns of the CSV), and the findings. The
// list sheets go on on further sheets beyond the rows a sheet holds, so no case is left out.
#pragma once

#include <string>

#include "common/staged_file.h"
#include "report/report_context.h"
#include "report/summary.h"

namespace korval {

// Writes the workbook of `result_file`, whose summary is `summary` (made with `context`), to
// `path` ("-" standard output) in `language`, whole or not at all. Reads the result file and its
// findings file once more. Throws ReportError, FileError.
void WriteReportWorkbook(const std::string& result_file, const Summary& summary,
                         const ReportContext& context, char language, const std::string& path);

}  // namespace korval
