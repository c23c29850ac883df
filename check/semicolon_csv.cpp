/*
 * Turns a semicolon-separated file into records in two steps: ReadWholeFile brings the bytes into
 * memory under a size cap, and SemicolonCsvReader hands them over one record at a time. The
 * reader's constructor checks the whole text as UTF-8 before a record can be asked for, so a bad
 * byte near the end stops the work at the start. Failures of reading, encoding and quoting all
 * leave as CsvFileError.
 */
#include "check/semicolon_csv.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "common/errors.h"

namespace korval {

namespace {

std::string ErrorText(const std::string& file, std::int64_t line, const std::string& reason) {
  std::string text = file;
  if (line > 0) text.append(", line ").append(std::to_string(line));
  return text.append(": ").append(reason);
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Lenient where the office's files are: a '"' inside an unquoted field and a lone CR are text.
constexpr CsvSyntax kSemicolonSyntax{';', false, 0};

}  // namespace

CsvFileError::CsvFileError(std::string file, std::int64_t line, std::string reason)
    : std::runtime_error(ErrorText(file, line, reason)),
      file_(std::move(file)),
      line_(line),
      reason_(std::move(reason)) {}

std::string ReadWholeFile(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
  if (!file) throw CsvFileError(path, 0, "cannot be opened (" + SystemReason(errno) + ")");
  std::string bytes;
  char block[1 << 16];
  for (;;) {
    const std::size_t n = std::fread(block, 1, sizeof block, file.get());
    bytes.append(block, n);
    // Checked after each block, so an oversized file is given up at most one 64 KiB block past the
    // limit.
    if (static_cast<std::int64_t>(bytes.size()) > kMaxSemicolonCsvBytes) {
      throw CsvFileError(path, 0,
                         "larger than " + std::to_string(kMaxSemicolonCsvBytes >> 20) +
                             " MiB; no rule file or code list is that large");
    }
    // A short read means the end of the file or an error; only the ferror check after the loop
    // tells them apart.
    if (n < sizeof block) break;
  }
  if (std::ferror(file.get())) throw CsvFileError(path, 0, "cannot be read");
  return bytes;
}

std::size_t FirstNonUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int more;
    std::uint32_t cp;
    // 0xC0 and 0xC1 could only begin overlong forms, so the range starts at 0xC2 and two-byte
    // sequences need no check further down.
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      cp = c & 0x07;
    } else {
      return i;
    }
    // The sequence ends at i + more, which must lie inside the text. E2 82 as the whole text has 0
    // + 2 >= 2 and is reported at its lead byte.
    if (i + static_cast<std::size_t>(more) >= s.size()) return i;
    for (int k = 1; k <= more; ++k) {
      const auto d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((d & 0xC0) != 0x80) return i;
      cp = (cp << 6) | (d & 0x3F);
    }
    // E0 80 80 decodes to 0 and is overlong, ED A0 80 gives the surrogate 0xD800, and F4 90 80 80
    // gives 0x110000, above the last code point.
    if ((more == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (more == 3 && (cp < 0x10000 || cp > 0x10FFFF))) {
      return i;
    }
    i += static_cast<std::size_t>(more) + 1;
  }
  return std::string_view::npos;
}

namespace {

std::string_view WithoutByteOrderMark(std::string_view bytes) {
  return bytes.starts_with(kByteOrderMark) ? bytes.substr(kByteOrderMark.size()) : bytes;
}

}  // namespace

SemicolonCsvReader::SemicolonCsvReader(std::string_view bytes, std::string file)
    : file_(std::move(file)), csv_(WithoutByteOrderMark(bytes), kSemicolonSyntax) {
  const std::string_view text = WithoutByteOrderMark(bytes);
  if (const std::size_t bad = FirstNonUtf8(text); bad != std::string_view::npos) {
    std::int64_t line = 1;
    for (std::size_t i = 0; i < bad; ++i) line += text[i] == '\n';
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(text[bad]));
    throw CsvFileError(file_, line, std::string("not UTF-8 text (byte ") + hex + ")");
  }
}

bool SemicolonCsvReader::Next(std::vector<std::string>& fields) {
  switch (csv_.Next(fields)) {
    case CsvReader::Status::kRecord:
      return true;
    case CsvReader::Status::kEnd:
      fields.clear();
      return false;
    case CsvReader::Status::kFault:
      break;
  }
  const CsvFaultPlace& f = csv_.fault();
  // An unclosed quote runs on over later lines, so the error names the quote's line and not the
  // place where reading stopped.
  if (f.fault == CsvFault::kQuoteLeftOpen) {
    throw CsvFileError(file_, f.quote_line, "a quoted field is not closed");
  }
  throw CsvFileError(file_, f.line, "text after the closing quote of a field");
}

}  // namespace korval
