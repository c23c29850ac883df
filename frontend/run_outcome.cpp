#include "frontend/run_outcome.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <unordered_set>

#include "common/keyed_hash.h"
#include "common/korval_global.h"
#include "frontend/native_text.h"
#include "report/findings_format.h"

namespace korval {

namespace {

constexpr std::string_view kEnginePrefix = "korval: ";

// The figure at the front of `text`, which then starts after it; nothing when `text` starts with
// no digit.
std::optional<std::int64_t> TakeNumber(std::string_view& text) {
  std::size_t n = 0;
  std::int64_t value = 0;
  while (n < text.size() && n < 18 && std::isdigit(static_cast<unsigned char>(text[n]))) {
    value = value * 10 + (text[n] - '0');
    ++n;
  }
  if (n == 0) return std::nullopt;
  text.remove_prefix(n);
  return value;
}

bool TakeText(std::string_view& text, std::string_view expected) {
  if (!text.starts_with(expected)) return false;
  text.remove_prefix(expected.size());
  return true;
}

// "korval: N cases read, ...": the summary line of a finished run.
bool IsSummaryLine(std::string_view line) {
  return TakeText(line, kEnginePrefix) && TakeNumber(line) && line.starts_with(" cases read, ");
}

std::optional<FindingsSummary> ParseFindingsLine(std::string_view line) {
  FindingsSummary summary;
  std::optional<std::int64_t> cases, errors, warnings;
  if (!TakeText(line, kEnginePrefix) || !(cases = TakeNumber(line)) ||
      !TakeText(line, " cases with findings (") || !(errors = TakeNumber(line)) ||
      !TakeText(line, " errors, ") || !(warnings = TakeNumber(line)) ||
      !TakeText(line, " warnings): ")) {
    return std::nullopt;
  }
  summary.cases = *cases;
  summary.errors = *errors;
  summary.warnings = *warnings;
  summary.file = std::string(line);
  return summary;
}

// The lines of `text`, each without its line end (LF, CR LF or a lone CR); empty lines left out.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The rows of a CSV file (RFC 4180: fields in double quotes may hold commas, quotes written
// twice and line ends; rows end with CR LF or LF).
std::vector<std::vector<std::string>> CsvRows(std::istream& in) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  bool any = false;  // the row has begun
  std::istreambuf_iterator<char> it(in), end;
  while (it != end) {
    const char c = *it++;
    if (quoted) {
      if (c != '"') {
        field.push_back(c);
      } else if (it != end && *it == '"') {
        field.push_back('"');
        ++it;
      } else {
        quoted = false;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
      any = true;
    } else if (c == ',') {
      row.push_back(std::move(field));
      field.clear();
      any = true;
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && it != end && *it == '\n') ++it;
      if (any || !field.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
      }
      field.clear();
      row.clear();
      any = false;
    } else {
      field.push_back(c);
      any = true;
    }
  }
  if (any || !field.empty()) {
    row.push_back(std::move(field));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::size_t ColumnOf(const std::vector<std::string>& header, std::string_view name,
                     std::size_t fallback) {
  for (std::size_t i = 0; i < header.size(); ++i)
    if (header[i] == name) return i;
  return fallback;
}

}  // namespace

std::vector<std::string> EngineLinesToShow(std::string_view error_output) {
  std::vector<std::string> shown;
  std::size_t left_out = 0;
  for (std::string_view line : Lines(error_output)) {
    if (IsSummaryLine(line) || ParseFindingsLine(line)) continue;
    if (shown.size() < kMaxEngineLines) {
      shown.emplace_back(line);
    } else {
      ++left_out;
    }
  }
  if (left_out > 0) {
    std::string more = "(";
    more.append(std::to_string(left_out))
        .append(left_out == 1 ? " weitere Zeile)" : " weitere Zeilen)");
    shown.push_back(std::move(more));
  }
  return shown;
}

std::optional<FindingsSummary> FindingsLine(std::string_view error_output) {
  for (std::string_view line : Lines(error_output))
    if (std::optional<FindingsSummary> summary = ParseFindingsLine(line)) return summary;
  return std::nullopt;
}

std::string FindingsFileFor(const std::string& result_file) {
  return ChangeFileExt(result_file, "_findings.csv");
}

std::optional<FindingsSummary> ReadFindingsFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::vector<std::string>> rows = CsvRows(in);
  if (rows.empty() || rows.front().empty()) return std::nullopt;
  const std::vector<std::string>& header = rows.front();
  if (!header.front().ends_with("case_id")) return std::nullopt;  // after a byte order mark
  const std::size_t case_id = 0;
  const std::size_t field = ColumnOf(header, "field", 2);
  const std::size_t value = ColumnOf(header, "value", 3);
  const std::size_t severity = ColumnOf(header, "severity", 5);
  const std::size_t note = ColumnOf(header, "note", 6);
  auto at = [](const std::vector<std::string>& row, std::size_t i) -> const std::string& {
    static const std::string kEmpty;
    return i < row.size() ? row[i] : kEmpty;
  };

  FindingsSummary summary;
  summary.file = path;
  std::unordered_set<std::string, KeyedTextHash> cases;  // the ids come from the input
  for (std::size_t r = 1; r < rows.size(); ++r) {
    std::vector<std::string>& row = rows[r];
    // The texts as the input had them, without the file's guard against spreadsheet formulas.
    for (std::size_t c : {case_id, field, value, note}) {
      if (c < row.size()) UnguardFormula(row[c]);
    }
    if (at(row, severity) == "error") ++summary.errors;
    if (at(row, severity) == "warning") ++summary.warnings;
    if (!at(row, case_id).empty()) {
      cases.insert(at(row, case_id));
    } else {
      // The findings file is UTF-8, as the window's texts are.
      std::string about = at(row, field);
      about.append(" \"").append(at(row, value)).append("\": ").append(at(row, note));
      summary.about_the_run.push_back(std::move(about));
    }
  }
  summary.cases = static_cast<std::int64_t>(cases.size());
  return summary;
}

RunOutcome JudgeRun(const ProcessEnd& end, std::string_view error_output,
                    std::string_view command_line, std::string_view program_dir,
                    const std::string& result_file) {
  RunOutcome outcome;
  const std::vector<std::string> lines = EngineLinesToShow(error_output);
  if (!end.started) {
    outcome.message = {FormMessage::Kind::kError, GroupererrorMessage(command_line)};
    return outcome;
  }
  if (!end.exited || end.exit_code != 0) {
    // An engine that stopped on a failure may have written part of a result; it is not reported
    // as a finished grouping.
    outcome.message = {FormMessage::Kind::kError, EngineFailedMessage(end, lines, command_line)};
    return outcome;
  }
  if (!ResultWritten(result_file)) {
    outcome.message = {FormMessage::Kind::kInformation, OutputMissingMessage(program_dir, lines)};
    return outcome;
  }
  outcome.result_written = true;

  // The totals and the report come from the result file; one that does not read as a result
  // file still counts as written, without them.
  std::optional<ReportTotals> totals;
  try {
    totals = ReadReportTotals(result_file);
    const std::string report = ReportFileFor(result_file);
    WriteHtmlReport(result_file, report);
    outcome.report_file = report;
  } catch (const ReportError&) {
    totals.reset();
  }
  // The workbook on its own: a workbook that cannot be written leaves the report and the totals.
  if (totals) {
    try {
      const std::string workbook = WorkbookFileFor(result_file);
      WriteWorkbookReport(result_file, workbook);
      outcome.workbook_file = workbook;
    } catch (const ReportError&) {
    }
  }

  std::optional<FindingsSummary> findings;
  const std::string findings_file = FindingsFileFor(result_file);
  if (FileExists(findings_file)) {
    outcome.findings_file = findings_file;
    findings = ReadFindingsFile(findings_file);
    if (!findings) findings = FindingsSummary{};
    // The engine's own figures, when it gave them, are the ones it counted.
    if (std::optional<FindingsSummary> line = FindingsLine(error_output)) {
      findings->cases = line->cases;
      findings->errors = line->errors;
      findings->warnings = line->warnings;
    }
    findings->file = findings_file;
  }
  const bool doubtful = !lines.empty() || findings.has_value();
  outcome.message = {
      doubtful ? FormMessage::Kind::kWarning : FormMessage::Kind::kInformation,
      FinishedMessage(totals ? &*totals : nullptr, lines, findings ? &*findings : nullptr)};
  return outcome;
}

RunOutcome JudgeCheck(const ProcessEnd& end, std::string_view error_output,
                      std::string_view command_line, const std::string& findings_file) {
  RunOutcome outcome;
  outcome.check = true;
  std::optional<FindingsSummary> findings;
  if (end.started && end.exited && end.exit_code == 0) findings = ReadFindingsFile(findings_file);
  if (!findings) {
    std::vector<std::string> lines;
    for (std::string_view line : Lines(error_output)) lines.emplace_back(line);
    outcome.message = {FormMessage::Kind::kError, CheckFailedMessage(end, lines, command_line)};
    return outcome;
  }
  outcome.findings_file = findings_file;
  const bool found = findings->errors + findings->warnings > 0;
  outcome.message = {found ? FormMessage::Kind::kWarning : FormMessage::Kind::kInformation,
                     CheckFinishedMessage(*findings)};
  return outcome;
}

}  // namespace korval
