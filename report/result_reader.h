// Reads a result file record by record, streaming: the layout is decided by the first line (217
// fields: full; 16, 17 or 22: short), and every later line must fit it. Empty lines are skipped
// (MEDSTATFAC writes one after its case line). No line is held whole beyond kLongestResultLine,
// and no more of its fields are kept than a result line has, so that a file that is no result
// file (one line of a gigabyte, a million fields) is refused with little memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_file.h"
#include "report/result_layout.h"

namespace korval {

enum class ResultLayout { kFull, kShort };

// One record: a full result line, or in the short layouts a case line (with the "ordi" grouper
// line that follows it) or a variant line.
struct ResultRecord {
  ResultLayout layout = ResultLayout::kFull;
  bool variant = false;
  std::int64_t line = 0;  // line number of the record's (first) line, from 1
  // Full layout: the case's own fields 1 to 196 as they stand in the line, "|" between them and
  // none after the last (the report passes them on without looking inside), and in `fields` the
  // result fields from 197 on. Short layouts: `case_fields` is empty and `fields` holds every
  // field. Views stay valid until the next call of Next.
  std::string_view case_fields;
  std::vector<std::string_view> fields;
  // Field `number` as the documentation numbers it (full layout: 197 to 217), empty when the line
  // holds no such field.
  std::string_view Field(int number) const {
    int first = layout == ResultLayout::kFull ? kFirstResultField : 1;
    std::size_t i = static_cast<std::size_t>(number - first);
    return number >= first && i < fields.size() ? fields[i] : std::string_view();
  }
  // "ordi": the grouper's DRG from the line after the case line; has_ordi_line tells it is there.
  std::string_view ordi_grouper_drg;
  bool has_ordi_line = false;
};

class ResultReader {
 public:
  // Opens `path`; throws ReportError when it cannot be opened.
  explicit ResultReader(std::string path);

  // Reads the next record into `record`; false at the end of the file. Throws ReportError naming
  // the file and line when a line has a field count that does not fit the layout, or is longer
  // than kLongestResultLine.
  bool Next(ResultRecord& record);

  // Valid after the first record: the layout and the field count of its (case) lines.
  ResultLayout layout() const { return layout_; }
  int case_field_count() const { return case_fields_; }
  const std::string& path() const { return path_; }
  // Bytes read so far and the size of the file, for a progress line.
  std::int64_t bytes_read() const { return bytes_read_; }
  std::int64_t file_size() const { return file_size_; }

 private:
  // Next non-empty line, or false at the end; counts lines and bytes.
  bool ReadNonEmpty(std::string_view& line);
  // The fields the short layout's case lines and variant lines hold.
  int VariantFieldCount() const;
  [[noreturn]] void FieldCountError(std::int64_t line, int count) const;
  // The same refusal, the count told in `fields` ("216 fields", "more than 217 fields").
  [[noreturn]] void FieldCountError(std::int64_t line, const std::string& fields) const;
  // Refuses the line `line_no_` that was cut at kLongestResultLine bytes, `kept`.
  [[noreturn]] void LongLineError(std::string_view kept) const;
  bool NextShort(ResultRecord& record);

  std::string path_;
  LineReader in_;
  std::int64_t line_no_ = 0;
  std::int64_t bytes_read_ = 0;
  std::int64_t file_size_ = 0;
  bool started_ = false;
  ResultLayout layout_ = ResultLayout::kFull;
  int case_fields_ = 0;
  // Short layouts: the lines are kept, since a case line needs a look at the line after it.
  std::string case_text_;
  std::string ordi_text_;
  std::string pending_text_;
  std::int64_t pending_line_ = 0;
  bool has_pending_ = false;
  std::vector<std::string_view> probe_;
};

// No line the engine writes comes near this length (its fields' capacities add up to about 7 kB);
// a longer line is no result line.
inline constexpr std::size_t kLongestResultLine = std::size_t{1} << 20;

// Splits `line` at "|" into `fields`; the "|" after the last field ends it and adds no empty
// field. Returns the field count; `fields` keeps no more than the 217 fields of a full line and
// one more.
int SplitResultFields(std::string_view line, std::vector<std::string_view>& fields);
// Splits a line of the full layout into record.case_fields and record.fields (the case's own
// fields are only counted: a batch has hundreds of them per line, and the report needs none
// apart). Returns the field count; the record is complete only when it is 217, and
// record.fields keeps no more than the result fields of such a line and one more.
int SplitFullLine(std::string_view line, ResultRecord& record);

}  // namespace korval
