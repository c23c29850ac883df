#include "engine/grouper_run.h"

namespace korval {

// Not built yet: no grouper is run.
void RunGrouper(TKorvalener&) {}

}  // namespace korval
