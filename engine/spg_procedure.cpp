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

void StoreStay(const StayFigures& stay, CaseWork& work) {
  TSPGRec& rec = work.CaseRecord;
  SetStayText(stay.days, work.StayDays, rec.StayDaysText);
  SetStayText(stay.days2, work.StayDays2, rec.StayDaysText2);
  SetStayText(stay.hours, work.StayHours, rec.StayHoursText);
  SetStayText(stay.gross_days, work.GrossStayDays, rec.GrossStayDaysText);
  SetStayText(stay.gross_hours, work.GrossStayHours, rec.GrossStayHoursText);
  work.StayMinutes = stay.minutes;
}

void PrepareSpg(const RunSettings& settings, std::string_view grouper_record, CaseWork& work) {
  TSPGRec& rec = work.CaseRecord;
  StoreStay(ComputeStay(rec.AdmissionDate, rec.DischargeDate, rec.LeaveHours), work);
  rec.FshFlag = "0";
  rec.Severity = "1";
  rec.SpgTrace.clear();
  DecodeGrouperRecord(grouper_record, rec);
  rec.FinalDrg = rec.GrouperDrg.view();
  std::string key;
  DrgRowKey(key, work.Versions.CostWeightVersion, rec.GrouperDrg);
  FillDrgAttributes(settings.DrgIndex, key, work.Language, rec);
  rec.DiagUsed = std::string(rec.DiagLevels.size(), '0');
  rec.ProcUsed = std::string(rec.ProcLevels.size(), '0');
}

void ComputeSpg(const RunSettings& settings, std::string_view grouper_record, CaseWork& work) {
  PrepareSpg(settings, grouper_record, work);
  // The grouper's DRG is the first working code; its DrgAttribute1 and DrgAttribute3 are kept as
  // they were before any rule moved the case.
  SpgCase c(settings, work);
  c.StartAtGrouperDrg();

  // Without a rule set, or when the set ends without exit, finish or store, FinalDrg stays the
  // grouper's DRG and the trace the start step.
  const SpgRuleSet rule_set = work.Versions.Rules.rule_set;
  switch (rule_set) {
    case SpgRuleSet::kLegacyA:
      RunLegacySetA(c);
      break;
    case SpgRuleSet::kSet51:
      RunRuleSet51(c);
      break;
    case SpgRuleSet::kLegacyB:
    case SpgRuleSet::kLegacyC:
      RunLegacySetBC(c, rule_set);
      break;
    case SpgRuleSet::kSet60:
      RunRuleSet60(c);
      break;
    case SpgRuleSet::kNone:
      break;
  }
}

}  // namespace korval
