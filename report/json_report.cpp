/*
 * Builds the JSON summary of one result file: JsonReport fills an ordered object member by member
 * from a Summary and a ReportContext, and JsonText turns it into the returned text. The helpers
 * before it return finished Json values that it places under a key or merges into an entry.
 * Without a base rate the revenue members are left out, whereas figures with nothing to rest on,
 * such as the mean stay of no cases, are written as null. Members keep the order of their first
 * assignment, so moving an assignment changes the layout of the output.
 */
#include "report/json_writer.h"
#include "report/report_output.h"
#include "report/report_tables.h"

namespace korval {

namespace {

// Upper limits, not fixed widths, because JsonFigure returns a number: a weight of 0.98768 becomes
// 0.9877, 1.2500 becomes 1.25 and 3.0 becomes 3.
constexpr int kWeightDecimals = 4;
constexpr int kStayDecimals = 3;
constexpr int kFrancsDecimals = 2;

// The findings file beside the result file: null when there is none.
Json Findings(const std::optional<FindingsOverview>& f) {
  if (!f) return Json(nullptr);
  Json j;
  j["file"] = f->file;
  j["cases"] = f->cases;
  j["errors"] = f->errors;
  j["warnings"] = f->warnings;
  Json by_check = Json::array();
  for (const FindingCount& c : f->by_check) {
    by_check.push_back({{"check", c.check}, {"severity", c.severity}, {"findings", c.findings}});
  }
  j["by_check"] = std::move(by_check);
  j["listed_limit"] = static_cast<std::int64_t>(kListedFindings);
  Json listed = Json::array();
  for (const FindingRow& r : f->listed) {
    Json row;
    row["case_id"] = r.case_id;
    // A line of 0 or less means the finding has no line; null keeps a reader from taking it for a
    // position.
    row["line"] = r.line > 0 ? Json(r.line) : Json(nullptr);
    row["field"] = r.field;
    row["value"] = r.value;
    row["check"] = r.check;
    row["severity"] = r.severity;
    row["note"] = r.note;
    listed.push_back(std::move(row));
  }
  j["listed"] = std::move(listed);
  return j;
}

// The revenue of weights summing to `units` at `rate`, in francs rounded to the centime.
Json Revenue(WeightSum units, const BaseRate& rate) {
  // Each sum is rounded on its own, so the revenues of parts need not add up to the printed total:
  // two groups of 10.004 francs print 10 each, their total of 20.008 prints 20.01.
  return JsonFigure(FrancsValue(RoundToCentimes(RevenueOf(units, rate))), kFrancsDecimals);
}

Json DayMixIndex(const CaseSums& s) {
  return s.HasDayMixIndex() ? JsonFigure(s.DayMixIndex(), kWeightDecimals) : Json(nullptr);
}

// The figures that groups and categories have in common. `all` is the case count of the whole
// file, so 25 cases in a file of 200 give a share of 0.125.
Json Sums(const CaseSums& s, std::int64_t all, const std::optional<BaseRate>& rate) {
  Json j;
  j["cases"] = s.cases;
  j["share"] = JsonShare(s.cases, all);
  j["case_mix"] = JsonFigure(s.case_mix, kWeightDecimals);
  j["case_mix_index"] = JsonFigure(s.CaseMixIndex(), kWeightDecimals);
  j["care_days"] = s.care_days;
  j["day_mix_index"] = DayMixIndex(s);
  if (rate) j["revenue"] = Revenue(s.weight_units, *rate);
  j["not_groupable"] = s.not_groupable;
  j["reassigned_by_spg"] = s.reassigned;
  Json outliers;
  // An object keyed by the class number as text ("0", "1"), unlike the top-level "outliers", which
  // is an array of named entries.
  for (int c = 0; c < kOutlierClasses; ++c) outliers[std::to_string(c)] = s.outliers[c];
  j["outliers"] = std::move(outliers);
  j["stay_cases"] = s.stay_cases;
  // The means are asked for only when there are stay cases; otherwise both are null instead of a
  // mean over nothing.
  const bool any = s.stay_cases > 0;
  j["mean_stay"] = any ? JsonFigure(s.MeanStay(), kStayDecimals) : Json(nullptr);
  j["group_mean_stay"] = any ? JsonFigure(s.GroupMeanStay(), kStayDecimals) : Json(nullptr);
  return j;
}

Json Groups(const std::vector<const GroupFigures*>& groups, std::int64_t all, char language,
            const std::optional<BaseRate>& rate) {
  Json list = Json::array();
  for (const GroupFigures* g : groups) {
    Json j;
    j["group"] = g->group;
    j["mdc"] = g->mdc;
    j["text"] = TextIn(g->text, language);
    // update() adds the members after the three set here and overwrites equal keys, so Sums must
    // not use "group", "mdc" or "text".
    j.update(Sums(g->sums, all, rate));
    list.push_back(std::move(j));
  }
  return list;
}

}  // namespace

std::string JsonReport(const Summary& s, const ReportContext& context) {
  const std::int64_t n = s.total.cases;
  const std::optional<BaseRate>& rate = context.base_rate;
  Json j;
  j["file"] = s.file;
  j["layout"] = s.layout == ResultLayout::kFull ? "full" : "short";
  j["fields"] = s.case_fields;
  // A bare char would be stored as its number, so it is made a string of one character.
  j["language"] = std::string(1, s.file_language);
  j["report"] = JsonContext(context);
  j["cases"] = n;
  j["variants"] = s.variants;

  Json not_groupable;
  not_groupable["cases"] = s.total.not_groupable;
  not_groupable["share"] = JsonShare(s.total.not_groupable, n);
  not_groupable["final_groups"] = Json::array();
  for (std::string_view g : kNotGroupableGroups) not_groupable["final_groups"].push_back(g);
  j["not_groupable"] = std::move(not_groupable);

  Json reassigned;
  // True for an empty file, where nothing can be missing. With 10 cases and no grouper DRG it is
  // false, which tells a reader that the count of 0 does not come from a comparison.
  reassigned["given"] = n == 0 || s.grouper_drg_given > 0;
  reassigned["cases"] = s.total.reassigned;
  reassigned["share"] = JsonShare(s.total.reassigned, n);
  // Set to an array before the loop, so that no labels gives [] and not a missing member.
  reassigned["by_label"] = Json::array();
  for (const LabelCount& c : s.spg_labels) {
    reassigned["by_label"].push_back(
        {{"label", SpgLabelWord(c.kind, c.label)}, {"cases", c.cases}});
  }
  reassigned["top_changes"] = Json::array();
  for (const Transition& t : s.transitions) {
    reassigned["top_changes"].push_back(
        {{"grouper_drg", t.grouper_drg}, {"final_drg", t.final_drg}, {"cases", t.cases}});
  }
  j["reassigned_by_spg"] = std::move(reassigned);

  j["case_mix"] = JsonFigure(s.total.case_mix, kWeightDecimals);
  j["case_mix_index"] = JsonFigure(s.total.CaseMixIndex(), kWeightDecimals);
  j["care_days"] = s.total.care_days;
  j["day_mix_index"] = DayMixIndex(s.total);
  j["cases_without_effective_weight"] = s.without_effective_weight;
  if (rate) {
    // The rate is held in centimes: 965050 is written as 9650.5.
    j["base_rate"] = JsonFigure(FrancsValue(rate->centimes), kFrancsDecimals);
    j["revenue"] = Revenue(s.total.weight_units, *rate);
  }

  // Indexed by outlier class, so the order of the names must follow the class numbers.
  static constexpr std::string_view kNames[] = {"none", "inlier", "low", "high", "second_high"};
  j["outliers"] = Json::array();
  // Inliers come first and cases without a class last; each entry carries its class number, so a
  // reader need not rely on the position.
  for (int c : {1, 2, 3, 4, 0}) {
    const std::int64_t k = s.total.outliers[static_cast<std::size_t>(c)];
    Json outlier = {{"class", c},
                    {"name", kNames[c]},
                    {"cases", k},
                    {"share", JsonShare(k, n)},
                    {"case_mix", JsonFigure(s.outlier_case_mix[c], kWeightDecimals)}};
    if (rate) outlier["revenue"] = Revenue(s.outlier_units[c], *rate);
    j["outliers"].push_back(std::move(outlier));
  }

  const bool any = s.total.stay_cases > 0;
  Json stay;
  stay["cases"] = s.total.stay_cases;
  stay["mean_stay"] = any ? JsonFigure(s.total.MeanStay(), kStayDecimals) : Json(nullptr);
  stay["group_mean_stay"] =
      any ? JsonFigure(s.total.GroupMeanStay(), kStayDecimals) : Json(nullptr);
  // Taken from the unrounded means: 6 days against a group mean of 5 gives 1.2.
  stay["ratio"] = any ? JsonFigure(s.total.MeanStay() / s.total.GroupMeanStay(), kStayDecimals)
                      : Json(nullptr);
  j["stay"] = std::move(stay);

  j["cost_weight_versions"] = Json::array();
  for (const auto& [version, cases] : s.cost_weight_versions) {
    j["cost_weight_versions"].push_back({{"version", version}, {"cases", cases}});
  }

  j["top_groups_by_cases"] = Groups(s.TopByCases(kTopGroups), n, s.file_language, rate);
  j["top_groups_by_case_mix"] = Groups(s.TopByCaseMix(kTopGroups), n, s.file_language, rate);

  // Null says that the file has cases but none with a category; a file without cases gets an array
  // instead.
  if (n > 0 && s.category_given == 0) {
    j["mdc"] = nullptr;
  } else {
    j["mdc"] = Json::array();
    for (const MdcFigures& m : s.mdcs) {
      Json cat;
      cat["mdc"] = m.mdc;
      cat["text"] = TextIn(m.text, s.file_language);
      cat.update(Sums(m.sums, n, rate));
      j["mdc"].push_back(std::move(cat));
    }
  }

  j["effective_weight_distribution"] = Json::array();
  // Each bin runs from its own edge to the next. With edges 0, 0.5 and 1 and three counts, the
  // last bin is open and its "to" is null. There must be at least as many edges as counts.
  for (std::size_t i = 0; i < s.weights.counts.size(); ++i) {
    j["effective_weight_distribution"].push_back(
        {{"from", JsonFigure(s.weights.edges[i], 2)},
         {"to", i + 1 < s.weights.edges.size() ? JsonFigure(s.weights.edges[i + 1], 2)
                                               : Json(nullptr)},
         {"cases", s.weights.counts[i]}});
  }

  Json trim;
  static constexpr std::string_view kStretches[] = {"below_low", "low_to_mean", "mean_to_high",
                                                    "high_to_second_high", "above_second_high"};
  // trim_bins is one flat array, stretch after stretch: with 4 bins per stretch, bin 1 of stretch
  // 2 would be at 2 * 4 + 1 = 9.
  for (int st = 0; st < kTrimStretches; ++st) {
    Json bins = Json::array();
    for (int b = 0; b < kTrimBinsPerStretch; ++b) {
      bins.push_back(s.trim_bins[static_cast<std::size_t>(st * kTrimBinsPerStretch + b)]);
    }
    trim[std::string(kStretches[st])] = std::move(bins);
  }
  trim["cases"] = s.trim_cases;
  trim["cases_without_trim_points"] = s.trim_skipped;
  j["stay_against_trim_points"] = std::move(trim);

  // Pointers into s.groups, so the full list goes through the same function as the top lists
  // without copying the figures.
  std::vector<const GroupFigures*> all;
  for (const GroupFigures& g : s.groups) all.push_back(&g);
  j["groups"] = Groups(all, n, s.file_language, rate);
  j["findings"] = Findings(s.findings);
  return JsonText(j);
}

}  // namespace korval
