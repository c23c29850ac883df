/*
 * Turns the figures of a Summary into Table values whose cells carry the shown text and, for a
 * figure, the number behind it. The cell builders fix text, kind, value and decimals together, and
 * the table functions line these cells up into rows. GroupsTable and MdcTable share AddSumsHeader
 * and AddSums, which have to agree column by column. Where the result file never gave what a table
 * needs, the table keeps its header and gets a note in place of rows. Nothing is stored between
 * calls, so the tables can be built in any order.
 */
#include "report/report_tables.h"

#include <cmath>
#include <cstdio>

#include "common/number_text.h"
#include "report/report_format.h"

namespace korval {

namespace {

constexpr int kWeightDecimals = 3;
constexpr int kStayDecimals = 1;

// The codes come straight from kNotGroupableGroups, so the label follows that list when it
// changes.
std::string NotGroupableLabel(const Labels& l) {
  std::string text(l.not_groupable);
  text += " (";
  for (std::size_t i = 0; i < kNotGroupableGroups.size(); ++i) {
    if (i > 0) text += ", ";
    text += kNotGroupableGroups[i];
  }
  return text + ")";
}

// The short layout's label must contain "%d" in every language: without it find returns npos and
// replace throws std::out_of_range. The two characters are swapped for the number of case fields;
// no printf formatting takes place.
std::string LayoutText(const Summary& s, const Labels& l) {
  if (s.layout == ResultLayout::kFull) return std::string(l.layout_full);
  std::string pattern(l.layout_short);
  std::size_t at = pattern.find("%d");
  return pattern.replace(at, 2, std::to_string(s.case_fields));
}

TableCell StayCell(double days, const Labels& l) {
  return FigureCell(days, kStayDecimals,
                    GroupThousands(days, kStayDecimals) + " " + std::string(l.days));
}

// Without an index the cell is the plain text "-", so a workbook gets no number that could pass
// for an index of 0.
TableCell DayMixCell(const CaseSums& sums) {
  return sums.HasDayMixIndex() ? FigureCell(sums.DayMixIndex(), kWeightDecimals) : TableCell("-");
}

// A case mix as the reports show it (the sum of the weights as read), holding its exact value
// for a workbook.
TableCell CaseMixCell(double sum, WeightSum units, bool exact) {
  // The text comes from the sum in both cases; the flag decides the stored value alone. When the
  // units are not exact, the value falls back to that same sum.
  return FigureCell(exact ? WeightValue(units) : sum, kWeightDecimals,
                    GroupThousands(sum, kWeightDecimals));
}

// Rounds once, after the whole weight sum has been multiplied. The revenues of several rows can
// therefore differ by centimes from the revenue of their total.
TableCell RevenueCell(WeightSum units, const BaseRate& rate) {
  return FrancsCell(RoundToCentimes(RevenueOf(units, rate)));
}

// Cells shared by the group and category tables: cases, share, case mix, CMI, care days, DMI,
// stays, outliers, and the revenue at a base rate.
void AddSums(std::vector<TableCell>& row, const CaseSums& sums, std::int64_t all,
             const std::optional<BaseRate>& rate) {
  // The cells must follow the order of AddSumsHeader: eleven of them, and a twelfth with a base
  // rate. A cell added on one side only would shift the later columns under wrong headers.
  row.push_back(CountCell(sums.cases));
  // The share is of `all`, which both callers set to the cases of the whole summary: a group with
  // 30 of 240 cases shows 12.5 %.
  row.push_back(ShareCell(sums.cases, all));
  row.push_back(CaseMixCell(sums.case_mix, sums.weight_units, sums.weights_exact));
  row.push_back(FigureCell(sums.CaseMixIndex(), kWeightDecimals));
  row.push_back(CountCell(sums.care_days));
  row.push_back(DayMixCell(sums));
  // With no stay cases there is nothing to average, so both means become the text "-" rather than
  // a number.
  row.push_back(sums.stay_cases > 0 ? FigureCell(sums.MeanStay(), kStayDecimals) : "-");
  row.push_back(sums.stay_cases > 0 ? FigureCell(sums.GroupMeanStay(), kStayDecimals) : "-");
  // Classes 0 and 1 have no column here; OutlierTable is where they appear.
  for (int c = 2; c <= 4; ++c) row.push_back(CountCell(sums.outliers[c]));
  if (rate) row.push_back(RevenueCell(sums.weight_units, *rate));
}

void AddSumsHeader(Table& t, const Labels& l, const std::optional<BaseRate>& rate) {
  for (std::string_view h :
       {l.cases, l.share, l.case_mix, l.cmi, l.care_days, l.dmi, l.mean_stay_short,
        l.group_mean_stay_short, l.outlier_columns[2], l.outlier_columns[3],
        l.outlier_columns[4]}) {
    t.header.emplace_back(h);
    t.right.push_back(true);
  }
  if (rate) {
    t.header.emplace_back(l.revenue_short);
    t.right.push_back(true);
  }
}

void AddTextColumn(Table& t, std::string_view header) {
  t.header.emplace_back(header);
  t.right.push_back(false);
}

}  // namespace

// An empty `text` means "format the value", so a caller cannot ask for a figure that shows
// nothing.
TableCell FigureCell(double value, int decimals, std::string text) {
  TableCell cell(text.empty() ? GroupThousands(value, decimals) : std::move(text));
  cell.kind = TableCell::Kind::kNumber;
  cell.value = value;
  cell.decimals = decimals;
  return cell;
}

// The value goes through a double, which holds whole numbers exactly up to 2^53.
TableCell CountCell(std::int64_t n) {
  TableCell cell(GroupThousands(n));
  cell.kind = TableCell::Kind::kNumber;
  cell.value = static_cast<double>(n);
  return cell;
}

TableCell LineCell(std::int64_t n) {
  TableCell cell = CountCell(n);
  cell.text = std::to_string(n);
  return cell;
}

TableCell ShareCell(std::int64_t part, std::int64_t whole) {
  TableCell cell(Percent(part, whole));
  // Returns before the kind is set, so the cell stays text and the division by zero below is never
  // reached.
  if (whole == 0) return cell;
  cell.kind = TableCell::Kind::kShare;
  // Holds the fraction, not the percentage: 1 of 8 is stored as 0.125 beside the text "12.5 %".
  // The one decimal set below belongs to the percentage.
  cell.value = static_cast<double>(part) / static_cast<double>(whole);
  cell.decimals = 1;
  return cell;
}

TableCell FrancsCell(std::int64_t centimes, bool sign) {
  return FigureCell(FrancsValue(centimes), 2, FrancsText(centimes, sign));
}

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
  // Lists the versions with their counts in one cell. A version "X" with 1200 and an empty version
  // with 3 give "X (1'200), - (3)"; with no versions at all the cell is a single "-".
  for (const auto& [version, n] : s.cost_weight_versions) {
    if (!versions.empty()) versions += ", ";
    versions += (version.empty() ? "-" : version) + " (" + GroupThousands(n) + ")";
  }
  t.rows.push_back({std::string(l.cost_weight_versions), versions.empty() ? "-" : versions});
  return t;
}

Table KeyFiguresTable(const Summary& s, const Labels& l, const std::optional<BaseRate>& rate) {
  Table t;
  t.title = l.key_figures;
  t.right = {false, true, true};
  const std::int64_t n = s.total.cases;
  t.rows.push_back({std::string(l.cases_read), CountCell(n), ""});
  if (s.layout == ResultLayout::kShort) {
    t.rows.push_back({std::string(l.variants), CountCell(s.variants), ""});
  }
  t.rows.push_back({NotGroupableLabel(l), CountCell(s.total.not_groupable),
                    ShareCell(s.total.not_groupable, n)});
  // With cases but no grouper DRG in the file, a count of 0 would wrongly say that nothing was
  // reassigned, so the row says "not given". An empty result (n = 0) takes the other branch and
  // shows 0 with the share "-".
  if (n > 0 && s.grouper_drg_given == 0) {
    t.rows.push_back({std::string(l.reassigned), std::string(l.not_given), ""});
  } else {
    t.rows.push_back({std::string(l.reassigned), CountCell(s.total.reassigned),
                      ShareCell(s.total.reassigned, n)});
  }
  t.rows.push_back(
      {std::string(l.case_mix),
       CaseMixCell(s.total.case_mix, s.total.weight_units, s.total.weights_exact), ""});
  t.rows.push_back(
      {std::string(l.case_mix_index), FigureCell(s.total.CaseMixIndex(), kWeightDecimals), ""});
  t.rows.push_back({std::string(l.care_days), CountCell(s.total.care_days), ""});
  t.rows.push_back({std::string(l.day_mix_index), DayMixCell(s.total), ""});
  t.rows.push_back({std::string(l.without_effective_weight),
                    CountCell(s.without_effective_weight),
                    ShareCell(s.without_effective_weight, n)});
  if (rate) {
    t.rows.push_back({std::string(l.base_rate), FrancsCell(rate->centimes), ""});
    t.rows.push_back({std::string(l.revenue), RevenueCell(s.total.weight_units, *rate), ""});
  }
  return t;
}

Table OutlierTable(const Summary& s, const Labels& l, const std::optional<BaseRate>& rate) {
  Table t;
  t.title = l.outlier_title;
  t.header = {"", std::string(l.cases), std::string(l.share), std::string(l.case_mix)};
  t.right = {false, true, true, true};
  if (rate) {
    t.header.emplace_back(l.revenue_short);
    t.right.push_back(true);
  }
  // Classes 1 to 4 keep their rows even at zero cases, so the table has the same shape from report
  // to report. Class 0 comes last and is dropped when it has no cases.
  for (int c : {1, 2, 3, 4, 0}) {
    const auto k = static_cast<std::size_t>(c);
    const std::int64_t cases = s.total.outliers[k];
    if (c == 0 && cases == 0) continue;
    std::vector<TableCell> row = {std::string(l.outlier_names[k]), CountCell(cases),
                                  ShareCell(cases, s.total.cases),
                                  CaseMixCell(s.outlier_case_mix[k], s.outlier_units[k],
                                              !s.weight_beyond)};
    if (rate) row.push_back(RevenueCell(s.outlier_units[k], *rate));
    t.rows.push_back(std::move(row));
  }
  return t;
}

Table StayTable(const Summary& s, const Labels& l) {
  Table t;
  t.title = l.stay_title;
  t.right = {false, true};
  const CaseSums& sums = s.total;
  bool any = sums.stay_cases > 0;
  t.rows.push_back({std::string(l.mean_stay), any ? StayCell(sums.MeanStay(), l) : "-"});
  t.rows.push_back({std::string(l.group_mean_stay), any ? StayCell(sums.GroupMeanStay(), l) : "-"});
  // Mean stays near 0 (read from a hostile file) can make the ratio infinite: no figure then.
  const double ratio = any ? sums.MeanStay() / sums.GroupMeanStay() : 0;
  // isfinite also rejects the NaN of 0 / 0. Means of 6.0 and 5.0 days show as 1.20.
  t.rows.push_back(
      {std::string(l.stay_ratio), any && std::isfinite(ratio) ? FigureCell(ratio, 2) : "-"});
  t.rows.push_back({std::string(l.cases_with_stay), CountCell(sums.stay_cases)});
  return t;
}

Table SpgLabelTable(const Summary& s, const Labels& l) {
  Table t;
  t.title = l.spg_title;
  t.header = {std::string(l.spg_label), std::string(l.cases), std::string(l.share)};
  t.right = {false, true, true};
  // Cases without a trace in the file get the note "not given"; traces that yield no label get
  // "none" further down. The two notes must stay distinct for the reader.
  if (s.total.cases > 0 && s.trace_given == 0) {
    t.note = l.not_given;
    return t;
  }
  for (const LabelCount& c : s.spg_labels) {
    std::string name = c.kind == SpgLabelKind::kStoredCode   ? std::string(l.stored_code)
                       : c.kind == SpgLabelKind::kUnreadable ? std::string(l.unreadable_trace)
                                                             : c.label;
    // The share is of the reassigned cases, not of all cases: 5 of 20 reassigned is 25.0 %,
    // however many cases the file holds.
    t.rows.push_back({name, CountCell(c.cases), ShareCell(c.cases, s.total.reassigned)});
  }
  if (t.rows.empty()) t.note = l.none;
  return t;
}

Table TransitionTable(const Summary& s, const Labels& l) {
  Table t;
  t.title = l.transitions_title;
  t.header = {std::string(l.grouper_drg), std::string(l.final_group), std::string(l.cases)};
  t.right = {true, true, true};
  // Tells a file without grouper DRGs from one that has them but no transitions, which ends with
  // the note "none".
  if (s.total.cases > 0 && s.grouper_drg_given == 0) {
    t.note = l.not_given;
    return t;
  }
  for (const Transition& tr : s.transitions) {
    t.rows.push_back({tr.grouper_drg, tr.final_drg, CountCell(tr.cases)});
  }
  if (t.rows.empty()) t.note = l.none;
  return t;
}

// Ranks by position: the first entry of `groups` gets 1, and nothing is sorted here, so the caller
// must pass the order it wants. The title stays empty for the caller to set. The rank has to
// remain the first column, because the workbook cuts that column off.
Table GroupsTable(const std::vector<const GroupFigures*>& groups, const Summary& s,
                  const Labels& l, const std::optional<BaseRate>& rate) {
  Table t;
  t.header = {"", std::string(l.group)};
  t.right = {true, true};
  AddSumsHeader(t, l, rate);
  AddTextColumn(t, l.mdc);
  AddTextColumn(t, l.text);
  int rank = 0;
  for (const GroupFigures* g : groups) {
    std::vector<TableCell> row = {LineCell(++rank), g->group};
    AddSums(row, g->sums, s.total.cases, rate);
    row.push_back(g->mdc);
    row.push_back(TextIn(g->text, l.language));
    t.rows.push_back(std::move(row));
  }
  return t;
}

// Selection and order come from the summary's TopBy functions; this adds the title that matches
// the choice.
Table TopGroupsTable(const Summary& s, const Labels& l, bool by_case_mix,
                     const std::optional<BaseRate>& rate) {
  Table t = GroupsTable(by_case_mix ? s.TopByCaseMix(kTopGroups) : s.TopByCases(kTopGroups), s, l,
                        rate);
  t.title = by_case_mix ? l.top_case_mix_title : l.top_cases_title;
  return t;
}

Table MdcTable(const Summary& s, const Labels& l, const std::optional<BaseRate>& rate) {
  Table t;
  t.title = l.mdc_title;
  t.header = {std::string(l.mdc)};
  t.right = {false};
  AddSumsHeader(t, l, rate);
  AddTextColumn(t, l.text);
  // Checked after the header is complete, so a table without rows still has its full columns
  // beside the note. The workbook relies on this, as it inserts a column before the last one, the
  // text.
  if (s.total.cases > 0 && s.category_given == 0) {
    t.note = l.not_given;
    return t;
  }
  for (const MdcFigures& m : s.mdcs) {
    std::vector<TableCell> row = {MdcName(m, l)};
    AddSums(row, m.sums, s.total.cases, rate);
    row.push_back(TextIn(m.text, l.language));
    t.rows.push_back(std::move(row));
  }
  return t;
}

}  // namespace korval
