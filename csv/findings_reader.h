// Reads the findings files that the engine writes beside a result file and korvalcheck beside a
// SpiGes file (csv/findings_format.h, doc/checks.md): their rows one by one, checked as they are
// read, their counts by check and severity, and the checks of each case in the order of the
// result file, for the report's CSV.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/keyed_hash.h"
#include "csv/csv_reader.h"

namespace korval {

// One finding, its texts in UTF-8.
struct FindingRow {
  std::string case_id;
  std::int64_t line = 0;  // 0: none (a finding about the whole run)
  std::string field;
  std::string value;
  std::string check;
  std::string severity;  // "error" or "warning"
  std::string note;
};

// True for the findings about one case; false for those about the whole run or a record outside
// any case.
bool IsCaseFinding(const FindingRow& row);

// Reads the rows of a findings file. Every failure throws ContentError naming the file, its line
// and the column: a file that cannot be read, a header other than the engine's, a row without
// seven fields, a quote left open, a line number or severity that is not one, text that is not
// UTF-8. With `byte_order_mark_allowed` a byte-order mark before the header is passed over (a
// file saved again by a spreadsheet program).
class FindingsReader {
 public:
  explicit FindingsReader(std::string path, bool byte_order_mark_allowed = false);
  FindingsReader(const FindingsReader&) = delete;
  FindingsReader& operator=(const FindingsReader&) = delete;

  // The next row; false at the end of the file.
  bool Next(FindingRow& row);
  const std::string& path() const { return path_; }

 private:
  // The fields of the next record; false at the end. Throws ContentError.
  bool Record(std::vector<std::string>& fields);

  std::string path_;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
  CsvReader csv_;
  std::vector<std::string> fields_;
};

// Counts findings as the engine counts them: the rows by severity, and the cases with at least
// one finding. The rows of one case stand together; a later case with an identifier seen before
// begins with its CASE_ID_TWICE finding, so it counts apart.
class FindingsTally {
 public:
  void Add(const FindingRow& row);
  std::int64_t cases() const { return cases_; }
  std::int64_t errors() const { return errors_; }
  std::int64_t warnings() const { return warnings_; }

 private:
  std::int64_t cases_ = 0;
  std::int64_t errors_ = 0;
  std::int64_t warnings_ = 0;
  bool in_case_ = false;  // the row before was about a case
  std::string case_id_;   // ... with this identifier
};

struct FindingCount {
  std::string check;
  std::string severity;
  std::int64_t findings = 0;
};

// What a findings file holds, for the summary.
struct FindingsOverview {
  std::string file;
  std::int64_t cases = 0;  // cases with at least one finding
  std::int64_t errors = 0;
  std::int64_t warnings = 0;
  std::vector<FindingCount> by_check;  // errors first, then by findings, most first
  std::vector<FindingRow> listed;      // the first kListedFindings rows
  std::int64_t rows() const { return errors + warnings; }
};

inline constexpr std::size_t kListedFindings = 100;

// Reads the whole findings file once. Throws ContentError.
FindingsOverview ReadFindings(const std::string& path);

// The checks of each case of a result file, taken from its findings file in step with the result
// records (both in input order), so that memory stays small whatever the size of the files. A
// case identifier that comes more than once is told apart by the order of its cases: each later
// case with it begins with a CASE_ID_TWICE finding.
class FindingsMerge {
 public:
  explicit FindingsMerge(const std::string& path);
  // The check ids of the next case of the result file, whose identifier is `case_id` (UTF-8),
  // each once, joined by " "; empty when it has none. Throws ContentError.
  std::string_view ChecksOf(std::string_view case_id);
  // The findings of the case ChecksOf was last asked about.
  std::int64_t RowsOfLast() const { return rows_; }

 private:
  // Makes `pending_` the next finding about a case, if any.
  bool NextCaseRow();

  // Identifiers of more than one case, and how many of their cases were read; keyed by the
  // hash of common/keyed_hash.h, since the identifiers come from the input.
  std::unordered_set<std::string, KeyedTextHash> twice_;
  std::unordered_map<std::string, std::int64_t, KeyedTextHash> seen_;
  FindingsReader reader_;
  FindingRow pending_;
  bool has_pending_ = false;
  bool at_end_ = false;
  std::string checks_;
  std::int64_t rows_ = 0;
};

}  // namespace korval
