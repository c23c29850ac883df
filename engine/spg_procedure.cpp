#include "engine/spg_procedure.h"

namespace korval {

// Not built yet.
void ComputeSpg(TKorvalener&) {}

}  // namespace korval
