// A program stopped from outside: by the interrupt (Ctrl-C) or by the request to end (a service
// stop, `kill`), on Windows by the console's Ctrl-C, Ctrl-Break and close events. A program that
// catches them (CatchStopSignals) leaves no file cut short behind: on such a signal it ends the
// child process it waits for, removes the files it is writing under temporary names, writes one
// reason line on standard error,
//   PROGRAM: stopped by signal TERM: LOSS
// and ends with exit code 128 + the signal's number (INT 2, TERM 15).
//
// The stop is done on a thread of its own, never inside a signal handler, and only while no
// StopHold is held: a file is created and named for removal, a file is put in place, a child is
// started and named, each whole before the program ends. One implementation per platform
// (stop_signals_posix.cpp, stop_signals_win32.cpp) beside the shared part in stop_signals.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korval {

// Catches the stop signals for the rest of the process. `program` begins the reason line, `loss`
// ends it (what a stop loses: "no result written"). A signal that the program was started with
// ignored (a background job of a script, `nohup`) stays ignored. A second call changes only the
// texts. REQUIRES: the first call comes before the program starts any thread.
void CatchStopSignals(std::string_view program, std::string_view loss);
// The end of the reason line from now on: what a stop loses once part of the work is in place.
void SetStopLoss(std::string_view loss);
// True once CatchStopSignals has been called.
bool StopSignalsCaught();

// While one lives, on any thread, a stop waits for it; a stop under way keeps it waiting until
// the program has ended. Holds nest on one thread.
class StopHold {
 public:
  StopHold();
  ~StopHold();
  StopHold(const StopHold&) = delete;
  StopHold& operator=(const StopHold&) = delete;
};

// `path`, a file this program writes, is removed by a stop (cut to no bytes where it cannot be
// removed). REQUIRES: a StopHold held from before the file is created until this call, so that no
// file is left between the two.
void RemoveOnStop(const std::string& path);
// `path` is no longer removed by a stop: it was put in place, or removed.
void KeepOnStop(const std::string& path);

// For the platform's process start: `child` (a process id, on Windows a process handle) is the
// child that this program waits for; a stop ends it and waits a few seconds for its end (on
// Linux it is asked with SIGTERM first and killed when it does not end). REQUIRES: a StopHold held
// from before the child is started until this call.
void EndOnStop(std::intptr_t child);
// `child` has ended and is no longer ended by a stop.
void ForgetChildOnStop(std::intptr_t child);

}  // namespace korval
