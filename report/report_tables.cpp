#include "report/report_tables.h"

#include <cmath>
#include <cstdio>

#include "common/number_text.h"
#include "report/report_format.h"

namespace korval {

namespace {

constexpr int kWeightDecimals = 3;
constexpr int kStayDecimals = 1;

std::string NotGroupableLabel(const Labels& l) {
  std::string text(l.not_groupable);
  text += " (";
  for (std::size_t i = 0; i < kNotGroupableGroups.size(); ++i) {
    if (i > 0) text += ", ";
    text += kNotGroupableGroups[i];
  }
  return text + ")";
}

std::string LayoutText(const Summary& s, const Labels& l) {
  if (s.layout == ResultLayout::kFull) return std::string(l.layout_full);
  std::string pattern(l.layout_short);
  std::size_t at = pattern.find("%d");
  return pattern.replace(at, 2, std::to_string(s.case_fields));
}

std::string StayText(double days, const Labels& l) {
  return GroupThousands(days, kStayDecimals) + " " + std::string(l.days);
}

// Cells shared by the group and category tables: cases, share, case mix, CMI, stays, outliers.
void AddSums(std::vector<std::string>& row, const CaseSums& sums, std::int64_t all) {
  row.push_back(GroupThousands(sums.cases));
  row.push_back(Percent(sums.cases, all));
  row.push_back(GroupThousands(sums.case_mix, kWeightDecimals));
  row.push_back(GroupThousands(sums.CaseMixIndex(), kWeightDecimals));
  row.push_back(sums.stay_cases > 0 ? GroupThousands(sums.MeanStay(), kStayDecimals) : "-");
  row.push_back(sums.stay_cases > 0 ? GroupThousands(sums.GroupMeanStay(), kStayDecimals) : "-");
  for (int c = 2; c <= 4; ++c) row.push_back(GroupThousands(sums.outliers[c]));
}

void AddSumsHeader(Table& t, const Labels& l) {
  for (std::string_view h :
       {l.cases, l.share, l.case_mix, l.cmi, l.mean_stay_short, l.group_mean_stay_short,
        l.outlier_columns[2], l.outlier_columns[3], l.outlier_columns[4]}) {
    t.header.emplace_back(h);
    t.right.push_back(true);
  }
}

void AddTextColumn(Table& t, std::string_view header) {
  t.header.emplace_back(header);
  t.right.push_back(false);
}

}  // namespace

std::string MdcName(const MdcFigures& m, const Labels& l) {
  return m.mdc.empty() ? std::string(l.no_mdc) : m.mdc;
}

Table FileTable(const Summary& s, const Labels& l) {
  Table t;
  t.right = {false, false};
  t.rows.push_back({std::string(l.result_file), s.file + " (" + LayoutText(s, l) + ")"});
  t.rows.push_back(
      {std::string(l.texts_in), std::string(l.language_names[s.file_language == 'F' ? 1 : 0])});
  std::string versions;
  for (const auto& [version, n] : s.cost_weight_versions) {
    if (!versions.empty()) versions += ", ";
    versions += (version.empty() ? "-" : version) + " (" + GroupThousands(n) + ")";
  }
  t.rows.push_back({std::string(l.cost_weight_versions), versions.empty() ? "-" : versions});
  return t;
}

Table KeyFiguresTable(const Summary& s, const Labels& l) {
  Table t;
  t.title = l.key_figures;
  t.right = {false, true, true};
  const std::int64_t n = s.total.cases;
  t.rows.push_back({std::string(l.cases_read), GroupThousands(n), ""});
  if (s.layout == ResultLayout::kShort) {
    t.rows.push_back({std::string(l.variants), GroupThousands(s.variants), ""});
  }
  t.rows.push_back({NotGroupableLabel(l), GroupThousands(s.total.not_groupable),
                    Percent(s.total.not_groupable, n)});
  if (n > 0 && s.grouper_drg_given == 0) {
    t.rows.push_back({std::string(l.reassigned), std::string(l.not_given), ""});
  } else {
    t.rows.push_back({std::string(l.reassigned), GroupThousands(s.total.reassigned),
                      Percent(s.total.reassigned, n)});
  }
  t.rows.push_back(
      {std::string(l.case_mix), GroupThousands(s.total.case_mix, kWeightDecimals), ""});
  t.rows.push_back(
      {std::string(l.case_mix_index), GroupThousands(s.total.CaseMixIndex(), kWeightDecimals), ""});
  t.rows.push_back({std::string(l.without_effective_weight),
                    GroupThousands(s.without_effective_weight),
                    Percent(s.without_effective_weight, n)});
  return t;
}

Table OutlierTable(const Summary& s, const Labels& l) {
  Table t;
  t.title = l.outlier_title;
  t.header = {"", std::string(l.cases), std::string(l.share)};
  t.right = {false, true, true};
  for (int c : {1, 2, 3, 4, 0}) {
    std::int64_t k = s.total.outliers[static_cast<std::size_t>(c)];
    if (c == 0 && k == 0) continue;
    t.rows.push_back({std::string(l.outlier_names[static_cast<std::size_t>(c)]), GroupThousands(k),
                      Percent(k, s.total.cases)});
  }
  return t;
}

Table StayTable(const Summary& s, const Labels& l) {
  Table t;
  t.title = l.stay_title;
  t.right = {false, true};
  const CaseSums& sums = s.total;
  bool any = sums.stay_cases > 0;
  t.rows.push_back({std::string(l.mean_stay), any ? StayText(sums.MeanStay(), l) : "-"});
  t.rows.push_back({std::string(l.group_mean_stay), any ? StayText(sums.GroupMeanStay(), l) : "-"});
  // Mean stays near 0 (read from a hostile file) can make the ratio infinite: no figure then.
  const double ratio = any ? sums.MeanStay() / sums.GroupMeanStay() : 0;
  t.rows.push_back(
      {std::string(l.stay_ratio), any && std::isfinite(ratio) ? GroupThousands(ratio, 2) : "-"});
  t.rows.push_back({std::string(l.cases_with_stay), GroupThousands(sums.stay_cases)});
  return t;
}

Table SpgLabelTable(const Summary& s, const Labels& l) {
  Table t;
  t.title = l.spg_title;
  t.header = {std::string(l.spg_label), std::string(l.cases), std::string(l.share)};
  t.right = {false, true, true};
  if (s.total.cases > 0 && s.trace_given == 0) {
    t.note = l.not_given;
    return t;
  }
  for (const LabelCount& c : s.spg_labels) {
    std::string name = c.kind == SpgLabelKind::kStoredCode   ? std::string(l.stored_code)
                       : c.kind == SpgLabelKind::kUnreadable ? std::string(l.unreadable_trace)
                                                             : c.label;
    t.rows.push_back({name, GroupThousands(c.cases), Percent(c.cases, s.total.reassigned)});
  }
  if (t.rows.empty()) t.note = l.none;
  return t;
}

Table TransitionTable(const Summary& s, const Labels& l) {
  Table t;
  t.title = l.transitions_title;
  t.header = {std::string(l.grouper_drg), std::string(l.final_group), std::string(l.cases)};
  t.right = {true, true, true};
  if (s.total.cases > 0 && s.grouper_drg_given == 0) {
    t.note = l.not_given;
    return t;
  }
  for (const Transition& tr : s.transitions) {
    t.rows.push_back({tr.grouper_drg, tr.final_drg, GroupThousands(tr.cases)});
  }
  if (t.rows.empty()) t.note = l.none;
  return t;
}

Table TopGroupsTable(const Summary& s, const Labels& l, bool by_case_mix) {
  Table t;
  t.title = by_case_mix ? l.top_case_mix_title : l.top_cases_title;
  t.header = {"", std::string(l.group)};
  t.right = {true, true};
  AddSumsHeader(t, l);
  AddTextColumn(t, l.mdc);
  AddTextColumn(t, l.text);
  int rank = 0;
  for (const GroupFigures* g :
       by_case_mix ? s.TopByCaseMix(kTopGroups) : s.TopByCases(kTopGroups)) {
    std::vector<std::string> row = {std::to_string(++rank), g->group};
    AddSums(row, g->sums, s.total.cases);
    row.push_back(g->mdc);
    row.push_back(TextIn(g->text, l.language));
    t.rows.push_back(std::move(row));
  }
  return t;
}

Table MdcTable(const Summary& s, const Labels& l) {
  Table t;
  t.title = l.mdc_title;
  t.header = {std::string(l.mdc)};
  t.right = {false};
  AddSumsHeader(t, l);
  AddTextColumn(t, l.text);
  if (s.total.cases > 0 && s.category_given == 0) {
    t.note = l.not_given;
    return t;
  }
  for (const MdcFigures& m : s.mdcs) {
    std::vector<std::string> row = {MdcName(m, l)};
    AddSums(row, m.sums, s.total.cases);
    row.push_back(TextIn(m.text, l.language));
    t.rows.push_back(std::move(row));
  }
  return t;
}

}  // namespace korval
