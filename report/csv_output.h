// The result file as CSV for DuckDB, pandas, R and spreadsheet programs: UTF-8 (converted from
// code page 1252), a header row of named columns, "," between fields, RFC 4180 quoting, CR LF
// line ends. One column per field; the sub-fields of groups A to D have columns of their own;
// four columns at the end say what the report made of the case (doc/korvalreport.md).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/staged_file.h"
#include "report/exact_sums.h"
#include "report/summary.h"

namespace korval {

// How a CSV file is written. The plain form keeps every value exactly as the result file has it,
// for DuckDB, pandas and R. The spreadsheet form is what a spreadsheet program set up for
// Switzerland (German) opens as columns without asking: ";" between fields, a byte-order mark
// that says UTF-8, CR LF, "." as decimal point (the Swiss one), and a text that the program would
// take for a formula (starting with "=", "+", "-", "@", TAB or CR, and not a number) written with
// a leading "'", so that a case id from an outside file never becomes a live formula.
//
// On a terminal (--csv=- with standard output a terminal) either form shows its control
// characters as the text report does ("\x1b"), so that no file can drive the terminal; written
// to a file or a pipe, the values stay as they are.
struct CsvDialect {
  char separator = ',';
  bool byte_order_mark = false;
  bool guard_formulas = false;
  bool show_controls = false;
};
inline constexpr CsvDialect kPlainCsv{};
inline constexpr CsvDialect kSpreadsheetCsv{';', true, true};
// `dialect` for the CSV file `path`: its controls shown when it goes to a terminal.
CsvDialect DialectFor(const std::string& path, const CsvDialect& dialect);

// The byte-order mark of UTF-8.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Appends `cp1252` as one field of `dialect` in UTF-8: its controls shown when the dialect shows
// them, guarded when it guards formulas, quoted when it holds the separator, '"', CR or LF.
void AppendCsvField(std::string_view cp1252, std::string& out, const CsvDialect& dialect);
// True when a spreadsheet would read `text` as a formula: it starts with "=", "+", "-", "@", TAB
// or CR and is not a number ("-1.5" and "+3" are numbers).
bool LooksLikeFormula(std::string_view text);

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

// Appends `cp1252` to `out` as one CSV field in UTF-8, quoted when it holds ",", '"', CR or LF.
void AppendCsvField(std::string_view cp1252, std::string& out);
// Appends the fields of `cp1252`, joined by `separator`, as CSV fields joined by ",".
void AppendCsvRun(std::string_view cp1252, char separator, std::string& out);

// The words of the status columns.
std::string_view StatusWord(CaseStatus status);
std::string_view OutlierWord(int outlier_class);

}  // namespace korval
