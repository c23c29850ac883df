// The result file as CSV for DuckDB, pandas, R and spreadsheet programs: UTF-8 (converted from
// code page 1252), a header row of named columns, "," between fields, RFC 4180 quoting, CR LF
// line ends. One column per field; the sub-fields of groups A to D have columns of their own;
// four columns at the end say what the report made of the case (doc/korvalreport.md).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/staged_file.h"
#include "csv/csv_fields.h"
#include "report/exact_sums.h"
#include "report/summary.h"

namespace korval {

class CsvOutput : public RecordSink {
 public:
  // Writes to a temporary file beside `path`, "-" to standard output; Commit puts it in place.
  // Throws FileError.
  // With `rate`, a last column holds each case's revenue at that base rate.
  explicit CsvOutput(const std::string& path, const CsvDialect& dialect = kPlainCsv,
                     std::optional<BaseRate> rate = std::nullopt);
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

  // The separator before a field that is not the first of its row.
  void Separate();

  StagedFile file_;
  std::string& out_;
  CsvDialect dialect_;
  std::optional<BaseRate> rate_;
  ResultLayout layout_ = ResultLayout::kFull;
  bool first_in_row_ = true;
  std::string case_id_;  // short layouts: the case a variant belongs to
};

// The words of the status columns.
std::string_view StatusWord(CaseStatus status);
std::string_view OutlierWord(int outlier_class);

}  // namespace korval
