// The SPG rule sets and their choice by the run's cost-weight and grouper versions. Each rule
// set runs on a prepared SpgCase (working code, start attributes, stays, levels, used flags)
// and ends with an exit, a finish or a store, or leaves the grouper's DRG in place.
#pragma once

#include <string_view>

#include "engine/spg_predicates.h"

namespace korval {

enum class SpgRuleSet { kLegacyA, kSet51, kLegacyB, kLegacyC, kSet60, kNone };

// The rule set for the versions, compared as texts byte by byte: below "5.1" (so "3_1", "4.1"
// and "10.0") legacy A; "5.1" with grouper "1.8" to "1.11" set 5.1, with "1.7" legacy B, with
// any other grouper legacy C; "6.0" set 6.0; any other text above "5.1" ("5.10", "6.1") none.
SpgRuleSet ChooseSpgRuleSet(std::string_view cost_weight_version, std::string_view grouper_version);

void RunRuleSet60(SpgCase& c);
void RunRuleSet51(SpgCase& c);
void RunLegacySetA(SpgCase& c);
// Sets B and C share their steps; `set` picks the handful of conditions in which they differ.
void RunLegacySetBC(SpgCase& c, SpgRuleSet set);

}  // namespace korval
