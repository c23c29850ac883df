// CSV as Korvalen writes it (RFC 4180): fields separated by one byte, a field quoted where it
// holds the separator, '"' or a line break, an inner '"' doubled. The engine's findings file,
// korvalcheck's, and the report's CSV files are written with these; csv/csv_reader.h reads them.
#pragma once

#include <string>
#include <string_view>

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

// Appends `cp1252` to `out` as one CSV field in UTF-8, quoted when it holds ",", '"', CR or LF.
void AppendCsvField(std::string_view cp1252, std::string& out);
// Appends the fields of `cp1252`, joined by `separator`, as CSV fields joined by ",".
void AppendCsvRun(std::string_view cp1252, char separator, std::string& out);

// Appends `utf8` (already UTF-8) as one CSV field, quoted when it holds ",", '"', CR or LF.
void AppendUtf8CsvField(std::string_view utf8, std::string& out);

}  // namespace korval
