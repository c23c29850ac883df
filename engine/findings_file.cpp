/*
 * Counts findings and turns them into CSV rows, which go to a caller's string or to a staged file.
 * Single findings pass through one row builder; rows gathered elsewhere arrive formatted and go
 * straight to the file. The first write error is kept, ends the writing and is reported on commit,
 * while counting goes on.
 */
#include "engine/findings_file.h"

#include "common/errors.h"
#include "csv/csv_fields.h"
#include "csv/findings_format.h"

namespace korval {

namespace {

// A text column: a text a spreadsheet would take for a formula guarded (csv/findings_format.h),
// then as a CSV field.
void AppendText(std::string_view text, std::string& out) {
  if (NeedsFormulaGuard(text)) {
    AppendCsvField(GuardFormula(text), out);
  } else {
    AppendCsvField(text, out);
  }
}

}  // namespace

void FindingsFile::Add(std::int64_t line, std::string_view field, std::string_view value,
                       std::string_view check, Severity severity, std::string_view note) {
  // A case with three findings raises cases_ once; BeginCase clears the mark.
  if (!case_counted_) {
    case_counted_ = true;
    ++cases_;
  }
  Row(case_id_, line, field, value, check, severity, note);
}

void FindingsFile::AddRecord(std::int64_t line, std::string_view field, std::string_view value,
                             std::string_view check, Severity severity, std::string_view note) {
  Row({}, line, field, value, check, severity, note);
}

void FindingsFile::AddRunLevel(std::string_view field, std::string_view value,
                               std::string_view check, Severity severity, std::string_view note) {
  Row({}, 0, field, value, check, severity, note);
}

void FindingsFile::Row(std::string_view case_id, std::int64_t line, std::string_view field,
                       std::string_view value, std::string_view check, Severity severity,
                       std::string_view note) {
  // Counted before the early return, so the totals also hold with no path or after a write error.
  ++(severity == Severity::kError ? errors_ : warnings_);
  if (gather_ == nullptr && (path_.empty() || !error_.empty())) return;
  std::string row;
  std::string& out = gather_ != nullptr ? *gather_ : row;
  AppendText(case_id, out);
  out.push_back(',');
  if (line > 0) out.append(std::to_string(line));
  out.push_back(',');
  AppendText(field, out);
  out.push_back(',');
  AppendText(value, out);
  out.push_back(',');
  AppendCsvField(check, out);
  out.push_back(',');
  out.append(severity == Severity::kError ? kSeverityError : kSeverityWarning);
  out.push_back(',');
  AppendText(note, out);
  out.append("\r\n");
  if (gather_ == nullptr) Put(row);
}

void FindingsFile::AddGathered(std::string_view rows, FindingCounts counts, bool of_case) {
  // Without this, a block free of findings would count its case and make Put create a file holding
  // just the header.
  if (counts.errors + counts.warnings == 0) return;
  if (of_case && !case_counted_) {
    case_counted_ = true;
    ++cases_;
  }
  errors_ += counts.errors;
  warnings_ += counts.warnings;
  if (!path_.empty() && error_.empty()) Put(rows);
}

void FindingsFile::Put(std::string_view rows) {
  try {
    // Created on the first rows, inside the try, so a failure to create it is kept like a failed
    // write.
    if (!file_) {
      file_.emplace(path_);
      file_->buffer().append(kFindingsHeader).append("\r\n");
    }
    file_->buffer().append(rows);
    file_->MaybeFlush();
  } catch (const FileError& e) {
    // A non-empty error_ keeps Row and AddGathered from calling Put again, which would start a new
    // file lacking the earlier rows.
    error_ = e.what();
    file_.reset();
  }
}

bool FindingsFile::Commit(std::string& error) {
  // Checked first: after a failed write file_ is empty, and the next test would report success.
  if (!error_.empty()) {
    error = error_;
    return false;
  }
  if (!file_) return true;
  try {
    file_->Commit();
  } catch (const FileError& e) {
    error = e.what();
    file_.reset();
    return false;
  }
  return true;
}

}  // namespace korval
