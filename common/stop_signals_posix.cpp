// Linux: SIGINT and SIGTERM are blocked in every thread and taken by a thread of the stop's own
// with sigwait, so that no signal handler runs at all: the stop is done as an ordinary thread can
// (locks, waits, file removal), whatever the other threads are doing. The threads the program
// starts later inherit the blocked signals; a child is given the mask from before.
#include "common/stop_signals_posix.h"

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include "common/stop_signals_platform.h"

namespace korval {

namespace {

// How long a child asked to end with SIGTERM is given before it is killed.
constexpr std::chrono::milliseconds kChildGrace{3000};
constexpr std::chrono::milliseconds kChildPoll{10};

// Set once, before any other thread runs, and only read afterwards.
sigset_t stop_signals;
sigset_t mask_before;
std::atomic<bool> blocked{false};

// True when `pid` has ended (or is no child of ours any more). It is not collected: the thread
// that started it collects it, after it has forgotten it for the stop.
bool Ended(pid_t pid, bool wait) {
  siginfo_t info{};
  const int flags = WEXITED | WNOWAIT | (wait ? 0 : WNOHANG);
  for (;;) {
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, flags) == 0) return wait || info.si_pid != 0;
    if (errno != EINTR) return true;  // collected already, or no child of ours
  }
}

}  // namespace

void InstallStopHandlers() {
  sigemptyset(&stop_signals);
  bool any = false;
  for (int number : {SIGINT, SIGTERM}) {
    struct sigaction old {};
    if (::sigaction(number, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    sigaddset(&stop_signals, number);
    any = true;
  }
  if (!any) return;
  ::pthread_sigmask(SIG_BLOCK, &stop_signals, &mask_before);
  try {
    std::thread([] {
      for (;;) {
        int number = 0;
        if (::sigwait(&stop_signals, &number) == 0) {
          StopNow(number, number == SIGINT ? "INT" : "TERM");
        }
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to stop on: the signals keep their default action.
    ::pthread_sigmask(SIG_SETMASK, &mask_before, nullptr);
    return;
  }
  blocked.store(true, std::memory_order_release);
}

bool SignalMaskBeforeStops(sigset_t& mask) {
  if (!blocked.load(std::memory_order_acquire)) return false;
  mask = mask_before;
  return true;
}

void EndChildForStop(std::intptr_t child) {
  const pid_t pid = static_cast<pid_t>(child);
  if (Ended(pid, false)) return;
  ::kill(pid, SIGTERM);
  const auto give_up = std::chrono::steady_clock::now() + kChildGrace;
  while (std::chrono::steady_clock::now() < give_up) {
    if (Ended(pid, false)) return;
    std::this_thread::sleep_for(kChildPoll);
  }
  ::kill(pid, SIGKILL);
  Ended(pid, true);
}

void WriteStopBytes(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace korval
