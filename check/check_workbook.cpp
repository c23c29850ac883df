/*
 * Writes a finished check as a spreadsheet workbook: a summary, the findings by rule, the findings
 * themselves and, if there are any, the rules not run. WriteCheckWorkbook adds the sheets in that
 * order and commits the book at the end. Each helper fills its sheet from top to bottom with a
 * running row number. The findings come from ForEachFindingRow, so they match the findings file in
 * order, and go on to further sheets when one is full.
 */
#include "check/check_workbook.h"

#include <cstdlib>
#include <ctime>

#include "check/check_findings.h"
#include "check/check_report.h"
#include "common/workbook.h"

namespace korval {

namespace {

// When the workbook says it was made: SOURCE_DATE_EPOCH when set (for files that must come out
// the same bytes), else now.
std::time_t MadeTime() {
  if (const char* fixed = std::getenv("SOURCE_DATE_EPOCH")) {
    char* end = nullptr;
    const long long seconds = std::strtoll(fixed, &end, 10);
    // Takes the value only if it is a whole number from 0 up: end == fixed means no digits were
    // found, and a character left at end refuses a text such as "12x".
    if (end != fixed && *end == '\0' && seconds >= 0) return static_cast<std::time_t>(seconds);
  }
  return 0;
}

std::string_view SeverityWord(RuleSeverity s) {
  return s == RuleSeverity::kError ? "error" : "warning";
}

void Summary(WorkbookSheet& sheet, const CheckRun& run) {
  std::uint32_t row = 0;
  sheet.Note(row++, 0, "korvalcheck: " + run.load.file, CellStyle::kTitle);
  ++row;
  const std::int64_t not_run = static_cast<std::int64_t>(run.rules.size()) - run.RulesRun();
  // Values that are no number start the count of errors, as they have no rule to take a severity
  // from.
  std::int64_t errors = static_cast<std::int64_t>(run.load.findings.size()), warnings = 0;
  for (const RuleFinding& f : run.findings) {
    ++(run.rules[static_cast<std::size_t>(f.rule)].severity == RuleSeverity::kError ? errors
                                                                                    : warnings);
  }
  const std::pair<const char*, double> figures[] = {
      {"cases", static_cast<double>(run.load.cases)},
      {"rows loaded", static_cast<double>(run.load.rows.size())},
      {"rules", static_cast<double>(run.rules.size())},
      {"rules run", static_cast<double>(run.RulesRun())},
      {"rules not run", static_cast<double>(not_run)},
      {"findings: errors", static_cast<double>(errors)},
      {"findings: warnings", static_cast<double>(warnings)},
      {"cases with findings", static_cast<double>(CasesWithFindings(run))},
  };
  for (const auto& [label, value] : figures) {
    sheet.Text(row, 0, label, CellStyle::kBold);
    // The row number goes up with the last cell of a line, so label and value share a row; a cell
    // added after it would land one row lower.
    sheet.Number(row++, 1, value, 0, true);
  }
  for (const RuleFileInfo& f : run.rule_files) {
    sheet.Text(row, 0, "rule file", CellStyle::kBold);
    sheet.Note(row++, 1, f.path + " (" + std::to_string(f.rules) + " rules)");
  }
  for (const CodeListFile& f : run.code_lists) {
    sheet.Text(row, 0, "code list", CellStyle::kBold);
    sheet.Note(row++, 1, f.table + " (" + std::to_string(f.rows) + " rows)");
  }
}

void FindingsByRule(WorkbookSheet& sheet, const CheckRun& run, RuleLanguage language) {
  sheet.Header(0, {"rule", "severity", "findings", "short text"}, 1);
  std::uint32_t row = 1;
  for (std::size_t i = 0; i < run.rules.size(); ++i) {
    // Rules keep the order of the rule files here, while the text summary and the HTML page sort
    // them by severity and number.
    if (!run.outcomes[i].ran || run.outcomes[i].findings == 0) continue;
    sheet.Text(row, 0, run.rules[i].name);
    sheet.Text(row, 1, SeverityWord(run.rules[i].severity));
    sheet.Number(row, 2, static_cast<double>(run.outcomes[i].findings), 0, true);
    sheet.Text(row++, 3, run.rules[i].ShortTextIn(language));
  }
}

// A text as a cell takes it: at most a spreadsheet's characters, cut where a character begins.
std::string_view CellText(std::string_view text) {
  // Compares bytes with a limit in characters. A text has at most as many characters as bytes, so
  // the result always fits, though one with umlauts may be cut earlier than needed.
  if (text.size() <= WorkbookSheet::kMaxTextChars) return text;
  // text[end] is the first byte to be dropped. If it lies inside a character, end moves back to
  // where that character begins: a cut between the two bytes of "ü" drops the whole letter.
  std::size_t end = WorkbookSheet::kMaxTextChars;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// The findings in the columns of the findings file, a sheet a spreadsheet's rows at the most.
void Findings(Workbook& book, const CheckRun& run, RuleLanguage language, bool strict) {
  WorkbookSheet* sheet = nullptr;
  std::uint32_t row = 0;
  int sheets = 0;
  auto next_sheet = [&] {
    ++sheets;
    sheet = &book.AddSheet(sheets == 1 ? "Findings" : "Findings (" + std::to_string(sheets) + ")");
    sheet->Header(0, {"case_id", "line", "field", "value", "check", "severity", "note"}, 1);
    row = 1;
  };
  // Opens the first sheet before any row comes, so a check without findings still gets one with
  // its headings.
  next_sheet();
  ForEachFindingRow(run, language, strict, [&](const CheckFindingRow& r) {
    // row counts the heading line as well, so a sheet holds kMaxRows - 1 findings. The test comes
    // before writing, so a new sheet is added just when there is another row for it.
    if (row == WorkbookSheet::kMaxRows) next_sheet();
    sheet->Text(row, 0, CellText(r.case_id));
    if (r.line > 0) sheet->Number(row, 1, static_cast<double>(r.line), 0);
    sheet->Text(row, 2, CellText(r.field));
    sheet->Text(row, 3, CellText(r.value));
    sheet->Text(row, 4, r.check);
    sheet->Text(row, 5, r.severity);
    sheet->Text(row, 6, CellText(r.note));
    ++row;
    return true;
  });
}

void RulesNotRun(WorkbookSheet& sheet, const CheckRun& run) {
  sheet.Header(0, {"rule", "table", "cause", "reason"}, 1);
  std::uint32_t row = 1;
  for (std::size_t i = 0; i < run.rules.size(); ++i) {
    if (run.outcomes[i].ran) continue;
    sheet.Text(row, 0, run.rules[i].name);
    sheet.Text(row, 1, run.rules[i].table);
    // The subject is the short cause by which GroupNotRun groups; the reason beside it is the text
    // that also stands as the note in the findings.
    sheet.Text(row, 2, run.outcomes[i].not_run.subject);
    sheet.Text(row++, 3, run.outcomes[i].not_run.reason);
  }
}

}  // namespace

void WriteCheckWorkbook(const CheckRun& run, RuleLanguage language, bool strict,
                        const std::string& path) {
  // Large: beyond some million cells, the zip needs its 64-bit records.
  const bool large = (run.findings.size() + run.load.findings.size()) * 7 > 20000000;
  // large counts seven cells per finding, one for each column: 2,857,142 findings give 19,999,994
  // cells and stay below the limit, one more passes it. It must be known here, before the first
  // sheet is written.
  Workbook book(path, DashName::kStandardOutput,
                {"korvalcheck - " + run.load.file, MadeTime(), large});
  Summary(book.AddSheet("Summary"), run);
  FindingsByRule(book.AddSheet("Findings by rule"), run, language);
  Findings(book, run, language, strict);
  // With all rules run, the sheet is left out rather than added empty.
  if (run.RulesRun() < static_cast<std::int64_t>(run.rules.size())) {
    RulesNotRun(book.AddSheet("Rules not run"), run);
  }
  book.Commit();
}

}  // namespace korval
