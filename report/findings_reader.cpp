/*
 * Reads a findings file strictly and offers it in two ways: totalled into an overview, or joined
 * to the cases of its result file as they are walked through. Bytes pass from Get through Record,
 * which splits them into fields, to Next, which checks each field and fills a row; a breach of the
 * format ends the reading with a ReportError that names the place. ReadFindings takes one pass
 * over the rows. FindingsMerge reads the file twice, first to learn which identifiers repeat and
 * then forward only, so its caller must ask for the cases in file order.
 */
#include "report/findings_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

#include "common/errors.h"
#include "report/findings_format.h"
#include "report/korval_report.h"

namespace korval {

namespace {

constexpr std::size_t kReadBuffer = 1 << 16;
// No row the engine writes comes near this; a longer one is no findings row.
constexpr std::size_t kLongestRow = 1 << 20;

constexpr std::string_view kColumns[kFindingsColumns] = {"case_id", "line",     "field", "value",
                                                         "check",   "severity", "note"};

// True when `s` is well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t n = 0;
    std::uint32_t cp = 0;
    // C0 and C1 could begin only overlong forms and F5 upwards only code points past U+10FFFF, so
    // the ranges of lead bytes leave them out.
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
      cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      cp = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      cp = c & 0x07u;
    } else {
      return false;
    }
    // The rest of the text counts the lead byte too, so it must be longer than n: a lone E2 at the
    // end leaves 1 byte where 3 are needed.
    if (s.size() - i <= n) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0u) != 0x80u) return false;
      cp = (cp << 6) | (t & 0x3Fu);
    }
    // Two-byte forms need no check here, as the lead byte has settled it. E0 80 80 decodes to 0
    // and fails as overlong, ED A0 80 decodes to D800 and fails as a surrogate.
    if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += n + 1;
  }
  return true;
}

// True when the space-separated `words` hold `word`.
bool HasWord(std::string_view words, std::string_view word) {
  // A hit may lie inside a longer word, so the search goes on one byte further. For AB in "ABC AB"
  // the hit at 0 is refused because C follows, and the one at 4 counts.
  for (std::size_t at = words.find(word); at != std::string_view::npos;
       at = words.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    if ((at == 0 || words[at - 1] == ' ') && (end == words.size() || words[end] == ' '))
      return true;
  }
  return false;
}

// An empty field is valid and gives 0, the mark of a finding without a line. A written number must
// be digits only and above 0, so "0" is refused.
bool ParseLine(std::string_view s, std::int64_t& line) {
  line = 0;
  if (s.empty()) return true;
  // Eighteen digits always fit in 64 bits, so the loop needs no overflow check.
  if (s.size() > 18) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    line = line * 10 + (c - '0');
  }
  return line > 0;
}

// An id can hold no space, which lets ChecksOf join ids with spaces and HasWord find them again.
bool IsCheckId(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

}  // namespace

// Decided by the line and the check, not by case_id, so a case whose identifier is empty still
// counts as one.
bool IsCaseFinding(const FindingRow& row) {
  return row.line > 0 && row.check != kCheckRecordBeforeMb;
}

// Opened in binary mode so that CR and LF reach Record as written. The header is consumed here,
// which leaves a new reader standing before the first finding. The file is opened from path_, so
// that member has to be declared before file_.
FindingsReader::FindingsReader(std::string path)
    : path_(std::move(path)), file_(std::fopen(path_.c_str(), "rb"), std::fclose) {
  if (file_ == nullptr) {
    throw ReportError(path_,
                      std::string("cannot open the findings file (") + std::strerror(errno) + ")");
  }
  buf_.resize(kReadBuffer);
  std::vector<std::string> header;
  // Names and order must match exactly, and an empty file fails here as well.
  if (!Record(header) || header.size() != kFindingsColumns ||
      !std::equal(header.begin(), header.end(), std::begin(kColumns))) {
    throw ReportError(
        path_, 1, 0, {},
        "the header is not \"" + std::string(kFindingsHeader) + "\"; not a findings file");
  }
}

// Gives the next byte as 0 to 255, or EOF. The unsigned cast keeps a byte FF apart from EOF, and
// ferror keeps a read error from passing as the end of the file.
int FindingsReader::Get() {
  if (pos_ == end_) {
    end_ = std::fread(buf_.data(), 1, buf_.size(), file_.get());
    pos_ = 0;
    if (end_ == 0) {
      if (std::ferror(file_.get())) {
        throw ReportError(path_, "cannot read the findings file (" + SystemReason(errno) + ")");
      }
      return EOF;
    }
  }
  return static_cast<unsigned char>(buf_[pos_++]);
}

// RFC 4180: fields separated by ",", a record ended by CR LF (or LF); a quoted field may hold
// ",", line breaks and '""' for one '"'.
bool FindingsReader::Record(std::vector<std::string>& fields) {
  // A record starts with one empty field, so an empty line yields exactly that, which Next looks
  // for.
  fields.assign(1, std::string());
  // A quoted field can run over several lines; errors name the line on which the row began.
  record_line_ = line_;
  std::size_t size = 0;
  bool quoted = false;  // inside a quoted field
  bool was_quoted = false;
  int c = Get();
  // Only an EOF before the first byte means there are no more rows. One met later ends the last
  // row, so a file without a final line break loses nothing.
  if (c == EOF) return false;
  for (;; c = Get()) {
    if (++size > kLongestRow) {
      throw ReportError(path_, record_line_, 0, {}, "a row longer than 1 MiB; not a findings file");
    }
    if (quoted) {
      if (c == EOF) {
        throw ReportError(path_, record_line_, static_cast<int>(fields.size()), {},
                          "a quote is left open at the end of the file");
      }
      if (c == '"') {
        // One byte of lookahead tells a doubled quote from a closing one: the field "a""b" becomes
        // a"b, while in "a", the byte after the quote is the comma, handled below.
        const int next = Get();
        if (next == '"') {
          fields.back().push_back('"');
          continue;
        }
        quoted = false;
        c = next;  // falls through to the unquoted handling of the byte after the quote
      } else {
        // Line breaks inside a field count too, or the line numbers of later rows would be too
        // low.
        if (c == '\n') ++line_;
        fields.back().push_back(static_cast<char>(c));
        continue;
      }
    }
    if (c == EOF) return true;
    if (c == ',') {
      fields.emplace_back();
      was_quoted = false;
    } else if (c == '\r' || c == '\n') {
      if (c == '\r') {
        const int next = Get();
        if (next != '\n') {
          throw ReportError(path_, record_line_, 0, {}, "a CR without LF ends a row");
        }
      }
      ++line_;
      return true;
    } else if (c == '"') {
      if (!fields.back().empty() || was_quoted) {
        throw ReportError(path_, record_line_, static_cast<int>(fields.size()), {},
                          "a quote inside an unquoted field");
      }
      quoted = was_quoted = true;
    } else {
      // Once a quoted field is closed, only a comma, a line end or the end of the file may follow.
      if (was_quoted) {
        throw ReportError(path_, record_line_, static_cast<int>(fields.size()), {},
                          "text after the closing quote of a field");
      }
      fields.back().push_back(static_cast<char>(c));
    }
  }
}

// False means the end of the file. When a row is refused, the exception may leave `row` partly
// filled.
bool FindingsReader::Next(FindingRow& row) {
  do {
    if (!Record(fields_)) return false;
  } while (fields_.size() == 1 && fields_[0].empty());  // an empty line
  if (fields_.size() != kFindingsColumns) {
    throw ReportError(path_, record_line_, 0, {},
                      std::to_string(fields_.size()) + " fields where a finding holds " +
                          std::to_string(kFindingsColumns) + "; not a findings file");
  }
  for (int i = 0; i < kFindingsColumns; ++i) {
    // Checking after the split is sound, because no byte of a multi-byte character can equal a
    // comma, a quote or a line break, and it lets the error name the column.
    if (!IsUtf8(fields_[static_cast<std::size_t>(i)])) {
      throw ReportError(path_, record_line_, i + 1, kColumns[i], "not UTF-8");
    }
  }
  // The text columns as the input had them: the guard against formulas taken off.
  for (int i : {0, 2, 3, 6}) UnguardFormula(fields_[static_cast<std::size_t>(i)]);
  row.case_id = std::move(fields_[0]);
  if (!ParseLine(fields_[1], row.line)) {
    throw ReportError(path_, record_line_, 2, "line", "'" + fields_[1] + "' is no line number");
  }
  row.field = std::move(fields_[2]);
  row.value = std::move(fields_[3]);
  row.check = std::move(fields_[4]);
  if (!IsCheckId(row.check)) {
    throw ReportError(path_, record_line_, 5, "check", "'" + row.check + "' is no check id");
  }
  row.severity = std::move(fields_[5]);
  if (row.severity != kSeverityError && row.severity != kSeverityWarning) {
    throw ReportError(path_, record_line_, 6, "severity",
                      "'" + row.severity + "' is neither error nor warning");
  }
  row.note = std::move(fields_[6]);
  return true;
}

FindingsOverview ReadFindings(const std::string& path) {
  FindingsOverview s;
  s.file = path;
  FindingsReader reader(path);
  FindingRow row;
  // The map's order, by check and then severity, settles ties in the stable sort below.
  std::map<std::pair<std::string, std::string>, std::int64_t> counts;
  bool in_case = false;  // the row before was about a case
  std::string case_id;   // ... with this identifier
  while (reader.Next(row)) {
    ++(row.severity == kSeverityError ? s.errors : s.warnings);
    ++counts[{row.check, row.severity}];
    if (IsCaseFinding(row)) {
      // The rows of one case stand together; a later case with the same identifier begins with
      // its CASE_ID_TWICE finding.
      if (!in_case || row.case_id != case_id || row.check == kCheckCaseIdTwice) ++s.cases;
      in_case = true;
      case_id = row.case_id;
    } else {
      // A finding outside any case closes the current one, so the next case row counts as a new
      // case even under the same identifier.
      in_case = false;
    }
    // Only the listing is capped; the counts above take in every row.
    if (s.listed.size() < kListedFindings) s.listed.push_back(row);
  }
  for (const auto& [key, n] : counts) s.by_check.push_back({key.first, key.second, n});
  // Errors come first, then the larger counts: one error check with 2 findings stands before
  // warning checks with 90 and 5.
  std::stable_sort(s.by_check.begin(), s.by_check.end(),
                   [](const FindingCount& a, const FindingCount& b) {
                     if ((a.severity == kSeverityError) != (b.severity == kSeverityError))
                       return a.severity == kSeverityError;
                     return a.findings > b.findings;
                   });
  return s;
}

FindingsMerge::FindingsMerge(const std::string& path) : reader_(path) {
  // The identifiers of later cases with an identifier seen before: only those need counting.
  FindingsReader first(path);
  // This pass also checks the whole file, so a malformed row throws here and not halfway through
  // the cases.
  FindingRow row;
  while (first.Next(row))
    if (row.check == kCheckCaseIdTwice) twice_.insert(row.case_id);
}

// Keeps a waiting row as it is, so calling this again loses nothing; ChecksOf clears has_pending_
// once it has used the row.
bool FindingsMerge::NextCaseRow() {
  while (!has_pending_ && !at_end_) {
    if (!reader_.Next(pending_)) {
      at_end_ = true;
    } else if (IsCaseFinding(pending_)) {
      has_pending_ = true;
    }
  }
  return has_pending_;
}

// To be called once for each case of the result file, in its order. A case without findings gets
// an empty view and the waiting row stays for its own case. The view points into checks_ and holds
// only until the next call.
std::string_view FindingsMerge::ChecksOf(std::string_view case_id) {
  checks_.clear();
  rows_ = 0;
  std::int64_t occurrence = 1;
  if (!twice_.empty()) {
    // Suppose an identifier occurs twice and only the second case has findings. The first call
    // counts occurrence 1, meets a CASE_ID_TWICE row and leaves it waiting; the second counts 2
    // and takes it.
    if (auto it = twice_.find(std::string(case_id)); it != twice_.end()) occurrence = ++seen_[*it];
  }
  if (!NextCaseRow() || pending_.case_id != case_id) return {};
  // The first case with an identifier never begins with CASE_ID_TWICE, a later one always does.
  if ((pending_.check == kCheckCaseIdTwice) != (occurrence > 1)) return {};
  // rows_ counts every row, while a repeated check is named once. A CASE_ID_TWICE row ends the
  // loop because it opens the next case, even directly after this one with the same identifier.
  do {
    ++rows_;
    if (!HasWord(checks_, pending_.check)) {
      if (!checks_.empty()) checks_.push_back(' ');
      checks_.append(pending_.check);
    }
    has_pending_ = false;
  } while (NextCaseRow() && pending_.case_id == case_id && pending_.check != kCheckCaseIdTwice);
  return checks_;
}

}  // namespace korval
