#include "engine/spg_rules.h"

namespace korval {

void RunLegacySetA(SpgCase&) {}
void RunLegacySetBC(SpgCase&, SpgRuleSet) {}

}  // namespace korval
