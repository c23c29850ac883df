#include "engine/spg_procedure.h"

#include "engine/grouper_output.h"
#include "engine/spg_predicates.h"
#include "engine/spg_rules.h"

namespace korval {

SpgRuleSet ChooseSpgRuleSet(std::string_view cv, std::string_view gv) {
  // Versions are texts compared byte by byte: "10.0" is below "5.1", "5.10" above it.
  if (cv < "5.1") return SpgRuleSet::kLegacyA;
  if (cv == "5.1") {
    if (gv == "1.8" || gv == "1.9" || gv == "1.10" || gv == "1.11") return SpgRuleSet::kSet51;
    if (gv == "1.7") return SpgRuleSet::kLegacyB;
    return SpgRuleSet::kLegacyC;
  }
  if (cv == "6.0") return SpgRuleSet::kSet60;
  return SpgRuleSet::kNone;
}

void ComputeSpg(TKorvalener& run) {
  TSPGRec& rec = run.CaseRecord;
  SpgCase c(run);

  // Preparation: stays, the grouper's DRG as the working code, levels, attributes, used flags.
  ComputeStay(run);
  rec.FshFlag = "0";
  rec.Severity = "1";
  rec.SpgTrace.clear();
  ReadGrouperDrg(run);
  c.Reassign(rec.GrouperDrg, "3M");
  c.K0.assign(rec.DrgAttribute1.view());
  c.A0.assign(rec.DrgAttribute3.view());
  ReadGrouperLevels(run);
  rec.FinalDrg = rec.GrouperDrg.view();
  FillDrgAttributes(run, false);
  ResetUsedFlags(run);

  // Without a rule set, or when the set ends without exit, finish or store, FinalDrg stays the
  // grouper's DRG and the trace the start step.
  const SpgRuleSet set = ChooseSpgRuleSet(run.CostWeightVersion, run.GrouperVersion);
  switch (set) {
    case SpgRuleSet::kLegacyA:
      RunLegacySetA(c);
      break;
    case SpgRuleSet::kSet51:
      RunRuleSet51(c);
      break;
    case SpgRuleSet::kLegacyB:
    case SpgRuleSet::kLegacyC:
      RunLegacySetBC(c, set);
      break;
    case SpgRuleSet::kSet60:
      RunRuleSet60(c);
      break;
    case SpgRuleSet::kNone:
      break;
  }
}

}  // namespace korval
