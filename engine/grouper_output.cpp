#include "engine/grouper_output.h"

namespace korval {

// Not built yet.
std::string ReadColumns(const TKorvalener&, int, int) { return {}; }
void ReadGrouperDrg(TKorvalener&) {}
void ReadGrouperLevels(TKorvalener&) {}
void ResetUsedFlags(TKorvalener&) {}
void ComputeStay(TKorvalener&) {}
void FillDrgAttributes(TKorvalener&, bool) {}
std::int32_t AgeInYears(std::string_view, std::string_view) { return 0; }

}  // namespace korval
