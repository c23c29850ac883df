/*
 * Builds the comparison page as one string, appended to from top to bottom. The charts read the
 * Comparison directly, while the tables come ready made from compare_tables and are only rendered
 * here. The summary cards reuse cells of the case mix table, so card and table show the same text,
 * but this ties CompareHtml to that table's row order. Revenue appears only when the context has a
 * base rate, which is handed on to each table that can show it.
 */
#include "common/number_text.h"
#include "report/compare/compare_charts.h"
#include "report/compare/compare_labels.h"
#include "report/compare/compare_output.h"
#include "report/compare/compare_tables.h"
#include "report/report_format.h"
#include "report/terms.h"

namespace korval {

namespace {

// For charts with a row to themselves; the heat map shares its row with a table and takes 560,
// half of this.
constexpr int kWideChart = 1120;
// Transitions drawn in the chart; the table below it lists kShownTransitions.
constexpr std::size_t kChartTransitions = 15;

// Sets two tables side by side. An empty title leaves out its bold line, so a caller can clear it
// when a heading above already names the table.
void Table2(const Table& left, const Table& right, std::string& out) {
  out += "<div class=\"row\"><div>";
  if (!left.title.empty()) out += "<p><b>" + HtmlEscape(left.title) + "</b></p>";
  RenderTableHtml(left, out);
  out += "</div><div>";
  if (!right.title.empty()) out += "<p><b>" + HtmlEscape(right.title) + "</b></p>";
  RenderTableHtml(right, out);
  out += "</div></div>\n";
}

// The bars flagged true are the two totals, the others the steps between them. Cases only in the
// old file leave the sum, so their weight is negated: 100 old, +2 group, -0.5 within, -3 only old
// and +4 only new end at 102.5. The outlier class and weight parts get no bar because they are
// already inside the within-group step.
std::string Waterfall(const Comparison& c, const CompareLabels& l) {
  const CaseMixChange& ch = c.change;
  std::vector<WaterfallBar> bars = {
      {std::string(l.case_mix_old), WeightValue(c.case_mix_old), true, WeightText(c.case_mix_old)},
      {std::string(l.step_group), WeightValue(ch.group_change), false,
       WeightText(ch.group_change, true)},
      {std::string(l.step_within), WeightValue(ch.within_group), false,
       WeightText(ch.within_group, true)},
      {std::string(l.step_only_old), -WeightValue(ch.only_old), false,
       WeightText(-ch.only_old, true)},
      {std::string(l.step_only_new), WeightValue(ch.only_new), false,
       WeightText(ch.only_new, true)},
      {std::string(l.case_mix_new), WeightValue(c.case_mix_new), true,
       WeightText(c.case_mix_new)},
  };
  return WaterfallChart({l.waterfall_title, {}, kWideChart}, bars, l.waterfall_axis);
}

std::string TransitionChart(const Comparison& c, const CompareLabels& l) {
  std::vector<ChartBar> rows;
  for (const CompareTransition& t : c.group_transitions) {
    // Keeps the first transitions in the order the Comparison holds them; nothing is sorted here.
    if (rows.size() == kChartTransitions) break;
    std::string label = c.pools.groups.Utf8(t.from) + " → " + c.pools.groups.Utf8(t.to) + " (" +
                        GroupThousands(t.cases) + " " +
                        std::string(t.cases == 1 ? l.one_case : l.cases) + ")";
    rows.push_back({label, WeightValue(t.Change()), WeightText(t.Change(), true), {}});
  }
  return DivergingBarChart({l.transitions_chart, {}, kWideChart}, rows, l.transitions_axis);
}

// The same class list gives both axes and both loops, so cell (i, j) fits names i and j even when
// class 0 is shown last.
std::string OutlierHeatMap(const Comparison& c, const CompareLabels& l, const Labels& fl) {
  std::vector<std::string> names;
  std::vector<std::vector<std::int64_t>> counts;
  const std::vector<int> classes = ShownClasses(c);
  for (int k : classes) names.emplace_back(fl.outlier_short[static_cast<std::size_t>(k)]);
  for (int from : classes) {
    std::vector<std::int64_t> row;
    for (int to : classes) row.push_back(c.outliers[from][to]);
    counts.push_back(std::move(row));
  }
  return HeatMap({l.heat_title, {}, 560}, names, names, counts, l.heat_rows, l.heat_columns);
}

}  // namespace

std::string CompareHtml(const Comparison& c, const ReportContext& context, char language) {
  const CompareLabels& l = CompareLabelsFor(language);
  const Labels& fl = LabelsFor(language);
  std::string out = HtmlPageStart(fl.html_lang, l.title, c.new_file.file);
  if (context.demonstration) {
    out += "<p class=\"demo\">" + HtmlEscape(fl.demonstration_note) + "</p>\n";
  }
  Table files = CompareFilesTable(c, l, fl);
  Table ctx = ContextTable(context, fl);
  // Only the context's rows are taken over; the header of the file table serves both.
  files.rows.insert(files.rows.end(), ctx.rows.begin(), ctx.rows.end());
  RenderTableHtml(files, out);

  out += "<section class=\"cards\">\n";
  const std::int64_t n_old = c.old_file.total.cases, n_new = c.new_file.total.cases;
  Card(l.cases, GroupThousands(n_old) + " → " + GroupThousands(n_new),
       GroupThousands(c.matched) + " " + std::string(l.matched), out);
  Card(l.only_old, GroupThousands(c.only_old), {}, out);
  Card(l.only_new, GroupThousands(c.only_new), {}, out);
  const std::optional<BaseRate>& rate = context.base_rate;
  Table mix = CaseMixTable(c, l, fl, rate);
  // A figure's card: its change, old → new below it.
  auto from_to = [&mix](std::size_t row) {
    // Columns 1 and 2 are old and new, column 3 the change. The row numbers used below follow
    // CaseMixTable: 0 case mix, 1 CMI, 3 day-mix index, 4 revenue. A row inserted there must be
    // followed here.
    return mix.rows[row][1].text + " → " + mix.rows[row][2].text;
  };
  Card(l.case_mix, mix.rows[0][3].text, from_to(0), out);
  // The day-mix index beside the CMI.
  Card(l.cmi, mix.rows[1][3].text, from_to(1) + ", " + std::string(fl.dmi) + " " + from_to(3), out);
  // Row 4 exists only because CaseMixTable was given the same rate.
  if (rate) Card(fl.revenue, mix.rows[4][3].text, from_to(4), out);
  Card(l.group_changed, GroupThousands(c.final_group_changed),
       Percent(c.final_group_changed, c.matched), out);
  out += "</section>\n";

  Heading(l.case_mix_title, out);
  out += Waterfall(c, l);
  mix.title.clear();  // the heading above says it
  Table2(mix, CaseMixPartsTable(c, l, rate), out);

  Heading(l.transitions_title, out);
  if (!c.group_transitions.empty()) out += TransitionChart(c, l);
  Table transitions = GroupTransitionsTable(c, l, kShownTransitions, rate);
  transitions.title.clear();
  RenderTableHtml(transitions, out);

  Heading(l.outlier_title, out);
  out += "<div class=\"row\"><div>" + OutlierHeatMap(c, l, fl) + "</div><div>";
  Table changes = ChangesTable(c, l);
  out += "<p><b>" + HtmlEscape(changes.title) + "</b></p>";
  RenderTableHtml(changes, out);
  out += "</div></div>\n";

  Table2(MdcTransitionsTable(c, l), TraceTransitionsTable(c, l), out);

  Heading(fl.terms_title, out);
  // Gathers both ends of each label change and the labels counted in either file, so that labels
  // no case changed between are explained too. Repeats are not filtered here.
  std::vector<std::string> labels;
  for (const CompareTransition& t : c.label_transitions) {
    labels.push_back(c.pools.labels.Utf8(t.from));
    labels.push_back(c.pools.labels.Utf8(t.to));
  }
  for (const Summary* s : {&c.old_file, &c.new_file}) {
    for (const LabelCount& lc : s->spg_labels) {
      labels.emplace_back(SpgLabelWord(lc.kind, lc.label));
    }
  }
  RenderTableHtml(TermsTable(language, true, labels), out);
  out += HtmlPageEnd();
  return out;
}

}  // namespace korval
