#include "engine/single_case.h"

namespace korval {

// Not built yet.
void WriteRotatedGrouperInput(TKorvalener&, int, int) {}
void CompleteGivenDrg(TKorvalener&) {}

}  // namespace korval
