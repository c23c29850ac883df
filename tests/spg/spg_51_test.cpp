// Rule set 5.1 (cost-weight version 5.1, groupers 1.8 to 1.11): each exit and reassignment, the
// order of its steps, and no marks.
#include <gtest/gtest.h>

#include <string>

#include "engine/spg_procedure.h"
#include "tests/spg/spg_cases.h"

namespace korval::spgtest {
namespace {

// Builds the expected trace of a case that runs through to the last step. Each entry in steps must
// bring its own closing ^: Finish("156", "Lcdef:902^", "902") gives
// 3M:156^Lcdef:902^FINAL-END:902^Exit. With steps empty, the start group is followed directly by
// FINAL-END.
std::string Finish(const std::string& start, const std::string& steps, const std::string& w) {
  return "3M:" + start + "^" + steps + "FINAL-END:" + w + "^Exit";
}

// A trace without FINAL-END belongs to a case that left at an exit: 803 with 0092 stops at 904,
// while 804 with 4191 becomes 905 and still goes on to FINAL-END. Several rows pin the order of
// the steps by meeting two conditions at once: 156 with 4191 and 3990 must give 905, and with 3990
// and 3780 it must give 902, so moving the Litic test forward would break both. In diag_used and
// proc_used each code has one digit, and 0 means unmarked.
TEST(Spg51, ExitsAndReassignments) {
  const Case cases[] = {
      {.note = "transfer out in a short stay gives 901 even for K0 P",
       .drg = "470",
       .setup =
           [](TSPGRec& r) {
             // Stay returns a function that is applied to the record at once. From 08:00 to 04:00
             // the next day is 20 hours.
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
      {.note = "550 with 3848",
       .drg = "550",
       .procedures = {"3848"},
       .final_drg = "913",
       .trace = Finish("550", "spg:913^", "913")},
      {.note = "8608 after a reassignment: the reassignment stays in the trace",
       .drg = "156",
       .procedures = {"3990", "8608"},
       .final_drg = "915",
       .trace = "3M:156^Litic:935^R521:915^Exit"},
      {.note = "243, Age empty, born 19300101, admitted 20100601",
       .drg = "243",
       .setup =
           [](TSPGRec& r) {
             // PrepareCase has already set Age to 50, so it must be emptied to make the age test
             // work from the dates. Born on 1 January 1930 and admitted on 1 June 2010, the
             // patient is 80, which meets the test and gives 930.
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
      {.note = "222 with a knee operation",
       .drg = "222",
       .procedures = {"8154"},
       .final_drg = "222",
       .trace = Finish("222", "", "222")},
  };
  // These are the two ends of the grouper range of this rule set; 1.11 is the later one, as the
  // part after the point counts as a whole number. The expected values must hold for both.
  for (const char* grouper : {"1.8", "1.11"}) {
    for (const Case& c : cases) ExpectCase(c, "5.1", grouper);
  }
}

TEST(Spg51, DeathExitShowsTheGrossStayAndAgeStepFillsAge) {
  TKorvalener& run = FixtureRun();
  // There are 10 hours between 08:00 and 18:00. The expected text is 10 as well, so the "4" passed
  // as third argument must not be taken off the stay shown.
  Case died{.drg = "470", .setup = [](TSPGRec& r) {
              Stay("201003010800", "201003011800", "4")(r);
              r.DischargeDecision = "5";
            }};
  // PrepareCase has to run before ComputeSpg, since it sets the versions and loads the grouper
  // record that ComputeSpg is given. Both cases of this test use the same run, so the results of
  // the first must be checked before the second is prepared.
  PrepareCase(run, died, "5.1", "1.9");
  ComputeSpg(run.Settings, test::LoadedRecord(run), run.Case);
  EXPECT_EQ(run.Case.CaseRecord.FinalDrg.view(), "920");
  EXPECT_EQ(run.Case.CaseRecord.StayHoursText.view(), "10");

  // The age step writes Age for every case that reaches it, whatever W is.
  Case any{.drg = "120", .setup = [](TSPGRec& r) {
             // Without this line the 50 set by PrepareCase would satisfy the check below by
             // itself. The admission falls on the 50th birthday, so the result also shows that the
             // birthday already counts as a full year.
             r.Age = "";
             r.BirthDate = "19600315";
             r.AdmissionDate = "201003150800";
           }};
  PrepareCase(run, any, "5.1", "1.10");
  ComputeSpg(run.Settings, test::LoadedRecord(run), run.Case);
  EXPECT_EQ(run.Case.CaseRecord.Age.view(), "50");
  EXPECT_EQ(run.Case.CaseRecord.Severity.view(), "1");
  EXPECT_EQ(run.Case.CaseRecord.FshFlag.view(), "0");
}

}  // namespace
}  // namespace korval::spgtest
