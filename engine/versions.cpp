#include "engine/versions.h"

namespace korval {

SpgRuleSet ChooseSpgRuleSet(std::string_view cv, std::string_view gv) {
  if (cv < "5.1") return SpgRuleSet::kLegacyA;
  if (cv == "5.1") {
    if (gv == "1.8" || gv == "1.9" || gv == "1.10" || gv == "1.11") return SpgRuleSet::kSet51;
    if (gv == "1.7") return SpgRuleSet::kLegacyB;
    return SpgRuleSet::kLegacyC;
  }
  if (cv == "6.0") return SpgRuleSet::kSet60;
  return SpgRuleSet::kNone;
}

CostWeightRule ChooseCostWeightRule(std::string_view version) {
  if (version == "3.1") return CostWeightRule::kV31;
  if (version == "4.1") return CostWeightRule::kV41;
  if (version == "5.1") return CostWeightRule::kV51;
  if (version == "6.0") return CostWeightRule::kV60;
  return CostWeightRule::kCopy;
}

}  // namespace korval
