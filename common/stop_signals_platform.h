// Between the shared part of the stop (stop_signals.cpp) and the platform's
// (stop_signals_posix.cpp, stop_signals_win32.cpp); nothing else includes it.
#pragma once

#include <cstdint>
#include <string_view>

namespace korval {

// Platform: makes the stop signals call StopNow, on a thread that may wait and lock. Called once.
void InstallStopHandlers();
// Platform: ends `child` and returns when it has ended (or could not be waited for longer).
void EndChildForStop(std::intptr_t child);
// Platform: writes `bytes` to standard error, past any buffer of the C library.
void WriteStopBytes(std::string_view bytes);

// Shared: the stop itself, for the signal `name` ("INT", "TERM") of number `number`: waits for
// the holds, ends the child, removes the files, writes the reason line and ends the process with
// exit code 128 + `number`.
[[noreturn]] void StopNow(int number, std::string_view name);

}  // namespace korval
