/*
 * Reads a findings file row by row, checks each row, and sums the rows up or joins them to the
 * cases of a run. FindingsReader checks the header when it opens the file, then Next turns CSV
 * records into rows and throws ContentError at the first one that does not fit. ReadFindings
 * passes the rows through FindingsTally for the totals. FindingsMerge holds one row ahead and
 * gives it out when ChecksOf is asked for its case, so the cases must be asked for in the order of
 * the file.
 */
#include "csv/findings_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

#include "common/errors.h"
#include "csv/content_error.h"
#include "csv/csv_fields.h"
#include "csv/findings_format.h"
#include "lookup/cp1252.h"

namespace korval {

namespace {

// No row the engine writes comes near this; a longer one is no findings row.
constexpr std::size_t kLongestRow = 1 << 20;
constexpr CsvSyntax kFindingsSyntax{',', true, kLongestRow};

// In the order of kFindingsHeader; the field indexes in Next rest on it.
constexpr std::string_view kColumns[kFindingsColumns] = {"case_id", "line",     "field", "value",
                                                         "check",   "severity", "note"};

// True when the space-separated `words` hold `word`.
bool HasWord(std::string_view words, std::string_view word) {
  // A hit counts only between spaces or the ends of the list: "LINE" is not found in "LINE_LONG",
  // and the search goes on one byte later.
  for (std::size_t at = words.find(word); at != std::string_view::npos;
       at = words.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    if ((at == 0 || words[at - 1] == ' ') && (end == words.size() || words[end] == ' '))
      return true;
  }
  return false;
}

// An empty text is valid and gives 0, for a finding without a line; a written "0" is refused, so 0
// keeps that one meaning.
bool ParseLine(std::string_view s, std::int64_t& line) {
  line = 0;
  if (s.empty()) return true;
  // Eighteen digits stay below 10^18, so the sum cannot overflow 64 bits.
  if (s.size() > 18) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    line = line * 10 + (c - '0');
  }
  return line > 0;
}

// Spaces are refused, which lets ChecksOf join the ids with spaces and HasWord tell them apart.
bool IsCheckId(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

}  // namespace

bool IsCaseFinding(const FindingRow& row) {
  return row.line > 0 && row.check != kCheckRecordBeforeMb;
}

FindingsReader::FindingsReader(std::string path, bool byte_order_mark_allowed)
    : path_(std::move(path)),
      file_(std::fopen(path_.c_str(), "rb"), std::fclose),
      csv_(file_.get(), kFindingsSyntax) {
  // csv_ already holds the null pointer here, so this must throw before the first Record call.
  if (file_ == nullptr) {
    throw ContentError(path_,
                       std::string("cannot open the findings file (") + std::strerror(errno) + ")");
  }
  std::vector<std::string> header;
  const bool read = Record(header);
  if (read && byte_order_mark_allowed && header.front().starts_with(kUtf8ByteOrderMark)) {
    header.front().erase(0, kUtf8ByteOrderMark.size());
  }
  // An empty file has no header record and is refused too. The size is compared before the names,
  // so std::equal never runs past kColumns.
  if (!read || header.size() != kFindingsColumns ||
      !std::equal(header.begin(), header.end(), std::begin(kColumns))) {
    throw ContentError(
        path_, 1, 0, {},
        "the header is not \"" + std::string(kFindingsHeader) + "\"; not a findings file");
  }
}

// The next record of the file; false at its end. Every fault of the CSV throws, named in the
// findings file's terms.
bool FindingsReader::Record(std::vector<std::string>& fields) {
  switch (csv_.Next(fields)) {
    case CsvReader::Status::kRecord:
      return true;
    case CsvReader::Status::kEnd:
      return false;
    case CsvReader::Status::kFault:
      break;
  }
  const CsvFaultPlace& f = csv_.fault();
  switch (f.fault) {
    case CsvFault::kReadFailed:
      throw ContentError(path_,
                         "cannot read the findings file (" + SystemReason(f.errno_value) + ")");
    case CsvFault::kRecordTooLong:
      throw ContentError(path_, f.record_line, 0, {},
                         "a row longer than 1 MiB; not a findings file");
    case CsvFault::kQuoteLeftOpen:
      throw ContentError(path_, f.record_line, f.field, {},
                         "a quote is left open at the end of the file");
    case CsvFault::kCrWithoutLf:
      throw ContentError(path_, f.record_line, 0, {}, "a CR without LF ends a row");
    case CsvFault::kQuoteInUnquotedField:
      throw ContentError(path_, f.record_line, f.field, {}, "a quote inside an unquoted field");
    case CsvFault::kTextAfterQuote:
    case CsvFault::kNone:
      break;
  }
  throw ContentError(path_, f.record_line, f.field, {}, "text after the closing quote of a field");
}

bool FindingsReader::Next(FindingRow& row) {
  // Record refills fields_ from scratch, so the strings moved out at the last call do no harm.
  do {
    if (!Record(fields_)) return false;
  } while (fields_.size() == 1 && fields_[0].empty());  // an empty line
  if (fields_.size() != kFindingsColumns) {
    throw ContentError(path_, csv_.record_line(), 0, {},
                       std::to_string(fields_.size()) + " fields where a finding holds " +
                           std::to_string(kFindingsColumns) + "; not a findings file");
  }
  for (int i = 0; i < kFindingsColumns; ++i) {
    if (!IsUtf8(fields_[static_cast<std::size_t>(i)])) {
      throw ContentError(path_, csv_.record_line(), i + 1, kColumns[i], "not UTF-8");
    }
  }
  // The text columns as the input had them: the guard against formulas taken off.
  for (int i : {0, 2, 3, 6}) UnguardFormula(fields_[static_cast<std::size_t>(i)]);
  // The row is filled while it is being checked, so after a throw it may hold parts of the refused
  // record.
  row.case_id = std::move(fields_[0]);
  if (!ParseLine(fields_[1], row.line)) {
    throw ContentError(path_, csv_.record_line(), 2, "line",
                       "'" + fields_[1] + "' is no line number");
  }
  row.field = std::move(fields_[2]);
  row.value = std::move(fields_[3]);
  row.check = std::move(fields_[4]);
  if (!IsCheckId(row.check)) {
    throw ContentError(path_, csv_.record_line(), 5, "check", "'" + row.check + "' is no check id");
  }
  row.severity = std::move(fields_[5]);
  if (row.severity != kSeverityError && row.severity != kSeverityWarning) {
    throw ContentError(path_, csv_.record_line(), 6, "severity",
                       "'" + row.severity + "' is neither error nor warning");
  }
  row.note = std::move(fields_[6]);
  return true;
}

// Counts a case at the start of each unbroken stretch of rows with the same identifier.
// CASE_ID_TWICE starts a new case even when the identifier stays the same: rows A, A, A with
// CASE_ID_TWICE, B make three cases. A finding outside any case ends the stretch.
void FindingsTally::Add(const FindingRow& row) {
  ++(row.severity == kSeverityError ? errors_ : warnings_);
  if (IsCaseFinding(row)) {
    if (!in_case_ || row.case_id != case_id_ || row.check == kCheckCaseIdTwice) ++cases_;
    in_case_ = true;
    case_id_ = row.case_id;
  } else {
    in_case_ = false;
  }
}

FindingsOverview ReadFindings(const std::string& path) {
  FindingsOverview s;
  s.file = path;
  FindingsReader reader(path);
  FindingRow row;
  std::map<std::pair<std::string, std::string>, std::int64_t> counts;
  FindingsTally tally;
  while (reader.Next(row)) {
    tally.Add(row);
    ++counts[{row.check, row.severity}];
    // Only the listing is capped; the tally and the counts take in the rows beyond it.
    if (s.listed.size() < kListedFindings) s.listed.push_back(row);
  }
  s.cases = tally.cases();
  s.errors = tally.errors();
  s.warnings = tally.warnings();
  for (const auto& [key, n] : counts) s.by_check.push_back({key.first, key.second, n});
  // Errors come before warnings, then the larger count first. The map hands the entries over
  // sorted by check, and the stable sort keeps that order among equal counts.
  std::stable_sort(s.by_check.begin(), s.by_check.end(),
                   [](const FindingCount& a, const FindingCount& b) {
                     if ((a.severity == kSeverityError) != (b.severity == kSeverityError))
                       return a.severity == kSeverityError;
                     return a.findings > b.findings;
                   });
  return s;
}

// The path is opened twice, so it must be readable again from its start: `first` runs through to
// the end while reader_ waits behind the header.
FindingsMerge::FindingsMerge(const std::string& path) : reader_(path) {
  // The identifiers of later cases with an identifier seen before: only those need counting.
  FindingsReader first(path);
  FindingRow row;
  while (first.Next(row))
    if (row.check == kCheckCaseIdTwice) twice_.insert(row.case_id);
}

// Makes sure a case row waits in pending_, passing over findings outside any case. While a row is
// waiting, a further call reads nothing; the row is used up when ChecksOf clears has_pending_.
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

// Gives the distinct checks of the next case, joined by spaces, and leaves the number of its rows
// in rows_. Call it once for every case, those without findings included, or the occurrences are
// miscounted. The result views checks_ and holds until the next call.
std::string_view FindingsMerge::ChecksOf(std::string_view case_id) {
  checks_.clear();
  rows_ = 0;
  std::int64_t occurrence = 1;
  // Counted before any early return, since an occurrence without findings must count too.
  if (!twice_.empty()) {
    if (auto it = twice_.find(std::string(case_id)); it != twice_.end()) occurrence = ++seen_[*it];
  }
  // A waiting row of another case stays pending for a later call.
  if (!NextCaseRow() || pending_.case_id != case_id) return {};
  // The first case with an identifier never begins with CASE_ID_TWICE, a later one always does.
  if ((pending_.check == kCheckCaseIdTwice) != (occurrence > 1)) return {};
  do {
    ++rows_;
    if (!HasWord(checks_, pending_.check)) {
      if (!checks_.empty()) checks_.push_back(' ');
      checks_.append(pending_.check);
    }
    // Using up the row lets NextCaseRow fetch the following one. A CASE_ID_TWICE there belongs to
    // a later case with the same identifier, so it ends this one and stays pending.
    has_pending_ = false;
  } while (NextCaseRow() && pending_.case_id == case_id && pending_.check != kCheckCaseIdTwice);
  return checks_;
}

}  // namespace korval
