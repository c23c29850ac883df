#include "engine/spg_procedure.h"

#include <string>
#include <string_view>

#include "engine/drg_row.h"
#include "engine/grouper_output.h"
#include "engine/spg_predicates.h"
#include "engine/spg_rules.h"

namespace korval {

namespace {

// A stay counter and its text: a negative counter becomes 0 with an empty text.
template <std::size_t N>
void SetStayText(std::int32_t value, std::int32_t& counter, FixedText<N>& text) {
  if (value < 0) {
    counter = 0;
    text.clear();
  } else {
    counter = value;
    text = std::to_string(value);
  }
}

}  // namespace

void StoreStay(TKorvalener& run, const StayFigures& stay) {
  TSPGRec& rec = run.CaseRecord;
  SetStayText(stay.days, run.StayDays, rec.StayDaysText);
  SetStayText(stay.days2, run.StayDays2, rec.StayDaysText2);
  SetStayText(stay.hours, run.StayHours, rec.StayHoursText);
  SetStayText(stay.gross_days, run.GrossStayDays, rec.GrossStayDaysText);
  SetStayText(stay.gross_hours, run.GrossStayHours, rec.GrossStayHoursText);
  run.StayMinutes = stay.minutes;
}

void PrepareSpg(TKorvalener& run) {
  TSPGRec& rec = run.CaseRecord;
  StoreStay(run, ComputeStay(rec.AdmissionDate, rec.DischargeDate, rec.LeaveHours));
  rec.FshFlag = "0";
  rec.Severity = "1";
  rec.SpgTrace.clear();
  DecodeGrouperRecord(run.GrouperRecord(), rec);
  rec.FinalDrg = rec.GrouperDrg.view();
  std::string key;
  DrgRowKey(key, run.CostWeightVersion, rec.GrouperDrg);
  FillDrgAttributes(run.DrgIndex, key, run.Language, rec);
  rec.DiagUsed = std::string(rec.DiagLevels.size(), '0');
  rec.ProcUsed = std::string(rec.ProcLevels.size(), '0');
}

void ComputeSpg(TKorvalener& run) {
  PrepareSpg(run);
  TSPGRec& rec = run.CaseRecord;
  // The grouper's DRG is the first working code; its kind and category are kept as they were
  // before any rule moved the case.
  SpgCase c(run);
  c.Reassign(rec.GrouperDrg, "3M");
  c.K0.assign(rec.DrgAttribute1.view());
  c.A0.assign(rec.DrgAttribute3.view());

  // Without a rule set, or when the set ends without exit, finish or store, FinalDrg stays the
  // grouper's DRG and the trace the start step.
  switch (run.Rules.rule_set) {
    case SpgRuleSet::kLegacyA:
      RunLegacySetA(c);
      break;
    case SpgRuleSet::kSet51:
      RunRuleSet51(c);
      break;
    case SpgRuleSet::kLegacyB:
    case SpgRuleSet::kLegacyC:
      RunLegacySetBC(c, run.Rules.rule_set);
      break;
    case SpgRuleSet::kSet60:
      RunRuleSet60(c);
      break;
    case SpgRuleSet::kNone:
      break;
  }
}

}  // namespace korval
