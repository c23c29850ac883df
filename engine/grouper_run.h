// Running the outside DRG grouper on the grouper input file.
#pragma once

#include "engine/korvalener.h"

namespace korval {

// Builds the grouper's command line from korval.ini, starts the grouper, waits for it and checks
// that it left output. Throws OrderlyStop(1) after its messages when it cannot.
void RunGrouper(TKorvalener& run);

}  // namespace korval
