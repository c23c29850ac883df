/*
 * Condenses a result file into one Summary and, on request, passes each record on to a sink.
 * SummariseResultFile reads and decodes record after record, joins the checks of the findings
 * file, and feeds the cases to SummaryBuilder, which adds each one to the total, to its group and
 * to its category. Variant lines are counted apart and never enter these sums. Finish then sorts
 * the collected maps, turns their texts into UTF-8 and moves the Summary out, so it must be the
 * last call on a builder.
 */
#include "report/summary.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>

#include "common/platform.h"
#include "common/progress.h"
#include "common/terminal.h"
#include "lookup/cp1252.h"
#include "csv/findings_format.h"
#include "report/korval_report.h"

namespace korval {

namespace {

// Lower edges of the bins of the weight distribution; the last bin is open.
constexpr double kWeightEdges[] = {0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 2, 3, 4, 6, 8, 12};
// As many bins as edges: each bin runs from its own edge up to the next, and the last holds 12 and
// above.
constexpr std::size_t kWeightBins = std::size(kWeightEdges);

constexpr std::size_t kTopTransitions = 15;

// The slot numbers are shared with TextIn, which relies on 0 for German, 1 for French and 2 for a
// line of unknown language.
int TextSlot(TextLanguage language) {
  switch (language) {
    case TextLanguage::kGerman:
      return 0;
    case TextLanguage::kFrench:
      return 1;
    case TextLanguage::kUnknown:
      break;
  }
  return 2;
}

std::string Utf8Of(std::string_view cp1252) {
  std::string utf8;
  AppendCp1252AsUtf8(cp1252, utf8);
  return utf8;
}

// A file name as the reports show it: names on Linux are mostly UTF-8 already; one that is not
// (from a Windows system) is taken as code page 1252.
std::string FileNameAsUtf8(std::string_view name) {
  return IsUtf8(name) ? std::string(name) : Utf8Of(name);
}

// Keeps the first text seen in the line's language.
void KeepText(Texts& texts, TextLanguage language, std::string_view cp1252) {
  std::string& slot = texts[static_cast<std::size_t>(TextSlot(language))];
  // An empty text does not take the slot, so a later case of the same group can still supply one.
  if (slot.empty() && !cp1252.empty()) AppendCp1252AsUtf8(cp1252, slot);
}

// Called with the same figures for the total, the group and the category, so the three levels add
// up alike.
void AddTo(CaseSums& s, const CaseFigures& f, bool counts_stay) {
  ++s.cases;
  s.case_mix += f.weight;
  ++s.outliers[static_cast<std::size_t>(f.outlier_class)];
  if (f.status == CaseStatus::kNotGroupable) ++s.not_groupable;
  if (f.status == CaseStatus::kReassignedBySpg) ++s.reassigned;
  // The stay and the catalogue's mean stay are summed over the same cases only, which keeps the
  // two sums comparable. The care sums further down ask for no more than a stay, so their case
  // count can be higher.
  if (counts_stay) {
    ++s.stay_cases;
    s.stay_days += f.stay_days;
    s.group_mean_stay += f.mean_stay;
  }
  s.weight_units += f.weight_units;
  // One inexact weight clears the flag for good; weight_units is then no longer an exact sum.
  s.weights_exact = s.weights_exact && f.weight_exact;
  if (f.has_stay) {
    ++s.care_cases;
    s.care_days += f.stay_days;
    s.care_case_mix += f.weight;
  }
}

// Catalogue order of the categories: pre-MDC first, then 01 to 25, then the others by name,
// cases without a category last.
int MdcRank(const std::string& mdc) {
  if (mdc == "PRE") return 0;
  if (mdc.empty()) return 1000;
  if (mdc.size() == 2 && std::isdigit(static_cast<unsigned char>(mdc[0])) &&
      std::isdigit(static_cast<unsigned char>(mdc[1]))) {
    // "05" gives 6 and "25" gives 26. Even "99" gives 100, still ahead of the 500 of the named
    // categories.
    return 1 + (mdc[0] - '0') * 10 + (mdc[1] - '0');
  }
  return 500;
}

// Groups in numeric order where they are numbers, then by text.
bool GroupBefore(const std::string& a, const std::string& b) {
  // Comparing lengths first puts "90" before "469", which plain text order would reverse.
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// Sorts pointers, and only as far as the first n, so no group is copied. The pointers refer into
// `groups` and hold only while that vector is left unchanged.
template <typename Less>
std::vector<const GroupFigures*> Top(const std::vector<GroupFigures>& groups, std::size_t n,
                                     Less less) {
  std::vector<const GroupFigures*> all;
  all.reserve(groups.size());
  for (const GroupFigures& g : groups) all.push_back(&g);
  std::size_t k = std::min(n, all.size());
  std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(k), all.end(), less);
  all.resize(k);
  return all;
}

template <typename Map>
std::vector<std::pair<std::string, std::int64_t>> SortedByKey(const Map& map) {
  // The keys are unique, so the counts never decide the order, and the same file gives the same
  // lists on every run.
  std::vector<std::pair<std::string, std::int64_t>> v(map.begin(), map.end());
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

const std::string& TextIn(const Texts& texts, char language) {
  std::size_t first = language == 'F' ? 1 : 0;
  // For 'F' the order is 1, 0, 2, for any other letter 0, 1, 2: the wanted language, the other
  // one, then text of unknown language.
  for (std::size_t i : {first, 1 - first, std::size_t{2}}) {
    if (!texts[i].empty()) return texts[i];
  }
  return texts[first];
}

// Places a stay on a scale of five stretches marked by the trim points and the mean stay, each cut
// into the same number of bins, so that cases of groups with different trim points can share one
// distribution. Returns -1 when the case has no place on it.
int TrimBin(std::int32_t stay, std::int32_t low, double mean, std::int32_t high,
            std::int32_t high2) {
  // The strict order of the four points also keeps every divisor below above zero.
  if (!(low > 0 && low < mean && mean < high && high < high2) || stay < 0) return -1;
  // Stretch 0 is [0, low), stretch 1 [low, mean]; stretches 2 to 4 are open at the left and
  // closed at the right, as the outlier tests are strict: a stay equal to a trim point is an
  // inlier and falls at the end of the stretch below it.
  auto closed_left = [](int stretch, double fraction) {
    // A stay equal to the mean has fraction 1, which would land in the next stretch; the clamp
    // holds it in the last bin of stretch 1.
    int bin = static_cast<int>(std::floor(fraction * kTrimBinsPerStretch));
    return stretch * kTrimBinsPerStretch + std::clamp(bin, 0, kTrimBinsPerStretch - 1);
  };
  auto closed_right = [](int stretch, double fraction) {
    // With a mean of 6 and a high trim point of 12, a stay of 12 has fraction 1, and ceil minus 1
    // gives the last bin of stretch 2.
    int bin = static_cast<int>(std::ceil(fraction * kTrimBinsPerStretch)) - 1;
    return stretch * kTrimBinsPerStretch + std::clamp(bin, 0, kTrimBinsPerStretch - 1);
  };
  const double s = stay;
  if (s < low) return closed_left(0, s / low);
  if (s <= mean) return closed_left(1, (s - low) / (mean - low));
  if (s <= high) return closed_right(2, (s - mean) / (high - mean));
  const double band = static_cast<double>(high2) - high;
  if (s <= high2) return closed_right(3, (s - high) / band);
  // The last stretch has no upper end, so it borrows the width of the one before. With trim points
  // 12 and 16, a stay of 17 lies a quarter of the way in, while 30 gives 3.5 and is clamped to the
  // last bin.
  return closed_right(4, (s - high2) / band);
}

std::vector<const GroupFigures*> Summary::TopByCases(std::size_t n) const {
  // Ties fall to the case mix and then to the group, since partial_sort keeps no order among
  // equals.
  return Top(groups, n, [](const GroupFigures* a, const GroupFigures* b) {
    if (a->sums.cases != b->sums.cases) return a->sums.cases > b->sums.cases;
    if (a->sums.case_mix != b->sums.case_mix) return a->sums.case_mix > b->sums.case_mix;
    return GroupBefore(a->group, b->group);
  });
}

std::vector<const GroupFigures*> Summary::TopByCaseMix(std::size_t n) const {
  return Top(groups, n, [](const GroupFigures* a, const GroupFigures* b) {
    if (a->sums.case_mix != b->sums.case_mix) return a->sums.case_mix > b->sums.case_mix;
    if (a->sums.cases != b->sums.cases) return a->sums.cases > b->sums.cases;
    return GroupBefore(a->group, b->group);
  });
}

SummaryBuilder::SummaryBuilder(std::string file) {
  summary_.file = FileNameAsUtf8(file);
  summary_.weights.edges.assign(std::begin(kWeightEdges), std::end(kWeightEdges));
  summary_.weights.counts.assign(kWeightBins, 0);
  // The counters get their full size here because Add indexes them without growing them.
  summary_.trim_bins.assign(kTrimStretches * kTrimBinsPerStretch, 0);
  summary_.stay_days.assign(kStayDayBins, 0);
}

void SummaryBuilder::SetLayout(ResultLayout layout, int case_fields) {
  summary_.layout = layout;
  summary_.case_fields = case_fields;
}

// Adds one case to every figure. On overflow it returns at once with the sums partly updated, so
// the caller must abandon the builder; SummariseResultFile throws.
SumOverflow SummaryBuilder::Add(const CaseFigures& f, std::int64_t line) {
  Summary& s = summary_;
  const bool counts_stay = f.has_stay && f.has_mean_stay && f.mean_stay > 0;
  AddTo(s.total, f, counts_stay);
  if (!f.has_effective_weight) ++s.without_effective_weight;
  if (!f.grouper_drg.empty()) ++s.grouper_drg_given;
  if (!f.mdc.empty()) ++s.category_given;
  if (!f.group_d[0].empty()) ++s.trace_given;
  if (f.language == TextLanguage::kGerman) ++s.german_lines;
  if (f.language == TextLanguage::kFrench) ++s.french_lines;

  // The key is the raw bytes of the group, converted to UTF-8 only for its first case. That case
  // also settles the category, version and cost weight shown for the group. The test for zero
  // cases works only ahead of AddTo, which raises the count.
  GroupFigures& g = groups_[std::string(f.final_drg)];
  if (g.sums.cases == 0) {
    g.group = Utf8Of(f.final_drg);
    g.mdc = Utf8Of(f.mdc);
    g.version = Utf8Of(f.cost_weight_version);
    g.cost_weight = Utf8Of(f.cost_weight_text);
  }
  KeepText(g.text, f.language, f.group_text);
  AddTo(g.sums, f, counts_stay);

  MdcFigures& m = mdcs_[std::string(f.mdc)];
  if (m.sums.cases == 0) m.mdc = Utf8Of(f.mdc);
  KeepText(m.text, f.language, f.mdc_text);
  AddTo(m.sums, f, counts_stay);
  // Checked after each case, while the case that tipped the sum is still at hand and its line and
  // field can be named.
  for (const CaseSums* sums : {&s.total, &g.sums, &m.sums}) {
    if (!std::isfinite(sums->case_mix) || !std::isfinite(sums->care_case_mix)) {
      return SumOverflow::kWeight;
    }
    if (!std::isfinite(sums->group_mean_stay)) return SumOverflow::kMeanStay;
  }
  const auto outlier_class = static_cast<std::size_t>(f.outlier_class);
  s.outlier_case_mix[outlier_class] += f.weight;
  if (!std::isfinite(s.outlier_case_mix[outlier_class])) return SumOverflow::kWeight;
  s.outlier_units[outlier_class] += f.weight_units;
  // Only the first inexact weight is remembered, with its text copied because the Summary outlives
  // the record.
  if (!f.weight_exact && !s.weight_beyond) {
    s.weight_beyond = Summary::WeightBeyond{line, f.weight_place, std::string(f.weight_text)};
  }

  // An empty cost weight version is counted as an entry of its own, whereas empty program and
  // grouper versions are left out.
  Count(versions_, last_version_, f.cost_weight_version);
  if (!f.program.empty() || !f.program_version.empty()) {
    Count(programs_, last_program_, f.program, f.program_version);
  }
  if (!f.grouper_version.empty()) Count(groupers_, last_grouper_, f.grouper_version);

  // upper_bound finds the first edge above the weight, so the bin is one lower: for 0.5 that edge
  // is 0.75 at index 3, giving bin 2. A negative weight yields index 0 and goes into the first
  // bin.
  std::size_t w = static_cast<std::size_t>(
      std::upper_bound(std::begin(kWeightEdges), std::end(kWeightEdges), f.weight) -
      std::begin(kWeightEdges));
  ++s.weights.counts[w == 0 ? 0 : w - 1];

  int bin = f.has_stay && f.has_mean_stay && f.has_trim_points
                ? TrimBin(f.stay_days, f.low_trim, f.mean_stay, f.high_trim, f.second_high_trim)
                : -1;
  if (f.has_stay && f.stay_days >= 0) {
    // The last bin gathers all stays of kStayDayBins - 1 days or more.
    ++s.stay_days[static_cast<std::size_t>(std::min(f.stay_days, kStayDayBins - 1))];
  }
  // The trim point sums cover exactly the cases counted in trim_cases; every other case is counted
  // in trim_skipped.
  if (bin >= 0) {
    ++s.trim_bins[static_cast<std::size_t>(bin)];
    ++s.trim_cases;
    s.trim_point_sums[0] += f.low_trim;
    s.trim_point_sums[1] += f.mean_stay;
    s.trim_point_sums[2] += f.high_trim;
    s.trim_point_sums[3] += f.second_high_trim;
  } else {
    ++s.trim_skipped;
  }

  if (f.status == CaseStatus::kReassignedBySpg) {
    // A reassigned case without a label adds to none of these counters but still counts as a
    // transition below, so the label counts can add up to less than the reassigned cases.
    switch (f.spg_label_kind) {
      case SpgLabelKind::kLabel:
        ++labels_[std::string(f.spg_label)];
        break;
      case SpgLabelKind::kStoredCode:
        ++stored_code_;
        break;
      case SpgLabelKind::kUnreadable:
        ++unreadable_;
        break;
      case SpgLabelKind::kNone:
        break;
    }
    std::string key(f.grouper_drg);
    // A line break can not occur inside a field, as the fields come from a single line, so Finish
    // can split the key at it without doubt.
    key.push_back('\n');
    key.append(f.final_drg);
    ++transitions_[key];
  }
  return SumOverflow::kNone;
}

// Counts the pair "first second" in `map`. `last` remembers the entry used before, so a run of
// equal values costs a comparison instead of a lookup. Each map needs a LastCount of its own, or
// the count would go to another map's entry.
void SummaryBuilder::Count(std::unordered_map<std::string, std::int64_t>& map, LastCount& last,
                           std::string_view first, std::string_view second) {
  key_.assign(first);
  if (!second.empty()) key_.append(" ").append(second);
  if (last.count == nullptr || key_ != last.key) {
    last.key = key_;
    last.count = &map[key_];  // elements of an unordered_map stay where they are
  }
  ++*last.count;
}

Summary SummaryBuilder::Finish() {
  Summary& s = summary_;
  // A tie, including a file with neither language, gives 'D'.
  s.file_language = s.french_lines > s.german_lines ? 'F' : 'D';

  for (auto& [key, g] : groups_) s.groups.push_back(std::move(g));
  std::sort(s.groups.begin(), s.groups.end(), [](const GroupFigures& a, const GroupFigures& b) {
    return GroupBefore(a.group, b.group);
  });
  for (auto& [key, m] : mdcs_) s.mdcs.push_back(std::move(m));
  std::sort(s.mdcs.begin(), s.mdcs.end(), [](const MdcFigures& a, const MdcFigures& b) {
    int ra = MdcRank(a.mdc), rb = MdcRank(b.mdc);
    // The named categories share rank 500, so the name decides among them.
    return ra != rb ? ra < rb : a.mdc < b.mdc;
  });
  for (const auto& [version, n] : SortedByKey(versions_)) {
    s.cost_weight_versions.emplace_back(Utf8Of(version), n);
  }
  for (const auto& [name, n] : SortedByKey(programs_)) {
    s.program_versions.emplace_back(Utf8Of(name), n);
  }
  for (const auto& [name, n] : SortedByKey(groupers_)) {
    s.grouper_versions.emplace_back(Utf8Of(name), n);
  }

  for (const auto& [label, n] : SortedByKey(labels_)) {
    s.spg_labels.push_back({SpgLabelKind::kLabel, Utf8Of(label), n});
  }
  if (stored_code_ > 0) s.spg_labels.push_back({SpgLabelKind::kStoredCode, {}, stored_code_});
  if (unreadable_ > 0) s.spg_labels.push_back({SpgLabelKind::kUnreadable, {}, unreadable_});
  // The sort is stable, so labels with equal counts stay in alphabetical order, with the
  // stored-code and unreadable entries after them.
  std::stable_sort(s.spg_labels.begin(), s.spg_labels.end(),
                   [](const LabelCount& a, const LabelCount& b) { return a.cases > b.cases; });

  for (const auto& [key, n] : SortedByKey(transitions_)) {
    std::size_t cut = key.find('\n');
    s.transitions.push_back({Utf8Of(key.substr(0, cut)), Utf8Of(key.substr(cut + 1)), n});
  }
  std::stable_sort(s.transitions.begin(), s.transitions.end(),
                   [](const Transition& a, const Transition& b) { return a.cases > b.cases; });
  // Cut only after sorting, so the transitions with the most cases remain; equal counts keep the
  // order of grouper group, then final group.
  if (s.transitions.size() > kTopTransitions) s.transitions.resize(kTopTransitions);
  return std::move(summary_);
}

namespace {

// The case identifier of a case record, as UTF-8 (the findings file's form) in `out`.
std::string_view CaseIdOf(const ResultRecord& record, std::string& out) {
  std::string_view id;
  if (record.layout == ResultLayout::kFull) {
    std::string_view fields = record.case_fields;
    // The identifier is field 2, the text between the first and the second "|" of the case's own
    // fields.
    const std::size_t bar = fields.find('|');
    if (bar != std::string_view::npos) {
      fields.remove_prefix(bar + 1);
      id = fields.substr(0, fields.find('|'));
    }
  } else {
    id = record.Field(kShortCaseIdField);
  }
  out.clear();
  AppendCp1252AsUtf8(id, out);
  // The view points into `out` and holds until that string is next changed.
  return out;
}

}  // namespace

Summary SummariseResultFile(const std::string& path, RecordSink* sink, bool progress) {
  ResultReader reader(path);
  SummaryBuilder builder(path);
  // The findings file that the engine wrote beside the result: counted for the summary, and its
  // checks given to each case of the CSV.
  const std::string findings_file = FindingsFileNameOf(path);
  std::optional<FindingsOverview> findings;
  std::optional<FindingsMerge> merge;
  if (FileExists(findings_file)) {
    findings = ReadFindings(findings_file);
    // The per-case checks go only to the sink; without one, the overview read above is enough for
    // the summary.
    if (sink != nullptr) merge.emplace(findings_file);
  }
  std::string case_id;
  ProgressMeter meter(stderr, progress && StandardErrorIsTerminal(), "cases", reader.file_size());
  ResultRecord record;
  CaseFigures figures;
  bool begun = false;
  std::int64_t records = 0;
  while (reader.Next(record)) {
    // The reader knows its layout only after the first record, so the builder and the sink are
    // told here, not before the loop.
    if (!begun) {
      builder.SetLayout(reader.layout(), reader.case_field_count());
      if (sink != nullptr) sink->Begin(reader.layout(), reader.case_field_count());
      begun = true;
    }
    DecodeRecord(record, reader.layout(), path, figures);
    // Variant lines get no checks. RowsOfLast refers to the case just looked up, so ChecksOf has
    // to run first.
    figures.findings =
        merge && !record.variant ? merge->ChecksOf(CaseIdOf(record, case_id)) : std::string_view();
    figures.findings_count = merge && !record.variant ? merge->RowsOfLast() : 0;
    if (record.variant) {
      builder.AddVariant();
    } else if (const SumOverflow overflow = builder.Add(figures, record.line);
               overflow != SumOverflow::kNone) {
      const bool weight = overflow == SumOverflow::kWeight;
      const FigurePlace& at = weight ? figures.weight_place : figures.mean_stay_place;
      throw ReportError(path, record.line, at.field, at.name,
                        "'" + std::string(weight ? figures.weight_text : figures.mean_stay_text) +
                            "' takes the sum of the " + (weight ? "weights" : "mean stays") +
                            " beyond the range of numbers");
    }
    // Reached by cases and variants alike, but only after the builder has accepted the case, so a
    // case that overflows the sums is never passed on.
    if (sink != nullptr) sink->Add(record, figures);
    meter.Update(++records, reader.bytes_read());
  }
  // A file without records still gives the sink its Begin call, with the full layout assumed.
  if (!begun && sink != nullptr) sink->Begin(ResultLayout::kFull, kFullFieldCount);
  meter.Finish();
  Summary summary = builder.Finish();
  summary.findings = std::move(findings);
  return summary;
}

ReportTotals TotalsOf(const Summary& summary) {
  ReportTotals t;
  t.cases = summary.total.cases;
  t.not_groupable = summary.total.not_groupable;
  t.reassigned_by_spg = summary.total.reassigned;
  t.case_mix = summary.total.case_mix;
  t.case_mix_index = summary.total.CaseMixIndex();
  t.outliers = summary.total.outliers;
  return t;
}

}  // namespace korval
