// What one result record says about its case, read once for the summary and the CSV: the groups,
// the weights, the outlier class, the stay against the trim points, whether the grouper could
// group it and whether the SPG rules changed its group, and which language its texts are in.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "report/exact_sums.h"
#include "report/result_layout.h"
#include "report/result_reader.h"

namespace korval {

enum class CaseStatus { kGrouped, kNotGroupable, kReassignedBySpg };

// How the final group of a reassigned case is named in its SPG trace.
enum class SpgLabelKind {
  kNone,        // not reassigned, or the layout has no trace
  kLabel,       // the step "label:group" that gave the final group
  kStoredCode,  // the older rule sets store the group alone, without a path
  kUnreadable,  // a path without a step that names the final group (cut at 128 characters)
};

// The language a line's catalogue texts are in, as far as the line tells.
enum class TextLanguage { kUnknown, kGerman, kFrench };

// The label of the trace step that gave `final_drg`: the last "label:code" step whose code is the
// final group, leaving out the grouper's own step "3M", the severity steps and "FINAL-END".
SpgLabelKind SpgLabelOf(std::string_view trace, std::string_view final_drg,
                        std::string_view& label);

// The label as CSV and JSON write it: the label itself, "(stored code)", "(unreadable)", or
// empty for kNone.
std::string_view SpgLabelWord(SpgLabelKind kind, std::string_view label);

// Where a figure stands in its line: the field and its name (a sub-field's name inside a group).
struct FigurePlace {
  int field = 0;
  std::string_view name;
};

struct CaseFigures {
  std::string_view final_drg;
  std::string_view grouper_drg;  // empty when the layout does not give it
  std::string_view cost_weight_version;
  std::string_view program;          // the program and its version that wrote the line ("Korvalen
  std::string_view program_version;  // 6.0/1.11/2011"); empty in the short layouts
  std::string_view grouper_version;
  std::string_view cost_weight_text;  // the group's cost weight as written
  std::string_view mdc;         // major diagnostic category; empty when not given
  std::string_view mdc_text;    // its name in the line's language
  std::string_view group_text;  // the final group's text in the line's language
  TextLanguage language = TextLanguage::kUnknown;

  double cost_weight = 0;
  bool has_effective_weight = false;
  double effective_weight = 0;
  // What the case counts with in the case mix: the effective cost weight, or the cost weight
  // (field 205) when the effective one is empty (a group without trim points).
  double weight = 0;
  std::string_view weight_text;
  FigurePlace weight_place;
  // The weight in millionths, exact (weight_exact) when it lies below kWeightLimit, as every
  // weight the engine writes does.
  WeightSum weight_units = 0;
  bool weight_exact = false;
  int outlier_class = 0;  // 1 to 4; 0 when the record gives none

  bool has_stay = false;
  std::int32_t stay_days = 0;
  bool has_mean_stay = false;
  double mean_stay = 0;
  std::string_view mean_stay_text;
  FigurePlace mean_stay_place;
  bool has_trim_points = false;  // low, high and second high trim point all given
  std::int32_t low_trim = 0;
  std::int32_t high_trim = 0;
  std::int32_t second_high_trim = 0;

  // The ids of the checks the findings file names for the case, joined by " "; empty when it has
  // none or the result file has no findings file.
  std::string_view findings;
  std::int64_t findings_count = 0;  // the findings themselves

  CaseStatus status = CaseStatus::kGrouped;
  SpgLabelKind spg_label_kind = SpgLabelKind::kNone;
  std::string_view spg_label;

  // Full layout: the sub-fields of groups A to D (all empty when the group is empty).
  std::array<std::string_view, kGroupASubCount> group_a{};
  std::array<std::string_view, kGroupBSubCount> group_b{};
  std::array<std::string_view, kGroupCSubCount> group_c{};
  std::array<std::string_view, kGroupDSubCount> group_d{};
};

// Reads the figures of `record` (from `file`, laid out as `layout`) into `figures`; the views
// point into the record. Throws ReportError naming the file, line and field when a number does
// not read or a group does not hold its sub-fields.
void DecodeRecord(const ResultRecord& record, ResultLayout layout, const std::string& file,
                  CaseFigures& figures);

}  // namespace korval
