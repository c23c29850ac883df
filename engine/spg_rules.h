// The SPG rule sets and their choice by the run's cost-weight and grouper versions. Each rule
// set runs on a prepared SpgCase (working code, start attributes, stays, levels, used flags)
// and ends with an exit, a finish or a store, or leaves the grouper's DRG in place.
#pragma once

#include "engine/spg_predicates.h"
#include "engine/versions.h"

namespace korval {

// The early exits with which sets 5.1 and 6.0 both begin: 907 for short stays in 637, 908 for
// admissions of type 4 on 1 January, 920/921 for deaths within a gross short stay. True when
// one of them ended the procedure.
bool SharedEarlyExits(SpgCase& c);

void RunRuleSet60(SpgCase& c);
void RunRuleSet51(SpgCase& c);
void RunLegacySetA(SpgCase& c);
// Sets B and C share their steps; `set` picks the handful of conditions in which they differ.
void RunLegacySetBC(SpgCase& c, SpgRuleSet set);

}  // namespace korval
