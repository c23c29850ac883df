// The run's versions read once into what the code switches on: the SPG rule set and the
// cost-weight rule of the completion. Versions are texts compared byte by byte: "10.0" is below
// "5.1", "5.10" above it.
#pragma once

#include <string_view>

namespace korval {

enum class SpgRuleSet { kLegacyA, kSet51, kLegacyB, kLegacyC, kSet60, kNone };

// The outlier rule and effective cost weight of the completion, by exact cost-weight version.
enum class CostWeightRule {
  kCopy,  // any other version ("3_1", ...): the cost weight as the table gives it
  kV31,
  kV41,
  kV51,
  kV60,
};

struct VersionRules {
  SpgRuleSet rule_set = SpgRuleSet::kLegacyA;
  CostWeightRule cost_weight = CostWeightRule::kCopy;
};

// The rule set for the versions: below "5.1" (so "3_1", "4.1" and "10.0") legacy A; "5.1" with
// grouper "1.8" to "1.11" set 5.1, with "1.7" legacy B, with any other grouper legacy C; "6.0"
// set 6.0; any other text above "5.1" ("5.10", "6.1") none.
SpgRuleSet ChooseSpgRuleSet(std::string_view cost_weight_version, std::string_view grouper_version);

CostWeightRule ChooseCostWeightRule(std::string_view cost_weight_version);

inline VersionRules ChooseRules(std::string_view cost_weight_version,
                                std::string_view grouper_version) {
  return {ChooseSpgRuleSet(cost_weight_version, grouper_version),
          ChooseCostWeightRule(cost_weight_version)};
}

}  // namespace korval
