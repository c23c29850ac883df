// The result file as CSV for DuckDB, pandas, R and spreadsheet programs: UTF-8 (converted from
// code page 1252), a header row of named columns, "," between fields, RFC 4180 quoting, CR LF
// line ends. One column per field; the sub-fields of groups A to D have columns of their own;
// four columns at the end say what the report made of the case (doc/korvalreport.md).
#pragma once

#include <string>
#include <string_view>

#include "common/staged_file.h"
#include "report/summary.h"

namespace korval {

class CsvOutput : public RecordSink {
 public:
  // Writes to a temporary file beside `path`; Commit puts it in place. Throws FileError.
  explicit CsvOutput(const std::string& path);
  void Begin(ResultLayout layout, int case_fields) override;
  void Add(const ResultRecord& record, const CaseFigures& figures) override;
  // Completes the file under its name. Throws FileError.
  void Commit();

 private:
  void Field(std::string_view cp1252);
  // Fields joined by `separator`, written as CSV fields.
  void Run(std::string_view run, char separator);
  // A group of `sub_fields` sub-fields joined by "^"; an empty group gives empty fields.
  void Group(std::string_view group, int sub_fields);
  void AddFull(const ResultRecord& record, const CaseFigures& f);
  void AddShort(const ResultRecord& record, const CaseFigures& f);
  void AddStatus(const CaseFigures& f, bool with_label);

  StagedFile file_;
  std::string& out_;
  ResultLayout layout_ = ResultLayout::kFull;
  bool first_in_row_ = true;
  std::string case_id_;  // short layouts: the case a variant belongs to
};

// Appends `cp1252` to `out` as one CSV field in UTF-8, quoted when it holds ",", '"', CR or LF.
void AppendCsvField(std::string_view cp1252, std::string& out);
// Appends the fields of `cp1252`, joined by `separator`, as CSV fields joined by ",".
void AppendCsvRun(std::string_view cp1252, char separator, std::string& out);

// The words of the status columns.
std::string_view StatusWord(CaseStatus status);
std::string_view OutlierWord(int outlier_class);

}  // namespace korval
