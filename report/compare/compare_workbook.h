// The workbook of a comparison (korvalreport --compare --xlsx), in the report's language: an
// overview (the files, the counts, the case mix, CMI, care days, day-mix index and revenue of
// each file and their change, the change split into its parts, what changed), every group
// transition, the outlier classes old against new, the changes of category and SPG path, and the
// changed cases old and new side by side (on further sheets beyond the rows a sheet holds).
#pragma once

#include <string>

#include "report/compare/comparison.h"
#include "report/report_context.h"

namespace korval {

// Writes the workbook of `c`, the comparison of `old_path` with `new_path` made with `context`,
// to `path` ("-" standard output) in `language`, whole or not at all. Reads both files once more
// for the changed cases. Throws ReportError, FileError.
void WriteCompareWorkbook(const std::string& old_path, const std::string& new_path,
                          const Comparison& c, const ReportContext& context, char language,
                          const std::string& path);

}  // namespace korval
