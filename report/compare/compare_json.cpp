/*
 * Writes the comparison as one JSON object for scripts. Small helpers turn weights, indices and
 * centimes into figures with a fixed number of decimals, and CompareJson places them: a block for
 * each file, the main figures again in flat old and new keys, the parts of the change, the counts,
 * then the transition lists. An index that cannot be formed is null, whereas the revenue keys are
 * left out altogether without a base rate.
 */
#include "report/compare/compare_output.h"
#include "report/json_writer.h"

namespace korval {

namespace {

constexpr int kWeightDecimals = 6;  // the exact sums, in millionths
constexpr int kIndexDecimals = 4;
constexpr int kFrancsDecimals = 2;

Json Weight(WeightSum units) { return JsonFigure(WeightValue(units), kWeightDecimals); }

// Null for a file without cases, where the division would have no meaning. Three million
// millionths over 4 cases give 0.75.
Json Cmi(WeightSum units, std::int64_t cases) {
  if (cases == 0) return nullptr;
  return JsonFigure(WeightValue(units) / static_cast<double>(cases), kIndexDecimals);
}

Json Francs(std::int64_t centimes) { return JsonFigure(FrancsValue(centimes), kFrancsDecimals); }

Json DayMixIndex(const CaseSums& s) {
  return s.HasDayMixIndex() ? JsonFigure(s.DayMixIndex(), kIndexDecimals) : Json(nullptr);
}

// The case mix comes in as an argument because CompareJson takes it from the Comparison, not from
// the Summary.
Json Side(const Summary& s, WeightSum case_mix) {
  Json j;
  j["file"] = s.file;
  j["layout"] = s.layout == ResultLayout::kFull ? "full" : "short";
  j["fields"] = s.case_fields;
  j["language"] = std::string(1, s.file_language);
  j["cases"] = s.total.cases;
  j["case_mix"] = Weight(case_mix);
  j["case_mix_index"] = Cmi(case_mix, s.total.cases);
  j["care_days"] = s.total.care_days;
  j["day_mix_index"] = DayMixIndex(s.total);
  j["not_groupable"] = s.total.not_groupable;
  j["reassigned_by_spg"] = s.total.reassigned;
  Json outliers;
  // The classes become object keys, so each number is written as text: "0", "1" and so on.
  for (int k = 0; k < kOutlierClasses; ++k) outliers[std::to_string(k)] = s.total.outliers[k];
  j["outliers"] = std::move(outliers);
  return j;
}

// `with_text` adds the pool's descriptions; the trace labels are listed without them. With a rate
// each entry also gets its revenue change.
Json Transitions(const std::vector<CompareTransition>& all, const ValuePool& pool,
                 bool with_text, const std::optional<BaseRate>& rate) {
  // Made an array at once, so that a comparison without transitions still gives an empty list.
  Json list = Json::array();
  for (const CompareTransition& t : all) {
    Json j;
    j["from"] = pool.Utf8(t.from);
    j["to"] = pool.Utf8(t.to);
    if (with_text) {
      j["from_text"] = pool.Description(t.from);
      j["to_text"] = pool.Description(t.to);
    }
    j["cases"] = t.cases;
    j["case_mix_old"] = Weight(t.case_mix_old);
    j["case_mix_new"] = Weight(t.case_mix_new);
    j["case_mix_change"] = Weight(t.Change());
    if (rate) j["revenue_change"] = Francs(RevenueChangeOf(t.case_mix_old, t.case_mix_new, *rate));
    list.push_back(std::move(j));
  }
  return list;
}

}  // namespace

std::string CompareJson(const Comparison& c, const ReportContext& context) {
  const std::optional<BaseRate>& rate = context.base_rate;
  Json j;
  j["report"] = JsonContext(context);
  j["old"] = Side(c.old_file, c.case_mix_old);
  j["new"] = Side(c.new_file, c.case_mix_new);
  j["cases_old"] = c.old_file.total.cases;
  j["cases_new"] = c.new_file.total.cases;
  j["matched"] = c.matched;
  j["only_old"] = c.only_old;
  j["only_new"] = c.only_new;
  j["case_mix_old"] = Weight(c.case_mix_old);
  j["case_mix_new"] = Weight(c.case_mix_new);
  j["cmi_old"] = Cmi(c.case_mix_old, c.old_file.total.cases);
  j["cmi_new"] = Cmi(c.case_mix_new, c.new_file.total.cases);
  j["care_days_old"] = c.old_file.total.care_days;
  j["care_days_new"] = c.new_file.total.care_days;
  j["dmi_old"] = DayMixIndex(c.old_file.total);
  j["dmi_new"] = DayMixIndex(c.new_file.total);

  const CaseMixChange& ch = c.change;
  Json parts;
  // The total is made of final_group_change, within_group and unmatched. The two within_group_
  // parts divide within_group, and only_old and only_new divide unmatched, so adding up all the
  // members would count these twice.
  parts["total"] = Weight(ch.Total());
  parts["final_group_change"] = Weight(ch.group_change);
  parts["within_group"] = Weight(ch.within_group);
  parts["within_group_outlier_class"] = Weight(ch.outlier_class);
  parts["within_group_weight"] = Weight(ch.weight_only);
  parts["unmatched"] = Weight(ch.Unmatched());
  // Negated, since ch.only_old holds the weight of the cases taken away as a plain sum: 3.5 there
  // is written as -3.5.
  parts["only_old"] = Weight(-ch.only_old);
  parts["only_new"] = Weight(ch.only_new);
  j["case_mix_change"] = std::move(parts);
  // A reader has to test for these keys, as none of them exists without a base rate.
  if (rate) {
    const RevenueChange r = c.RevenueAt(*rate);
    j["base_rate"] = Francs(rate->centimes);
    j["revenue_old"] = Francs(r.old_revenue);
    j["revenue_new"] = Francs(r.new_revenue);
    Json revenue;
    revenue["total"] = Francs(r.total);
    revenue["final_group_change"] = Francs(r.group_change);
    revenue["within_group"] = Francs(r.within_group);
    revenue["within_group_outlier_class"] = Francs(r.outlier_class);
    revenue["within_group_weight"] = Francs(r.weight_only);
    revenue["unmatched"] = Francs(r.Unmatched());
    // Written with the sign it has in RevenueChange, unlike the weight above, which is negated
    // here.
    revenue["only_old"] = Francs(r.only_old);
    revenue["only_new"] = Francs(r.only_new);
    j["revenue_change"] = std::move(revenue);
  }

  j["final_group_changed"] = c.final_group_changed;
  j["outlier_class_changed"] = c.outlier_class_changed;
  j["weight_changed"] = c.weight_changed;
  j["mdc_changed"] = c.mdc_changed;
  j["trace_compared"] = c.trace_compared;
  j["trace_changed"] = c.trace_changed;
  j["trace_changed_same_group"] = c.trace_changed_same_group;
  j["changed_cases"] = c.changed_cases;

  j["transitions"] = Transitions(c.group_transitions, c.pools.groups, true, rate);
  Json outliers = Json::array();
  for (int from = 0; from < kCompareClasses; ++from) {
    for (int to = 0; to < kCompareClasses; ++to) {
      // Class 0 is listed only where cases fall in it, the other classes even with a count of 0.
      // So 2 to 2 with no cases is written and 0 to 3 with none is not, and the length of the list
      // can vary.
      if (c.outliers[from][to] == 0 && (from == 0 || to == 0)) continue;
      outliers.push_back({{"from", from}, {"to", to}, {"cases", c.outliers[from][to]}});
    }
  }
  j["outlier_classes"] = std::move(outliers);
  j["mdc_transitions"] = Transitions(c.mdc_transitions, c.pools.mdcs, true, rate);
  j["trace_label_transitions"] = Transitions(c.label_transitions, c.pools.labels, false, rate);
  return JsonText(j);
}

}  // namespace korval
