// A spreadsheet workbook (Office Open XML, ".xlsx") as Excel and LibreOffice open it, written by
// the library made for the job (libxlsxwriter). Cells are typed as a spreadsheet user expects:
// text stays text ("05", "0293" and "6.0" keep their characters), a figure is a number shown with
// its decimals, a date is a date in the reader's own date format. A list sheet has a bold header
// row that stays in view and an autofilter over its rows; every column is as wide as its widest
// cell (within bounds).
//
// Sheets are written row by row, each row after the one before (the workbook keeps no cells in
// memory: a sheet of a million rows takes no more memory than one of ten), and sheets may be
// written in turn. The file is written whole or not at all, like StagedFile: nothing reaches the
// output's name before Commit. A workbook is made and written on one thread.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/platform.h"
#include "common/staged_file.h"

namespace korval {

// A calendar date, with a time of day when `hour` is 0 to 23 (-1: the date alone).
struct CellDate {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = -1;
  int minute = 0;
};

// Bold (a header, a table's title), bold and aligned right (the header of a column of figures),
// a sheet's title.
enum class CellStyle { kPlain, kBold, kBoldRight, kTitle };

class Workbook;

class WorkbookSheet {
 public:
  // Rows of a sheet, its header row included (Excel's limit).
  static constexpr std::uint32_t kMaxRows = 1048576;
  // Characters of one text cell (Excel's limit).
  static constexpr std::size_t kMaxTextChars = 32767;

  WorkbookSheet(const WorkbookSheet&) = delete;
  WorkbookSheet& operator=(const WorkbookSheet&) = delete;

  // The header row of a list at `row`: bold; the rows above it and it stay in view when the
  // sheet scrolls, with the first `frozen_columns` columns; an autofilter spans it and every row
  // written below it. One list a sheet.
  void Header(std::uint32_t row, const std::vector<std::string>& names, int frozen_columns = 0);

  // Cells. REQUIRES: `row` is not above the last row written to (rows go down the sheet), and
  // below kMaxRows. Texts are UTF-8 (a byte that is not is shown as U+FFFD); an empty text writes
  // no cell. Throws std::length_error for a text beyond kMaxTextChars characters.
  void Text(std::uint32_t row, std::uint16_t column, std::string_view utf8,
            CellStyle style = CellStyle::kPlain);
  // A text that may run on over the empty cells beside it (a title, a note): it does not widen
  // its column.
  void Note(std::uint32_t row, std::uint16_t column, std::string_view utf8,
            CellStyle style = CellStyle::kPlain);
  // A finite number shown with `decimals` decimals, with the reader's thousands separator when
  // `grouped`, and a "+" before a positive one when `signed_change` (a change, as "+1.850").
  // REQUIRES: std::isfinite(value).
  void Number(std::uint32_t row, std::uint16_t column, double value, int decimals,
              bool grouped = false, bool signed_change = false);
  // A fraction shown as a percentage with `decimals` decimals (0.125 as "12.5 %").
  void Percent(std::uint32_t row, std::uint16_t column, double fraction, int decimals);
  // A date (with its time when given), shown in the reader's date format. Returns false and
  // writes nothing for a date a spreadsheet cannot hold (before 1900, after 9999, not a day of
  // the calendar); the caller then writes it as text.
  bool Date(std::uint32_t row, std::uint16_t column, const CellDate& date);

  const std::string& name() const { return name_; }
  // Rows written so far (the last row written to, plus one).
  std::uint32_t rows() const { return rows_; }

 private:
  friend class Workbook;
  WorkbookSheet(Workbook& book, void* sheet, std::string name);
  void Place(std::uint32_t row, std::uint16_t column, std::size_t chars);
  void Write(std::uint32_t row, std::uint16_t column, std::string_view utf8, CellStyle style,
             bool widens);
  void Check(int error, std::uint32_t row, std::uint16_t column) const;
  // Sets the widths and the autofilter; called once before the workbook is closed.
  void Finish();

  Workbook& book_;
  void* sheet_;  // lxw_worksheet
  std::string name_;
  std::uint32_t rows_ = 0;
  std::vector<std::size_t> widths_;  // characters of the widest cell of each column
  bool has_header_ = false;
  std::uint32_t header_row_ = 0;
  std::uint16_t header_columns_ = 0;
};

struct WorkbookOptions {
  std::string title;        // the document's title in its properties
  std::time_t created = 0;  // its creation time; 0: now
  // A workbook that may hold more than 4 GB before compression (millions of rows): written with
  // the ZIP64 extensions, which every current spreadsheet program reads.
  bool large = false;
};

class Workbook {
 public:
  // Opens the output `path` at once (as StagedFile does, "-" standard output with
  // DashName::kStandardOutput), so that an output that cannot be written fails before any work.
  // Throws FileError.
  Workbook(const std::string& path, DashName dash, const WorkbookOptions& options);
  // Removes what was written unless Commit succeeded.
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // A new sheet after the others, printed on A4 paper in landscape (a sheet of at most five
  // columns as wide as one page). A name that a spreadsheet
  // does not take as it stands is made one: the characters []:*?/\ become "_", it is cut to 31
  // characters, and a name taken already (letter case aside) gets " (2)", " (3)", ... The sheet
  // lives as long as the workbook.
  WorkbookSheet& AddSheet(std::string_view name);

  // Writes the workbook and puts it under its name. Throws FileError naming the output.
  void Commit();

  const std::string& path() const { return path_; }

 private:
  friend class WorkbookSheet;
  // How a cell's figure is shown.
  enum class Shown { kText, kNumber, kGroupedNumber, kSignedNumber, kPercent, kDate, kDateTime };
  // The cell format of a style and of a figure shown with `decimals` decimals, made once.
  void* Format(CellStyle style, Shown shown = Shown::kText, int decimals = 0);

  // The library writes numbers with the C library's formatting: "." whatever the locale.
  ClassicNumbers numbers_;
  std::string path_;
  StagedFile out_;
  std::string scratch_;   // the file the library writes, in the temporary folder
  void* book_ = nullptr;  // lxw_workbook
  std::string title_;
  std::vector<std::unique_ptr<WorkbookSheet>> sheets_;
  std::vector<std::string> folded_names_;  // the sheets' names in lower case
  std::unordered_map<int, void*> formats_;
  bool closed_ = false;
};

}  // namespace korval
