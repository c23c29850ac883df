// Linux parts of the test support: temporary folders, running programs, device nodes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "tests/support/test_support.h"

// POSIX leaves the declaration of environ to the program; it is passed on so that a started
// program gets this process's environment.
extern char** environ;

namespace korval::test {

namespace fs = std::filesystem;

const char kProgramSuffix[] = "";

TempDir::TempDir() {
  // mkdtemp replaces the six X in place, so the pattern has to be a writable string, and the
  // result points into it until it is copied.
  std::string pattern = (fs::temp_directory_path() / "korval-test-XXXXXX").string();
  char* made = ::mkdtemp(pattern.data());
  if (made == nullptr) throw std::runtime_error("cannot create a temporary folder");
  path_ = std::string(made) + "/";
}

// Starts the program without waiting for it. Nothing is thrown when the start fails: the pid is
// set only after a successful spawn, and FinishProgram takes a negative one as "not started".
StartedProgram StartProgram(const std::vector<std::string>& argv, const TempDir& capture,
                            const std::string& cwd) {
  StartedProgram started;
  started.program = argv.empty() ? std::string() : argv[0];
  started.out_path = capture / "stdout";
  started.err_path = capture / "stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A program that reads its input meets the end of file at once instead of waiting on the
  // terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, started.out_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, started.err_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // A test run in the background of a script has the interrupt ignored; the program it starts
  // gets the default actions, as from a terminal.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::string old_cwd;
  // The child inherits the working directory, so this process moves there for the spawn and back
  // afterwards. The directory belongs to the whole process, so other threads must not use relative
  // paths meanwhile; a relative argv[0] is looked up from cwd too.
  if (!cwd.empty()) {
    old_cwd = fs::current_path().string();
    fs::current_path(cwd);
  }
  std::vector<char*> args;
  // The pointers lead into the strings of argv, which outlive the spawn; the list has to end with
  // a null pointer.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = argv.empty()
               ? -1
               : ::posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (!old_cwd.empty()) fs::current_path(old_cwd);
  if (rc == 0) started.pid = pid;
  return started;
}

// Waits for the program and collects its output from the capture files, so the capture folder must
// still exist here. With seconds at 0 there is no time limit.
ProcessResult FinishProgram(const StartedProgram& started, int seconds) {
  ProcessResult result;
  if (started.pid < 0) {
    result.err = "cannot start " + started.program;
    return result;
  }
  const pid_t pid = started.pid;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  bool killed = false;
  for (;;) {
    // Without a limit waitpid blocks; with one it returns at once and the loop looks again every 5
    // ms.
    const pid_t waited = ::waitpid(pid, &status, seconds > 0 ? WNOHANG : 0);
    if (waited == pid) break;
    if (waited < 0 && errno != EINTR) return result;
    if (seconds > 0 && !killed && std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      // The loop goes on after the kill, so that the child is still reaped and its files are read
      // only after its end.
      killed = true;
    }
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The shell's convention: a program ended by SIGTERM (15) gives 143.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadFile(started.out_path);
  result.err = ReadFile(started.err_path);
  if (killed) {
    result.exit_code = -1;
    result.err += "did not end within " + std::to_string(seconds) + " s\n";
  }
  return result;
}

ProcessResult RunProgram(const std::vector<std::string>& argv, const std::string& cwd) {
  TempDir capture;
  return FinishProgram(StartProgram(argv, capture, cwd), 0);
}

bool MakeFullDevice(const std::string& path) {
  // On Linux character device 1, 7 is /dev/full, where each write fails with ENOSPC; 1, 3 below is
  // /dev/null. Creating nodes needs privileges, so false is an ordinary answer.
  return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
}

bool MakeNullDevice(const std::string& path) {
  return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

}  // namespace korval::test
