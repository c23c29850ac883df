#include "report/result_reader.h"


#include "common/errors.h"
#include "common/platform.h"
#include "report/byte_scan.h"
#include "report/korval_report.h"
#include "report/result_layout.h"

namespace korval {

int SplitResultFields(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  const char* const begin = line.data();
  std::size_t start = 0;
  ForEachByte(line, '|', [&](std::size_t bar) {
    fields.emplace_back(begin + start, bar - start);
    start = bar + 1;
  });
  if (start < line.size()) fields.emplace_back(begin + start, line.size() - start);
  return static_cast<int>(fields.size());
}

ResultReader::ResultReader(std::string path) : path_(std::move(path)) {
  if (!in_.Open(path_)) throw ReportError(path_, "Can not open the result file");
  file_size_ = FileSizeOf(path_);
}

bool ResultReader::ReadNonEmpty(std::string_view& line) {
  try {
    while (!in_.AtEnd()) {
      line = in_.ReadLine();
      ++line_no_;
      bytes_read_ += static_cast<std::int64_t>(line.size()) + 2;
      if (!line.empty()) return true;
    }
  } catch (const FileError& e) {
    throw ReportError(path_, e.what());
  }
  return false;
}

int ResultReader::VariantFieldCount() const {
  return case_fields_ == kShortDefaultFieldCount ? kVariantFieldCount : kVariantGrouperFieldCount;
}

void ResultReader::FieldCountError(std::int64_t line, int count) const {
  std::string reason = std::to_string(count) + (count == 1 ? " field" : " fields");
  if (!started_) {
    reason += " where a result line holds " + std::to_string(kFullFieldCount) +
              " (full layout) or " + std::to_string(kShortDefaultFieldCount) + ", " +
              std::to_string(kShortGrouperFieldCount) + " or " +
              std::to_string(kShortProfileFieldCount) + " (short layouts)";
  } else if (layout_ == ResultLayout::kFull) {
    reason += " where a full result line holds " + std::to_string(kFullFieldCount);
  } else {
    reason += " where the lines of this short-layout file hold " + std::to_string(case_fields_) +
              " (a case) or " + std::to_string(VariantFieldCount()) + " (a variant)";
    if (case_fields_ == kShortDefaultFieldCount) reason += ", or 1 right after a case line";
  }
  reason += "; not a result file";
  throw ReportError(path_, line, 0, {}, reason);
}

bool ResultReader::Next(ResultRecord& record) {
  if (started_ && layout_ == ResultLayout::kShort) return NextShort(record);
  std::string_view line;
  if (!ReadNonEmpty(line)) return false;
  int count = SplitResultFields(line, record.fields);
  record.line = line_no_;
  record.variant = false;
  record.has_ordi_line = false;
  record.ordi_grouper_drg = {};
  if (!started_) {
    if (count == kFullFieldCount) {
      layout_ = ResultLayout::kFull;
    } else if (count == kShortDefaultFieldCount || count == kShortGrouperFieldCount ||
               count == kShortProfileFieldCount) {
      layout_ = ResultLayout::kShort;
      case_fields_ = count;
      started_ = true;
      pending_text_.assign(line);
      pending_line_ = line_no_;
      has_pending_ = true;
      return NextShort(record);
    } else {
      FieldCountError(line_no_, count);
    }
    case_fields_ = count;
    started_ = true;
  } else if (count != kFullFieldCount) {
    FieldCountError(line_no_, count);
  }
  return true;
}

bool ResultReader::NextShort(ResultRecord& record) {
  // The record's own line: the one read ahead by the last call, else the next.
  std::int64_t line_no = 0;
  if (has_pending_) {
    case_text_.swap(pending_text_);
    line_no = pending_line_;
    has_pending_ = false;
  } else {
    std::string_view line;
    if (!ReadNonEmpty(line)) return false;
    case_text_.assign(line);
    line_no = line_no_;
  }
  int count = SplitResultFields(case_text_, record.fields);
  record.line = line_no;
  record.has_ordi_line = false;
  record.ordi_grouper_drg = {};
  if (count == VariantFieldCount()) {
    record.variant = true;
    return true;
  }
  if (count != case_fields_) FieldCountError(line_no, count);
  record.variant = false;
  if (case_fields_ != kShortDefaultFieldCount) return true;

  // A 16-field case line may be followed by the "ordi" line holding the grouper's DRG.
  std::string_view next;
  if (!ReadNonEmpty(next)) return true;
  if (SplitResultFields(next, probe_) == kOrdiGrouperLineFieldCount) {
    ordi_text_.assign(probe_[0]);
    record.ordi_grouper_drg = ordi_text_;
    record.has_ordi_line = true;
  } else {
    pending_text_.assign(next);
    pending_line_ = line_no_;
    has_pending_ = true;
  }
  return true;
}

}  // namespace korval
