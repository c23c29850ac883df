// The summary of a result file: totals, outlier classes, stays, SPG reassignments, per-group and
// per-category figures and two distributions. Computed here, in one pass over the file, and
// shared by the text, JSON and HTML reports and by the totals the window program shows. It holds
// aggregates only (per group, per category, per trace label), never the cases themselves. Every
// text in it is UTF-8: the file's texts, codes, versions and labels converted from code page 1252,
// the file's name kept when it is UTF-8 already and converted as code page 1252 when not.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "report/case_figures.h"
#include "csv/findings_reader.h"
#include "report/result_reader.h"

namespace korval {

// Texts as the file gives them, converted to UTF-8, kept per language: [0] German, [1] French,
// [2] lines whose language the file does not tell.
using Texts = std::array<std::string, 3>;
// The text in `language` ('D' or 'F'), else one of the others.
const std::string& TextIn(const Texts& texts, char language);

inline constexpr int kOutlierClasses = 5;  // [0] no class, [1] to [4] the outlier flags
using OutlierCounts = std::array<std::int64_t, kOutlierClasses>;

// Sums kept for a set of cases (the file, a group, a category).
struct CaseSums {
  std::int64_t cases = 0;
  double case_mix = 0;
  OutlierCounts outliers{};
  std::int64_t not_groupable = 0;
  std::int64_t reassigned = 0;
  std::int64_t stay_cases = 0;  // cases with a stay and their group's mean stay
  double stay_days = 0;
  double group_mean_stay = 0;
  // The case mix exactly, in millionths (the weights beyond kWeightLimit left out: see
  // Summary::weight_beyond), from which the revenue at a base rate is reckoned.
  WeightSum weight_units = 0;
  bool weights_exact = true;  // no weight was left out of weight_units
  // The care days: the stays in days of the cases that have one, summed; those cases, and the
  // weights they count with (the day-mix index is their case mix per care day).
  std::int64_t care_days = 0;
  std::int64_t care_cases = 0;
  double care_case_mix = 0;

  double CaseMixIndex() const { return cases > 0 ? case_mix / cases : 0; }
  bool HasDayMixIndex() const { return care_days > 0; }
  double DayMixIndex() const { return care_days > 0 ? care_case_mix / care_days : 0; }
  double MeanStay() const { return stay_cases > 0 ? stay_days / stay_cases : 0; }
  double GroupMeanStay() const { return stay_cases > 0 ? group_mean_stay / stay_cases : 0; }
};

struct GroupFigures {
  std::string group;
  std::string mdc;
  std::string version;      // the cost-weight version and the group's cost weight as the first
  std::string cost_weight;  // case of the group gives them

  Texts text;
  CaseSums sums;
};

struct MdcFigures {
  std::string mdc;  // "" for cases whose line gives no category
  Texts text;
  CaseSums sums;
};

struct LabelCount {
  SpgLabelKind kind = SpgLabelKind::kLabel;
  std::string label;  // for kLabel
  std::int64_t cases = 0;
};

struct Transition {
  std::string grouper_drg;
  std::string final_drg;
  std::int64_t cases = 0;
};

// A distribution: bin i holds the cases from edges[i] up to edges[i + 1] (the last bin is open).
struct Histogram {
  std::vector<double> edges;
  std::vector<std::int64_t> counts;
};

// The bins of the stay against the group's trim points: five stretches - below the low trim
// point, from it to the mean stay, up to the high trim point, up to the second high trim point,
// beyond it (by up to one more such distance) - of kTrimBinsPerStretch bins each.
inline constexpr int kTrimStretches = 5;
inline constexpr int kTrimBinsPerStretch = 4;
inline constexpr int kStayDayBins = 32;
// The bin of `stay` against the trim points, or -1 when they are not in order (low < mean < high
// < second high, low > 0).
int TrimBin(std::int32_t stay, std::int32_t low, double mean, std::int32_t high,
            std::int32_t high2);

struct Summary {
  std::string file;
  ResultLayout layout = ResultLayout::kFull;
  int case_fields = 0;            // 217, or the short layout's 16, 17 or 22
  char file_language = 'D';       // the language of the file's texts (see FileLanguage)
  std::int64_t german_lines = 0;  // lines whose texts are German, French
  std::int64_t french_lines = 0;

  CaseSums total;
  std::int64_t variants = 0;  // short layouts: variant lines, not counted as cases
  std::int64_t without_effective_weight = 0;
  std::int64_t grouper_drg_given = 0;  // cases whose record gives the grouper's DRG
  std::int64_t category_given = 0;     // cases whose record gives the category (group B)
  std::int64_t trace_given = 0;        // cases whose record holds an SPG trace (group D)

  std::vector<std::pair<std::string, std::int64_t>> cost_weight_versions;
  // The program and version that wrote the lines ("Korvalen 6.0/1.11/2011"; none in the short
  // layouts) and the grouper versions, with their cases.
  std::vector<std::pair<std::string, std::int64_t>> program_versions;
  std::vector<std::pair<std::string, std::int64_t>> grouper_versions;
  std::vector<GroupFigures> groups;     // every final group, in group order
  std::vector<MdcFigures> mdcs;         // categories in catalogue order: PRE, 01 ... 25, others
  std::vector<LabelCount> spg_labels;   // reassigned cases by trace label, most first
  std::vector<Transition> transitions;  // grouper DRG -> final group, most first
  Histogram weights;                    // weights the cases count with
  std::vector<std::int64_t> trim_bins;  // kTrimStretches * kTrimBinsPerStretch
  std::int64_t trim_cases = 0;          // cases placed in trim_bins
  std::int64_t trim_skipped = 0;        // cases without a stay or trim points in order
  // Sums over the cases in trim_bins of their groups' low trim point, mean stay, high and second
  // high trim point, in days: the day scale of the stretches.
  std::array<double, 4> trim_point_sums{};
  // Cases by stay in days: one bin per day from 0 to kStayDayBins - 2, the last for longer stays.
  std::vector<std::int64_t> stay_days;

  // Per outlier class ([0] no class): the case mix and its exact sum in millionths.
  std::array<double, kOutlierClasses> outlier_case_mix{};
  std::array<WeightSum, kOutlierClasses> outlier_units{};

  // The first case whose weight lies beyond what the exact sums hold (no result file of the
  // engine has one): its line, field and text. No revenue can be reckoned for such a file.
  struct WeightBeyond {
    std::int64_t line = 0;
    FigurePlace place;
    std::string text;
  };
  std::optional<WeightBeyond> weight_beyond;

  // The findings file beside the result file, when there is one.
  std::optional<FindingsOverview> findings;

  // The first `n` groups by cases (ties: by case mix, then group), and by case mix.
  std::vector<const GroupFigures*> TopByCases(std::size_t n) const;
  std::vector<const GroupFigures*> TopByCaseMix(std::size_t n) const;
};

// Receives every record of the pass with its figures (the CSV writer).
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // Called once before the first record, when the layout is known.
  virtual void Begin(ResultLayout layout, int case_fields) = 0;
  virtual void Add(const ResultRecord& record, const CaseFigures& figures) = 0;
};

// Which sum a case took beyond the range of numbers, if any.
enum class SumOverflow { kNone, kWeight, kMeanStay };

// Adds cases to a summary one by one.
class SummaryBuilder {
 public:
  explicit SummaryBuilder(std::string file);
  void SetLayout(ResultLayout layout, int case_fields);
  // Adds the case read at `line`. Returns the sum that the case's figures took beyond the range
  // of numbers (two weights of 1e308); the summary is then spent.
  SumOverflow Add(const CaseFigures& figures, std::int64_t line);
  void AddVariant() { ++summary_.variants; }
  // Sorts and completes the summary; the builder is spent.
  Summary Finish();

 private:
  Summary summary_;
  std::unordered_map<std::string, GroupFigures> groups_;
  std::unordered_map<std::string, MdcFigures> mdcs_;
  std::unordered_map<std::string, std::int64_t> versions_;
  std::unordered_map<std::string, std::int64_t> programs_;
  std::unordered_map<std::string, std::int64_t> groupers_;
  // The counter of the last version, program and grouper version seen: a file rarely changes
  // them from one case to the next, and these spare the look-ups.
  struct LastCount {
    std::string key;
    std::int64_t* count = nullptr;
  };
  void Count(std::unordered_map<std::string, std::int64_t>& map, LastCount& last,
             std::string_view first, std::string_view second = {});
  LastCount last_version_;
  LastCount last_program_;
  LastCount last_grouper_;
  std::string key_;
  std::unordered_map<std::string, std::int64_t> labels_;
  std::int64_t stored_code_ = 0;
  std::int64_t unreadable_ = 0;
  std::unordered_map<std::string, std::int64_t> transitions_;
};

// Reads `path` once from start to end and returns its summary; every record also goes to `sink`
// when it is not null. Shows a progress line on standard error when `progress` is true and
// standard error is a terminal. Throws ReportError, also when the figures of a line take a sum
// beyond the range of numbers (naming the line and the figure).
Summary SummariseResultFile(const std::string& path, RecordSink* sink, bool progress);

// The totals of a summary, as the window program shows them.
struct ReportTotals;
ReportTotals TotalsOf(const Summary& summary);

}  // namespace korval
