#include "engine/result_loop.h"

namespace korval {

// Not built yet: no result is written.
void CalculateSpg(TKorvalener&) {}

}  // namespace korval
