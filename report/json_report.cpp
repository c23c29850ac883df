#include "report/report_format.h"
#include "report/report_output.h"
#include "report/report_tables.h"

namespace korval {

namespace {

constexpr int kWeightDecimals = 4;
constexpr int kShareDecimals = 6;
constexpr int kStayDecimals = 3;

// Writes one JSON object member by member, with commas and two-space indentation.
class JsonOut {
 public:
  std::string text;

  void Open(std::string_view key, char bracket) {
    Key(key);
    text.push_back(bracket);
    first_ = true;
    ++depth_;
  }
  void Close(char bracket) {
    --depth_;
    if (!first_) NewLine();
    text.push_back(bracket);
    first_ = false;
  }
  void Raw(std::string_view key, std::string_view value) {
    Key(key);
    text.append(value);
  }
  void Int(std::string_view key, std::int64_t v) { Raw(key, std::to_string(v)); }
  void Num(std::string_view key, double v, int decimals) { Raw(key, JsonNumber(v, decimals)); }
  void Str(std::string_view key, std::string_view v) { Raw(key, JsonString(v)); }
  void Share(std::string_view key, std::int64_t part, std::int64_t whole) {
    if (whole == 0) {
      Raw(key, "null");
    } else {
      Num(key, static_cast<double>(part) / static_cast<double>(whole), kShareDecimals);
    }
  }

 private:
  // An empty key writes an array element.
  void Key(std::string_view key) {
    if (!first_) text.push_back(',');
    if (depth_ > 0) NewLine();
    first_ = false;
    if (!key.empty()) text.append(JsonString(key)).append(": ");
  }
  void NewLine() {
    text.push_back('\n');
    text.append(static_cast<std::size_t>(depth_) * 2, ' ');
  }

  int depth_ = 0;
  bool first_ = true;
};

// The findings file beside the result file: null when there is none.
void Findings(JsonOut& j, const std::optional<FindingsOverview>& f) {
  if (!f) {
    j.Raw("findings", "null");
    return;
  }
  j.Open("findings", '{');
  j.Str("file", f->file);
  j.Int("cases", f->cases);
  j.Int("errors", f->errors);
  j.Int("warnings", f->warnings);
  j.Open("by_check", '[');
  for (const FindingCount& c : f->by_check) {
    j.Open("", '{');
    j.Str("check", c.check);
    j.Str("severity", c.severity);
    j.Int("findings", c.findings);
    j.Close('}');
  }
  j.Close(']');
  j.Int("listed_limit", static_cast<std::int64_t>(kListedFindings));
  j.Open("listed", '[');
  for (const FindingRow& r : f->listed) {
    j.Open("", '{');
    j.Str("case_id", r.case_id);
    j.Raw("line", r.line > 0 ? std::to_string(r.line) : "null");
    j.Str("field", r.field);
    j.Str("value", r.value);
    j.Str("check", r.check);
    j.Str("severity", r.severity);
    j.Str("note", r.note);
    j.Close('}');
  }
  j.Close(']');
  j.Close('}');
}

void Sums(JsonOut& j, const CaseSums& s, std::int64_t all) {
  j.Int("cases", s.cases);
  j.Share("share", s.cases, all);
  j.Num("case_mix", s.case_mix, kWeightDecimals);
  j.Num("case_mix_index", s.CaseMixIndex(), kWeightDecimals);
  j.Int("not_groupable", s.not_groupable);
  j.Int("reassigned_by_spg", s.reassigned);
  j.Open("outliers", '{');
  for (int c = 0; c < kOutlierClasses; ++c) j.Int(std::to_string(c), s.outliers[c]);
  j.Close('}');
  j.Int("stay_cases", s.stay_cases);
  if (s.stay_cases > 0) {
    j.Num("mean_stay", s.MeanStay(), kStayDecimals);
    j.Num("group_mean_stay", s.GroupMeanStay(), kStayDecimals);
  } else {
    j.Raw("mean_stay", "null");
    j.Raw("group_mean_stay", "null");
  }
}

void Groups(JsonOut& j, std::string_view key, const std::vector<const GroupFigures*>& groups,
            std::int64_t all, char language) {
  j.Open(key, '[');
  for (const GroupFigures* g : groups) {
    j.Open("", '{');
    j.Str("group", g->group);
    j.Str("mdc", g->mdc);
    j.Str("text", TextIn(g->text, language));
    Sums(j, g->sums, all);
    j.Close('}');
  }
  j.Close(']');
}

}  // namespace

std::string JsonReport(const Summary& s) {
  const std::int64_t n = s.total.cases;
  JsonOut j;
  j.Open("", '{');
  j.Str("file", s.file);
  j.Str("layout", s.layout == ResultLayout::kFull ? "full" : "short");
  j.Int("fields", s.case_fields);
  j.Str("language", std::string(1, s.file_language));
  j.Int("cases", n);
  j.Int("variants", s.variants);

  j.Open("not_groupable", '{');
  j.Int("cases", s.total.not_groupable);
  j.Share("share", s.total.not_groupable, n);
  j.Open("final_groups", '[');
  for (std::string_view g : kNotGroupableGroups) j.Str("", g);
  j.Close(']');
  j.Close('}');

  const bool grouper_given = n == 0 || s.grouper_drg_given > 0;
  j.Open("reassigned_by_spg", '{');
  j.Raw("given", grouper_given ? "true" : "false");
  j.Int("cases", s.total.reassigned);
  j.Share("share", s.total.reassigned, n);
  j.Open("by_label", '[');
  for (const LabelCount& c : s.spg_labels) {
    j.Open("", '{');
    j.Str("label", SpgLabelWord(c.kind, c.label));
    j.Int("cases", c.cases);
    j.Close('}');
  }
  j.Close(']');
  j.Open("top_changes", '[');
  for (const Transition& t : s.transitions) {
    j.Open("", '{');
    j.Str("grouper_drg", t.grouper_drg);
    j.Str("final_drg", t.final_drg);
    j.Int("cases", t.cases);
    j.Close('}');
  }
  j.Close(']');
  j.Close('}');

  j.Num("case_mix", s.total.case_mix, kWeightDecimals);
  j.Num("case_mix_index", s.total.CaseMixIndex(), kWeightDecimals);
  j.Int("cases_without_effective_weight", s.without_effective_weight);

  j.Open("outliers", '[');
  static constexpr std::string_view kNames[] = {"none", "inlier", "low", "high", "second_high"};
  for (int c : {1, 2, 3, 4, 0}) {
    j.Open("", '{');
    j.Int("class", c);
    j.Str("name", kNames[c]);
    j.Int("cases", s.total.outliers[static_cast<std::size_t>(c)]);
    j.Share("share", s.total.outliers[static_cast<std::size_t>(c)], n);
    j.Close('}');
  }
  j.Close(']');

  j.Open("stay", '{');
  j.Int("cases", s.total.stay_cases);
  bool any = s.total.stay_cases > 0;
  j.Raw("mean_stay", any ? JsonNumber(s.total.MeanStay(), kStayDecimals) : "null");
  j.Raw("group_mean_stay", any ? JsonNumber(s.total.GroupMeanStay(), kStayDecimals) : "null");
  j.Raw("ratio",
        any ? JsonNumber(s.total.MeanStay() / s.total.GroupMeanStay(), kStayDecimals) : "null");
  j.Close('}');

  j.Open("cost_weight_versions", '[');
  for (const auto& [version, cases] : s.cost_weight_versions) {
    j.Open("", '{');
    j.Str("version", version);
    j.Int("cases", cases);
    j.Close('}');
  }
  j.Close(']');

  Groups(j, "top_groups_by_cases", s.TopByCases(kTopGroups), n, s.file_language);
  Groups(j, "top_groups_by_case_mix", s.TopByCaseMix(kTopGroups), n, s.file_language);

  if (n > 0 && s.category_given == 0) {
    j.Raw("mdc", "null");
  } else {
    j.Open("mdc", '[');
    for (const MdcFigures& m : s.mdcs) {
      j.Open("", '{');
      j.Str("mdc", m.mdc);
      j.Str("text", TextIn(m.text, s.file_language));
      Sums(j, m.sums, n);
      j.Close('}');
    }
    j.Close(']');
  }

  j.Open("effective_weight_distribution", '[');
  for (std::size_t i = 0; i < s.weights.counts.size(); ++i) {
    j.Open("", '{');
    j.Num("from", s.weights.edges[i], 2);
    j.Raw("to", i + 1 < s.weights.edges.size() ? JsonNumber(s.weights.edges[i + 1], 2) : "null");
    j.Int("cases", s.weights.counts[i]);
    j.Close('}');
  }
  j.Close(']');

  j.Open("stay_against_trim_points", '{');
  static constexpr std::string_view kStretches[] = {"below_low", "low_to_mean", "mean_to_high",
                                                    "high_to_second_high", "above_second_high"};
  for (int st = 0; st < kTrimStretches; ++st) {
    j.Open(kStretches[st], '[');
    for (int b = 0; b < kTrimBinsPerStretch; ++b) {
      j.Raw("",
            std::to_string(s.trim_bins[static_cast<std::size_t>(st * kTrimBinsPerStretch + b)]));
    }
    j.Close(']');
  }
  j.Int("cases", s.trim_cases);
  j.Int("cases_without_trim_points", s.trim_skipped);
  j.Close('}');

  Groups(
      j, "groups",
      [&s] {
        std::vector<const GroupFigures*> all;
        for (const GroupFigures& g : s.groups) all.push_back(&g);
        return all;
      }(),
      n, s.file_language);

  Findings(j, s.findings);

  j.Close('}');
  j.text.push_back('\n');
  return std::move(j.text);
}

}  // namespace korval
