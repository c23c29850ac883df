// The entry of the console engine: the version request, the run object, the pipeline of the
// input format, and the one trap that turns every failure into the engine's exit code.
#pragma once

#include <string>
#include <vector>

#include "engine/run_object.h"

namespace korval {

// Runs the engine with `argc`/`argv` as given to main; returns the process exit code.
int KorvalMain(int argc, char** argv);

// The version request: writes the version line to the last "-outfile" value among `args`
// (the arguments after "-v"), or to the standard output. Returns the exit code.
int WriteVersionFile(const std::vector<std::string>& args);

// Runs the pipeline that `run.InFormat` names; an unknown name does nothing.
void RunPipeline(TKorvalener& run);

}  // namespace korval
