/*
 * Builds the report on a result file as a single HTML page held in one string, with the style
 * sheet inside it. HtmlReport opens the page, appends the sections in reading order and closes it;
 * the helpers for tables, headings and cards add to the same string, so the order of calls is the
 * order on the page. Those helpers escape the text they are given, whereas the chart functions
 * return markup that is appended as it stands. Figures come from the Summary, wording from the
 * Labels of the language, and revenue appears only when a base rate is set.
 */
#include <array>

#include "common/number_text.h"
#include "report/findings_tables.h"
#include "report/mdc_names.h"
#include "report/report_format.h"
#include "report/report_output.h"
#include "report/report_tables.h"
#include "report/svg_chart.h"
#include "report/terms.h"

namespace korval {

namespace {

// Colours of the outlier classes, [0] no class.
constexpr std::array<std::string_view, kOutlierClasses> kClassColor = {
    "#9e9e9e", "#4c78a8", "#f2a03d", "#e45756", "#9c2f2f"};

// Charts that run across the page.
constexpr int kWideChart = 1120;

// The selectors match class names written as literals in the functions below, such as n for
// right-aligned cells, long for wide card figures and demo for the demonstration notice. Renaming
// one means changing both places.
constexpr std::string_view kStyle = R"(
body { margin: 0; background: #f3f4f6; color: #222;
       font: 14px/1.45 "DejaVu Sans", Arial, Helvetica, sans-serif; }
main { max-width: 1180px; margin: 0 auto; padding: 24px 28px 40px; background: #fff; }
h1 { font-size: 26px; margin: 0 0 4px; color: #1d3557; }
h2 { font-size: 18px; margin: 30px 0 10px; padding-bottom: 4px; border-bottom: 2px solid #e3e7ee;
     color: #1d3557; }
p.file { margin: 0 0 18px; color: #555; }
p.file b { color: #222; font-weight: 600; }
.cards { display: grid; grid-template-columns: repeat(auto-fit, minmax(140px, 1fr)); gap: 12px; }
.card { border: 1px solid #e3e7ee; border-radius: 8px; padding: 10px 14px; background: #f8fafc; }
.card .v { font-size: 24px; font-weight: 700; color: #1d3557; white-space: nowrap; }
.card .v.long { font-size: 18px; }
.card .k { font-size: 12.5px; color: #555; }
.card .s { font-size: 12.5px; color: #777; }
.row { display: flex; flex-wrap: wrap; gap: 24px; align-items: flex-start; }
.row > * { flex: 1 1 420px; min-width: 0; }
table { border-collapse: collapse; font-size: 13px; margin: 4px 0 8px; }
th, td { padding: 4px 8px; text-align: left; vertical-align: top; }
th { background: #eef2f7; font-weight: 600; border-bottom: 1px solid #cfd6e0; }
tbody tr:nth-child(even) { background: #f8fafc; }
td.n, th.n { text-align: right; white-space: nowrap; font-variant-numeric: tabular-nums; }
p.note { color: #666; font-style: italic; margin: 4px 0; }
figure.chart { margin: 4px 0 12px; }
figure.chart svg { max-width: 100%; height: auto; }
figcaption { font-size: 12.5px; color: #555; margin-top: 2px; }
ul.notes { color: #444; padding-left: 20px; }
ul.notes li { margin: 4px 0; }
p.demo { margin: 0 0 14px; padding: 8px 12px; border: 1px solid #e0b252; border-radius: 6px;
         background: #fff6de; color: #6b4e00; font-weight: 600; }
)";

}  // namespace

// A table without rows shows its note alone, without the header, and adds nothing at all if the
// note is empty too.
void RenderTableHtml(const Table& t, std::string& out) {
  if (t.rows.empty()) {
    if (!t.note.empty()) out += "<p class=\"note\">" + HtmlEscape(t.note) + "</p>\n";
    return;
  }
  out += "<table>";
  if (!t.header.empty()) {
    out += "<thead><tr>";
    for (std::size_t c = 0; c < t.header.size(); ++c) {
      // `right` needs an entry for every header column, since it is read here without a bounds
      // check.
      out += t.right[c] ? "<th class=\"n\">" : "<th>";
      out += HtmlEscape(t.header[c]) + "</th>";
    }
    out += "</tr></thead>";
  }
  out += "<tbody>\n";
  for (const auto& row : t.rows) {
    out += "<tr>";
    for (std::size_t c = 0; c < row.size(); ++c) {
      // A row may have more cells than `right` has entries; the extra ones are left-aligned.
      out += c < t.right.size() && t.right[c] ? "<td class=\"n\">" : "<td>";
      out += HtmlEscape(row[c].text) + "</td>";
    }
    out += "</tr>\n";
  }
  out += "</tbody></table>\n";
  if (!t.note.empty()) out += "<p class=\"note\">" + HtmlEscape(t.note) + "</p>\n";
}

void Heading(std::string_view title, std::string& out) {
  out += "<h2>" + HtmlEscape(title) + "</h2>\n";
}

// Key, value and sub are plain text and get escaped here. An empty sub leaves out the third line
// of the card.
void Card(std::string_view key, const std::string& value, const std::string& sub,
          std::string& out) {
  // A long figure (francs, the case mix of a canton) in a smaller size, so that it fits its card.
  constexpr std::size_t kCardChars = 10;
  // Measured by display width, not bytes, since UTF-8 characters can take several. "12'062.50" has
  // 9 characters and keeps the large size; "1'012'062.50" has 12 and gets the smaller one.
  out += DisplayWidth(value) > kCardChars ? "<div class=\"card\"><div class=\"v long\">"
                                          : "<div class=\"card\"><div class=\"v\">";
  out += HtmlEscape(value) + "</div><div class=\"k\">" + HtmlEscape(key) + "</div>";
  if (!sub.empty()) out += "<div class=\"s\">" + HtmlEscape(sub) + "</div>";
  out += "</div>\n";
}

// Leaves main, body and html open, so the page is complete only once HtmlPageEnd is appended. The
// title and file name are escaped, but `lang` goes into the attribute as it is and must be a plain
// language code.
std::string HtmlPageStart(std::string_view lang, std::string_view title,
                          std::string_view file) {
  std::string out;
  // Room for 128 KiB up front, which spares repeated copying as the sections are appended.
  out.reserve(1 << 17);
  out += "<!DOCTYPE html>\n<html lang=\"" + std::string(lang) + "\">\n<head>\n";
  out += "<meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += "<title>" + HtmlEscape(title) + " - " + HtmlEscape(file) + "</title>\n";
  out += "<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n<main>\n";
  out += "<h1>" + HtmlEscape(title) + "</h1>\n";
  return out;
}

std::string HtmlPageEnd() { return "</main>\n</body>\n</html>\n"; }

namespace {

void Cards(const Summary& s, const Labels& l, const std::optional<BaseRate>& rate,
           std::string& out) {
  const CaseSums& t = s.total;
  out += "<section class=\"cards\">\n";
  // The number of variants stands below the cases only for the short layout; other layouts leave
  // that line out.
  Card(l.cases_read, GroupThousands(t.cases),
       s.layout == ResultLayout::kShort ? GroupThousands(s.variants) + " " + std::string(l.variants)
                                        : std::string(),
       out);
  // The day figures beside the CMI.
  Card(l.case_mix_index, GroupThousands(t.CaseMixIndex(), 3),
       std::string(l.dmi) + " " + (t.HasDayMixIndex() ? GroupThousands(t.DayMixIndex(), 3) : "-") +
           ", " + GroupThousands(t.care_days) + " " + std::string(l.care_days),
       out);
  Card(l.case_mix, GroupThousands(t.case_mix, 3), {}, out);
  Card(l.not_groupable, GroupThousands(t.not_groupable), Percent(t.not_groupable, t.cases), out);
  // With cases but no grouper_drg_given there is nothing to compare against, so the card shows a
  // dash: a 0 would read as if no case had been reassigned.
  if (t.cases > 0 && s.grouper_drg_given == 0) {
    Card(l.reassigned, "-", std::string(l.not_given), out);
  } else {
    Card(l.reassigned, GroupThousands(t.reassigned), Percent(t.reassigned, t.cases), out);
  }
  // Without stay cases there is no mean to show, so the value is a dash and the comparison with
  // the groups is dropped.
  Card(l.mean_stay_card,
       t.stay_cases > 0 ? GroupThousands(t.MeanStay(), 1) + " " + std::string(l.days) : "-",
       t.stay_cases > 0 ? std::string(l.groups_card) + ": " + GroupThousands(t.GroupMeanStay(), 1) +
                              " " + std::string(l.days)
                        : std::string(),
       out);
  if (rate) {
    // Taken from the exact weight sum and rounded once, so no rounding of single cases adds up. A
    // sum of 1.5 is 1'500'000 units; at 9650 francs, or 965'000 centimes, that makes
    // 1'447'500'000'000 revenue units, or 14'475.00 francs.
    Card(l.revenue, FrancsText(RoundToCentimes(RevenueOf(t.weight_units, *rate))),
         std::string(l.base_rate) + ": " + FrancsText(rate->centimes), out);
  }
  out += "</section>\n";
}

std::string OutlierChart(const Summary& s, const Labels& l) {
  std::vector<ChartBar> bars;
  // Index 0 is the cases with no class. They come last, and only if there are some, while the four
  // real classes keep their bars even at zero so that the chart has the same shape for every file.
  for (int c : {1, 2, 3, 4, 0}) {
    std::int64_t n = s.total.outliers[static_cast<std::size_t>(c)];
    if (c == 0 && n == 0) continue;
    bars.push_back({std::string(l.outlier_short[static_cast<std::size_t>(c)]),
                    static_cast<double>(n),
                    GroupThousands(n) + " (" + Percent(n, s.total.cases) + ")",
                    std::string(kClassColor[static_cast<std::size_t>(c)])});
  }
  return HorizontalBarChart({l.chart_outliers, {}, 560, l.axis_cases}, bars, kClassColor[1]);
}

// Room for a category's short name beside its code on a bar label.
constexpr std::size_t kMdcLabelChars = 26;

// The categories' bars are labelled with the code and a short name that tells them apart; the
// full name shows on the label's and the bars' tooltips, and stands in the table below.
std::string MdcChart(const Summary& s, const Labels& l) {
  // These lists, the labels and both sets of bars share the index of s.mdcs; skipping an entry in
  // one would put names beside the wrong figures.
  std::vector<std::string> codes, names, full;
  for (const MdcFigures& m : s.mdcs) {
    codes.push_back(MdcName(m, l));
    // An entry without a category code gets no name, so its full text is just what MdcName gives.
    names.push_back(m.mdc.empty() ? std::string() : TextIn(m.text, l.language));
    full.push_back(names.back().empty() ? codes.back() : codes.back() + " " + names.back());
  }
  // All names are passed together, because a shortened name can be told from the others only by
  // comparing them.
  const std::vector<std::string> labels = MdcLabels(codes, names, l.language, kMdcLabelChars);
  std::vector<ChartBar> cases, mix;
  for (std::size_t i = 0; i < s.mdcs.size(); ++i) {
    const CaseSums& sums = s.mdcs[i].sums;
    cases.push_back({full[i], static_cast<double>(sums.cases), GroupThousands(sums.cases), {}});
    mix.push_back({full[i], sums.case_mix, GroupThousands(sums.case_mix, 1), {}});
  }
  return PairedBarChart({l.chart_mdc, l.chart_mdc, kWideChart}, labels, full, l.cases, cases,
                        l.case_mix, mix, l.axis_cases, l.axis_case_mix, 290);
}

std::string WeightChart(const Summary& s, const Labels& l) {
  // The bins differ in width: each column is labelled as its class.
  std::vector<ChartBar> columns;
  std::vector<ChartSpan> classes;
  const Histogram& h = s.weights;
  // Class i begins at edges[i], so there must be at least as many edges as counts. A class without
  // a following edge is open upwards: edges 0.5, 1 and 2 with three counts give 0.5 to 1, 1 to 2,
  // and 2 or more.
  for (std::size_t i = 0; i < h.counts.size(); ++i) {
    std::string from = JsonNumber(h.edges[i], 2);
    std::string range =
        i + 1 < h.edges.size() ? from + "–" + JsonNumber(h.edges[i + 1], 2) : "≥ " + from;
    columns.push_back({range, static_cast<double>(h.counts[i]), GroupThousands(h.counts[i]), {}});
    // Each span covers a single column, which puts the range below that column instead of at its
    // borders.
    classes.push_back({i, 1, range});
  }
  return ColumnChart({l.chart_weights, {}, kWideChart, l.axis_cases, l.axis_weight_classes},
                     columns, {}, {}, classes, "#4c78a8");
}

std::string StayDaysChart(const Summary& s, const Labels& l) {
  std::vector<ChartBar> columns;
  std::vector<std::string> edges;
  for (int d = 0; d < kStayDayBins; ++d) {
    std::int64_t n = s.stay_days[static_cast<std::size_t>(d)];
    std::string day = std::to_string(d);
    // The last bin is labelled as its day or longer, unlike the others, which stand for one day
    // each.
    columns.push_back({d + 1 < kStayDayBins ? day : "≥ " + day, static_cast<double>(n),
                       GroupThousands(n), {}});
    // Only every fifth day is written (0, 5, 10 and so on). The others get an empty text, not
    // none, to keep the list in step with the columns.
    edges.push_back(d % 5 == 0 ? day : "");
  }
  // Columns have one more edge than their number; this is the right edge of the last one, left
  // without a label.
  edges.push_back("");
  return ColumnChart({l.chart_stay_days, {}, kWideChart, l.axis_cases, l.axis_stay_days},
                     columns, edges, {}, {}, "#4c78a8");
}

// The axis is relative to the trim points, not in days: four marks divide it into five stretches
// with the same number of bins each, so cases of groups with different trim points can share one
// chart.
std::string TrimChart(const Summary& s, const Labels& l) {
  // The outlier class of each stretch colours its columns.
  static constexpr int kStretchClass[kTrimStretches] = {2, 1, 1, 3, 4};
  // The four marks in ascending order. They name the stretches: below the first, three between
  // neighbours, and above the last.
  const auto& m = l.trim_marks;
  const std::string names[kTrimStretches] = {
      "< " + std::string(m[0]), std::string(m[0]) + " - " + std::string(m[1]),
      std::string(m[1]) + " - " + std::string(m[2]), std::string(m[2]) + " - " + std::string(m[3]),
      "> " + std::string(m[3])};
  std::vector<ChartBar> columns;
  std::vector<ChartSpan> spans;
  for (int st = 0; st < kTrimStretches; ++st) {
    spans.push_back(
        {static_cast<std::size_t>(st * kTrimBinsPerStretch), kTrimBinsPerStretch, names[st]});
    for (int b = 0; b < kTrimBinsPerStretch; ++b) {
      // The bins lie stretch after stretch in one array. With 10 bins a stretch, bin 3 of stretch
      // 2 would be at index 23.
      std::int64_t n = s.trim_bins[static_cast<std::size_t>(st * kTrimBinsPerStretch + b)];
      columns.push_back({names[st], static_cast<double>(n), GroupThousands(n),
                         std::string(kClassColor[static_cast<std::size_t>(kStretchClass[st])])});
    }
  }
  // Each mark carries the mean of its trim point over the cases in days: the chart's day scale.
  std::vector<ChartMark> marks;
  // Mark i stands on the border between stretches i and i + 1, hence the i + 1: the first mark
  // follows one full stretch of bins.
  for (int i = 0; i < 4; ++i) {
    std::string label(m[i]);
    // Without such cases the mean would divide by zero, so the mark then carries its name alone.
    if (s.trim_cases > 0) {
      std::string days(l.mean_days);
      // The label text must contain "%s" in every language, as replace throws when find gives
      // npos.
      days.replace(days.find("%s"), 2,
                   GroupThousands(s.trim_point_sums[static_cast<std::size_t>(i)] /
                                      static_cast<double>(s.trim_cases),
                                  1));
      label += " (" + days + ")";
    }
    marks.push_back({static_cast<double>((i + 1) * kTrimBinsPerStretch), label});
  }
  return ColumnChart({l.chart_trim, {}, kWideChart, l.axis_cases, l.axis_trim_stretches}, columns,
                     {}, marks, spans, kClassColor[1]);
}

}  // namespace

// Returns the complete page and writes no file itself. The base rate may be absent: the tables
// that take it are handed the optional as it is, while the revenue card and the revenue note are
// left out.
std::string HtmlReport(const Summary& s, const ReportContext& context, char language) {
  const Labels& l = LabelsFor(language);
  std::string out = HtmlPageStart(l.html_lang, l.title, s.file);
  if (context.demonstration) {
    out += "<p class=\"demo\">" + HtmlEscape(l.demonstration_note) + "</p>\n";
  }

  // This table and the context table below are set as running text, not as grids: each row must
  // have a label in cell 0 and its value in cell 1, and a dot separates the pairs.
  Table file = FileTable(s, l);
  out += "<p class=\"file\">";
  for (std::size_t i = 0; i < file.rows.size(); ++i) {
    if (i > 0) out += " &middot; ";
    out += HtmlEscape(file.rows[i][0].text) + ": <b>" + HtmlEscape(file.rows[i][1].text) + "</b>";
  }
  out += "</p>\n";
  Table facts = ContextTable(context, l);
  out += "<p class=\"file\">";
  for (std::size_t i = 0; i < facts.rows.size(); ++i) {
    if (i > 0) out += " &middot; ";
    out += HtmlEscape(facts.rows[i][0].text) + ": <b>" + HtmlEscape(facts.rows[i][1].text) +
           "</b>";
  }
  out += "</p>\n";
  const std::optional<BaseRate>& rate = context.base_rate;
  Cards(s, l, rate, out);

  Heading(l.outlier_title, out);
  out += "<div class=\"row\"><div>";
  RenderTableHtml(OutlierTable(s, l, rate), out);
  out += "</div><div>" + OutlierChart(s, l) + "</div></div>\n";

  Heading(l.stay_title, out);
  out += "<div class=\"row\"><div>";
  RenderTableHtml(StayTable(s, l), out);
  out += "</div></div>\n" + StayDaysChart(s, l) + TrimChart(s, l);
  out += "<p class=\"note\">" + HtmlEscape(l.trim_skipped) + ": " + GroupThousands(s.trim_skipped) +
         ". " + HtmlEscape(l.note_trim) + "</p>\n";

  Heading(l.mdc_title, out);
  Table mdc = MdcTable(s, l, rate);
  // Without categories the chart is dropped, but the table is still rendered so that its note can
  // appear.
  if (!mdc.rows.empty()) out += MdcChart(s, l);
  RenderTableHtml(mdc, out);

  Heading(l.chart_weights, out);
  out += WeightChart(s, l);

  // The same table in two rankings, the one by case mix second. Each brings its own title, so the
  // heading follows the ranking by itself.
  for (bool by_case_mix : {false, true}) {
    Table top = TopGroupsTable(s, l, by_case_mix, rate);
    Heading(top.title, out);
    RenderTableHtml(top, out);
  }

  Heading(l.spg_title, out);
  out += "<div class=\"row\"><div>";
  Table labels = SpgLabelTable(s, l);
  RenderTableHtml(labels, out);
  out += "</div><div>";
  Table changes = TransitionTable(s, l);
  out += "<p><b>" + HtmlEscape(changes.title) + "</b></p>";
  RenderTableHtml(changes, out);
  out += "</div></div>\n";

  // The section exists only when the summary carries findings data; otherwise the page goes
  // straight on to the terms.
  if (s.findings) {
    FindingsSection f = FindingsTables(*s.findings, language);
    Heading(f.title, out);
    out += "<p>" + HtmlEscape(f.totals) + "</p>\n";
    // FindingsTables repeats the totals in this note for tables that stand alone. They have just
    // been written as a paragraph, so the note is emptied to avoid showing them twice.
    f.counts.note.clear();
    RenderTableHtml(f.counts, out);
    out += "<p><b>" + HtmlEscape(f.listed.title) + "</b></p>";
    RenderTableHtml(f.listed, out);
  }

  Heading(l.terms_title, out);
  std::vector<std::string> seen;
  // Gathers the words of the SPG labels counted in this result, which TermsTable takes along with
  // the language.
  for (const LabelCount& c : s.spg_labels) seen.emplace_back(SpgLabelWord(c.kind, c.label));
  RenderTableHtml(TermsTable(l.language, false, seen), out);
  out += "<ul class=\"notes\"><li>" + HtmlEscape(l.note_care_days) + "</li>";
  // The remark on revenue has a place only where revenue figures were shown.
  if (rate) out += "<li>" + HtmlEscape(l.note_revenue) + "</li>";
  out += "<li>" + HtmlEscape(l.note_language) + "</li></ul>\n";
  out += HtmlPageEnd();
  return out;
}

}  // namespace korval
