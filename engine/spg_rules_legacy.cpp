// The legacy rule sets: A for cost-weight versions below 5.1, B for 5.1 with grouper 1.7, C for
// 5.1 with any grouper other than 1.7 to 1.11. They use built-in procedure lists instead of
// dom.inx lists, test the grouper's DRG (G) and its attributes directly, mark no used codes, and
// end with a store: the code replaces the whole trace and becomes FinalDrg. When no rule fires
// the grouper's DRG and the start trace stay.
#include "engine/spg_rules.h"

namespace korval {

namespace {

// Built-in procedure lists.
constexpr std::string_view kP1[] = {"3173", "4240", "4241", "4242", "4251", "4252", "4253", "4254",
                                    "4255", "4258", "4259", "4261", "4262", "4263", "4264", "4265",
                                    "4266", "4268", "4269", "4287", "435",  "436",  "437",  "4389",
                                    "4391", "4399", "4439", "445",  "4672", "5182", "5183"};
constexpr std::string_view kP2[] = {"4052", "4053", "4054", "4059", "5561", "5587", "5634", "5640",
                                    "5641", "5642", "5651", "5652", "5661", "5662", "5671", "5672",
                                    "5673", "5674", "5675", "5679", "5681", "5682", "5684", "5685",
                                    "5686", "5689", "5695", "5771", "5779"};
constexpr std::string_view kP3[] = {"2933", "294",  "3171", "3172", "3175", "3179", "7662",
                                    "7663", "7666", "7667", "7674", "7676", "7677", "7679",
                                    "7691", "7692", "8669", "8670", "8674", "8675"};
constexpr std::string_view kP4SetB[] = {"8076", "8142", "8143", "8144", "8145", "8146", "8147"};
constexpr std::string_view kP4SetC[] = {"8076", "8140", "8142", "8143", "8144",
                                        "8145", "8146", "8147", "8149"};
constexpr std::string_view kP5[] = {"8694", "8695", "8696", "8697", "8698"};

// The five procedures of the level-driven 902 / 903 rules.
constexpr std::string_view kLevelProcs[] = {"0051", "0054", "3794", "3796", "3798"};
constexpr std::string_view kBurnDiagnoses[] = {"T311", "T312", "T313", "T314"};

// E1: 3794, or 3795 with 3796, or 3797 with 3798.
bool E1(const SpgCase& c) {
  return c.HasProc("3794") || (c.HasProc("3795") && c.HasProc("3796")) ||
         (c.HasProc("3797") && c.HasProc("3798"));
}

// E2: 0051, or 3795 with 0054, or 3797 with 0054.
bool E2(const SpgCase& c) {
  return c.HasProc("0051") || (c.HasProc("3795") && c.HasProc("0054")) ||
         (c.HasProc("3797") && c.HasProc("0054"));
}

}  // namespace

void RunLegacySetA(SpgCase& c) {
  const TSPGRec& r = c.rec;
  const std::string_view g = r.GrouperDrg;

  // deaths and transfers in a short stay (after leave; the stay texts stay as they are)
  if (r.DischargeDecision == "5" && r.DrgAttribute3 != "15" && c.ShortStay()) return c.Store("900");
  if (r.DischargeDestination == "6" && r.DrgAttribute3 != "15" && c.ShortStay())
    return c.Store("901");
  if ((g != "545" && E1(c)) || E2(c)) return c.Store("902");
  // "1.10" and "1.11" count as less than "1.7" here: versions compare as text
  const bool grouper_from_17 = c.versions().GrouperVersion.SortsFrom1_7();
  if (grouper_from_17 ? r.MaxProcLevel.view() > "3" && c.HasProcAny(kLevelProcs)
                      : g == "545" && E1(c))
    return c.Store("903");
  if (g == "803" && (r.AuxFlag == "0" || c.HasProc("0092"))) return c.Store("904");
  if (g != "804" && (c.HasProc("4191") || c.HasProc("9972"))) return c.Store("905");
  if (g == "804" && !c.HasProc("4191") && !c.HasProc("9972")) return c.Store("906");
}

void RunLegacySetBC(SpgCase& c, SpgRuleSet set) {
  TSPGRec& r = c.rec;
  const std::string_view g = r.GrouperDrg;
  const bool set_c = set == SpgRuleSet::kLegacyC;
  const CodeList p4 = set_c ? CodeList(kP4SetC) : CodeList(kP4SetB);
  const std::string_view principal = c.PrincipalDiagnosis();

  if (g == "637" && c.ShortStay() && (r.MbField22.empty() || r.MbField22 == "0"))
    return c.Store("907");
  if (Chars(r.AdmissionDate, 4, 4) == "0101" && r.AdmissionType == "4") return c.Store("908");
  if (r.DischargeDecision == "5" && r.DrgAttribute3 != "15" && c.GrossShortStay() &&
      r.DrgAttribute1 == "P") {
    c.RestoreGrossStayTexts();
    return c.Store("920");
  }
  // set C: only attribute 1 "M", not every attribute other than "P"
  if (r.DischargeDecision == "5" && r.DrgAttribute3 != "15" && c.GrossShortStay() &&
      (set_c ? r.DrgAttribute1 == "M" : r.DrgAttribute1 != "P")) {
    c.RestoreGrossStayTexts();
    return c.Store("921");
  }
  // set B compares the whole MbField17 ("55" passes); set C does not test it
  if ((set_c || (r.MbField17 != "6" && r.MbField17 != "5")) &&
      BeginsWithOneOf(r.DischargeDestination, "456") && r.DrgAttribute3 != "15" &&
      c.GrossShortStay()) {
    c.RestoreGrossStayTexts();
    return c.Store("901");
  }
  if (g == "803" && c.HasProc("0092")) return c.Store("904");
  if (g == "804" && !c.HasProc("4191") && !c.HasProc("9972")) return c.Store("906");
  if (g != "804" && (c.HasProc("4191") || c.HasProc("9972"))) return c.Store("905");
  if (g == "545" && (E1(c) || E2(c))) return c.Store("903");
  if (g == "458" && c.HasDiagAny(kBurnDiagnoses)) return c.Store("914");
  // set B: low procedure levels with one of five procedures; set C: the E1 / E2 groups
  if (set_c ? (g != "545" && E1(c)) || E2(c)
            : r.MaxProcLevel.view() <= "3" && c.HasProcAny(kLevelProcs))
    return c.Store("902");
  if (g == "156" && c.HasProcAny(kP1)) return c.Store("935");
  // set B: P5 unless the principal diagnosis is Z458 / T851; set C: 0293 for G20 to G26
  if (set_c
          ? c.HasProc("0293") && Chars(principal, 0, 3) >= "G20" && Chars(principal, 0, 3) <= "G26"
          : !c.PrincipalIsZ458OrT851() && c.HasProcAny(kP5))
    return c.Store("911");
  if (g == "585" && c.HasProcAny(kP1)) return c.Store("936");
  if (g == "550" && (c.HasProc("3848") || c.HasProc("3929"))) return c.Store("913");
  if (g == "567" && c.HasProcAny(kP2)) return c.Store("940");
  if (g == "154" && c.HasProcAny(kP1)) return c.Store("933");
  if (g == "303" && c.HasProcAny(kP2)) return c.Store("937");
  if (g == "304" && c.HasProcAny(kP2)) return c.Store("938");
  if (c.HasProc("8608") || (c.HasDiag("R521") && c.HasProc("0390") && c.HasProc("8606")))
    return c.Store("915");
  if (g == "155" && c.HasProcAny(kP1)) return c.Store("934");
  // set B: P5 with principal Z458 / T851 by its first 4 characters; set C: 0293 with the whole
  // principal diagnosis Z458 or T851
  if (set_c ? c.HasProc("0293") && (principal == "Z458" || principal == "T851")
            : c.PrincipalIsZ458OrT851() && c.HasProcAny(kP5))
    return c.Store("912");
  if (g == "305" && c.HasProcAny(kP2)) return c.Store("939");
  if (g == "63" && c.HasProcAny(kP3)) return c.Store("932");
  c.AgeStep();
  if (g == "243" && c.AgeStepAbove(75)) return c.Store("930");
  // P4 differs: set C also holds 8140 and 8149
  if (g == "221" && !c.HasProcAny(p4)) return c.Store("917");
  if (g == "222" && !c.HasProcAny(p4)) return c.Store("918");
}

}  // namespace korval
