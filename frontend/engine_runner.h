// Starting the engine for the window and learning how it ended.
//
// The process runner of the engine and the grouper only says whether a child could be started;
// the window also needs the engine's exit code, because an engine run that stops on a failure
// may already have written part of its result file. The platform unit starts and waits.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korval {

// The engine's program name as the window writes it at the head of the command line.
extern const char kEngineProgram[];

// How one engine run ended.
struct EngineRun {
  bool started = false;  // false: the program could not be started (missing, not executable)
  bool exited = false;   // true: it ended by itself and `exit_code` holds its code
  int exit_code = 0;
  int signal = 0;  // when it did not end by itself: the signal that ended it

  bool Succeeded() const { return started && exited && exit_code == 0; }
};

// Starts the program named by `command_line`, split into arguments by SplitCommandLine and
// started directly (never through a shell), hidden: its console output goes to the null device.
// A program name without a folder is looked for in the current directory first, then along
// PATH. Waits without a time limit until it has ended; the calling thread blocks meanwhile.
EngineRun RunEngine(std::string_view command_line);

}  // namespace korval
