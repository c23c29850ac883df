// The comparison of two result files of the same cases, typically grouped under two catalogue
// or grouper versions, or a month apart: which cases are in both, what their groups, outlier
// classes, weights, categories and SPG paths did, and how the case mix moved. Computed in one
// side-by-side pass over both files (report/compare/compare_match.h) and shared by the text, JSON, CSV
// and HTML forms. It keeps aggregates, and a case only while it waits for its partner.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "report/compare/compare_case.h"
#include "report/summary.h"

namespace korval {

// A move of matched cases from one value to another (final group, category, SPG label).
struct CompareTransition {
  std::uint32_t from = 0;  // index in the pool of the value
  std::uint32_t to = 0;
  std::int64_t cases = 0;
  WeightSum case_mix_old = 0;  // millionths
  WeightSum case_mix_new = 0;
  WeightSum Change() const { return case_mix_new - case_mix_old; }
};

// The case-mix change new - old in millionths, split into parts that add up to it exactly.
struct CaseMixChange {
  WeightSum group_change = 0;   // matched cases whose final group changed
  WeightSum within_group = 0;   // matched cases in the same group: outlier class or weight
  WeightSum outlier_class = 0;  //   of which cases whose outlier class changed
  WeightSum weight_only = 0;    //   of which cases in the same class whose weight changed
  std::int64_t outlier_class_cases = 0;  // cases of the two "of which" parts
  std::int64_t weight_only_cases = 0;    //   (the second: only those whose weight differs)
  WeightSum only_old = 0;       // minus the weights of the cases only in the old file
  WeightSum only_new = 0;       // the weights of the cases only in the new file
  WeightSum Unmatched() const { return only_new - only_old; }
  WeightSum Total() const { return group_change + within_group + Unmatched(); }
};

// The revenue change at a base rate, in centimes, split as the case-mix change is. Each file's
// revenue is rounded to the centime, the change is new minus old as shown, and the parts are
// rounded so that they add up to it (and the two parts of the same group to theirs): old plus the
// parts is new, to the centime.
struct RevenueChange {
  std::int64_t old_revenue = 0;
  std::int64_t new_revenue = 0;
  std::int64_t total = 0;
  std::int64_t group_change = 0;
  std::int64_t within_group = 0;
  std::int64_t outlier_class = 0;
  std::int64_t weight_only = 0;
  std::int64_t only_old = 0;  // the revenue of the old-only cases, taken away (0 or negative)
  std::int64_t only_new = 0;
  std::int64_t Unmatched() const { return only_new + only_old; }
};

// The revenue change of a case (or a set of cases) whose weight went from `old_units` to
// `new_units`: new minus old, each rounded to the centime.
std::int64_t RevenueChangeOf(WeightSum old_units, WeightSum new_units, const BaseRate& rate);

inline constexpr int kCompareClasses = kOutlierClasses;  // [0] no class, [1] to [4]

struct Comparison {
  // Each file as the one-file report reads it: cases, case mix, CMI, versions, language.
  Summary old_file;
  Summary new_file;
  // The exact case mix of each side, in millionths.
  WeightSum case_mix_old = 0;
  WeightSum case_mix_new = 0;

  std::int64_t matched = 0;
  std::int64_t only_old = 0;
  std::int64_t only_new = 0;
  std::int64_t final_group_changed = 0;    // matched cases whose final group differs
  std::int64_t outlier_class_changed = 0;  // matched cases whose outlier class differs
  std::int64_t weight_changed = 0;         // matched cases whose weight differs
  std::int64_t mdc_changed = 0;            // matched cases whose category differs
  std::int64_t trace_compared = 0;         // matched cases with an SPG trace on both sides
  std::int64_t trace_changed = 0;          // of these, cases whose trace differs
  std::int64_t trace_changed_same_group = 0;
  std::int64_t changed_cases = 0;          // cases with any change (the rows of the CSV)
  std::int64_t most_waiting = 0;           // cases held at once while the orders differed
  CaseMixChange change;

  // [old class][new class] of the matched cases.
  std::array<std::array<std::int64_t, kCompareClasses>, kCompareClasses> outliers{};
  // Final group old -> new, by the size of the case-mix change, largest first.
  std::vector<CompareTransition> group_transitions;
  // Category old -> new, by cases.
  std::vector<CompareTransition> mdc_transitions;
  // SPG label old -> new of the cases whose trace changed, by cases.
  std::vector<CompareTransition> label_transitions;

  ComparePools pools;
  char language = 'D';  // of most cases of both files

  // The revenue change at `rate`, split (see RevenueChange).
  RevenueChange RevenueAt(const BaseRate& rate) const;
};

// What changed in a matched pair, as bits (the CSV's Changes column).
enum ChangeKind : unsigned {
  kChangedGroup = 1u << 0,
  kChangedOutlierClass = 1u << 1,
  kChangedWeight = 1u << 2,
  kChangedMdc = 1u << 3,
  kChangedTrace = 1u << 4,
};
unsigned ChangesOf(const CompareCase& old_case, const CompareCase& new_case);

// Receives every case that changed in anything that counts (the CSV writer): a pair, or a case of
// one side only (the other pointer null).
class ChangeSink {
 public:
  virtual ~ChangeSink() = default;
  virtual void Add(std::string_view id, const CompareCase* old_case, const CompareCase* new_case,
                   unsigned changes, const ComparePools& pools) = 0;
};

// Reads both files once, side by side, and compares them; changed cases go to `sink` when it is
// not null. Shows a progress line on standard error when `progress` is true and it is a
// terminal. Throws ReportError, also when the files have different layouts (one reason naming
// both files and their layouts).
Comparison CompareResultFiles(const std::string& old_path, const std::string& new_path,
                              ChangeSink* sink, bool progress);

}  // namespace korval
