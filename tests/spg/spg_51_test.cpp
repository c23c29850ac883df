// Rule set 5.1 (cost-weight version 5.1, groupers 1.8 to 1.11): each exit and reassignment, the
// order of its steps, and no marks.
#include <gtest/gtest.h>

#include <string>

#include "engine/spg_procedure.h"
#include "tests/spg/spg_cases.h"

namespace korval::spgtest {
namespace {

std::string Finish(const std::string& start, const std::string& steps, const std::string& w) {
  return "3M:" + start + "^" + steps + "FINAL-END:" + w + "^Exit";
}

TEST(Spg51, ExitsAndReassignments) {
  const Case cases[] = {
      {.note = "637 short stay, MbField22 empty",
       .drg = "637",
       .setup = Stay("201001011000", "201001011600"),
       .final_drg = "907",
       .trace = "3M:637^spg:907^Exit"},
      {.note = "the same with MbField22 1 and admission type 4: 1 January",
       .drg = "637",
       .setup =
           [](TSPGRec& r) {
             Stay("201001011000", "201001011600")(r);
             r.MbField22 = "1";
             r.AdmissionType = "4";
           },
       .final_drg = "908",
       .trace = "3M:637^spg:908^Exit"},
      {.note = "death after 10 gross hours, K0 P",
       .drg = "470",
       .setup =
           [](TSPGRec& r) {
             Stay("201003010800", "201003011800", "4")(r);
             r.DischargeDecision = "5";
           },
       .final_drg = "920",
       .trace = "3M:470^no-Lpremdc:920^Exit"},
      {.note = "death after 10 gross hours, K0 not P",
       .drg = "123",
       .setup =
           [](TSPGRec& r) {
             Stay("201003010800", "201003011800")(r);
             r.DischargeDecision = "5";
           },
       .final_drg = "921",
       .trace = "3M:123^no-Lpremdc:921^Exit"},
      {.note = "transfer out in a short stay gives 901 even for K0 P",
       .drg = "470",
       .setup =
           [](TSPGRec& r) {
             Stay("201003010800", "201003020400")(r);
             r.DischargeDestination = "4";
             r.MbField17 = "1";
           },
       .final_drg = "901",
       .trace = "3M:470^no-Lpremdc:901^Exit"},
      {.note = "transfer out with MbField17 55: no exit",
       .drg = "123",
       .setup =
           [](TSPGRec& r) {
             Stay("201003010800", "201003020400")(r);
             r.DischargeDestination = "5";
             r.MbField17 = "55";
           },
       .final_drg = "123",
       .trace = Finish("123", "", "123")},
      {.note = "803 with 0092, nothing marked",
       .drg = "803",
       .procedures = {"1111", "0092"},
       .final_drg = "904",
       .trace = "3M:803^spg:904^Exit",
       .proc_used = "00"},
      {.note = "804 with 9979 only: 9979 counts for nothing here",
       .drg = "804",
       .procedures = {"9979"},
       .final_drg = "906",
       .trace = "3M:804^spg:906^Exit"},
      {.note = "804 with 4191: reassigned 905 and finished",
       .drg = "804",
       .procedures = {"4191"},
       .final_drg = "905",
       .trace = "3M:804^spg:905^FINAL-END:905^Exit",
       .proc_used = "0"},
      {.note = "a group on Lpremdc",
       .drg = "700",
       .final_drg = "700",
       .trace = "3M:700^Exit-PREMDC:700^Exit"},
      {.note = "482 has no exit of its own here",
       .drg = "482",
       .diagnoses = {"A000"},
       .procedures = {"9962"},
       .diag_levels = "3",
       .final_drg = "482",
       .trace = Finish("482", "", "482")},
      {.note = "156 with Litic and Lcdef at level 2: 902, so Litic does not fire",
       .drg = "156",
       .diagnoses = {"A000"},
       .procedures = {"3990", "3780"},
       .diag_levels = "2",
       .final_drg = "902",
       .trace = Finish("156", "Lcdef:902^", "902"),
       .diag_used = "0",
       .proc_used = "00"},
      {.note = "Lcdef at level 4",
       .drg = "120",
       .diagnoses = {"A000"},
       .procedures = {"3780"},
       .diag_levels = "4",
       .final_drg = "903",
       .trace = Finish("120", "Lcdef:903^", "903")},
      {.note = "458 with T311",
       .drg = "458",
       .diagnoses = {"T311"},
       .final_drg = "914",
       .trace = Finish("458", "spg:914^", "914"),
       .diag_used = "0"},
      {.note = "156 with Litic",
       .drg = "156",
       .procedures = {"3990"},
       .final_drg = "935",
       .trace = Finish("156", "Litic:935^", "935")},
      {.note = "Listimc with another principal",
       .drg = "120",
       .diagnoses = {"G20"},
       .procedures = {"0293"},
       .final_drg = "911",
       .trace = Finish("120", "Listimc:911^", "911")},
      {.note = "Listimc with principal T8510",
       .drg = "120",
       .diagnoses = {"T8510"},
       .procedures = {"0293"},
       .final_drg = "912",
       .trace = Finish("120", "Listimc:912^", "912"),
       .diag_used = "0"},
      {.note = "585 with Litic",
       .drg = "585",
       .procedures = {"3990"},
       .final_drg = "936",
       .trace = Finish("585", "spg:936^", "936")},
      {.note = "550 with 3848",
       .drg = "550",
       .procedures = {"3848"},
       .final_drg = "913",
       .trace = Finish("550", "spg:913^", "913")},
      {.note = "567 with Lkiduri",
       .drg = "567",
       .procedures = {"5561"},
       .final_drg = "940",
       .trace = Finish("567", "Lkiduri:940^", "940")},
      {.note = "154 with Litic",
       .drg = "154",
       .procedures = {"3990"},
       .final_drg = "933",
       .trace = Finish("154", "Litic:933^", "933")},
      {.note = "303 with Lkiduri",
       .drg = "303",
       .procedures = {"5561"},
       .final_drg = "937",
       .trace = Finish("303", "Lkiduri:937^", "937")},
      {.note = "304 with Lkiduri",
       .drg = "304",
       .procedures = {"5561"},
       .final_drg = "938",
       .trace = Finish("304", "Lkiduri:938^", "938")},
      {.note = "8608 after a reassignment: the reassignment stays in the trace",
       .drg = "156",
       .procedures = {"3990", "8608"},
       .final_drg = "915",
       .trace = "3M:156^Litic:935^R521:915^Exit"},
      {.note = "R521 with 0390 and 8606",
       .drg = "120",
       .diagnoses = {"R521"},
       .procedures = {"0390", "8606"},
       .final_drg = "915",
       .trace = "3M:120^R521:915^Exit",
       .diag_used = "0",
       .proc_used = "00"},
      {.note = "155 with Litic",
       .drg = "155",
       .procedures = {"3990"},
       .final_drg = "934",
       .trace = Finish("155", "Litic:934^", "934")},
      {.note = "305 with Lkiduri",
       .drg = "305",
       .procedures = {"5561"},
       .final_drg = "939",
       .trace = Finish("305", "Lkiduri:939^", "939")},
      {.note = "63 with Lenmt",
       .drg = "063",
       .procedures = {"0601"},
       .final_drg = "932",
       .trace = Finish("63", "Lenmt:932^", "932")},
      {.note = "243, Age empty, born 19300101, admitted 20100601",
       .drg = "243",
       .setup =
           [](TSPGRec& r) {
             r.Age = "";
             r.BirthDate = "19300101";
             r.AdmissionDate = "201006010800";
             r.DischargeDate = "201006100800";
           },
       .final_drg = "930",
       .trace = Finish("243", "spg:930^", "930")},
      {.note = "243 with a non-numeric Age: quietly on to the next step",
       .drg = "243",
       .setup = [](TSPGRec& r) { r.Age = "old"; },
       .final_drg = "243",
       .trace = Finish("243", "", "243")},
      {.note = "243 reassigned 905 earlier no longer meets the age test",
       .drg = "243",
       .procedures = {"9972"},
       .setup = [](TSPGRec& r) { r.Age = "90"; },
       .final_drg = "905",
       .trace = Finish("243", "spg:905^", "905")},
      {.note = "156 with 4191 and Litic: 905 first, then no Litic test",
       .drg = "156",
       .procedures = {"4191", "3990"},
       .final_drg = "905",
       .trace = Finish("156", "spg:905^", "905")},
      {.note = "221 without a knee operation",
       .drg = "221",
       .final_drg = "917",
       .trace = Finish("221", "Lopknee:917^", "917")},
      {.note = "222 with a knee operation",
       .drg = "222",
       .procedures = {"8154"},
       .final_drg = "222",
       .trace = Finish("222", "", "222")},
      {.note = "222 without a knee operation",
       .drg = "222",
       .procedures = {"1111"},
       .final_drg = "918",
       .trace = Finish("222", "Lopknee:918^", "918")},
  };
  for (const char* grouper : {"1.8", "1.11"}) {
    for (const Case& c : cases) ExpectCase(c, "5.1", grouper);
  }
}

TEST(Spg51, DeathExitShowsTheGrossStayAndAgeStepFillsAge) {
  TKorvalener& run = FixtureRun();
  Case died{.drg = "470", .setup = [](TSPGRec& r) {
              Stay("201003010800", "201003011800", "4")(r);
              r.DischargeDecision = "5";
            }};
  PrepareCase(run, died, "5.1", "1.9");
  ComputeSpg(run);
  EXPECT_EQ(run.CaseRecord.FinalDrg.view(), "920");
  EXPECT_EQ(run.CaseRecord.StayHoursText.view(), "10");

  // The age step writes Age for every case that reaches it, whatever W is.
  Case any{.drg = "120", .setup = [](TSPGRec& r) {
             r.Age = "";
             r.BirthDate = "19600315";
             r.AdmissionDate = "201003150800";
           }};
  PrepareCase(run, any, "5.1", "1.10");
  ComputeSpg(run);
  EXPECT_EQ(run.CaseRecord.Age.view(), "50");
  EXPECT_EQ(run.CaseRecord.Severity.view(), "1");
  EXPECT_EQ(run.CaseRecord.FshFlag.view(), "0");
}

}  // namespace
}  // namespace korval::spgtest
