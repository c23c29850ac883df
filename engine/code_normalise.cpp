#include "engine/code_normalise.h"

namespace korval {

// Not built yet: codes pass unchanged.
std::string NormaliseDiagnosis(const TKorvalener&, std::string_view code) { return std::string(code); }
std::string NormaliseProcedure(const TKorvalener&, std::string_view code) { return std::string(code); }
void ApplyZCodeRule(TKorvalener&) {}

}  // namespace korval
