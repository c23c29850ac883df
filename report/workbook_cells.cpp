/*
 * Turns the fields of result records and the tables of a report into cells of a workbook. A
 * column's name gives its kind through KindOfColumn, and FieldCell writes a number or a date only
 * if the text reads as one, else the text itself. RecordValues puts a record's fields into the
 * order of its layout's columns. TableCells and NoteLines write downwards and move the caller's
 * row on, while SheetList hands out the rows of a list that may span several sheets.
 */
#include "report/workbook_cells.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "report/result_layout.h"

namespace korval {

namespace {

struct ColumnKind {
  std::string_view column;
  CellKind kind;
};

// The columns that hold figures and dates; every other column holds codes and texts.
constexpr ColumnKind kKinds[] = {
    {"BirthDate", CellKind::kDate},
    {"AdmissionDate", CellKind::kDate},
    {"DischargeDate", CellKind::kDate},
    {"Age", CellKind::kNumber},
    {"LeaveHours", CellKind::kNumber},
    {"BirthWeight", CellKind::kNumber},
    {"CostWeight", CellKind::kWeight},
    {"EffectiveCostWeight", CellKind::kWeight},
    {"StayDaysText", CellKind::kNumber},
    {"StayHoursText", CellKind::kNumber},
    {"StayDaysText2", CellKind::kNumber},
    {"A_CostWeight", CellKind::kWeight},
    {"A_MeanStay", CellKind::kNumber},
    {"A_LowTrimPoint", CellKind::kNumber},
    {"A_HighTrimPoint", CellKind::kNumber},
    {"A_SecondHighTrimPoint", CellKind::kNumber},
    {"A_HighOutlierFactor", CellKind::kNumber},
    {"A_LongStayDayFactor", CellKind::kNumber},
    {"C_MaxDiagLevel", CellKind::kNumber},
    {"C_MaxProcLevel", CellKind::kNumber},
    {"C_ProcLevelCount", CellKind::kNumber},
    // The short layouts' names of the same figures.
    {"MeanStay", CellKind::kNumber},
    {"LowTrimPoint", CellKind::kNumber},
    {"HighTrimPoint", CellKind::kNumber},
    {"SecondHighTrimPoint", CellKind::kNumber},
    {"MaxDiagLevel", CellKind::kNumber},
    {"MaxProcLevel", CellKind::kNumber},
    {"ProcLevelCount", CellKind::kNumber},
    // The columns after the fields.
    {"CaseMixWeight", CellKind::kWeight},
    {"Revenue", CellKind::kFrancs},
};

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects text that AllDigits has accepted; the callers pass at most four digits, so the int
// cannot overflow.
int Digits(std::string_view text) {
  int n = 0;
  for (char c : text) n = n * 10 + (c - '0');
  return n;
}

}  // namespace

CellKind KindOfColumn(std::string_view column) {
  // The name must match exactly. A column that is not in the table counts as text, so a code such
  // as "05" keeps its leading zero.
  for (const ColumnKind& k : kKinds) {
    if (k.column == column) return k.kind;
  }
  return CellKind::kText;
}

// "-1.25" splits into whole "1" and fraction "25" and gives -1.25 with 2 decimals. Both sides of a
// point need digits, so ".5" and "5." are refused, as is a sign alone.
bool PlainDecimal(std::string_view text, double& value, int& decimals) {
  std::string_view digits = text;
  if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
  const std::size_t point = digits.find('.');
  const std::string_view whole = digits.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
  if (!AllDigits(whole) || (point != std::string_view::npos && !AllDigits(fraction))) {
    return false;
  }
  // Digits only: the text reads the same as a number of the C library, whatever the length.
  const std::string s(text);
  value = std::strtod(s.c_str(), nullptr);
  decimals = static_cast<int>(fraction.size());
  // A run of digits too long for a double reads as infinity; refusing it lets FieldCell keep the
  // text.
  return std::isfinite(value);
}

bool DateOfField(std::string_view text, CellDate& date) {
  if (!(text.size() == 8 || text.size() == 10 || text.size() == 12) || !AllDigits(text)) {
    return false;
  }
  // "202403151230" gives 2024, 3, 15, 12 and 30. An hour of -1 marks a date without a time, and a
  // text of 10 digits gets minute 0.
  date = CellDate{Digits(text.substr(0, 4)), Digits(text.substr(4, 2)), Digits(text.substr(6, 2)),
                  text.size() >= 10 ? Digits(text.substr(8, 2)) : -1,
                  text.size() >= 12 ? Digits(text.substr(10, 2)) : 0};
  return date.hour < 24 && date.minute < 60;
}

void FieldCell(WorkbookSheet& sheet, std::uint32_t row, std::uint16_t column, std::string_view text,
               CellKind kind) {
  // An empty field writes no cell at all.
  if (text.empty()) return;
  double value = 0;
  int decimals = 0;
  CellDate date;
  switch (kind) {
    case CellKind::kText:
      break;
    case CellKind::kNumber:
    case CellKind::kWeight:
    case CellKind::kFrancs:
      if (PlainDecimal(text, value, decimals)) {
        // A weight "1.5" is shown with 3 decimals, while "0.12345" keeps its 5.
        if (kind == CellKind::kWeight) decimals = std::max(decimals, kWeightCellDecimals);
        sheet.Number(row, column, value, decimals, kind == CellKind::kFrancs);
        return;
      }
      break;
    case CellKind::kDate:
      // The text must parse and the sheet must accept the date; if either refuses, the field falls
      // through to the text below.
      if (DateOfField(text, date) && sheet.Date(row, column, date)) return;
      break;
  }
  sheet.Text(row, column, text);
}

// Counts characters, not bytes, by stepping over UTF-8 continuation bytes, so a line never ends
// inside a character. `chars` must be at least 1, or the loop could make no progress.
void NoteLines(WorkbookSheet& sheet, std::uint32_t& row, std::string_view utf8, std::size_t chars) {
  while (!utf8.empty()) {
    // The byte where `chars` characters end, then back to the last blank before it.
    std::size_t end = 0, n = 0;
    while (end < utf8.size() && n < chars) {
      ++end;
      while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
      ++n;
    }
    // With `chars` 5, "ab cdefg" first ends at byte 5, goes back to the blank at 2 and gives "ab",
    // then "cdefg". The search includes the byte at `end`, so a line that exactly fills the width
    // stays whole. A word longer than a line has no blank to go back to and is cut at the width.
    if (end < utf8.size()) {
      const std::size_t blank = utf8.rfind(' ', end);
      if (blank != std::string_view::npos && blank > 0) end = blank;
    }
    sheet.Note(row++, 0, utf8.substr(0, end));
    utf8.remove_prefix(end);
    while (!utf8.empty() && utf8.front() == ' ') utf8.remove_prefix(1);
  }
}

void TableCells(WorkbookSheet& sheet, std::uint32_t& row, const Table& table) {
  if (!table.title.empty()) sheet.Note(row++, 0, table.title, CellStyle::kBold);
  // As in the text report, a table without rows shows no header.
  if (!table.header.empty() && !table.rows.empty()) {
    for (std::size_t c = 0; c < table.header.size(); ++c) {
      // The head of a column of figures stands right, above them.
      const bool figures = std::any_of(table.rows.begin(), table.rows.end(), [c](const auto& r) {
        // Rows may be shorter than the header, hence the bounds check before the cell's kind is
        // read.
        return c < r.size() && r[c].kind != TableCell::Kind::kText;
      });
      sheet.Text(row, static_cast<std::uint16_t>(c), table.header[c],
                 figures ? CellStyle::kBoldRight : CellStyle::kBold);
    }
    ++row;
  }
  for (const std::vector<TableCell>& cells : table.rows) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
      const TableCell& cell = cells[c];
      const auto column = static_cast<std::uint16_t>(c);
      switch (cell.kind) {
        case TableCell::Kind::kNumber:
          // A change shown with its sign keeps it.
          sheet.Number(row, column, cell.value, cell.decimals, true,
                       !cell.text.empty() && cell.text[0] == '+');
          break;
        case TableCell::Kind::kShare:
          sheet.Percent(row, column, cell.value, cell.decimals);
          break;
        case TableCell::Kind::kText:
          // The text at the end of a row of a table without a header (a file's name, when the
          // report was made) may run on to the right.
          if (table.header.empty() &&
              std::all_of(cells.begin() + static_cast<std::ptrdiff_t>(c) + 1, cells.end(),
                          [](const TableCell& next) { return next.text.empty(); })) {
            sheet.Note(row, column, cell.text);
          } else {
            sheet.Text(row, column, cell.text);
          }
          break;
      }
    }
    ++row;
  }
  if (!table.note.empty()) sheet.Note(row++, 0, table.note);
  ++row;
}

SheetList::SheetList(Workbook& book, std::string_view name, std::vector<std::string> header,
                     int frozen_columns, std::int64_t rows)
    : book_(book), name_(name), header_(std::move(header)), frozen_columns_(frozen_columns) {
  // Row 0 of each sheet holds the header, so one row fewer is left for the list.
  const std::int64_t per_sheet = WorkbookSheet::kMaxRows - 1;
  // Rounds up: if a sheet held 10 rows, 21 rows would give (21 + 9) / 10 = 3 sheets. At least one
  // sheet is made even for an empty list, so NextRow finds a current sheet.
  const std::int64_t sheets = std::max<std::int64_t>(1, (rows + per_sheet - 1) / per_sheet);
  for (std::int64_t i = 0; i < sheets; ++i) Add();
}

WorkbookSheet& SheetList::Add() {
  WorkbookSheet& sheet = book_.AddSheet(name_);
  sheet.Header(0, header_, frozen_columns_);
  // The list keeps the sheet's address, so the workbook must not move its sheets when more are
  // added.
  sheets_.push_back(&sheet);
  return sheet;
}

std::pair<WorkbookSheet*, std::uint32_t> SheetList::NextRow() {
  // The current sheet is full: go to the next one made in advance, or add one when the list
  // outgrew its estimate. Writing starts again at row 1, below the header.
  if (next_row_ == WorkbookSheet::kMaxRows) {
    if (++current_ == sheets_.size()) Add();
    next_row_ = 1;
  }
  return {sheets_[current_], next_row_++};
}

void RecordValues(const ResultRecord& r, const CaseFigures& f, std::string_view variant_case,
                  std::vector<std::string_view>& values) {
  // The values are views, not copies: the record, the figures and the variant's case id must
  // outlive them.
  values.clear();
  if (r.layout == ResultLayout::kFull) {
    // Fields 1 to 196, as the line holds them.
    std::string_view fields = r.case_fields;
    // Pushes exactly kCaseFieldCount values. Once the line has run out, the remaining ones are
    // empty, which keeps the later columns in their places.
    for (int n = 1; n <= kCaseFieldCount; ++n) {
      const std::size_t bar = fields.find('|');
      values.push_back(fields.substr(0, bar));
      fields.remove_prefix(bar == std::string_view::npos ? fields.size() : bar + 1);
    }
    // The order here has to follow the columns of the full layout, since the values carry no
    // names.
    for (int n = kFirstResultField; n < kGroupAField; ++n) values.push_back(r.Field(n));
    values.insert(values.end(), f.group_a.begin(), f.group_a.end());
    values.insert(values.end(), f.group_b.begin(), f.group_b.end());
    values.push_back(r.Field(kStayDaysText2Field));
    values.insert(values.end(), f.group_c.begin(), f.group_c.end());
    values.insert(values.end(), f.group_d.begin(), f.group_d.end());
    return;
  }
  for (int n = 1; n <= kShortProfileFieldCount; ++n) {
    if (!r.variant) {
      values.push_back(n == kShortGrouperDrgField && r.has_ordi_line ? r.ordi_grouper_drg
                                                                     : r.Field(n));
      continue;
    }
    // A variant starts with each position empty except the case id; the positions listed in
    // kVariantPlaces then take the variant's own field.
    std::string_view value = n == kShortCaseIdField ? variant_case : std::string_view();
    for (const auto& [place, variant_field] : kVariantPlaces) {
      if (place == n) value = r.Field(variant_field);
    }
    values.push_back(value);
  }
}

}  // namespace korval
