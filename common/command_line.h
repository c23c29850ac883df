// The manners that every program's command line shares, so that the six programs answer alike:
// --help and --version on standard output with exit code 0, a wrong command line as one line on
// standard error with a hint to --help and exit code 2, "-" as the name of standard output for an
// output file, and file failures that name the file and the system's reason.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korval {

// The exit code of a wrong command line.
inline constexpr int kUsageExitCode = 2;

// What a command line asks before anything else.
enum class StandardRequest { kNone, kHelp, kVersion };

// `args` without the program name: "--help" or "-h" anywhere asks for the usage; "--version" as
// the only argument asks for the version.
StandardRequest FindStandardRequest(const std::vector<std::string>& args);

// Writes `usage` on standard output. Returns 0, or 1 when standard output cannot be written.
int WriteHelp(std::string_view usage);

// The version answer on standard output: `first_line` (the program and its version), every line
// of `lines` (the tables it finds), the versions of this copy's version table auto.txt, and the
// build. Returns 0, or 1 when standard output cannot be written.
int WriteVersion(std::string_view first_line, const std::vector<std::string>& lines);

// "PROGRAM (Korvalen 6.0)": the first line of a version answer.
std::string ProgramVersionLine(std::string_view program);

// How this copy was built: the compiler, and the source commit and its date when the build knew
// them ("GCC 12.2.0, commit 3c8a678 of 2026-12-15").
std::string BuildDescription();

// A wrong command line, found while the arguments are parsed: the message says what to change.
struct CommandLineError {
  std::string message;
};

// An option written "--name=value": true with `value` set when `arg` is option `name`; false for
// another argument (one that only starts alike, "--names"). Throws CommandLineError for the name
// alone ("--name") and for an empty value ("--name=").
bool TakeOptionValue(std::string_view arg, std::string_view name, std::string& value);

// Writes "PROGRAM: REASON" and `end` as one line on standard error, control bytes of the reason
// escaped (it may carry bytes of a file: a case id, a value, a name).
void WriteReasonLine(std::string_view program, std::string_view reason, std::string_view end);

// Writes "PROGRAM: MESSAGE (try PROGRAM --help)" on standard error, control bytes escaped.
// Returns kUsageExitCode.
int UsageError(std::string_view program, std::string_view message);

// "cannot open the result file nope.txt: No such file or directory": what could not be done with
// which file, and the system's reason for `error` (an errno value).
std::string CannotMessage(std::string_view action, std::string_view file, int error);

// The versions in the version table `path` (auto.txt), one row a part: "auto.txt
// (/usr/lib/korvalen/auto.txt): 2007-2008 5.1 with grouper 1.7, ...", or why it cannot be read.
std::string VersionTableLine(const std::string& path);

}  // namespace korval
