// The tables of the report, built once from the summary and laid out by the text report (aligned
// columns) and the HTML report (<table>) alike.
#pragma once

#include <string>
#include <vector>

#include "report/labels.h"
#include "report/summary.h"

namespace korval {

struct Table {
  std::string title;
  std::vector<std::string> header;  // empty: no header row
  std::vector<bool> right;          // per column: figures are aligned right
  std::vector<std::vector<std::string>> rows;
  std::string note;  // shown instead of the rows when there are none, else below them
};

inline constexpr std::size_t kTopGroups = 15;

// The file, its layout, the language of its texts and the cost-weight versions.
Table FileTable(const Summary& s, const Labels& l);
// Cases, not groupable, reassigned, case mix, case mix index, cases without effective weight.
Table KeyFiguresTable(const Summary& s, const Labels& l);
Table OutlierTable(const Summary& s, const Labels& l);
Table StayTable(const Summary& s, const Labels& l);
Table SpgLabelTable(const Summary& s, const Labels& l);
Table TransitionTable(const Summary& s, const Labels& l);
Table TopGroupsTable(const Summary& s, const Labels& l, bool by_case_mix);
Table MdcTable(const Summary& s, const Labels& l);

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
