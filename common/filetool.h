// FILETOOL: starting a child program from a command line and waiting for it, shared by the
// engine (the grouper) and the window program (the engine).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform.h"

namespace korval {

// Splits a command line into its argument vector the way the Windows C runtime does: blanks and
// tabs end an argument, double quotes group, 2n backslashes before a quote give n backslashes and
// a grouping quote, 2n+1 give n backslashes and a literal quote, other backslashes are literal.
// The first element (the program) ends at the first blank outside quotes, quotes dropped.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

// Appends `text` as one argument in double quotes, written so that SplitCommandLine (and the
// Windows C runtime) reads it back unchanged: a quote is escaped, and backslashes before a quote
// or before the closing quote are doubled.
void AppendQuoted(std::string& out, std::string_view text);

// The command line that SplitCommandLine splits back into `argv`: the program name as it stands
// (in quotes when it holds a blank), every argument through AppendQuoted.
std::string JoinCommandLine(const std::vector<std::string>& argv);

// Starts the program named by `command_line` and waits, without a time limit, for it to end. The
// program is started directly, never through a shell: on Windows with the command line as it
// stands, elsewhere with its split arguments (StartCommandLineAndWait). `show` false sends the
// child's console output to the null device, except its standard error when `error_output` is
// given: that is collected there (AppendChildOutput). With `program` given, that file is started
// and the line's first word is only the name it is told it has. Tells whether it started and how
// it ended.
ProcessEnd RunProcess(std::string_view command_line, bool show, std::string* error_output = nullptr,
                      const std::string& program = {});

}  // namespace korval
