// korvalcheck: the federal statistics office's plausibility rules run on a SpiGes data file
// before it is delivered (doc/korvalcheck.md).
#pragma once

namespace korval {

// The whole program: parses `argv`, runs the check, writes its outputs. Returns the exit code.
int KorvalCheckMain(int argc, char** argv);

}  // namespace korval
