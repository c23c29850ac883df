// Whether a person watches the program's standard error: progress lines are shown only then, so
// that captured output and redirected files never hold them. One file per platform implements it
// (`terminal_posix.cpp` on Linux), beside the platform unit.
#pragma once

namespace korval {

// True when standard error is a terminal (not a file, a pipe or the null device).
bool StandardErrorIsTerminal();
// The same for standard output: an output written there for a pipe is shown to a person.
bool StandardOutputIsTerminal();

}  // namespace korval
