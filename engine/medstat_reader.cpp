#include "engine/medstat_reader.h"

namespace korval {

// Not built yet: the "MS" pipeline converts nothing.
void DetectMedstatLayout(TKorvalener&) {}
void ConvertMedstat(TKorvalener&) {}

}  // namespace korval
