#include "frontend/engine_runner.h"

#include "common/filetool.h"
#include "common/platform.h"

namespace korval {

const char kEngineProgram[] = "korval";

EngineRun RunEngine(std::string_view command_line) {
  EngineRun run;
  std::vector<std::string> argv = SplitCommandLine(command_line);
  if (argv.empty() || argv[0].empty()) return run;
  // The engine sits in the window program's folder, which the window made current: the
  // platform unit looks for a name without a folder there first.
  ProcessEnd end = StartProcessAndWaitForEnd(argv, /*show=*/false);
  run.started = end.started;
  run.exited = end.exited;
  run.exit_code = end.exit_code;
  run.signal = end.signal;
  return run;
}

}  // namespace korval
