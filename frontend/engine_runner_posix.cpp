// Linux implementation of the engine runner: posix_spawn and waitpid, so that the exit code of
// the engine is known.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/filetool.h"
#include "frontend/engine_runner.h"

extern char** environ;

namespace korval {

const char kEngineProgram[] = "korval";

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// RAII for the spawn file actions.
class HiddenOutput {
 public:
  HiddenOutput() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0);
  }
  ~HiddenOutput() { posix_spawn_file_actions_destroy(&actions_); }
  HiddenOutput(const HiddenOutput&) = delete;
  HiddenOutput& operator=(const HiddenOutput&) = delete;
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

EngineRun RunEngine(std::string_view command_line) {
  EngineRun run;
  std::vector<std::string> argv = SplitCommandLine(command_line);
  if (argv.empty() || argv[0].empty()) return run;

  // The engine sits in the window program's folder, which the window made current; a name with
  // a folder is taken as it stands.
  std::string program = argv[0];
  bool search_path = false;
  if (program.find('/') == std::string::npos) {
    if (IsExecutableFile(program)) {
      program = "./" + program;
    } else {
      search_path = true;
    }
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);

  std::fflush(stdout);
  HiddenOutput hidden;
  pid_t pid = -1;
  int rc = search_path
               ? ::posix_spawnp(&pid, program.c_str(), hidden.get(), nullptr, args.data(), environ)
               : ::posix_spawn(&pid, program.c_str(), hidden.get(), nullptr, args.data(), environ);
  if (rc != 0) return run;
  run.started = true;

  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  // A child collected elsewhere has an unknown end, which does not count as a success.
  if (waited != pid) return run;
  if (WIFEXITED(status)) {
    run.exited = true;
    run.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.signal = WTERMSIG(status);
  }
  return run;
}

}  // namespace korval
