// The findings of a run: every value of the input that could not be read or is implausible, as
// rows of X_findings.csv beside the result file X.txt (format in csv/findings_format.h, the
// checks in doc/checks.md). The rows stream to a temporary file from the first finding on and
// reach their name only when the run ends normally: a run without findings, or one that stops,
// leaves no findings file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/staged_file.h"

namespace korval {

enum class Severity {
  kError,    // a value that could not be read, on which the case's group, stay or weight rests
  kWarning,  // a value that is implausible but used as given
};

// Findings counted by their severity.
struct FindingCounts {
  std::int64_t errors = 0;
  std::int64_t warnings = 0;
};

class FindingsFile {
 public:
  // The file to write; empty writes none (the findings are counted all the same).
  void SetPath(std::string path) { path_ = std::move(path); }
  const std::string& path() const { return path_; }

  // Starts the findings of the next case, whose identifier is `case_id`. REQUIRES: `case_id`
  // stays valid until the next BeginCase.
  void BeginCase(std::string_view case_id) {
    case_id_ = case_id;
    case_counted_ = false;
  }
  // A finding about the current case: the value `value` of `field` read from input line `line`.
  // `note` says what is wrong and what the engine did with the value.
  void Add(std::int64_t line, std::string_view field, std::string_view value,
           std::string_view check, Severity severity, std::string_view note);
  // A finding about a record outside any case (no case identifier).
  void AddRecord(std::int64_t line, std::string_view field, std::string_view value,
                 std::string_view check, Severity severity, std::string_view note);
  // A finding about the whole run (no case, no line).
  void AddRunLevel(std::string_view field, std::string_view value, std::string_view check,
                   Severity severity, std::string_view note);

  // Gathers the rows of the findings in `rows` (formatted as in the file, the counts kept here)
  // instead of writing them: a worker's findings of a block of cases, handed to the run's
  // findings in case order with AddGathered. nullptr writes again.
  void GatherInto(std::string* rows) { gather_ = rows; }
  // Adds the gathered rows `rows` of the current case (of records outside any case when not
  // `of_case`), `counts` of them.
  void AddGathered(std::string_view rows, FindingCounts counts, bool of_case = true);

  // Puts the file in place when there is at least one finding. False, with `error` set, when it
  // could not be written (the run's results are not touched by that).
  bool Commit(std::string& error);

  std::int64_t cases() const { return cases_; }
  std::int64_t errors() const { return errors_; }
  std::int64_t warnings() const { return warnings_; }
  std::int64_t rows() const { return errors_ + warnings_; }

 private:
  void Row(std::string_view case_id, std::int64_t line, std::string_view field,
           std::string_view value, std::string_view check, Severity severity,
           std::string_view note);
  // Writes formatted rows to the file, from the header on.
  void Put(std::string_view rows);

  std::string path_;
  std::string* gather_ = nullptr;
  std::optional<StagedFile> file_;
  std::string error_;  // why the file could not be written; it is then no longer written to
  std::string_view case_id_;
  bool case_counted_ = false;
  std::int64_t cases_ = 0;
  std::int64_t errors_ = 0;
  std::int64_t warnings_ = 0;
};

}  // namespace korval
