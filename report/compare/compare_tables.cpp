/*
 * Turns a Comparison into tables whose cells are ready to print, shared by the output forms. Each
 * public function fills one Table: a header with an alignment flag for each column, the rows, and
 * a note when there is nothing to list or the list was cut. Cells made from a figure carry both
 * the number and its text, so signs and decimals are settled here and not by the renderer. Nothing
 * is sorted; transitions keep the order of the Comparison. Revenue columns and rows are added only
 * when a base rate is given.
 */
#include "report/compare/compare_tables.h"

#include <optional>

#include "common/number_text.h"
#include "report/report_format.h"

namespace korval {

namespace {

// For display only; the sums themselves are finer, in millionths.
constexpr int kWeightDecimals = 3;

// "-" for a file without cases, which also avoids dividing by zero.
TableCell CmiCell(WeightSum units, std::int64_t cases) {
  if (cases == 0) return "-";
  return FigureCell(WeightValue(units) / static_cast<double>(cases), kWeightDecimals);
}

// A change `d` with its sign; "-" when there is none.
TableCell ChangeCell(std::optional<double> d, int decimals) {
  // Empty means that the change cannot be formed, for example when one file has no index; a change
  // of zero is still shown as a figure.
  if (!d) return "-";
  std::string text = GroupThousands(*d, decimals);
  // Only a rise needs a sign added; a fall brings its minus from the number text. The test uses
  // the exact value, not the rounded one.
  if (*d > 0) text.insert(text.begin(), '+');
  return FigureCell(*d, decimals, text);
}

// Joins the versions with commas. Cases without a version show as "-" within the list, so an empty
// version followed by "A" gives "-, A"; a file with no entries at all gives a single "-".
std::string Versions(const Summary& s) {
  std::string text;
  for (const auto& [version, n] : s.cost_weight_versions) {
    if (!text.empty()) text += ", ";
    text += version.empty() ? "-" : version;
  }
  return text.empty() ? "-" : text;
}

std::string LayoutOf(const Summary& s, const Labels& l) {
  if (s.layout == ResultLayout::kFull) return std::string(l.layout_full);
  std::string pattern(l.layout_short);
  // The short layout's label must contain "%d", which the number of fields replaces; without it
  // find returns npos and replace throws std::out_of_range.
  return pattern.replace(pattern.find("%d"), 2, std::to_string(s.case_fields));
}

// "123 Text" for a group or category with its name, the code alone without one.
std::string Named(const ValuePool& pool, std::uint32_t index) {
  const std::string& code = pool.Utf8(index);
  const std::string& name = pool.Description(index);
  return name.empty() ? code : code + " " + name;
}

// `heads` and `right` must have the same length, one flag for each column.
void Header(Table& t, std::initializer_list<std::string_view> heads,
            std::initializer_list<bool> right) {
  for (std::string_view h : heads) t.header.emplace_back(h);
  t.right = right;
}

// Adds a right-aligned figure column. Call it after Header, which assigns t.right anew and would
// drop the flag set here while keeping the head.
void AddColumn(Table& t, std::string_view head) {
  t.header.emplace_back(head);
  t.right.push_back(true);
}

}  // namespace

// With `sign` a rise gets a plus, so 1250000 units read "+1.250"; zero gets no sign.
std::string WeightText(WeightSum units, bool sign) {
  std::string text = GroupThousands(WeightValue(units), kWeightDecimals);
  if (sign && units > 0) text.insert(text.begin(), '+');
  return text;
}

TableCell WeightCell(WeightSum units, bool sign) {
  return FigureCell(WeightValue(units), kWeightDecimals, WeightText(units, sign));
}

std::vector<int> ShownClasses(const Comparison& c) {
  // Classes 1 to 4 are shown even when empty, so the matrix keeps its shape.
  std::vector<int> classes = {1, 2, 3, 4};
  for (int k = 0; k < kCompareClasses; ++k) {
    // One case in row 0 or column 0 is enough to show class 0 on both axes. It is appended, so it
    // stands last and a position in the list is not a class number.
    if (c.outliers[0][k] != 0 || c.outliers[k][0] != 0) {
      classes.push_back(0);
      break;
    }
  }
  return classes;
}

// The second row has no label because it continues the first: the layout stands below the file
// name. CompareHtml appends the context's rows to this table.
Table CompareFilesTable(const Comparison& c, const CompareLabels& l, const Labels& fl) {
  Table t;
  Header(t, {"", l.old_short, l.new_short}, {false, false, false});
  t.rows.push_back({std::string(fl.result_file), c.old_file.file, c.new_file.file});
  t.rows.push_back({"", LayoutOf(c.old_file, fl), LayoutOf(c.new_file, fl)});
  t.rows.push_back(
      {std::string(fl.cost_weight_versions), Versions(c.old_file), Versions(c.new_file)});
  return t;
}

Table CompareCountsTable(const Comparison& c, const CompareLabels& l) {
  Table t;
  t.title = l.counts_title;
  Header(t, {"", l.old_short, l.new_short}, {false, true, true});
  t.rows.push_back({std::string(l.cases), CountCell(c.old_file.total.cases),
                    CountCell(c.new_file.total.cases)});
  // The same count in both columns, as each pair takes one case from either file.
  t.rows.push_back({std::string(l.matched), CountCell(c.matched), CountCell(c.matched)});
  t.rows.push_back({std::string(l.only_old), CountCell(c.only_old), ""});
  t.rows.push_back({std::string(l.only_new), "", CountCell(c.only_new)});
  return t;
}

// CompareHtml reads cells of this table by row number for its cards, so the order of the rows is
// fixed: case mix, CMI, care days, day-mix index, and revenue last because it may be missing.
Table CaseMixTable(const Comparison& c, const CompareLabels& l, const Labels& fl,
                   const std::optional<BaseRate>& rate) {
  Table t;
  t.title = l.case_mix_title;
  Header(t, {"", l.old_short, l.new_short, l.change}, {false, true, true, true});
  t.rows.push_back({std::string(l.case_mix), WeightCell(c.case_mix_old),
                    WeightCell(c.case_mix_new), WeightCell(c.change.Total(), true)});
  const std::int64_t n_old = c.old_file.total.cases, n_new = c.new_file.total.cases;
  std::optional<double> cmi_change;
  // Both files need cases, or there is no change to give. It is taken from the unrounded indices:
  // 1.2344 and 1.2356 show as 1.234 and 1.236, yet the change of 0.0012 shows as +0.001.
  if (n_old > 0 && n_new > 0) {
    cmi_change = WeightValue(c.case_mix_new) / static_cast<double>(n_new) -
                 WeightValue(c.case_mix_old) / static_cast<double>(n_old);
  }
  t.rows.push_back({std::string(l.cmi), CmiCell(c.case_mix_old, n_old),
                    CmiCell(c.case_mix_new, n_new), ChangeCell(cmi_change, kWeightDecimals)});
  const CaseSums& o = c.old_file.total;
  const CaseSums& n = c.new_file.total;
  t.rows.push_back({std::string(fl.care_days), CountCell(o.care_days), CountCell(n.care_days),
                    ChangeCell(static_cast<double>(n.care_days - o.care_days), 0)});
  std::optional<double> dmi_change;
  // As with the CMI, one missing index leaves the change as "-".
  if (o.HasDayMixIndex() && n.HasDayMixIndex()) dmi_change = n.DayMixIndex() - o.DayMixIndex();
  auto dmi = [](const CaseSums& s) {
    return s.HasDayMixIndex() ? FigureCell(s.DayMixIndex(), kWeightDecimals) : TableCell("-");
  };
  t.rows.push_back(
      {std::string(fl.day_mix_index), dmi(o), dmi(n), ChangeCell(dmi_change, kWeightDecimals)});
  if (rate) {
    const RevenueChange r = c.RevenueAt(*rate);
    t.rows.push_back({std::string(fl.revenue), FrancsCell(r.old_revenue),
                      FrancsCell(r.new_revenue), FrancsCell(r.total, true)});
  }
  return t;
}

// Splits the change of the case mix by cause. The outlier class and weight rows divide the
// within-group row above them, so the total is the sum of the other four rows.
Table CaseMixPartsTable(const Comparison& c, const CompareLabels& l,
                        const std::optional<BaseRate>& rate) {
  Table t;
  Header(t, {"", l.cases, l.change}, {false, true, true});
  if (rate) AddColumn(t, l.revenue_change);
  const CaseMixChange& ch = c.change;
  const std::optional<RevenueChange> r =
      rate ? std::optional<RevenueChange>(c.RevenueAt(*rate)) : std::nullopt;
  // The pointer to member picks the revenue that belongs to the weight part of the same row; it is
  // read only when a rate was given. `cases` without a value leaves the cell blank.
  auto row = [&t, &r](std::string_view label, std::optional<std::int64_t> cases, WeightSum part,
                      std::int64_t RevenueChange::*revenue) {
    std::vector<TableCell> cells = {std::string(label), cases ? CountCell(*cases) : TableCell(""),
                                    WeightCell(part, true)};
    if (r) cells.push_back(FrancsCell((*r).*revenue, true));
    t.rows.push_back(std::move(cells));
  };
  row(l.part_group, c.final_group_changed, ch.group_change, &RevenueChange::group_change);
  // Counts the pairs that kept their group, including those in which nothing changed: 100 matched
  // with 7 regrouped give 93.
  row(l.part_within, c.matched - c.final_group_changed, ch.within_group,
      &RevenueChange::within_group);
  row(l.part_outlier, ch.outlier_class_cases, ch.outlier_class, &RevenueChange::outlier_class);
  row(l.part_weight, ch.weight_only_cases, ch.weight_only, &RevenueChange::weight_only);
  // The weight is negated here because ch.only_old is a plain sum; the revenue part is taken with
  // the sign it already has.
  row(l.part_only_old, c.only_old, -ch.only_old, &RevenueChange::only_old);
  row(l.part_only_new, c.only_new, ch.only_new, &RevenueChange::only_new);
  row(l.total_change, std::nullopt, ch.Total(), &RevenueChange::total);
  return t;
}

Table ChangesTable(const Comparison& c, const CompareLabels& l) {
  Table t;
  t.title = l.changes_title;
  Header(t, {"", l.cases, ""}, {false, true, true});
  auto row = [&](std::string_view label, std::int64_t n, std::int64_t of) {
    t.rows.push_back({std::string(label), CountCell(n), ShareCell(n, of)});
  };
  row(l.group_changed, c.final_group_changed, c.matched);
  row(l.outlier_changed, c.outlier_class_changed, c.matched);
  row(l.weight_changed, c.weight_changed, c.matched);
  row(l.mdc_changed, c.mdc_changed, c.matched);
  // Pairs exist but no trace could be compared, so the row says so instead of showing 0 changes.
  // With no pairs at all the counts of 0 are shown.
  if (c.matched > 0 && c.trace_compared == 0) {
    t.rows.push_back({std::string(l.trace_changed), std::string(l.not_given), ""});
  } else {
    // Shares of the traces compared, not of all pairs: 15 changed of 150 compared are 10 percent,
    // even with 200 matched.
    row(l.trace_changed, c.trace_changed, c.trace_compared);
    row(l.trace_changed_same_group, c.trace_changed_same_group,
        c.trace_compared);
  }
  t.rows.push_back({std::string(l.changed_cases), CountCell(c.changed_cases), ""});
  return t;
}

// Lists at most `rows` transitions, the first ones in the Comparison's order, and tells in the
// note how many were left out.
Table GroupTransitionsTable(const Comparison& c, const CompareLabels& l, std::size_t rows,
                            const std::optional<BaseRate>& rate) {
  Table t;
  t.title = l.transitions_title;
  Header(t,
         {l.from_group, l.to_group, l.cases, l.case_mix_old, l.case_mix_new, l.change},
         {false, false, true, true, true, true});
  if (rate) AddColumn(t, l.revenue_change);
  const auto& all = c.group_transitions;
  for (std::size_t i = 0; i < all.size() && i < rows; ++i) {
    const CompareTransition& tr = all[i];
    std::vector<TableCell> row = {Named(c.pools.groups, tr.from), Named(c.pools.groups, tr.to),
                                  CountCell(tr.cases), WeightCell(tr.case_mix_old),
                                  WeightCell(tr.case_mix_new), WeightCell(tr.Change(), true)};
    if (rate) {
      row.push_back(FrancsCell(RevenueChangeOf(tr.case_mix_old, tr.case_mix_new, *rate), true));
    }
    t.rows.push_back(std::move(row));
  }
  if (all.empty()) t.note = l.none;
  // Cannot be true together with the empty case above, so neither note overwrites the other. With
  // 50 transitions and 40 rows the note says 10; the label must contain "%d" for this.
  if (all.size() > rows) {
    std::string more(l.more_rows);
    t.note = more.replace(more.find("%d"), 2, GroupThousands(
                                                  static_cast<std::int64_t>(all.size() - rows)));
  }
  return t;
}

// Old classes run down and new ones across, both in the order of ShownClasses. The corner head
// stands over the column of row names, which is why the first column is not right-aligned.
Table OutlierMatrixTable(const Comparison& c, const CompareLabels& l, const Labels& fl) {
  Table t;
  t.title = l.outlier_title;
  const std::vector<int> classes = ShownClasses(c);
  t.header.emplace_back(l.outlier_corner);
  t.right.push_back(false);
  for (int k : classes) {
    t.header.emplace_back(fl.outlier_short[static_cast<std::size_t>(k)]);
    t.right.push_back(true);
  }
  for (int from : classes) {
    std::vector<TableCell> row = {std::string(fl.outlier_short[static_cast<std::size_t>(from)])};
    for (int to : classes) row.push_back(CountCell(c.outliers[from][to]));
    t.rows.push_back(std::move(row));
  }
  return t;
}

// Lists every transition between categories, without a limit on the rows.
Table MdcTransitionsTable(const Comparison& c, const CompareLabels& l) {
  Table t;
  t.title = l.mdc_title;
  Header(t, {l.from_mdc, l.to_mdc, l.cases, l.change}, {false, false, true, true});
  for (const CompareTransition& tr : c.mdc_transitions) {
    t.rows.push_back({Named(c.pools.mdcs, tr.from), Named(c.pools.mdcs, tr.to),
                      CountCell(tr.cases), WeightCell(tr.Change(), true)});
  }
  if (t.rows.empty()) t.note = l.none;
  return t;
}

Table TraceTransitionsTable(const Comparison& c, const CompareLabels& l) {
  Table t;
  t.title = l.trace_title;
  Header(t, {l.from_label, l.to_label, l.cases, l.change}, {false, false, true, true});
  // Returns early so that a missing trace is not reported as "none", which would mean that traces
  // were compared and no label changed.
  if (c.matched > 0 && c.trace_compared == 0) {
    t.note = l.not_given;
    return t;
  }
  auto name = [&](std::uint32_t label) {
    // Index 0 stands for a case without an SPG label and gets words of its own instead of the
    // pool's text.
    return label == 0 ? std::string(l.no_label) : c.pools.labels.Utf8(label);
  };
  for (const CompareTransition& tr : c.label_transitions) {
    t.rows.push_back(
        {name(tr.from), name(tr.to), CountCell(tr.cases), WeightCell(tr.Change(), true)});
  }
  if (t.rows.empty()) t.note = l.none;
  return t;
}

}  // namespace korval
