/*
 * Builds an .xlsx file with libxlsxwriter and hands it over to the staged output. The library
 * writes to a scratch file in the temporary folder; Commit finishes the sheets, has the library
 * close that file, copies its bytes into the output and commits the output last. Cell methods
 * first pass through Place, which enforces row order and records column widths, then fetch a
 * shared format from the workbook and turn a library error into an exception through Check. Widths
 * and the autofilter wait for Finish, since the widest cell and the last row are known only then.
 * No cell or sheet may be added after Commit.
 */
#include "common/workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

#include "common/errors.h"
#include "common/korval_global.h"
#include "common/platform.h"
#include "lookup/cp1252.h"

namespace korval {

namespace {

namespace fs = std::filesystem;

// Column widths in characters: room for the widest cell, within bounds that keep a sheet
// readable (a long text wraps out of view rather than making its column a page wide).
constexpr std::size_t kMinWidth = 6;
constexpr std::size_t kMaxWidth = 60;
constexpr std::size_t kWidthMargin = 2;  // the filter button of a header, the cell's padding

// Excel's built-in number formats of a date and of a date with its time: the reader's own
// short date form ("03.01.2011" in Switzerland, "1/3/2011" in the United States).
constexpr int kBuiltinDate = 14;
constexpr int kBuiltinDateTime = 22;
// The shown text depends on the reader's settings and cannot be measured here, so dates count as a
// fixed number of characters. With the margin, a column of dates alone comes out 14 wide, one with
// times 20.
constexpr std::size_t kDateChars = 12;
constexpr std::size_t kDateTimeChars = 18;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

constexpr std::uint8_t kPaperA4 = 9;
// Compared with the highest column written to, not with the number of filled columns: one cell in
// column index 7 makes a sheet of eight.
constexpr std::size_t kColumnsOnOnePage = 5;

// The header keeps the library's objects as void* so that its users need not include xlsxwriter.h;
// these casts give the types back.
lxw_worksheet* Sheet(void* p) { return static_cast<lxw_worksheet*>(p); }
lxw_workbook* Book(void* p) { return static_cast<lxw_workbook*>(p); }
lxw_format* FormatOf(void* p) { return static_cast<lxw_format*>(p); }

// Characters (code points) of a UTF-8 text.
std::size_t CharsOf(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8) {
    // Continuation bytes have the form 10xxxxxx; counting the other bytes counts one per
    // character. "é" (C3 A9) counts as 1.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t SequenceLength(std::string_view text) {
  // Tries the shortest prefix first, so the first well-formed one is exactly one character; UTF-8
  // needs at most 4 bytes. Empty text gives 0.
  for (std::size_t n = 1; n <= 4 && n <= text.size(); ++n) {
    if (IsUtf8(text.substr(0, n))) return n;
  }
  return 0;
}

// `text` as the library takes it: well-formed UTF-8 without NUL bytes (which end a C string),
// each byte that breaks either rule shown as U+FFFD.
std::string CellText(std::string_view text) {
  if (IsUtf8(text) && text.find('\0') == std::string_view::npos) return std::string(text);
  std::string out;
  while (!text.empty()) {
    // NUL is valid UTF-8 by itself, so it has to be tested apart.
    const std::size_t n = text[0] == '\0' ? 0 : SequenceLength(text);
    if (n == 0) {
      out.append(kReplacement);
      // Drops one byte only, so that a good character right after a bad byte survives. A sequence
      // cut short, as E2 82 at the end of the text, becomes two replacement characters.
      text.remove_prefix(1);
    } else {
      out.append(text.substr(0, n));
      text.remove_prefix(n);
    }
  }
  return out;
}

// Characters a sheet name cannot hold; a name also may not begin or end with "'".
bool BadInSheetName(char c) { return std::strchr("[]:*?/\\", c) != nullptr && c != '\0'; }

std::string FoldCase(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    // Folds ASCII letters only; the bytes of longer UTF-8 sequences lie outside A to Z and stay as
    // they are.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// The first `chars` characters of the UTF-8 text `text`.
std::string_view FirstChars(std::string_view text, std::size_t chars) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The count moves only at the first byte of a character, so the cut never splits one. For
    // "aéb" and 2 characters the third start is at byte 3, which gives "aé".
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && n++ == chars) {
      return text.substr(0, i);
    }
  }
  return text;
}

// A new name in the temporary folder for the file the library writes.
std::string ScratchFile() {
  std::error_code ec;
  fs::path dir = fs::temp_directory_path(ec);
  // Without a usable temporary folder the current folder serves.
  if (ec) dir = ".";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[48];
    std::snprintf(name, sizeof name, "korvalen-%08x%08x.xlsx", random(), random());
    const std::string path = (dir / name).string();
    // Cleared so that the test below sees the error of this attempt and not an older one.
    errno = 0;
    if (std::FILE* f = CreateNewForWriting(path)) {
      // The empty file stays behind to hold the name until the library opens it.
      std::fclose(f);
      return path;
    }
    // Only a name already taken is worth another try; another error, such as a folder that takes
    // no files, would come back each time.
    if (errno != EEXIST) break;
  }
  throw FileError((dir / "korvalen-*.xlsx").string(), "Can not create a temporary file");
}

}  // namespace

WorkbookSheet::WorkbookSheet(Workbook& book, void* sheet, std::string name)
    : book_(book), sheet_(sheet), name_(std::move(name)) {}

// Runs before the library call of each cell. Rows count from 0 here and from 1 in messages. After
// a cell in row 5, rows_ is 6: row 5 is still open, row 4 throws.
void WorkbookSheet::Place(std::uint32_t row, std::uint16_t column, std::size_t chars) {
  // The library writes each row as the next one begins and drops a cell of a row above it: a
  // cell written out of order would be lost without a word.
  if (rows_ > 0 && row + 1 < rows_) {
    throw std::logic_error("sheet " + name_ + ": row " + std::to_string(row + 1) +
                           " written after row " + std::to_string(rows_));
  }
  if (row >= kMaxRows) {
    throw std::out_of_range("sheet " + name_ + ": row " + std::to_string(row + 1) +
                            " is beyond the rows a sheet holds");
  }
  rows_ = std::max(rows_, row + 1);
  if (widths_.size() <= column) widths_.resize(column + std::size_t{1}, 0);
  // A column skipped over keeps 0 and gets the minimum width in Finish.
  widths_[column] = std::max(widths_[column], chars);
}

void WorkbookSheet::Check(int error, std::uint32_t row, std::uint16_t column) const {
  if (error == LXW_NO_ERROR) return;
  throw std::runtime_error("sheet " + name_ + ", row " + std::to_string(row + 1) + ", column " +
                           std::to_string(column + 1) + ": " +
                           lxw_strerror(static_cast<lxw_error>(error)));
}

void WorkbookSheet::Header(std::uint32_t row, const std::vector<std::string>& names,
                           int frozen_columns) {
  for (std::size_t c = 0; c < names.size(); ++c) {
    // Going through Text applies the row order and width rules to the header too. An empty name
    // writes no cell but still counts as a column of the autofilter.
    Text(row, static_cast<std::uint16_t>(c), names[c], CellStyle::kBold);
  }
  has_header_ = true;
  header_row_ = row;
  header_columns_ = static_cast<std::uint16_t>(names.size());
  // The library takes the first row and column that scroll: a header at row 2 passes 3 and keeps
  // rows 0 to 2 in view.
  worksheet_freeze_panes(Sheet(sheet_), row + 1, static_cast<lxw_col_t>(frozen_columns));
  // Each printed page shows the header too.
  worksheet_repeat_rows(Sheet(sheet_), row, row);
}

void WorkbookSheet::Text(std::uint32_t row, std::uint16_t column, std::string_view utf8,
                         CellStyle style) {
  Write(row, column, utf8, style, true);
}

void WorkbookSheet::Note(std::uint32_t row, std::uint16_t column, std::string_view utf8,
                         CellStyle style) {
  Write(row, column, utf8, style, false);
}

void WorkbookSheet::Write(std::uint32_t row, std::uint16_t column, std::string_view utf8,
                          CellStyle style, bool widens) {
  // Returns before Place, so a row of empty texts alone does not count in rows().
  if (utf8.empty()) return;
  const std::string text = CellText(utf8);
  const std::size_t chars = CharsOf(text);
  if (chars > kMaxTextChars) {
    throw std::length_error("sheet " + name_ + ", row " + std::to_string(row + 1) + ": a text of " +
                            std::to_string(chars) + " characters, more than a cell holds");
  }
  // Styled text is wider, so it gets a fifth more: 10 characters count as 12, 4 stay 4. A note
  // passes 0, which leaves the width alone but still checks and counts the row.
  Place(row, column, widens ? chars + (style == CellStyle::kPlain ? 0 : chars / 5) : 0);
  void* format = style == CellStyle::kPlain ? nullptr : book_.Format(style);
  Check(worksheet_write_string(Sheet(sheet_), row, column, text.c_str(), FormatOf(format)), row,
        column);
}

void WorkbookSheet::Number(std::uint32_t row, std::uint16_t column, double value, int decimals,
                           bool grouped, bool signed_change) {
  if (!std::isfinite(value)) {
    throw std::invalid_argument("sheet " + name_ + ": a number that is not finite");
  }
  // Format packs the decimals into 4 bits of its key, so they must stay below 16.
  decimals = std::clamp(decimals, 0, 10);
  // The digits, a separator for each three of them, the sign.
  const std::size_t separators =
      grouped ? static_cast<std::size_t>(std::log10(std::fabs(value) + 1) / 3) : 0;
  // The separator count comes from the size of the value: for 1234567, log10 is about 6.09, and a
  // third of it cut to a whole number gives 2.
  const std::size_t chars =
      FormatFixed(value, decimals).size() + separators + (signed_change ? 1 : 0);
  Place(row, column, chars);
  const Workbook::Shown shown = signed_change ? Workbook::Shown::kSignedNumber
                                : grouped     ? Workbook::Shown::kGroupedNumber
                                              : Workbook::Shown::kNumber;
  Check(worksheet_write_number(Sheet(sheet_), row, column, value,
                               FormatOf(book_.Format(CellStyle::kPlain, shown, decimals))),
        row, column);
}

void WorkbookSheet::Percent(std::uint32_t row, std::uint16_t column, double fraction,
                            int decimals) {
  if (!std::isfinite(fraction)) {
    throw std::invalid_argument("sheet " + name_ + ": a share that is not finite");
  }
  decimals = std::clamp(decimals, 0, 6);
  Place(row, column, FormatFixed(fraction * 100, decimals).size() + 2);
  // The cell holds the fraction itself; the percent format multiplies by 100 for display, so only
  // the width estimate uses the scaled value.
  Check(worksheet_write_number(
            Sheet(sheet_), row, column, fraction,
            FormatOf(book_.Format(CellStyle::kPlain, Workbook::Shown::kPercent, decimals))),
        row, column);
}

bool WorkbookSheet::Date(std::uint32_t row, std::uint16_t column, const CellDate& d) {
  // A negative hour passes and means a date alone, but the minute is checked even then. Refusal
  // comes before Place, so the caller can still write text into the same cell.
  if (d.year < 1900 || d.year > 9999 || !IsValidDate(d.year, d.month, d.day) || d.hour > 23 ||
      d.minute < 0 || d.minute > 59) {
    return false;
  }
  const bool timed = d.hour >= 0;
  Place(row, column, timed ? kDateTimeChars : kDateChars);
  lxw_datetime when{d.year, d.month, d.day, timed ? d.hour : 0, timed ? d.minute : 0, 0};
  void* format =
      book_.Format(CellStyle::kPlain, timed ? Workbook::Shown::kDateTime : Workbook::Shown::kDate);
  Check(worksheet_write_datetime(Sheet(sheet_), row, column, &when, FormatOf(format)), row, column);
  return true;
}

void WorkbookSheet::Finish() {
  // A sheet of a few columns prints as wide as one page, however wide its texts.
  if (widths_.size() <= kColumnsOnOnePage) worksheet_fit_to_pages(Sheet(sheet_), 1, 0);
  for (std::size_t c = 0; c < widths_.size(); ++c) {
    // A widest cell of 3 characters gives 5, raised to 6; one of 70 gives 72, cut to 60.
    const double width =
        static_cast<double>(std::clamp(widths_[c] + kWidthMargin, kMinWidth, kMaxWidth));
    const auto col = static_cast<lxw_col_t>(c);
    worksheet_set_column(Sheet(sheet_), col, col, width, nullptr);
  }
  if (has_header_ && header_columns_ > 0) {
    // The last row is an index, hence the minus 1. The maximum covers a header whose names were
    // all empty: rows_ may then be 0, and the unsigned subtraction would wrap.
    worksheet_autofilter(Sheet(sheet_), header_row_, 0, std::max(rows_, header_row_ + 1) - 1,
                         static_cast<lxw_col_t>(header_columns_ - 1));
  }
  // The rows went to a file of the library's as they were written; a write that failed there (a
  // full temporary folder) would leave rows out of the workbook.
  std::FILE* spool = Sheet(sheet_)->optimize_tmpfile;
  // The flush forces buffered rows out so that a full disk shows now; ferror also reports a write
  // that failed earlier.
  if (spool != nullptr && (std::fflush(spool) != 0 || std::ferror(spool))) {
    throw FileError(book_.path(),
                    "Can not write the rows of sheet " + name_ + " to the temporary folder");
  }
}

Workbook::Workbook(const std::string& path, DashName dash, const WorkbookOptions& options)
    : path_(path), out_(path, dash), scratch_(ScratchFile()), title_(options.title) {
  lxw_workbook_options lxw{};
  // In this mode the library spools finished rows to a temporary file instead of keeping them,
  // which is why Place insists on row order.
  lxw.constant_memory = LXW_TRUE;
  lxw.use_zip64 = options.large ? LXW_TRUE : LXW_FALSE;
  book_ = workbook_new_opt(scratch_.c_str(), &lxw);
  if (book_ == nullptr) {
    std::error_code ec;
    // The destructor does not run when the constructor throws, so the scratch file is removed
    // here.
    fs::remove(scratch_, ec);
    throw FileError(path_, "Can not make the workbook (out of memory)");
  }
  lxw_doc_properties properties{};
  properties.title = title_.empty() ? nullptr : title_.data();
  properties.created = options.created;
  workbook_set_properties(Book(book_), &properties);
}

Workbook::~Workbook() {
  // workbook_close frees the workbook itself, so it is freed here only when it was never passed to
  // that call.
  if (book_ != nullptr && !closed_) lxw_workbook_free(Book(book_));
  std::error_code ec;
  // Runs after a successful Commit too, as the output has its own copy. The error code overload
  // keeps the destructor from throwing.
  fs::remove(scratch_, ec);
}

WorkbookSheet& Workbook::AddSheet(std::string_view wanted) {
  std::string name;
  // Works on bytes, which is sound because the characters replaced are ASCII and never occur
  // inside a longer UTF-8 sequence.
  for (char c : wanted) name.push_back(BadInSheetName(c) ? '_' : c);
  if (!name.empty() && name.front() == '\'') name.front() = '_';
  if (!name.empty() && name.back() == '\'') name.back() = '_';
  if (name.empty()) name = "Sheet";
  name = CellText(FirstChars(name, 31));
  std::string unique = name;
  for (int n = 2; std::find(folded_names_.begin(), folded_names_.end(), FoldCase(unique)) !=
                  folded_names_.end();
       ++n) {
    const std::string suffix = " (" + std::to_string(n) + ")";
    // Shortens the base name to make room for the suffix: a name of 31 characters keeps 27 before
    // " (2)" and 26 before " (10)".
    unique = std::string(FirstChars(name, 31 - suffix.size())) + suffix;
  }
  lxw_worksheet* sheet = workbook_add_worksheet(Book(book_), unique.c_str());
  if (sheet == nullptr) throw std::runtime_error("the workbook takes no sheet " + unique);
  worksheet_set_landscape(sheet);
  worksheet_set_paper(sheet, kPaperA4);
  folded_names_.push_back(FoldCase(unique));
  // The constructor is private, out of reach of std::make_unique. Holding sheets by pointer keeps
  // the returned references valid when the vector grows.
  sheets_.push_back(std::unique_ptr<WorkbookSheet>(new WorkbookSheet(*this, sheet, unique)));
  return *sheets_.back();
}

void* Workbook::Format(CellStyle style, Shown shown, int decimals) {
  // Packs the three values into one key: 7 kinds of Shown fit the factor 8, decimals up to 15 the
  // factor 16. Plain, kNumber and 2 decimals give (0 * 8 + 1) * 16 + 2 = 18. An enlarged Shown
  // beyond 8 values would make keys collide.
  const int key = (static_cast<int>(style) * 8 + static_cast<int>(shown)) * 16 + decimals;
  auto [it, added] = formats_.try_emplace(key, nullptr);
  if (!added) return it->second;
  lxw_format* format = workbook_add_format(Book(book_));
  if (style != CellStyle::kPlain) format_set_bold(format);
  if (style == CellStyle::kTitle) format_set_font_size(format, 14);
  if (style == CellStyle::kBoldRight) format_set_align(format, LXW_ALIGN_RIGHT);
  std::string number =
      shown == Shown::kGroupedNumber || shown == Shown::kSignedNumber ? "#,##0" : "0";
  // Two decimals give "0.00" or "#,##0.00"; with none there is no trailing point.
  if (decimals > 0) number.append(".").append(static_cast<std::size_t>(decimals), '0');
  switch (shown) {
    case Shown::kText:
      break;
    case Shown::kNumber:
    case Shown::kGroupedNumber:
      format_set_num_format(format, number.c_str());
      break;
    case Shown::kSignedNumber:
      // Positive; negative; zero.
      format_set_num_format(format, ("+" + number + ";-" + number + ";" + number).c_str());
      break;
    case Shown::kPercent:
      format_set_num_format(format, (number + "%").c_str());
      break;
    case Shown::kDate:
      format_set_num_format_index(format, kBuiltinDate);
      break;
    case Shown::kDateTime:
      format_set_num_format_index(format, kBuiltinDateTime);
      break;
  }
  it->second = format;
  return format;
}

void Workbook::Commit() {
  // Must come before workbook_close, which writes the sheets out and then frees them.
  for (const auto& sheet : sheets_) sheet->Finish();
  // Set before the call because the library frees the workbook even when closing fails; the
  // destructor must then not free it again.
  closed_ = true;
  const lxw_error closed = workbook_close(Book(book_));
  book_ = nullptr;
  if (closed != LXW_NO_ERROR) {
    throw FileError(path_,
                    std::string("Can not write the workbook (") + lxw_strerror(closed) + ")");
  }
  std::FILE* in = std::fopen(scratch_.c_str(), "rb");
  if (in == nullptr)
    throw FileError(path_, "Can not read back the workbook written in " + scratch_);
  char block[1 << 16];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, in)) > 0) out_.Write(std::string_view(block, n));
  // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart,
  // and it must be asked before fclose.
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) throw FileError(path_, "Can not read back the workbook written in " + scratch_);
  // Reached only after the whole file was copied; an exception on the way here leaves the output
  // uncommitted.
  out_.Commit();
}

}  // namespace korval
