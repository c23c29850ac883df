// Linux: SIGINT and SIGTERM. The handler writes the signal's number into a pipe, which is all a
// handler may safely do while any thread may be interrupted anywhere; a thread of the stop's own
// reads it and stops the program as an ordinary thread can (locks, waits, file removal).
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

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

int stop_pipe_write = -1;

void OnStopSignal(int number) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  [[maybe_unused]] ssize_t n = ::write(stop_pipe_write, &byte, 1);
  errno = saved;
}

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
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  ::fcntl(fds[1], F_SETFL, O_NONBLOCK);  // a handler never waits; one byte is enough
  const int read_end = fds[0];
  try {
    std::thread([read_end] {
      for (;;) {
        unsigned char number = 0;
        const ssize_t n = ::read(read_end, &number, 1);
        if (n == 1) StopNow(number, number == SIGINT ? "INT" : "TERM");
        if (n == 0 || (n < 0 && errno != EINTR)) return;
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to stop on: the signals keep their default action.
    ::close(fds[0]);
    ::close(fds[1]);
    return;
  }
  stop_pipe_write = fds[1];
  for (int number : {SIGINT, SIGTERM}) {
    struct sigaction old{};
    if (::sigaction(number, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction caught{};
    caught.sa_handler = OnStopSignal;
    sigemptyset(&caught.sa_mask);
    caught.sa_flags = SA_RESTART;
    ::sigaction(number, &caught, nullptr);
  }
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
