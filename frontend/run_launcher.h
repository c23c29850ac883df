// The work behind the window's start button, free of any window toolkit: the engine's command
// line, the command file of "-df", the result file, and the window's messages.
//
// File names, the command line and what the engine writes are bytes as the system hands them to
// programs (UTF-8 on Linux, the ANSI code page on Windows); the messages are UTF-8 text for the
// faces to show, with the file names in them converted by DisplayText (frontend/native_text.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/filetool.h"  // AppendQuoted
#include "common/platform.h"
#include "report/korval_report.h"

namespace korval {

// The engine's program name as the window writes it at the head of the command line.
inline constexpr std::string_view kEngineProgram = "korval";
// The program of the check button, beside the engine.
inline constexpr std::string_view kCheckProgram = "korvalcheck";

// Entries of the file-open dialog's filter, 1-based as the dialog counts them. The entry with
// which the input file was chosen names the engine's input format.
inline constexpr int kFilterBfs = 1;  // "BFS-Dateien (*.dat)": MEDSTAT files, format "MS"
inline constexpr int kFilterSpg = 2;  // "SPG Dateien (*.spi)": SPG input texts, format "DRG"
inline constexpr int kFilterSpiges = 3;  // "SpiGes-Dateien (*.xml)": SpiGes files, "SPIGES"
std::string_view InputFormatOfFilter(int filter_index);
// The engine's input format for `input_file` chosen through entry `filter_index`: "SPIGES" for a
// file that is a SpiGes file by its name (".xml", in any letter case) or by its head (an XML
// document naming the SpiGes data namespace), whatever the entry; else the entry's format. A
// file that cannot be read is judged by its name and the entry alone.
std::string_view InputFormatOf(const std::string& input_file, int filter_index);

// Items of the radio group "Sprache", 0-based.
inline constexpr int kLanguageNone = 0;    // "keine": the engine keeps its default language
inline constexpr int kLanguageGerman = 1;  // "deutsch"
inline constexpr int kLanguageFrench = 2;  // "französisch"

// The engine's command line: the program, the input file and its format, then `options` (the
// arguments of the form's choices, each with its blank in front), e.g.
//   korval "-infile=/data/a.dat" -informat=MS "-cw=6.0" "-grouper=1.11" -language=D
// A double quote in the file name, and backslashes before it or at its end, are escaped so that
// the engine receives the name whole; other names stand in the line exactly as they are.
std::string EngineCommandLine(std::string_view input_file, std::string_view input_format,
                              std::string_view options);

// The command line of the check button: korvalcheck on the SpiGes file `input_file` with the rule
// files of its own folder, its findings into `findings_file`, e.g.
//   korvalcheck "--findings=/data/a_check_findings.csv" "/data/a.xml"
std::string CheckCommandLine(std::string_view input_file, std::string_view findings_file);

// The result file that the engine writes by default for `input_file`.
std::string DefaultResultFile(std::string_view input_file);

// True when `result_file` holds at least one block of 128 bytes; a missing or unreadable file
// holds none.
inline constexpr long long kResultBlock = 128;
bool ResultWritten(const std::string& result_file);

// The file of "-df": korvalen.txt in the user's home folder, which nobody else can plant or read.
std::string CommandFilePath();
// Creates or truncates `path` and writes `command_line` into it as one line (CR LF).
// False when the file cannot be written.
bool WriteCommandFile(const std::string& path, std::string_view command_line);

// The case-mix report the window writes beside a finished result: its name with "_report.html";
// and its workbook, "_report.xlsx".
std::string ReportFileFor(const std::string& result_file);
std::string WorkbookFileFor(const std::string& result_file);

// A message of the window: its kind chooses the dialog's icon and title.
struct FormMessage {
  enum class Kind { kInformation, kWarning, kError };
  Kind kind = Kind::kInformation;
  std::string text;  // UTF-8; "\r" separates lines
  bool operator==(const FormMessage&) const = default;
};
// The dialog's title for a message of `kind`.
std::string_view MessageTitle(FormMessage::Kind kind);

// The window's messages. "\r" separates their lines.
inline constexpr std::string_view kFinishedMessage = "Gruppierung beendet!";

// What the findings file of a run holds, for the finished message.
struct FindingsSummary {
  std::int64_t cases = 0;
  std::int64_t errors = 0;
  std::int64_t warnings = 0;
  std::string file;  // as the system names it
  // One text per finding about the whole run rather than one case, e.g. a cost-weight version
  // without rows: field, value and note.
  std::vector<std::string> about_the_run;
};

// The message of a finished run: "Gruppierung beendet!" (or, when the engine warned, a head that
// says so above its lines), the totals of the result file when it reads as one (cases, case mix
// index, cases outside the trim points), and the findings when there are any.
std::string FinishedMessage(const ReportTotals* totals,
                            const std::vector<std::string>& engine_lines,
                            const FindingsSummary* findings);
std::string GroupererrorMessage(std::string_view command_line);
// The message of a finished check: the findings by severity and case (`findings` counts the rows
// of rules not run among its warnings and names them in about_the_run), the rules not run, the
// findings file.
inline constexpr std::string_view kCheckFinishedMessage = "Prüfung beendet!";
std::string CheckFinishedMessage(const FindingsSummary& findings);
// A check that could not be started, or did not end with exit code 0: korvalcheck's reason lines
// when it wrote some, else how it ended; then the command line.
std::string CheckFailedMessage(const ProcessEnd& run, const std::vector<std::string>& lines,
                               std::string_view command_line);
// `program_dir` ends in a folder separator; `engine_lines` (what the engine wrote on standard
// error) follow the text when there are any.
std::string OutputMissingMessage(std::string_view program_dir,
                                 const std::vector<std::string>& engine_lines = {});
// For an engine that started but did not end with exit code 0: its reason line when it wrote
// one, else how it ended; then the command line.
std::string EngineFailedMessage(const ProcessEnd& run, const std::vector<std::string>& engine_lines,
                                std::string_view command_line);
std::string CommandFileErrorMessage(std::string_view path);
std::string ViewerErrorMessage(std::string_view viewer);
// A file whose name the engine could not be given (on Windows: a character outside the ANSI code
// page); `name` is UTF-8.
std::string UnusableFileNameMessage(std::string_view name);

}  // namespace korval
