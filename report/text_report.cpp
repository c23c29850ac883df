/*
 * Lays out a report as plain text for a terminal. TextReport builds the tables of a summary in a
 * fixed order and has RenderTableText append each one to the same growing string; the two findings
 * tables follow only when the summary holds findings. Each table ends with a blank line that parts
 * it from the next, and the surplus line ends are taken off at the very end.
 */
#include "common/shown_text.h"
#include "report/findings_tables.h"
#include "report/report_format.h"
#include "report/report_output.h"
#include "report/report_tables.h"

namespace korval {

namespace {

constexpr std::string_view kIndent = "  ";
constexpr std::string_view kGap = "  ";

}  // namespace

// The table as text for a terminal: the cells that come from the file (its name, codes, labels)
// may hold control characters, which are shown escaped before the columns are measured.
void RenderTableText(const Table& table, std::string& out) {
  // A copy, because the cells are overwritten with their escaped form and the caller's table must
  // stay as it was.
  Table t = table;
  for (std::vector<TableCell>& row : t.rows) {
    for (TableCell& cell : row) cell.text = ShownUtf8Text(cell.text);
  }
  if (!t.title.empty()) out.append(t.title).append("\n");
  // The alignment flags decide how many columns there are: cells of a row beyond them are neither
  // measured nor printed.
  std::size_t columns = t.right.size();
  std::vector<std::size_t> width(columns, 0);
  std::vector<std::vector<std::string>> lines;
  // The header is measured and padded like a row; a table without rows shows none.
  if (!t.header.empty() && !t.rows.empty()) lines.push_back(t.header);
  for (const auto& row : t.rows) {
    std::vector<std::string>& texts = lines.emplace_back();
    for (const TableCell& cell : row) texts.push_back(cell.text);
  }
  for (const auto& row : lines) {
    for (std::size_t c = 0; c < row.size() && c < columns; ++c) {
      width[c] = std::max(width[c], DisplayWidth(row[c]));
    }
  }
  for (const auto& row : lines) {
    std::string text(kIndent);
    for (std::size_t c = 0; c < row.size() && c < columns; ++c) {
      if (c > 0) text.append(kGap);
      // A text column at the end of the line needs no padding.
      bool last = c + 1 == row.size();
      text.append(last && !t.right[c] ? row[c] : Pad(row[c], width[c], t.right[c]));
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out.append(text).append("\n");
  }
  if (!t.note.empty()) out.append(kIndent).append(t.note).append("\n");
  out.append("\n");
}

std::string TextReport(const Summary& s, const ReportContext& context, char language) {
  const Labels& l = LabelsFor(language);
  std::string out(l.title);
  // The underline is measured in display width, not bytes, so an umlaut or accent in the title
  // does not lengthen it.
  out.append("\n").append(DisplayWidth(l.title), '=').append("\n");
  const std::optional<BaseRate>& rate = context.base_rate;
  for (const Table& t :
       {FileTable(s, l), ContextTable(context, l), KeyFiguresTable(s, l, rate),
        OutlierTable(s, l, rate), StayTable(s, l), SpgLabelTable(s, l), TransitionTable(s, l),
        TopGroupsTable(s, l, false, rate), TopGroupsTable(s, l, true, rate),
        MdcTable(s, l, rate)}) {
    RenderTableText(t, out);
  }
  if (s.findings) {
    FindingsSection f = FindingsTables(*s.findings, language);
    RenderTableText(f.counts, out);
    RenderTableText(f.listed, out);
  }
  while (out.size() > 1 && out[out.size() - 2] == '\n') out.pop_back();
  return out;
}

}  // namespace korval
