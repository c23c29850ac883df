/*
 * Splits CSV bytes into records with a state machine in Next, which takes its bytes through Get
 * and Peek. Text in memory and a streamed file differ only in Peek, which refills the block when
 * the bytes at hand run out. The end of the input and a failed read both arrive as kEnd, so Next
 * looks at failed_read_ before it takes kEnd for an end.
 */
#include "csv/csv_reader.h"

#include <cerrno>

namespace korval {

namespace {

constexpr std::size_t kBlock = 1 << 16;

}  // namespace

CsvReader::CsvReader(std::string_view text, CsvSyntax syntax) : syntax_(syntax), text_(text) {}

// text_ starts empty, so the first Peek reads the first block.
CsvReader::CsvReader(std::FILE* file, CsvSyntax syntax)
    : syntax_(syntax), file_(file), block_(kBlock) {}

int CsvReader::Peek() {
  if (pos_ == text_.size()) {
    if (file_ == nullptr || failed_read_) return kEnd;
    const std::size_t n = std::fread(block_.data(), 1, block_.size(), file_);
    // Bytes that came before an error are still handed out; the failure is noted once a read
    // brings none.
    if (n == 0 && std::ferror(file_)) {
      fault_.errno_value = errno;
      failed_read_ = true;
    }
    text_ = std::string_view(block_.data(), n);
    pos_ = 0;
    if (n == 0) return kEnd;
  }
  return static_cast<unsigned char>(text_[pos_]);
}

int CsvReader::Get() {
  const int c = Peek();
  if (c != kEnd) ++pos_;
  return c;
}

CsvReader::Status CsvReader::Fail(CsvFault fault, const std::vector<std::string>& fields) {
  // Saved first, because the assignment below replaces the whole of fault_.
  const int errno_value = fault_.errno_value;
  fault_ = {fault, record_line_, line_, quote_line_, static_cast<int>(fields.size()), errno_value};
  return Status::kFault;
}

CsvReader::Status CsvReader::Next(std::vector<std::string>& fields) {
  fields.assign(1, std::string());
  std::size_t size = 0;
  bool quoted = false;      // inside a quoted field
  bool was_quoted = false;  // the field was quoted and its closing quote read
  int c = Get();
  if (failed_read_) return Fail(CsvFault::kReadFailed, fields);
  if (c == kEnd) return Status::kEnd;
  record_line_ = line_;
  // A line end: CR LF, LF, and where the syntax is lenient a CR at the end of the text. Any other
  // CR is a fault (strict) or text (lenient, and then `cr_is_text` says so).
  auto line_end = [&](int byte, bool& cr_is_text) {
    cr_is_text = false;
    if (byte == '\n') return true;
    // kEnd may also mean a failed read here, so the caller checks failed_read_ before it uses the
    // answer.
    const int next = Peek();
    if (next == '\n' || (!syntax_.strict && next == kEnd)) {
      Get();
      return true;
    }
    cr_is_text = !syntax_.strict;
    return false;
  };
  for (;; c = Get()) {
    if (failed_read_) return Fail(CsvFault::kReadFailed, fields);
    // Checked before the byte is stored, so the fields cannot grow past the bound.
    if (syntax_.longest_record > 0 && ++size > syntax_.longest_record) {
      return Fail(CsvFault::kRecordTooLong, fields);
    }
    if (quoted) {
      if (c == kEnd) return Fail(CsvFault::kQuoteLeftOpen, fields);
      if (c != '"') {
        if (c == '\n') ++line_;
        fields.back().push_back(static_cast<char>(c));
        continue;
      }
      // The byte after a '"' decides: another '"' is one quote of text, so "a""b" gives a"b;
      // anything else closes the field.
      const int next = Get();
      if (failed_read_) return Fail(CsvFault::kReadFailed, fields);
      if (next == '"') {
        fields.back().push_back('"');
        continue;
      }
      quoted = false;
      c = next;  // the byte after the closing quote, handled below
    }
    // A last record needs no line end: "a," at the end of the text gives two fields, the second
    // empty.
    if (c == kEnd) return Status::kRecord;
    if (c == syntax_.separator) {
      fields.emplace_back();
      was_quoted = false;
      continue;
    }
    if (c == '\r' || c == '\n') {
      bool cr_is_text = false;
      const bool ends = line_end(c, cr_is_text);
      if (failed_read_) return Fail(CsvFault::kReadFailed, fields);
      if (ends) {
        ++line_;
        return Status::kRecord;
      }
      if (!cr_is_text) return Fail(CsvFault::kCrWithoutLf, fields);
      if (was_quoted) return Fail(CsvFault::kTextAfterQuote, fields);
      fields.back().push_back('\r');
      continue;
    }
    if (was_quoted) return Fail(CsvFault::kTextAfterQuote, fields);
    if (c == '"' && fields.back().empty()) {
      quoted = was_quoted = true;
      quote_line_ = line_;
      continue;
    }
    if (c == '"' && syntax_.strict) return Fail(CsvFault::kQuoteInUnquotedField, fields);
    fields.back().push_back(static_cast<char>(c));
  }
}

}  // namespace korval
