#include "frontend/run_outcome.h"

#include <cctype>
#include <unordered_set>

#include "common/keyed_hash.h"
#include "csv/content_error.h"
#include "csv/findings_format.h"
#include "csv/findings_reader.h"
#include "frontend/native_text.h"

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

// The findings line of a finished run (csv/findings_format.h), whose figures the window takes
// from the findings file itself.
bool IsFindingsLine(std::string_view line) {
  return TakeText(line, kEnginePrefix) && TakeNumber(line) &&
         line.starts_with(kFindingsCountsWords);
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

}  // namespace

std::vector<std::string> EngineLinesToShow(std::string_view error_output) {
  std::vector<std::string> shown;
  std::size_t left_out = 0;
  for (std::string_view line : Lines(error_output)) {
    if (IsSummaryLine(line) || IsFindingsLine(line)) continue;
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

std::optional<FindingsSummary> ReadFindingsFile(const std::string& path, FindingCases count) {
  FindingsSummary summary;
  summary.file = path;
  FindingsTally tally;
  std::unordered_set<std::string, KeyedTextHash> case_ids;  // the ids come from the input
  try {
    FindingsReader reader(path, /*byte_order_mark_allowed=*/true);
    FindingRow row;
    try {
      while (reader.Next(row)) {
        tally.Add(row);
        if (!row.case_id.empty()) {
          case_ids.insert(row.case_id);
        } else {
          // The findings file is UTF-8, as the window's texts are.
          std::string about = row.field;
          about.append(" \"").append(row.value).append("\": ").append(row.note);
          summary.about_the_run.push_back(std::move(about));
        }
      }
    } catch (const ContentError&) {
      // A row that is no finding ends what the window counts; the rows before it stand.
    }
  } catch (const ContentError&) {
    return std::nullopt;  // not there, or no findings file
  }
  summary.errors = tally.errors();
  summary.warnings = tally.warnings();
  summary.cases = count == FindingCases::kAsTheEngineCounts
                      ? tally.cases()
                      : static_cast<std::int64_t>(case_ids.size());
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
  const std::string findings_file = FindingsFileNameOf(result_file);
  if (FileExists(findings_file)) {
    outcome.findings_file = findings_file;
    findings = ReadFindingsFile(findings_file, FindingCases::kAsTheEngineCounts);
    if (!findings) findings = FindingsSummary{};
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
  if (end.started && end.exited && end.exit_code == 0)
    findings = ReadFindingsFile(findings_file, FindingCases::kByCaseId);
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
