// The cases that changed, as CSV: one row per case that changed in anything the comparison counts
// (final group, outlier class, weight, category, SPG trace) or is in one file only, the old and the
// new figures side by side in named columns. Plain or spreadsheet form as the one-file CSV
// (report/csv_output.h).
#pragma once

#include <optional>
#include <string>

#include "common/staged_file.h"
#include "report/compare/comparison.h"
#include "report/csv_output.h"

namespace korval {

class CompareCsv : public ChangeSink {
 public:
  // Writes to a temporary file beside `path`, "-" to standard output; Commit puts it in place.
  // Throws FileError.
  // With `rate`, three last columns hold each case's revenue old and new and its change.
  CompareCsv(const std::string& path, const CsvDialect& dialect,
             std::optional<BaseRate> rate = std::nullopt);
  void Add(std::string_view id, const CompareCase* old_case, const CompareCase* new_case,
           unsigned changes, const ComparePools& pools) override;
  void Commit();

 private:
  void Field(std::string_view cp1252);
  void Pair(const CompareCase* o, const CompareCase* n, const std::string& (*value)(
                                                             const CompareCase&, const ComparePools&),
            const ComparePools& pools);

  StagedFile file_;
  std::string& out_;
  CsvDialect dialect_;
  std::optional<BaseRate> rate_;
  bool first_ = true;
  std::string text_;
};

// A weight in millionths as exact decimal text with at least three decimals ("1.250", "-0.3855").
std::string ExactWeight(WeightSum units);

}  // namespace korval
