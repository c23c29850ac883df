#include "engine/completion.h"

namespace korval {

// Not built yet.
void SetOneDayStay(TKorvalener&) {}
void CompleteResult(TKorvalener&) {}

}  // namespace korval
