// How the report's figures and a result file's fields become a workbook's cells: a code or an
// identifier stays text ("05", "0293", "6.0" keep their characters), a figure written as a plain
// decimal becomes a number with as many decimals as it was written with (a weight at least
// three), a date of the file (YYYYMMDD, with hhmm) becomes a date; whatever does not read as its
// kind stays the text it is, so that nothing of the file is lost or changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/workbook.h"
#include "report/case_figures.h"
#include "report/report_tables.h"
#include "report/result_reader.h"

namespace korval {

enum class CellKind { kText, kNumber, kWeight, kFrancs, kDate };

// Decimals a weight is shown with at the least.
inline constexpr int kWeightCellDecimals = 3;

// The kind of a result file's column named `column` (report/result_layout.h, and the columns
// the CSV adds after the fields).
CellKind KindOfColumn(std::string_view column);

// Writes the text `text` (UTF-8) of a column of kind `kind` at `row`, `column`.
void FieldCell(WorkbookSheet& sheet, std::uint32_t row, std::uint16_t column, std::string_view text,
               CellKind kind);

// The value of a plain decimal text ("-1.25", "0051", "3"): digits, an optional sign and an
// optional "." with digits; false for any other text. `decimals` gets the digits after ".".
bool PlainDecimal(std::string_view text, double& value, int& decimals);
// The date of a text of 8 digits YYYYMMDD, 10 with the hour or 12 with hour and minute; false for
// any other text (a birth date YYYY0000, whose day is not known, among them).
bool DateOfField(std::string_view text, CellDate& date);

// Writes a long text (a note of a report) from `row` on, broken at blanks into lines of about
// `chars` characters, one row each; `row` is then the row after the last.
void NoteLines(WorkbookSheet& sheet, std::uint32_t& row, std::string_view utf8,
               std::size_t chars = 110);

// Writes `table` from `row` on: its title (bold), its header (bold), its rows with their figures
// as numbers, its note; `row` is then the row after a blank one below it.
void TableCells(WorkbookSheet& sheet, std::uint32_t& row, const Table& table);

// A list that runs over as many sheets as its rows need ("Fälle", "Fälle (2)", ...), each with
// the list's header; the sheets are made at once, so that they stand together in the workbook.
class SheetList {
 public:
  // A list of about `rows` rows.
  SheetList(Workbook& book, std::string_view name, std::vector<std::string> header,
            int frozen_columns, std::int64_t rows);
  // The sheet and the row that the next row of the list goes to (a sheet more when the list is
  // longer than it was said to be).
  std::pair<WorkbookSheet*, std::uint32_t> NextRow();

 private:
  WorkbookSheet& Add();

  Workbook& book_;
  std::string name_;
  std::vector<std::string> header_;
  int frozen_columns_;
  std::vector<WorkbookSheet*> sheets_;
  std::size_t current_ = 0;
  std::uint32_t next_row_ = 1;
};

// The values of a result record in the columns of the full layout (FullLayoutColumns), or of a
// short layout (the 22 positions of the longest case line, a variant's values in its case
// line's places, `variant_case` its case's id), as code page 1252 texts of the record.
void RecordValues(const ResultRecord& record, const CaseFigures& figures,
                  std::string_view variant_case, std::vector<std::string_view>& values);

}  // namespace korval
