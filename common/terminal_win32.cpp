// Windows implementation of the terminal test: a console, not a file, a pipe or "NUL".
#include <io.h>

#include <cstdio>

#include "common/terminal.h"

namespace korval {

bool StandardErrorIsTerminal() { return ::_isatty(::_fileno(stderr)) != 0; }

bool StandardOutputIsTerminal() { return ::_isatty(::_fileno(stdout)) != 0; }

}  // namespace korval
