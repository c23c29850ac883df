// Rule set 5.1, for cost-weight version 5.1 with the groupers 1.8 to 1.11: early exits, then a
// chain of reassignments with one exit among them, then the finish. It marks no used codes.
#include "engine/spg_rules.h"

namespace korval {

namespace {

constexpr std::string_view kBurnDiagnoses[] = {"T311", "T312", "T313", "T314"};

}  // namespace

bool SharedEarlyExits(SpgCase& c) {
  TSPGRec& r = c.rec;
  // exits 907 for short stays in 637 unless MbField22 is set
  if (c.WorkingCode() == "637" && c.ShortStay() && (r.MbField22.empty() || r.MbField22 == "0")) {
    c.Exit("907", "spg");
    return true;
  }
  // exits 908 for admissions of type 4 on 1 January
  if (Chars(r.AdmissionDate, 4, 4) == "0101" && r.AdmissionType == "4") {
    c.Exit("908", "spg");
    return true;
  }
  // deaths within a gross short stay
  // (Here and in the rules after it, field tests stand before a list test of the same condition:
  // the result is the same, and most cases then need no lookup.)
  if (r.DischargeDecision == "5" && c.StartDrgAttribute3() != "15" && c.GrossShortStay() &&
      !c.InList("Lpremdc", c.WorkingCode())) {
    c.RestoreGrossStayTexts();
    c.Exit(c.StartDrgAttribute1() == "P" ? "920" : "921", "no-Lpremdc");
    return true;
  }
  return false;
}

void RunRuleSet51(SpgCase& c) {
  TSPGRec& r = c.rec;

  if (SharedEarlyExits(c)) return;
  // transfers out within a gross short stay
  if (!BeginsWithOneOf(r.MbField17, "56") && BeginsWithOneOf(r.DischargeDestination, "456") &&
      c.StartDrgAttribute3() != "15" && c.GrossShortStay() &&
      !c.InList("Lpremdc", c.WorkingCode())) {
    c.RestoreGrossStayTexts();
    return c.Exit("901", "no-Lpremdc");
  }
  if (c.WorkingCode() == "803" && c.HasProc("0092")) return c.Exit("904", "spg");
  if (c.WorkingCode() == "804" && !c.HasProc("4191") && !c.HasProc("9972"))
    return c.Exit("906", "spg");
  if (c.InList("Lpremdc", c.WorkingCode())) return c.Exit(c.WorkingCode(), "Exit-PREMDC");

  if (c.HasProc("4191") || c.HasProc("9972")) c.Reassign("905", "spg");
  if (c.HasProcInList("Lcdef")) c.Reassign(r.MaxDiagLevel.view() > "3" ? "903" : "902", "Lcdef");
  if (c.WorkingCode() == "458" && c.HasDiagAny(kBurnDiagnoses)) c.Reassign("914", "spg");
  if (c.WorkingCode() == "156" && c.HasProcInList("Litic")) c.Reassign("935", "Litic");
  if (c.HasProcInList("Listimc") && !c.PrincipalIsZ458OrT851()) c.Reassign("911", "Listimc");
  if (c.WorkingCode() == "585" && c.HasProcInList("Litic")) c.Reassign("936", "spg");
  if (c.WorkingCode() == "550" && (c.HasProc("3848") || c.HasProc("3929")))
    c.Reassign("913", "spg");
  if (c.WorkingCode() == "567" && c.HasProcInList("Lkiduri")) c.Reassign("940", "Lkiduri");
  if (c.WorkingCode() == "154" && c.HasProcInList("Litic")) c.Reassign("933", "Litic");
  if (c.WorkingCode() == "303" && c.HasProcInList("Lkiduri")) c.Reassign("937", "Lkiduri");
  if (c.WorkingCode() == "304" && c.HasProcInList("Lkiduri")) c.Reassign("938", "Lkiduri");
  if (c.HasProc("8608") || (c.HasDiag("R521") && c.HasProc("0390") && c.HasProc("8606")))
    return c.Exit("915", "R521");
  if (c.WorkingCode() == "155" && c.HasProcInList("Litic")) c.Reassign("934", "Litic");
  if (c.PrincipalIsZ458OrT851() && c.HasProcInList("Listimc")) c.Reassign("912", "Listimc");
  if (c.WorkingCode() == "305" && c.HasProcInList("Lkiduri")) c.Reassign("939", "Lkiduri");
  if (c.WorkingCode() == "63" && c.HasProcInList("Lenmt")) c.Reassign("932", "Lenmt");
  // the age step writes Age for every case that reaches it
  c.AgeStep();
  if (c.WorkingCode() == "243" && c.AgeStepAbove(75)) c.Reassign("930", "spg");
  if (c.WorkingCode() == "221" && !c.HasProcInList("Lopknee")) c.Reassign("917", "Lopknee");
  if (c.WorkingCode() == "222" && !c.HasProcInList("Lopknee")) c.Reassign("918", "Lopknee");
  c.Finish();
}

}  // namespace korval
