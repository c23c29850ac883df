// The tables of the report, built once from the summary and laid out by the text report (aligned
// columns) and the HTML report (<table>) alike.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/exact_sums.h"
#include "report/labels.h"
#include "report/summary.h"

namespace korval {

// One cell: the text that the text and HTML reports show, and for a figure its value too, so
// that a workbook holds the number itself rather than its text.
struct TableCell {
  enum class Kind { kText, kNumber, kShare };
  std::string text;
  Kind kind = Kind::kText;
  double value = 0;  // kNumber: the figure; kShare: the fraction
  int decimals = 0;  // shown with (a share: of its percentage)

  TableCell() = default;
  TableCell(std::string t) : text(std::move(t)) {}
  TableCell(const char* t) : text(t) {}
  bool operator==(const TableCell&) const = default;
};
// A figure with `decimals` decimals, thousands separated ("1'234.500"); `text` when given is
// shown in its place (a signed change, "+1.850").
TableCell FigureCell(double value, int decimals, std::string text = {});
TableCell CountCell(std::int64_t n);
// A number written without separators (a line of a file).
TableCell LineCell(std::int64_t n);
// `part` of `whole` in percent ("12.5 %"); the text "-" when `whole` is 0.
TableCell ShareCell(std::int64_t part, std::int64_t whole);
// An amount of francs ("12'062.50", with `sign` "+12'062.50").
TableCell FrancsCell(std::int64_t centimes, bool sign = false);

struct Table {
  std::string title;
  std::vector<std::string> header;  // empty: no header row
  std::vector<bool> right;          // per column: figures are aligned right
  std::vector<std::vector<TableCell>> rows;
  std::string note;  // shown instead of the rows when there are none, else below them
};

inline constexpr std::size_t kTopGroups = 15;

// The file, its layout, the language of its texts and the cost-weight versions.
Table FileTable(const Summary& s, const Labels& l);
// Cases, not groupable, reassigned, case mix, case mix index, care days, day-mix index, cases
// without effective weight; with a base rate the rate and the revenue. A base rate adds the
// revenue to the tables below too.
Table KeyFiguresTable(const Summary& s, const Labels& l, const std::optional<BaseRate>& rate);
Table OutlierTable(const Summary& s, const Labels& l, const std::optional<BaseRate>& rate);
Table StayTable(const Summary& s, const Labels& l);
Table SpgLabelTable(const Summary& s, const Labels& l);
Table TransitionTable(const Summary& s, const Labels& l);
// `groups` ranked, with their figures.
Table GroupsTable(const std::vector<const GroupFigures*>& groups, const Summary& s,
                  const Labels& l, const std::optional<BaseRate>& rate);
Table TopGroupsTable(const Summary& s, const Labels& l, bool by_case_mix,
                     const std::optional<BaseRate>& rate);
Table MdcTable(const Summary& s, const Labels& l, const std::optional<BaseRate>& rate);

// A table as aligned text columns (text report) and as an HTML <table> with its note (HTML
// report); both append to `out`.
void RenderTableText(const Table& t, std::string& out);
void RenderTableHtml(const Table& t, std::string& out);

// Parts of the HTML pages: the page up to its <h1> (style inline), a section heading, a card of
// a key figure, and the end of the page.
std::string HtmlPageStart(std::string_view lang, std::string_view title, std::string_view file);
void Heading(std::string_view title, std::string& out);
void Card(std::string_view key, const std::string& value, const std::string& sub,
          std::string& out);
std::string HtmlPageEnd();

// The category's name for a reader: its code, or the label for cases without one.
std::string MdcName(const MdcFigures& m, const Labels& l);

}  // namespace korval
