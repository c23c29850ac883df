// Rule set 6.0: the early exits and the chain of reassignments, then the procedure tables, the
// severity class, the last exits, the FSH flag and the finish. Every code a rule relied on is
// marked in DiagUsed / ProcUsed before the rule reassigns or exits.
#include <string>
#include <string_view>

#include "common/korval_global.h"
#include "engine/spg_rules.h"

namespace korval {

namespace {

constexpr std::string_view kHeartAssistProcs[] = {"4191", "9972", "9979"};
constexpr std::string_view kBurnDiagnoses[] = {"T311", "T312", "T313", "T314"};
constexpr std::string_view kBleedingProcs[] = {"3848", "3929"};
constexpr std::string_view kDeliveryOutcomes[] = {"Z370", "Z371", "Z372", "Z373", "Z374",
                                                  "Z375", "Z376", "Z377", "Z378"};
constexpr std::string_view kDeliveryGroups[] = {"468", "476", "477"};
constexpr std::string_view kCranioGroups[] = {"1", "2", "530", "738", "739"};
constexpr std::string_view kCardioGroups[] = {"108", "547"};

// "Severit\xE9" is the label as the result files carry it, in code page 1252.
constexpr std::string_view kSeverityLabel = "Severit\xE9:";

bool IsOneOf(std::string_view code, CodeList codes) {
  for (std::string_view c : codes) {
    if (code == c) return true;
  }
  return false;
}

// The first section: early exits, then reassignments with one exit among them.
void EarlyExitsAndReassignments(SpgCase& c) {
  TSPGRec& r = c.rec;

  if (SharedEarlyExits(c)) return;
  // transfers out within a gross short stay
  if (!BeginsWithOneOf(r.MbField17, "56") && BeginsWithOneOf(r.DischargeDestination, "456") &&
      c.StartDrgAttribute3() != "15" && c.GrossShortStay() &&
      !c.InList("Lpremdc", c.WorkingCode())) {
    c.RestoreGrossStayTexts();
    return c.Exit(c.StartDrgAttribute1() == "P" ? "1901" : "901", "no-Lpremdc");
  }
  if (c.WorkingCode() == "803" && c.HasProc("0092")) {
    c.MarkProc("0092");
    return c.Exit("904", "spg");
  }
  if (c.WorkingCode() == "804" && !c.HasProc("4191") && !c.HasProc("9972") && !c.HasProc("9979"))
    return c.Exit("906", "spg");
  // 482 on the diagnosis level alone, or on an intensive-care procedure
  if (c.WorkingCode() == "482" && (c.rec.MaxDiagLevel.view() > "1" || c.HasProcInList("Licc"))) {
    c.MarkProcList("Licc");
    return c.Exit("859", "Exit-859");
  }
  if (c.InList("Lpremdc", c.WorkingCode())) return c.Exit(c.WorkingCode(), "Exit-PREMDC");

  if (c.HasProcAny(kHeartAssistProcs)) {
    c.MarkProcEach(kHeartAssistProcs);
    c.Reassign("905", "spg");
  }
  if (c.HasProcInList("Lcdef")) {
    c.MarkProcList("Lcdef");
    c.Reassign(r.MaxDiagLevel.view() > "3" ? "903" : "902", "Lcdef");
  }
  if (c.WorkingCode() == "458" && c.HasDiagAny(kBurnDiagnoses)) {
    c.MarkDiagEach(kBurnDiagnoses);
    c.Reassign("914", "spg");
  }
  if (c.WorkingCode() == "156" && c.HasProcInList("Litic")) {
    c.MarkProcList("Litic");
    c.Reassign("935", "Litic");
  }
  if (c.HasProcInList("Listimc") && !c.PrincipalIsZ458OrT851()) {
    c.MarkProcList("Listimc");
    c.Reassign("911", "Listimc");
  }
  if (c.WorkingCode() == "585" && c.HasProcInList("Litic")) {
    c.MarkProcList("Litic");
    c.Reassign("936", "spg");
  }
  if (c.WorkingCode() == "550" && (c.HasProc("3848") || c.HasProc("3929"))) {
    c.MarkProcEach(kBleedingProcs);
    c.Reassign("913", "spg");
  }
  if (c.WorkingCode() == "567" && c.HasProcInList("Lkiduri")) {
    c.MarkProcList("Lkiduri");
    c.Reassign("940", "Lkiduri");
  }
  if (c.WorkingCode() == "154" && c.HasProcInList("Litic")) {
    c.MarkProcList("Litic");
    c.Reassign("933", "Litic");
  }
  if (c.WorkingCode() == "303" && c.HasProcInList("Lkiduri")) {
    c.MarkProcList("Lkiduri");
    c.Reassign("937", "Lkiduri");
  }
  if (c.WorkingCode() == "304" && c.HasProcInList("Lkiduri")) {
    c.MarkProcList("Lkiduri");
    c.Reassign("938", "Lkiduri");
  }
  // marks R521, 0390 and 8606 where present, also when 8608 alone decided; 8608 stays unmarked
  if (c.HasProc("8608") || (c.HasDiag("R521") && c.HasProc("0390") && c.HasProc("8606"))) {
    c.MarkDiag("R521");
    c.MarkProc("0390");
    c.MarkProc("8606");
    return c.Exit("915", "Exit-915");
  }
  if (c.WorkingCode() == "155" && c.HasProcInList("Litic")) {
    c.MarkProcList("Litic");
    c.Reassign("934", "Litic");
  }
  if (c.PrincipalIsZ458OrT851() && c.HasProcInList("Listimc")) {
    c.MarkProcList("Listimc");
    c.MarkDiagEntry(0);
    c.Reassign("912", "Listimc");
  }
  if (c.WorkingCode() == "305" && c.HasProcInList("Lkiduri")) {
    c.MarkProcList("Lkiduri");
    c.Reassign("939", "Lkiduri");
  }
  if (c.WorkingCode() == "63" && c.HasProcInList("Lenmt")) {
    c.MarkProcList("Lenmt");
    c.Reassign("932", "Lenmt");
  }
  c.AgeStep();
  if (c.WorkingCode() == "243" && c.AgeStepAbove(75)) c.Reassign("930", "spg");
  // 221 and 222 without a knee operation: nothing to mark
  if (c.WorkingCode() == "221" && !c.HasProcInList("Lopknee")) c.Reassign("917", "Lopknee");
  if (c.WorkingCode() == "222" && !c.HasProcInList("Lopknee")) c.Reassign("918", "Lopknee");
}

// Deliveries (468, 476, 477): with a delivery outcome and a procedure on Tdelic the Tdelic
// candidate decides, and only it; otherwise the heavier of the best pair (Tcbproc) and the best
// single procedure (Tsingproc), the pair winning equal weights.
void DeliveryTables(SpgCase& c) {
  if (c.HasDiagAny(kDeliveryOutcomes) && c.HasProcInList("Tdelic")) {
    const SpgCase::Candidate tdelic = c.BestTdelic();
    if (tdelic.code.empty()) return;
    c.MarkProcList("Tdelic");
    c.MarkDiagEach(kDeliveryOutcomes);
    c.MarkProcEntry(tdelic.entry);
    return c.Reassign(tdelic.code, "Tdelic");
  }
  const SpgCase::Candidate pair = c.BestTcbproc();
  const SpgCase::Candidate single = c.BestTsingproc();
  if (pair.code.empty() && single.code.empty()) return;
  if (single.weight > pair.weight) {
    c.MarkProcEntry(single.entry);
    return c.Reassign(single.code, "Tsingproc");
  }
  c.MarkProcEntry(pair.entry);
  c.MarkProcEntry(pair.second_entry);
  c.Reassign(pair.code, "Tcbproc");
}

// The severity class from the diagnosis levels and intensive-care procedures, written into the
// trace, and the severity tables. Ends the procedure when Tapccm gives a group.
void SeverityClass(SpgCase& c) {
  TSPGRec& r = c.rec;
  if (c.InList("Lnicc", c.WorkingCode()) || !c.HasProcInList("Licc")) {
    if (r.MaxDiagLevel.view() < "2") {
      r.Severity = "1";
    } else if (r.MaxDiagLevel.view() <= "3") {
      r.Severity = "2";
    } else {
      r.Severity = c.StartDrgAttribute3() == "25" ? "2" : "3";
    }
  } else {
    std::string v = c.TableValue("Tapccm", c.WorkingCode(), 2);
    if (!v.empty()) {
      // Severity stays "1"
      r.FinalDrg = v;
      c.AppendTrace(kSeverityLabel);
      c.AppendTrace("1^");
      c.CloseTrace(v, "Tapccm");
      return c.End();
    }
    r.Severity = r.MaxDiagLevel.view() > "1" ? "3" : "2";
  }
  c.AppendTrace(kSeverityLabel);
  c.AppendTrace(r.Severity);
  c.AppendTrace("^");

  if (r.Severity == "2") {
    std::string v = c.TableValue("Tapcc", c.WorkingCode(), 2);
    if (!v.empty()) c.Reassign(v, "Tapcc");
  }
  if (r.Severity == "3") {
    std::string v = c.TableValue("Tapcc", c.WorkingCode(), 3);
    if (!v.empty()) {
      c.Reassign(v, "Tapcc");
    } else {
      v = c.TableValue("Tapcc2", c.WorkingCode(), 2);
      if (!v.empty()) c.Reassign(v, "Tapcc2");
    }
  }
}

// 410 by acute coronary diagnoses, then by age; an adult 410 without them goes on as 410.
void Group410(SpgCase& c) {
  if (c.HasDiagInList("Laclk")) {
    c.MarkDiagList("Laclk");
    return c.Exit("985", "Laclk");
  }
  if (c.HasDiagInList("Lnoaclk")) {
    c.MarkDiagList("Lnoaclk");
    return c.Exit("986", "Lnoaclk");
  }
  if (c.AgeBelow(18)) return c.Exit("987", "spg");
}

// The second section: tables, severity, last exits, FSH flag, finish.
void TablesSeverityAndFinish(SpgCase& c) {
  TSPGRec& r = c.rec;

  // short stays with an endoscopic procedure on Lincendo and none on Lexcendo
  if (!r.GrossStayDaysText.empty() && StrToInt(r.GrossStayDaysText, "GrossStayDaysText") < 3 &&
      !c.HasProcInList("Lexcendo") && c.HasProcInList("Lincendo")) {
    c.MarkProcList("Lincendo");
    return c.Exit("810", "Lexcendo&Lincendo");
  }
  if (IsOneOf(c.WorkingCode(), kDeliveryGroups)) DeliveryTables(c);
  if (IsOneOf(c.WorkingCode(), kCranioGroups) && !c.HasProcInList("Lcranio"))
    return c.Exit("811", "Lcranio");
  if (IsOneOf(c.WorkingCode(), kCardioGroups) && !c.HasProcInList("Lcardio"))
    c.Reassign("812", "Lcardio");
  if (c.WorkingCode() == "295" && c.AgeBelow(18)) c.Reassign("813", "spg");
  if (c.WorkingCode() == "740" && c.AgeBelow(18)) c.Reassign("814", "spg");
  if (c.WorkingCode() == "547" && c.InList("Lcm", c.PrincipalDiagnosis())) {
    c.MarkDiagEntry(0);
    c.Reassign("873", "Lcm");
  }
  if (c.WorkingCode() == "558" && c.HasProcPairInList("Tcsp")) {
    c.MarkProcPairList("Tcsp");
    c.Reassign("874", "Tcsp");
  }
  if (c.WorkingCode() == "564" && c.HasProcInList("Lsgd")) {
    c.MarkProcList("Lsgd");
    if (c.InList("Lsuc", c.PrincipalDiagnosis())) {
      c.MarkDiagEntry(0);
      c.Reassign("858", "Lsgd&Lsuc");
    } else {
      c.Reassign("866", "Lsgd");
    }
  }
  if (std::string ccm = c.FirstProcKeyed("Tccm", c.WorkingCode(), 3); !ccm.empty()) {
    c.MarkProcKeyed("Tccm", c.WorkingCode(), 3);  // keyed by the group before the reassignment
    c.Reassign(ccm, "Tccm");
  }
  if (c.StartDrgAttribute3() != "15") {
    SeverityClass(c);
    if (c.Ended()) return;
  }
  if (c.WorkingCode() == "587" && c.AgeAbove(17)) c.Reassign("586", "spg");
  if (c.WorkingCode() == "410") {
    Group410(c);
    if (c.Ended()) return;
  }
  if (c.WorkingCode() == "629") return c.Exit(r.AdmissionType == "3" ? "629" : "988", "spg");
  // groups with more procedure levels than Tapmop allows exit to the table's group
  if (c.InList("Tapmop", c.WorkingCode()) &&
      StrToInt(r.ProcLevelCount, "ProcLevelCount") > c.TableNumber("Tapmop", c.WorkingCode(), 2)) {
    r.FinalDrg = c.TableValue("Tapmop", c.WorkingCode(), 3);
    c.CloseTrace(r.FinalDrg, "Tapmop");
    return c.End();
  }
  // short stays in an FSH group: flag only, the procedure goes on to the finish
  if (c.GrossStayDays() < 3 && r.DischargeDecision != "5" && r.DischargeDestination != "6" &&
      r.Severity.view() < "2" && !c.InList("Lapexcsh", c.WorkingCode()) &&
      c.InList("Lapincsh", c.WorkingCode()) && StrToInt(r.ProcLevelCount, "ProcLevelCount") < 3) {
    r.FshFlag = "1";
    c.CloseTrace("FSH=1", "Lapexcsh&Lapincsh");
  }
  c.Finish();
}

}  // namespace

void RunRuleSet60(SpgCase& c) {
  EarlyExitsAndReassignments(c);
  if (c.Ended()) return;
  TablesSeverityAndFinish(c);
}

}  // namespace korval
