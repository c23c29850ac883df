// Windows: the console's control events. Windows calls the handler on a thread of its own, which
// may lock and wait, so the stop is done there. Ctrl-C and Ctrl-Break are the interrupt (INT);
// closing the console window, logging off and shutting down ask the program to end (TERM).
#include <windows.h>

#include "common/stop_signals_platform.h"

namespace korval {

namespace {

// How long an ended child is waited for.
constexpr DWORD kChildWaitMs = 3000;
constexpr int kSigInt = 2;
constexpr int kSigTerm = 15;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      StopNow(kSigInt, "INT");
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      StopNow(kSigTerm, "TERM");
    default:
      return FALSE;
  }
}

}  // namespace

void InstallStopHandlers() { ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

void EndChildForStop(std::intptr_t child) {
  const HANDLE process = reinterpret_cast<HANDLE>(child);
  if (::WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return;
  ::TerminateProcess(process, 128 + kSigTerm);
  ::WaitForSingleObject(process, kChildWaitMs);
}

void WriteStopBytes(std::string_view bytes) {
  const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
  while (!bytes.empty()) {
    DWORD n = 0;
    if (!::WriteFile(err, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) || n == 0) {
      return;
    }
    bytes.remove_prefix(n);
  }
}

}  // namespace korval
