// The CSV dialect of the federal statistics office's rule file and of the code lists beside it:
// UTF-8, an optional byte-order mark, ";" between fields, a field that holds ";", '"' or a line
// break enclosed in '"' with an inner '"' doubled, records ending with CR LF or LF (a quoted field
// may hold bare line breaks). The reader (csv/csv_reader.h, in memory) hands over one record at a
// time with the line it began on, and stops at the first fault with the line and the reason.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "csv/csv_reader.h"

namespace korval {

// A file that is not of the dialect, or whose content is not what its reader expects. what() is
// "FILE, line L: REASON" (without the line when it is 0).
class CsvFileError : public std::runtime_error {
 public:
  CsvFileError(std::string file, std::int64_t line, std::string reason);
  const std::string& file() const { return file_; }
  std::int64_t line() const { return line_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string file_;
  std::int64_t line_;
  std::string reason_;
};

// The largest file read whole (the office's rule file is half a megabyte).
inline constexpr std::int64_t kMaxSemicolonCsvBytes = std::int64_t{256} << 20;

// Reads the file `path` whole. Throws CsvFileError (line 0) when it cannot be read or is larger
// than kMaxSemicolonCsvBytes.
std::string ReadWholeFile(const std::string& path);

// The first byte of `text` that does not belong to well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF), or npos.
std::size_t FirstNonUtf8(std::string_view text);

class SemicolonCsvReader {
 public:
  // Reads `bytes` (kept alive by the caller), named `file` in errors. Throws CsvFileError when the
  // text is not UTF-8, naming the line of the first wrong byte.
  SemicolonCsvReader(std::string_view bytes, std::string file);

  // The next record's fields; false at the end. An empty line at the very end is no record; an
  // empty line elsewhere is a record of one empty field. Throws CsvFileError for a quoted field
  // that is not closed, or text after the closing quote of a field.
  bool Next(std::vector<std::string>& fields);
  // The line the record last read began on (from 1).
  std::int64_t line() const { return csv_.record_line(); }
  const std::string& file() const { return file_; }

 private:
  std::string file_;
  CsvReader csv_;
};

}  // namespace korval
