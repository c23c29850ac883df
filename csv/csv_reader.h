// The one reader of CSV records in Korvalen: RFC 4180 (fields separated by one byte, a field
// that holds the separator, '"' or a line break enclosed in '"' with an inner '"' doubled,
// records ending with CR LF or LF), from a file streamed in blocks or from a text in memory.
// It hands over one record at a time with the line it began on, and stops at the first fault,
// saying where it is; each file's reader words the fault in its own terms (the findings file,
// the office's rule file and code lists).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace korval {

// How the records of a file are spelt.
struct CsvSyntax {
  char separator = ',';
  // Strictly RFC 4180: a '"' inside an unquoted field, and a CR not followed by LF, are faults.
  // Otherwise both are text of the field, and a CR at the end of the text ends a record.
  bool strict = true;
  // The longest record in bytes; 0: no bound. A longer one is a fault, so that one line of a
  // gigabyte is refused at once.
  std::size_t longest_record = 0;
};

enum class CsvFault {
  kNone,
  kQuoteLeftOpen,         // a quoted field still open at the end of the text
  kTextAfterQuote,        // text between the closing quote and the separator or line end
  kQuoteInUnquotedField,  // strict only
  kCrWithoutLf,           // strict only
  kRecordTooLong,
  kReadFailed,  // the file could not be read; errno_value says why
};

// Where the reader stopped on a fault.
struct CsvFaultPlace {
  CsvFault fault = CsvFault::kNone;
  std::int64_t record_line = 0;  // the line the record began on
  std::int64_t line = 0;         // the line the reader had reached
  std::int64_t quote_line = 0;   // kQuoteLeftOpen: the line the quoted field began on
  int field = 0;                 // the field of the record, from 1
  int errno_value = 0;           // kReadFailed
};

class CsvReader {
 public:
  // Reads `text` (kept alive by the caller).
  CsvReader(std::string_view text, CsvSyntax syntax);
  // Reads `file` (kept open by the caller) from where it stands, in blocks.
  CsvReader(std::FILE* file, CsvSyntax syntax);
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  enum class Status { kRecord, kEnd, kFault };
  // The next record's fields. An empty line is a record of one empty field; a line end at the
  // very end of the text begins no record. kFault leaves the place in fault().
  Status Next(std::vector<std::string>& fields);

  // The line the record last read began on (from 1).
  std::int64_t record_line() const { return record_line_; }
  const CsvFaultPlace& fault() const { return fault_; }

 private:
  static constexpr int kEnd = -1;
  int Get();   // the next byte, or kEnd
  int Peek();  // the next byte without taking it, or kEnd
  Status Fail(CsvFault fault, const std::vector<std::string>& fields);

  CsvSyntax syntax_;
  std::FILE* file_ = nullptr;
  std::vector<char> block_;  // the file's bytes at hand
  std::string_view text_;    // the bytes at hand: the whole text, or block_
  std::size_t pos_ = 0;
  bool failed_read_ = false;
  std::int64_t line_ = 1;
  std::int64_t record_line_ = 0;
  std::int64_t quote_line_ = 0;
  CsvFaultPlace fault_;
};

}  // namespace korval
