// What the window program answers on its command line without opening a window: --help and
// --version, on standard output, the same way as the console programs.
#pragma once

#include <string>
#include <vector>

namespace korval {

// When `args` (the arguments after the program's name) ask for the usage or the version, writes
// it and sets `exit_code`; returns false, for the window to open, otherwise.
bool AnswerCommandLine(const std::vector<std::string>& args, int& exit_code);

}  // namespace korval
