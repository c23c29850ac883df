/*
 * Turns the counts and weight sums of a Comparison into tables of finished text, so that the
 * layouts have no numbers left to format. The table functions do not depend on each other and
 * leave the Comparison unchanged; they share a few helpers for weights, averages and code names.
 * The wording comes from the labels, two of which are patterns that must hold "%d" for a number. A
 * "-" stands for an average that cannot be formed, and a note explains a transition table without
 * rows.
 */
#include "report/compare_tables.h"

#include "common/number_text.h"
#include "report/report_format.h"

namespace korval {

namespace {

constexpr int kWeightDecimals = 3;

// The average weight per case. Without cases there is nothing to divide by, and the text is "-"
// rather than a zero that would read as a result.
std::string CmiText(WeightSum units, std::int64_t cases) {
  if (cases == 0) return "-";
  return GroupThousands(WeightValue(units) / static_cast<double>(cases), kWeightDecimals);
}

// Lists the versions in the order of the map, separated by commas. A case without a version is
// counted under the empty string, which shows as "-"; the same sign stands for a summary with no
// versions at all.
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
  // The pattern must contain "%d": without it find gives npos and replace throws
  // std::out_of_range.
  return pattern.replace(pattern.find("%d"), 2, std::to_string(s.case_fields));
}

// "123 Text" for a group or category with its name, the code alone without one.
std::string Named(const ValuePool& pool, std::uint32_t index) {
  const std::string& code = pool.Utf8(index);
  const std::string& name = pool.Description(index);
  return name.empty() ? code : code + " " + name;
}

// Appends the headings but replaces the alignment flags. Both lists need one entry per column, in
// the same order.
void Header(Table& t, std::initializer_list<std::string_view> heads,
            std::initializer_list<bool> right) {
  for (std::string_view h : heads) t.header.emplace_back(h);
  t.right = right;
}

}  // namespace

std::string WeightText(WeightSum units, bool sign) {
  std::string text = GroupThousands(WeightValue(units), kWeightDecimals);
  // The sign is decided by the exact units, not by the shortened text, and zero stays without one.
  if (sign && units > 0) text.insert(text.begin(), '+');
  return text;
}

// Looks through row 0 and column 0 of the outlier matrix, since either side of a pair may lack a
// class. With outliers[0][2] = 3 the result is 1, 2, 3, 4, 0. The loop stops at the first hit, so
// that 0 is added once and stands last.
std::vector<int> ShownClasses(const Comparison& c) {
  std::vector<int> classes = {1, 2, 3, 4};
  for (int k = 0; k < kCompareClasses; ++k) {
    if (c.outliers[0][k] != 0 || c.outliers[k][0] != 0) {
      classes.push_back(0);
      break;
    }
  }
  return classes;
}

Table CompareFilesTable(const Comparison& c, const CompareLabels& l, const Labels& fl) {
  Table t;
  Header(t, {"", l.old_short, l.new_short}, {false, false, false});
  t.rows.push_back({std::string(fl.result_file), c.old_file.file, c.new_file.file});
  // The empty first cell makes this row read on from the file name above it.
  t.rows.push_back({"", LayoutOf(c.old_file, fl), LayoutOf(c.new_file, fl)});
  t.rows.push_back(
      {std::string(fl.cost_weight_versions), Versions(c.old_file), Versions(c.new_file)});
  return t;
}

Table CompareCountsTable(const Comparison& c, const CompareLabels& l) {
  Table t;
  t.title = l.counts_title;
  Header(t, {"", l.old_short, l.new_short}, {false, true, true});
  t.rows.push_back({std::string(l.cases), GroupThousands(c.old_file.total.cases),
                    GroupThousands(c.new_file.total.cases)});
  // A pair takes one case from each file, so the same count stands in both columns.
  t.rows.push_back(
      {std::string(l.matched), GroupThousands(c.matched), GroupThousands(c.matched)});
  t.rows.push_back({std::string(l.only_old), GroupThousands(c.only_old), ""});
  t.rows.push_back({std::string(l.only_new), "", GroupThousands(c.only_new)});
  return t;
}

Table CaseMixTable(const Comparison& c, const CompareLabels& l) {
  Table t;
  t.title = l.case_mix_title;
  Header(t, {"", l.old_short, l.new_short, l.change}, {false, true, true, true});
  t.rows.push_back({std::string(l.case_mix), WeightText(c.case_mix_old),
                    WeightText(c.case_mix_new), WeightText(c.change.Total(), true)});
  // The CMI change needs cases on both sides. 10.0 over 8 cases is 1.25 and 12.0 over 10 cases is
  // 1.2, so the change is -0.05 although the case mix grew. It is formed from the unrounded
  // averages and can therefore differ in the last decimal from the difference of the two shown.
  const std::int64_t n_old = c.old_file.total.cases, n_new = c.new_file.total.cases;
  std::string cmi_change = "-";
  if (n_old > 0 && n_new > 0) {
    double d = WeightValue(c.case_mix_new) / static_cast<double>(n_new) -
               WeightValue(c.case_mix_old) / static_cast<double>(n_old);
    cmi_change = GroupThousands(d, kWeightDecimals);
    if (d > 0) cmi_change.insert(cmi_change.begin(), '+');
  }
  t.rows.push_back({std::string(l.cmi), CmiText(c.case_mix_old, n_old),
                    CmiText(c.case_mix_new, n_new), cmi_change});
  return t;
}

Table CaseMixPartsTable(const Comparison& c, const CompareLabels& l) {
  Table t;
  Header(t, {"", l.cases, l.change}, {false, true, true});
  const CaseMixChange& ch = c.change;
  auto row = [&t](std::string_view label, std::int64_t cases, WeightSum part) {
    t.rows.push_back({std::string(label), GroupThousands(cases), WeightText(part, true)});
  };
  row(l.part_group, c.final_group_changed, ch.group_change);
  // Pairs that kept their group are the matched ones less those that changed it: of 100 pairs with
  // 7 changed, 93 stand here.
  row(l.part_within, c.matched - c.final_group_changed, ch.within_group);
  row(l.part_outlier, ch.outlier_class_cases, ch.outlier_class);
  row(l.part_weight, ch.weight_only_cases, ch.weight_only);
  // Cases found only in the old file take their weight out of the case mix, so their sum enters
  // with a minus.
  row(l.part_only_old, c.only_old, -ch.only_old);
  row(l.part_only_new, c.only_new, ch.only_new);
  // The total is the same ch.Total() that CaseMixTable gives as its change, so the two tables
  // agree.
  t.rows.push_back({std::string(l.total_change), "", WeightText(ch.Total(), true)});
  return t;
}

Table ChangesTable(const Comparison& c, const CompareLabels& l) {
  Table t;
  t.title = l.changes_title;
  Header(t, {"", l.cases, ""}, {false, true, true});
  // The last column is the share of n in the base given by the caller: pairs for the result
  // fields, compared traces for the trace rows.
  auto row = [&](std::string_view label, std::int64_t n, std::int64_t of) {
    t.rows.push_back({std::string(label), GroupThousands(n), Percent(n, of)});
  };
  row(l.group_changed, c.final_group_changed, c.matched);
  row(l.outlier_changed, c.outlier_class_changed, c.matched);
  row(l.weight_changed, c.weight_changed, c.matched);
  row(l.mdc_changed, c.mdc_changed, c.matched);
  // Pairs without a single compared trace mean that the traces were not there to compare. A zero
  // would claim that none changed, so the row says "not given" and the same-group row is left out.
  if (c.matched > 0 && c.trace_compared == 0) {
    t.rows.push_back({std::string(l.trace_changed), std::string(l.not_given), ""});
  } else {
    row(l.trace_changed, c.trace_changed, c.trace_compared);
    row(l.trace_changed_same_group, c.trace_changed_same_group,
        c.trace_compared);
  }
  t.rows.push_back({std::string(l.changed_cases), GroupThousands(c.changed_cases), ""});
  return t;
}

// Shows the first `rows` transitions in the order they come in; nothing is sorted here, so that
// order decides which are cut. With 35 transitions and a limit of 20, the note reports the 15 left
// out. The note's pattern must contain "%d".
Table GroupTransitionsTable(const Comparison& c, const CompareLabels& l, std::size_t rows) {
  Table t;
  t.title = l.transitions_title;
  Header(t,
         {l.from_group, l.to_group, l.cases, l.case_mix_old, l.case_mix_new, l.change},
         {false, false, true, true, true, true});
  const auto& all = c.group_transitions;
  for (std::size_t i = 0; i < all.size() && i < rows; ++i) {
    const CompareTransition& tr = all[i];
    t.rows.push_back({Named(c.pools.groups, tr.from), Named(c.pools.groups, tr.to),
                      GroupThousands(tr.cases), WeightText(tr.case_mix_old),
                      WeightText(tr.case_mix_new), WeightText(tr.Change(), true)});
  }
  if (all.empty()) t.note = l.none;
  if (all.size() > rows) {
    std::string more(l.more_rows);
    t.note = more.replace(more.find("%d"), 2, GroupThousands(
                                                  static_cast<std::int64_t>(all.size() - rows)));
  }
  return t;
}

// Rows are the old file's class, columns the new file's. Both use the one list from ShownClasses,
// which keeps the matrix square and its diagonal the pairs that kept their class. The class number
// is also the index of its short label.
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
    std::vector<std::string> row = {std::string(fl.outlier_short[static_cast<std::size_t>(from)])};
    for (int to : classes) row.push_back(GroupThousands(c.outliers[from][to]));
    t.rows.push_back(std::move(row));
  }
  return t;
}

// Has no row limit, unlike the group transitions: each MDC transition is listed.
Table MdcTransitionsTable(const Comparison& c, const CompareLabels& l) {
  Table t;
  t.title = l.mdc_title;
  Header(t, {l.from_mdc, l.to_mdc, l.cases, l.change}, {false, false, true, true});
  for (const CompareTransition& tr : c.mdc_transitions) {
    t.rows.push_back({Named(c.pools.mdcs, tr.from), Named(c.pools.mdcs, tr.to),
                      GroupThousands(tr.cases), WeightText(tr.Change(), true)});
  }
  if (t.rows.empty()) t.note = l.none;
  return t;
}

Table TraceTransitionsTable(const Comparison& c, const CompareLabels& l) {
  Table t;
  t.title = l.trace_title;
  Header(t, {l.from_label, l.to_label, l.cases, l.change}, {false, false, true, true});
  // The header is already set, so the table keeps its columns and the note tells missing traces
  // apart from traces without a change.
  if (c.matched > 0 && c.trace_compared == 0) {
    t.note = l.not_given;
    return t;
  }
  // Index 0 stands for a case without a label and gets a wording of its own; other indexes are
  // looked up in the label pool.
  auto name = [&](std::uint32_t label) {
    return label == 0 ? std::string(l.no_label) : c.pools.labels.Utf8(label);
  };
  for (const CompareTransition& tr : c.label_transitions) {
    t.rows.push_back(
        {name(tr.from), name(tr.to), GroupThousands(tr.cases), WeightText(tr.Change(), true)});
  }
  if (t.rows.empty()) t.note = l.none;
  return t;
}

}  // namespace korval
