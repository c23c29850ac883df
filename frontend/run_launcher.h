// The work behind the window's start button, free of widgets: the engine's command line, the
// command file of "-df", the judgement of a finished run and the window's messages.
//
// Texts are bytes in the locale's encoding (UTF-8 on Linux): file names as the file system has
// them, the German messages as this source file spells them.
#pragma once

#include <string>
#include <string_view>

#include "common/filetool.h"  // AppendQuoted
#include "common/platform.h"
#include "report/korval_report.h"

namespace korval {

// The engine's program name as the window writes it at the head of the command line.
inline constexpr std::string_view kEngineProgram = "korval";

// Entries of the file-open dialog's filter, 1-based as the dialog counts them. The entry with
// which the input file was chosen names the engine's input format.
inline constexpr int kFilterBfs = 1;  // "BFS-Dateien (*.dat)": MEDSTAT files, format "MS"
inline constexpr int kFilterSpg = 2;  // "SPG Dateien (*.spi)": SPG input texts, format "DRG"
std::string_view InputFormatOfFilter(int filter_index);

// Items of the radio group "Sprache", 0-based.
inline constexpr int kLanguageNone = 0;    // "keine": the engine keeps its default language
inline constexpr int kLanguageGerman = 1;  // "deutsch"
inline constexpr int kLanguageFrench = 2;  // "französisch"

// What the user chose in the window for one run.
struct EngineChoice {
  std::string input_file;
  int filter_index = kFilterBfs;
  std::string cost_weight_item;  // item of cwList, e.g. "6.0"
  std::string grouper_item;      // item of GrouperList, e.g. "[1.11]"
  int language_index = kLanguageNone;
};

// The engine's command line, e.g.
//   korval "-infile=/data/a.dat" -informat=MS "-cw=6.0" "-grouper=1.11" -language=D
// The grouper item loses its brackets; "keine" adds no "-language". A double quote in the file
// name, and backslashes before it or at its end, are escaped so that the engine receives the
// name whole; other names stand in the line exactly as they are.
std::string EngineCommandLine(const EngineChoice& choice);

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

// The window's messages. "\r" separates their lines.
inline constexpr std::string_view kFinishedMessage = "Gruppierung beendet!";

// The case-mix report the window writes beside a finished result: its name with "_report.html".
std::string ReportFileFor(const std::string& result_file);

// The message of a finished run whose result file reads as one: "Gruppierung beendet!", then the
// totals ("\r" between lines): cases, case mix index, cases outside the trim points.
std::string FinishedMessageWithTotals(const ReportTotals& totals);
std::string GroupererrorMessage(std::string_view command_line);
// `program_dir` ends in a folder separator.
std::string OutputMissingMessage(std::string_view program_dir);
// For an engine that started but did not end with exit code 0.
std::string EngineFailedMessage(const ProcessEnd& run, std::string_view command_line);
std::string CommandFileErrorMessage(std::string_view path);
std::string ViewerErrorMessage(std::string_view viewer);

}  // namespace korval
