// One case of a comparison of two result files, kept small: the comparison holds a case only
// while it waits for its partner in the other file, so a case is a handful of numbers, its
// texts (groups, categories, trace labels, versions) stored once in pools and named by index.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "report/case_figures.h"
#include "report/exact_sums.h"
#include "report/result_reader.h"

namespace korval {

// The case id of a record: field 2 of a full result line, field 1 of a short-layout case line.
std::string_view CaseIdOf(const ResultRecord& record);

// Distinct texts, each stored once and named by its index; index 0 is the empty text. A text
// is kept as the file holds it (code page 1252, for matching and the CSV) and in UTF-8 (for the
// text, JSON and HTML reports), and may carry a description in UTF-8 (a group's or a
// category's name), the first one given.
class ValuePool {
 public:
  ValuePool();
  std::uint32_t Index(std::string_view value);
  // As Index, keeping `description` (code page 1252) when the value has none yet.
  std::uint32_t Index(std::string_view value, std::string_view description);
  const std::string& Value(std::uint32_t index) const { return values_[index]; }
  const std::string& Utf8(std::uint32_t index) const { return utf8_values_[index]; }
  const std::string& Description(std::uint32_t index) const { return descriptions_[index]; }
  std::size_t size() const { return values_.size(); }

 private:
  std::unordered_map<std::string, std::uint32_t> index_;
  std::vector<std::string> values_;
  std::vector<std::string> utf8_values_;
  std::vector<std::string> descriptions_;
  std::string key_;  // reused for the look-ups
  // The last value asked for: most values repeat from one case to the next (the versions always).
  std::string last_;
  std::uint32_t last_index_ = 0;
};

// The pools the cases of both files share.
struct ComparePools {
  ValuePool groups;    // final groups and grouper DRGs, with the final group's text
  ValuePool mdcs;      // major diagnostic categories, with their names
  ValuePool labels;    // SPG trace labels as SpgLabelWord writes them
  ValuePool versions;  // cost-weight versions
};

// What the comparison needs of one case.
struct CompareCase {
  std::int64_t line = 0;    // the record's line in its file
  std::int64_t weight = 0;  // the weight it counts with in the case mix, in millionths
  std::uint64_t trace_hash = 0;  // of its SPG trace; 0 when the layout has none
  std::uint32_t final_group = 0;
  std::uint32_t grouper_drg = 0;
  std::uint32_t mdc = 0;
  std::uint32_t label = 0;    // SPG label of a reassigned case
  std::uint32_t version = 0;  // cost-weight version
  std::int32_t stay = -1;     // days; -1 when the record gives none
  std::uint8_t outlier_class = 0;
  CaseStatus status = CaseStatus::kGrouped;
  bool has_trace = false;
};

// The compact form of a decoded record. Throws ReportError (naming `file` and the record's line)
// when its weight is beyond what a result field holds.
CompareCase MakeCompareCase(const ResultRecord& record, const CaseFigures& figures,
                            const std::string& file, ComparePools& pools);

}  // namespace korval
