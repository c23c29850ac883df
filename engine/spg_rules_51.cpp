// Rule set 5.1 (cost-weight version 5.1 with groupers 1.8 to 1.11).
#include "engine/spg_rules.h"

namespace korval {

void RunRuleSet51(SpgCase&) {}

}  // namespace korval
