// How a run of the engine ended, as the window tells it: the engine's exit, what it wrote on
// standard error (one reason line for a stop, warning lines, the findings line and the summary
// line of a finished run), the result file, its case-mix report and the findings file beside it,
// whose figures the window shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform.h"
#include "frontend/run_launcher.h"

namespace korval {

// The lines of the engine's standard error that the window shows: every line but the findings
// line and the summary line of a finished run (the window shows those figures in its own words),
// in order; after kMaxEngineLines lines one more says how many were left out.
inline constexpr std::size_t kMaxEngineLines = 12;
std::vector<std::string> EngineLinesToShow(std::string_view error_output);

// How the window counts the cases of a findings file: as the engine counts them (the rows of one
// case stand together; a later case with an identifier seen before begins with CASE_ID_TWICE),
// or as korvalcheck does, by their identifiers.
enum class FindingCases { kAsTheEngineCounts, kByCaseId };

// Reads the findings file `path` (csv/findings_format.h; a byte-order mark before its header is
// passed over): the cases with findings, counted as `count` says, the rows by severity and the
// findings about the whole run (those without a case id). Nothing when the file is not there or
// is no findings file; a row that is no finding ends what is counted.
std::optional<FindingsSummary> ReadFindingsFile(const std::string& path,
                                                FindingCases count = FindingCases::kByCaseId);

// Everything a finished run gives the window.
struct RunOutcome {
  FormMessage message;
  bool result_written = false;  // the result viewer may open it
  std::string report_file;      // the case-mix report written beside the result; empty: none
  std::string workbook_file;    // its workbook written beside it; empty: none
  std::string findings_file;    // the findings file beside the result; empty: none
  bool check = false;           // the outcome of a check, not of a grouping
};

// Judges a run of `command_line` that ended as `end`, having written `error_output` on standard
// error: a result of at least one block of 128 bytes after exit code 0 is a finished grouping,
// whose totals are read and whose case-mix report and workbook are written beside it.
// `program_dir` ends in a folder separator.
RunOutcome JudgeRun(const ProcessEnd& end, std::string_view error_output,
                    std::string_view command_line, std::string_view program_dir,
                    const std::string& result_file);

// Judges a run of korvalcheck's `command_line` that ended as `end`: exit code 0 with its findings
// file written is a finished check, whose findings the message counts.
RunOutcome JudgeCheck(const ProcessEnd& end, std::string_view error_output,
                      std::string_view command_line, const std::string& findings_file);

}  // namespace korval
