/*
 * Turns the lines of a result file into records and refuses a file whose field counts do not fit.
 * The first non-empty line fixes the layout for the rest of the file. After that, Next hands a
 * full line to SplitFullLine, while short lines go through NextShort, which looks one line ahead
 * and parks that line when it is not the "ordi" line. Short lines are copied into members first,
 * because the record's views must outlast that look ahead.
 */
#include "report/result_reader.h"

#include <cerrno>

#include "common/errors.h"
#include "common/platform.h"
#include "common/byte_scan.h"
#include "report/korval_report.h"
#include "report/result_layout.h"

namespace korval {

namespace {

// The fields a split keeps at most: one more than a full line has tells a line with too many.
constexpr int kKeptFields = kFullFieldCount + 1;

}  // namespace

// "a|b" and "a|b|" both give 2 fields, "a||" gives 2 with the second empty, and an empty line
// gives 0.
int SplitResultFields(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  const char* const begin = line.data();
  std::size_t start = 0;
  int count = 0;
  ForEachByte(line, '|', [&](std::size_t bar) {
    // Counting goes on after storing stops, so a refusal can name the true number of fields while
    // memory stays bounded.
    if (++count <= kKeptFields) fields.emplace_back(begin + start, bar - start);
    start = bar + 1;
  });
  if (start < line.size() && ++count <= kKeptFields) {
    fields.emplace_back(begin + start, line.size() - start);
  }
  return count;
}

int SplitFullLine(std::string_view line, ResultRecord& record) {
  record.layout = ResultLayout::kFull;
  record.fields.clear();
  record.case_fields = {};
  // An empty line has to leave here, since line.back() below needs at least one character.
  if (line.empty()) return 0;
  constexpr int kCaseBars = kCaseFieldCount;  // the "|" after field 196 ends the case's fields
  const char* const p = line.data();
  int bars = 0;
  std::size_t i = 0;
  // Whole words are only counted until the word that holds the last bar of the case's fields.
  if constexpr (kWordScan) {
    for (; i + 8 <= line.size(); i += 8) {
      int in_word = CountBytes(MatchBits(LoadWord(p + i), '|'));
      // Stops before the word that reaches bar 196, as its exact position is needed. With 190 bars
      // counted and 6 in this word, the byte scan resumes at the start of this word with bars
      // still 190.
      if (bars + in_word >= kCaseBars) break;
      bars += in_word;
    }
  }
  std::size_t start = 0;
  ForEachByte(line.substr(i), '|', [&](std::size_t at) {
    const std::size_t bar = i + at;
    ++bars;
    // Bar 196 itself stays out of case_fields; `start` then moves past it, to the first byte of
    // field 197.
    if (bars == kCaseBars) {
      record.case_fields = line.substr(0, bar);
    } else if (bars > kCaseBars && bars <= kKeptFields) {
      record.fields.emplace_back(p + start, bar - start);
    }
    start = bar + 1;
  });
  const bool open_end = line.back() != '|';  // a last field without its "|"
  // With 216 bars and text after the last one, that text is field 217. Below 196 bars the tail
  // belongs to the case's own fields and is not stored.
  if (open_end && bars >= kCaseBars && bars < kKeptFields) {
    record.fields.emplace_back(p + start, line.size() - start);
  }
  return bars + (open_end ? 1 : 0);
}

ResultReader::ResultReader(std::string path) : path_(std::move(path)) {
  if (!in_.Open(path_)) {
    throw ReportError(path_, "Can not open the result file (" + SystemReason(errno) + ")");
  }
  file_size_ = FileSizeOf(path_);
}

bool ResultReader::ReadNonEmpty(std::string_view& line) {
  try {
    while (!in_.AtEnd()) {
      bool cut = false;
      line = in_.ReadLine(kLongestResultLine, cut);
      ++line_no_;
      bytes_read_ += static_cast<std::int64_t>(line.size()) + 2;
      if (cut) LongLineError(line);
      if (!line.empty()) return true;
    }
  } catch (const FileError& e) {
    throw ReportError(path_, e.what());
  }
  return false;
}

// Gives 3 for case lines of 16 fields and 4 for those of 17 or 22; it means something only once
// case_fields_ is set.
int ResultReader::VariantFieldCount() const {
  return case_fields_ == kShortDefaultFieldCount ? kVariantFieldCount : kVariantGrouperFieldCount;
}

void ResultReader::FieldCountError(std::int64_t line, int count) const {
  FieldCountError(line, std::to_string(count) + (count == 1 ? " field" : " fields"));
}

void ResultReader::LongLineError(std::string_view kept) const {
  // Its fields so far tell a line of too many of them as such, as a shorter one is told.
  std::int64_t bars = 0;
  ForEachByte(kept, '|', [&bars](std::size_t) { ++bars; });
  // 217 bars already end 217 fields, and the line goes on past the cut, so it must hold at least
  // one more.
  if (bars >= kFullFieldCount) {
    FieldCountError(line_no_, "more than " + std::to_string(kFullFieldCount) + " fields");
  }
  throw ReportError(path_, line_no_, 0, {},
                    "a line longer than " + std::to_string(kLongestResultLine >> 20) +
                        " MiB, where a result line holds a few kB; not a result file");
}

void ResultReader::FieldCountError(std::int64_t line, const std::string& fields) const {
  std::string reason = fields;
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
  record.line = line_no_;
  record.variant = false;
  record.has_ordi_line = false;
  record.ordi_grouper_drg = {};
  if (!started_) {
    // This split only finds the layout; the line is split again below or in NextShort. A variant
    // line can not open a file, since its 3 or 4 fields match no layout here.
    int count = SplitResultFields(line, record.fields);
    started_ = true;
    if (count == kShortDefaultFieldCount || count == kShortGrouperFieldCount ||
        count == kShortProfileFieldCount) {
      layout_ = ResultLayout::kShort;
      case_fields_ = count;
      // Parked as if it had been read ahead, so that the first case line takes the same path as
      // the later ones, with its own line number.
      pending_text_.assign(line);
      pending_line_ = line_no_;
      has_pending_ = true;
      return NextShort(record);
    }
    started_ = false;  // the message names the layouts a first line may have
    if (count != kFullFieldCount) FieldCountError(line_no_, count);
    started_ = true;
    layout_ = ResultLayout::kFull;
    case_fields_ = kFullFieldCount;
  }
  int count = SplitFullLine(line, record);
  if (count != kFullFieldCount) FieldCountError(line_no_, count);
  return true;
}

bool ResultReader::NextShort(ResultRecord& record) {
  // The record's own line: the one read ahead by the last call, else the next.
  std::int64_t line_no = 0;
  if (has_pending_) {
    // Swapping avoids a copy and lets both strings keep their capacity for the next lines.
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
  record.layout = ResultLayout::kShort;
  record.case_fields = {};
  record.line = line_no;
  record.has_ordi_line = false;
  record.ordi_grouper_drg = {};
  // Tested before the case count. In a file of 16-field cases, a line of 4 fields or a lone field
  // that does not directly follow a case line fits neither test and is refused.
  if (count == VariantFieldCount()) {
    record.variant = true;
    return true;
  }
  if (count != case_fields_) FieldCountError(line_no, count);
  record.variant = false;
  if (case_fields_ != kShortDefaultFieldCount) return true;

  // A 16-field case line may be followed by the "ordi" line holding the grouper's DRG.
  std::string_view next;
  // The file may end right after a case line: that record is still complete, and the next call
  // reports the end.
  if (!ReadNonEmpty(next)) return true;
  if (SplitResultFields(next, probe_) == kOrdiGrouperLineFieldCount) {
    ordi_text_.assign(probe_[0]);
    record.ordi_grouper_drg = ordi_text_;
    record.has_ordi_line = true;
  } else {
    pending_text_.assign(next);
    // Kept apart because line_no_ has moved on by the time the parked line becomes a record and
    // may be named in an error.
    pending_line_ = line_no_;
    has_pending_ = true;
  }
  return true;
}

}  // namespace korval
