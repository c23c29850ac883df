// The SPG rule sets and their choice by the run's cost-weight and grouper versions. Each rule
// set runs on a prepared SpgCase (working code, start attributes, stays, levels, used flags)
// and ends with an exit, a finish or a store, or leaves the grouper's DRG in place.
#pragma once

#include "engine/spg_predicates.h"
#include "engine/versions.h"

namespace korval {

void RunRuleSet60(SpgCase& c);
void RunRuleSet51(SpgCase& c);
void RunLegacySetA(SpgCase& c);
// Sets B and C share their steps; `set` picks the handful of conditions in which they differ.
void RunLegacySetBC(SpgCase& c, SpgRuleSet set);

}  // namespace korval
