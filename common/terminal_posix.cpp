// Linux implementation of the terminal test.
#include <unistd.h>

#include "common/terminal.h"

namespace korval {

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

}  // namespace korval
