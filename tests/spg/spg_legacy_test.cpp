// The legacy rule sets A, B and C: each step, B beside C, and the rule-set choice end to end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/spg_procedure.h"
#include "tests/spg/spg_cases.h"

namespace korval::spgtest {
namespace {

// A stored code replaces the trace; no store leaves the grouper's DRG and the start trace.
Case Expect(Case c, const std::string& stored) {
  // The DRG as the start trace and an unchanged final DRG show it, without leading zeros: "063"
  // gives "63". Testing for an empty text before g[0] ends the loop for a DRG of zeros alone,
  // which would come out empty.
  std::string g = c.drg;
  while (!g.empty() && g[0] == '0') g.erase(0, 1);
  // With DRG "123", a stored "900" makes both final DRG and trace "900", while an empty `stored`
  // expects "123" and "3M:123^".
  c.final_drg = stored.empty() ? g : stored;
  c.trace = stored.empty() ? "3M:" + g + "^" : stored;
  // The legacy sets are expected to mark no code, so the flags are all '0'. Their number follows
  // the level text if the row gives one and the number of codes otherwise: two procedures with
  // levels "04" expect "00", and a row without diagnoses expects an empty text.
  c.diag_used = std::string(c.diag_levels.empty() ? c.diagnoses.size() : c.diag_levels.size(), '0');
  c.proc_used =
      std::string(c.proc_levels.empty() ? c.procedures.size() : c.proc_levels.size(), '0');
  return c;
}

// A discharge decision of "5" after ten hours, 08:00 to 18:00 on one day without leave. It has the
// signature of Case::setup, so rows of both tables pass it directly.
void Died(TSPGRec& r) {
  // Stay returns a setup function rather than changing a record, so the result has to be called on
  // `r` here.
  Stay("201003010800", "201003011800")(r);
  r.DischargeDecision = "5";
}

// Steps of set A, with near misses beside the hits: a row that stores a code is often followed by
// one that differs in a single field and stores nothing or another code. An empty `stored` is the
// expectation that no step applied. The grouper version belongs to the row because some steps
// depend on it: 3796 at level 4 gives 903 under 1.7 and nothing under 1.11.
TEST(SpgLegacyA, Steps) {
  struct Row {
    Case c;
    std::string grouper, stored;
  } rows[] = {
      {{.note = "A1 death after 10 hours", .drg = "123", .setup = Died}, "1.8", "900"},
      {{.note = "A1 not for attribute 3 15", .drg = "480", .setup = Died}, "1.8", ""},
      {{.note = "A1 uses the stay after leave",
        .drg = "123",
        .setup =
            [](TSPGRec& r) {
              // From 1 March 08:00 to 3 March 09:00 is 49 hours; less 30 hours of leave it is 19.
              // The case is a short stay only if the leave is taken off first, so 900 proves that
              // step A1 uses the net stay.
              Stay("201003010800", "201003030900", "30")(r);
              r.DischargeDecision = "5";
            }},
       "1.8",
       "900"},
      {{.note = "A2 transfer to 6 in a short stay",
        .drg = "123",
        .setup =
            [](TSPGRec& r) {
              // The same ten hours as in Died, but the discharge decision keeps its default "1",
              // so step A1 does not take the case before A2 can.
              Stay("201003010800", "201003011800")(r);
              r.DischargeDestination = "6";
            }},
       "1.8",
       "901"},
      {{.note = "A2 not for destination 4",
        .drg = "123",
        .setup =
            [](TSPGRec& r) {
              // Only the destination differs from the row before, which shows that the value 6,
              // and not the short stay alone, leads to 901.
              Stay("201003010800", "201003011800")(r);
              r.DischargeDestination = "4";
            }},
       "1.8",
       ""},
      {{.note = "A3 E2 by 0051, grouper 1.8", .drg = "120", .procedures = {"0051"}}, "1.8", "902"},
      {{.note = "A3 E2 by 0051, grouper 1.10", .drg = "120", .procedures = {"0051"}},
       "1.10",
       "902"},
      {{.note = "A3 E1 by 3797 and 3798", .drg = "120", .procedures = {"3797", "3798"}},
       "1.8",
       "902"},
      {{.note = "A3 E2 by 3795 and 0054 also for 545",
        .drg = "545",
        .procedures = {"3795", "0054"}},
       "1.8",
       "902"},
      {{.note = "A4 545 with E1, grouper 1.10 counts as below 1.7",
        .drg = "545",
        .procedures = {"3795", "3796"}},
       "1.10",
       "903"},
      {{.note = "A4 545 with E1, grouper 1.8 at low levels",
        .drg = "545",
        .procedures = {"3795", "3796"}},
       "1.8",
       ""},
      {{.note = "A4 545 with E1, grouper 1.8 at level 4",
        .drg = "545",
        .procedures = {"3795", "3796"},
        .proc_levels = "04"},
       "1.8",
       "903"},
      {{.note = "A4 high level with 3796, grouper 1.7",
        .drg = "120",
        .procedures = {"3796"},
        .proc_levels = "4"},
       "1.7",
       "903"},
      {{.note = "A4 high level with 3796, grouper 1.11",
        .drg = "120",
        .procedures = {"3796"},
        .proc_levels = "4"},
       "1.11",
       ""},
      {{.note = "A4 level 3 with 3796", .drg = "120", .procedures = {"3796"}, .proc_levels = "3"},
       "1.8",
       ""},
      {{.note = "A5 803 with AuxFlag 0",
        .drg = "803",
        .setup = [](TSPGRec& r) { r.AuxFlag = "0"; }},
       "1.8",
       "904"},
      {{.note = "A5 803 with 0092", .drg = "803", .procedures = {"0092"}}, "1.8", "904"},
      {{.note = "A5 803 with neither", .drg = "803", .procedures = {"1111"}}, "1.8", ""},
      {{.note = "A6 4191 outside 804", .drg = "120", .procedures = {"4191"}}, "1.8", "905"},
      {{.note = "A6 not for 804", .drg = "804", .procedures = {"9972"}}, "1.8", ""},
      {{.note = "A7 804 without heart assist", .drg = "804"}, "1.8", "906"},
      {{.note = "no rule", .drg = "221", .diagnoses = {"A000"}, .procedures = {"8154"}}, "1.8", ""},
  };
  // Both cost-weight versions select set A, so a row must give the same result under each of them.
  for (const Row& row : rows) {
    for (const char* cv : {"3_1", "4.1"}) ExpectCase(Expect(row.c, row.stored), cv, row.grouper);
  }
}

// Set A leaves the net stay in the record after a death, in contrast to sets B and C, which
// DeathRestoresGrossStayTexts covers below.
TEST(SpgLegacyA, ShortStayTextsAreNotRestored) {
  TKorvalener& run = FixtureRun();
  // Ten hours less four hours of leave. The case carries no expectations, because Case has no
  // field for the stay texts; the test therefore prepares and computes by itself instead of
  // calling ExpectCase.
  Case c{.drg = "123", .setup = [](TSPGRec& r) {
           Stay("201003010800", "201003011800", "4")(r);
           r.DischargeDecision = "5";
         }};
  PrepareCase(run, c, "3_1", "1.8");
  ComputeSpg(run.Settings, test::LoadedRecord(run), run.Case);
  // Checked first to show that the death step was really reached; without it the stay text would
  // prove nothing about that step.
  EXPECT_EQ(run.Case.CaseRecord.FinalDrg.view(), "900");
  // 10 - 4 = 6: the net hours are still in the text when the procedure ends.
  EXPECT_EQ(run.Case.CaseRecord.StayHoursText.view(), "6");
}

// One table for the two sets: the same case, what B stores and what C stores.
TEST(SpgLegacyBC, StepsSideBySide) {
  // An empty `set_b` or `set_c` means that this set stores nothing and the grouper's DRG stays.
  // Rows where the two columns differ show where the sets part, for example 3796 at level 3, which
  // gives 902 in B and nothing in C.
  struct Row {
    Case c;
    std::string set_b, set_c;
  } rows[] = {
      {{.note = "B1 637 short stay", .drg = "637", .setup = Stay("201003011000", "201003011600")},
       "907",
       "907"},
      {{.note = "B1 637 short stay, MbField22 2",
        .drg = "637",
        .setup =
            [](TSPGRec& r) {
              // The same six hours as in the row before; MbField22 "2" alone keeps both sets from
              // storing 907.
              Stay("201003011000", "201003011600")(r);
              r.MbField22 = "2";
            }},
       "",
       ""},
      {{.note = "B2 1 January, type 4",
        .drg = "120",
        .setup =
            [](TSPGRec& r) {
              // Only the admission moves. The discharge stays at its default in March, so the stay
              // is long and 908 cannot come from a short-stay step.
              r.AdmissionDate = "201001010800";
              r.AdmissionType = "4";
            }},
       "908",
       "908"},
      {{.note = "B3 death, attribute 1 P", .drg = "470", .setup = Died}, "920", "920"},
      {{.note = "B4 death, attribute 1 empty", .drg = "123", .setup = Died}, "921", ""},
      {{.note = "B4 death, attribute 1 M", .drg = "547", .setup = Died}, "921", "921"},
      {{.note = "B4 death, attribute 3 15", .drg = "480", .setup = Died}, "", ""},
      {{.note = "B5 transfer, MbField17 55",
        .drg = "123",
        .setup =
            [](TSPGRec& r) {
              // Twenty hours, 08:00 to 04:00 on the next day, so the stay crosses midnight and is
              // still short. With MbField17 "55" both sets store 901.
              Stay("201003010800", "201003020400")(r);
              r.DischargeDestination = "4";
              r.MbField17 = "55";
            }},
       "901",
       "901"},
      {{.note = "B5 transfer, MbField17 5",
        .drg = "123",
        .setup =
            [](TSPGRec& r) {
              // Again twenty hours, but with MbField17 "5": set B now stores nothing, while C
              // still stores 901.
              Stay("201003010800", "201003020400")(r);
              r.DischargeDestination = "5";
              r.MbField17 = "5";
            }},
       "",
       "901"},
      {{.note = "B5 transfer after a gross stay of 26 hours",
        .drg = "123",
        .setup =
            [](TSPGRec& r) {
              // The gross stay is 26 hours and the net stay 26 - 10 = 16. That is less than the 20
              // hours of the transfer rows above, yet neither set stores 901, so this step goes by
              // the gross stay and not, as A1 does, by the stay after leave.
              Stay("201003010800", "201003021000", "10")(r);
              r.DischargeDestination = "6";
            }},
       "",
       ""},
      {{.note = "B6 803 with 0092", .drg = "803", .procedures = {"0092"}}, "904", "904"},
      {{.note = "B6 803 with AuxFlag 0 only",
        .drg = "803",
        .setup = [](TSPGRec& r) { r.AuxFlag = "0"; }},
       "",
       ""},
      {{.note = "B7 804", .drg = "804", .procedures = {"9979"}}, "906", "906"},
      {{.note = "B8 9972 outside 804", .drg = "120", .procedures = {"9972"}}, "905", "905"},
      {{.note = "B9 545 with E2", .drg = "545", .procedures = {"3797", "0054"}}, "903", "903"},
      {{.note = "B10 458 with T313", .drg = "458", .diagnoses = {"A000", "T313"}}, "914", "914"},
      {{.note = "B11 3796 at level 3", .drg = "120", .procedures = {"3796"}, .proc_levels = "3"},
       "902",
       ""},
      {{.note = "B11 0051 at level 4", .drg = "120", .procedures = {"0051"}, .proc_levels = "4"},
       "",
       "902"},
      {{.note = "B11 E1 by 3794 at level 1",
        .drg = "120",
        .procedures = {"3794"},
        .proc_levels = "1"},
       "902",
       "902"},
      {{.note = "B12 156 with P1", .drg = "156", .procedures = {"4240"}}, "935", "935"},
      {{.note = "B13 P5, principal A000",
        .drg = "120",
        .diagnoses = {"A000"},
        .procedures = {"8694"}},
       "911",
       ""},
      {{.note = "B13 0293, principal G2101",
        .drg = "120",
        .diagnoses = {"G2101"},
        .procedures = {"0293"}},
       "",
       "911"},
      {{.note = "B13 0293, principal G26",
        .drg = "120",
        .diagnoses = {"G26"},
        .procedures = {"0293"}},
       "",
       "911"},
      {{.note = "B13 0293, principal G27",
        .drg = "120",
        .diagnoses = {"G27"},
        .procedures = {"0293"}},
       "",
       ""},
      {{.note = "B13 0293, principal G2",
        .drg = "120",
        .diagnoses = {"G2"},
        .procedures = {"0293"}},
       "",
       ""},
      {{.note = "B14 585 with P1", .drg = "585", .procedures = {"435"}}, "936", "936"},
      {{.note = "B15 550 with 3929", .drg = "550", .procedures = {"3929"}}, "913", "913"},
      {{.note = "B16 567 with P2", .drg = "567", .procedures = {"5561"}}, "940", "940"},
      {{.note = "B17 154 with P1", .drg = "154", .procedures = {"4672"}}, "933", "933"},
      {{.note = "B18 303 with P2", .drg = "303", .procedures = {"5779"}}, "937", "937"},
      {{.note = "B19 304 with P2", .drg = "304", .procedures = {"4052"}}, "938", "938"},
      {{.note = "B20 8608", .drg = "120", .procedures = {"8608"}}, "915", "915"},
      {{.note = "B20 R521 with 0390 and 8606",
        .drg = "120",
        .diagnoses = {"R521"},
        .procedures = {"8606", "0390"}},
       "915",
       "915"},
      {{.note = "B21 155 with P1", .drg = "155", .procedures = {"5183"}}, "934", "934"},
      {{.note = "B22 P5, principal Z4580",
        .drg = "120",
        .diagnoses = {"Z4580"},
        .procedures = {"8695"}},
       "912",
       ""},
      {{.note = "B22 0293, principal Z458",
        .drg = "120",
        .diagnoses = {"Z458"},
        .procedures = {"0293"}},
       "",
       "912"},
      {{.note = "B22 0293, principal T8510",
        .drg = "120",
        .diagnoses = {"T8510"},
        .procedures = {"0293"}},
       "",
       ""},
      {{.note = "B23 305 with P2", .drg = "305", .procedures = {"5587"}}, "939", "939"},
      {{.note = "B24 63 with P3", .drg = "063", .procedures = {"294"}}, "932", "932"},
      {{.note = "B25 243, Age computed as 80",
        .drg = "243",
        .setup =
            [](TSPGRec& r) {
              // PrepareCase sets Age to 50, so it must be emptied for the age to be worked out
              // from the dates.
              r.Age = "";
              // From 1 January 1930 to the admission on 1 June 2010 is 80 full years.
              r.BirthDate = "19300101";
              r.AdmissionDate = "201006010800";
              // The discharge has to move with the admission, since the default one in March would
              // lie before June.
              r.DischargeDate = "201006100800";
            }},
       "930",
       "930"},
      {{.note = "B25 243, Age not a number",
        .drg = "243",
        .setup = [](TSPGRec& r) { r.Age = "x"; }},
       "",
       ""},
      {{.note = "B26 221 with 8140", .drg = "221", .procedures = {"8140"}}, "917", ""},
      {{.note = "B26 221 with 8142", .drg = "221", .procedures = {"8142"}}, "", ""},
      {{.note = "B26 221 without P4", .drg = "221"}, "917", "917"},
      {{.note = "B27 222 with 8149", .drg = "222", .procedures = {"8149"}}, "918", ""},
      {{.note = "no rule", .drg = "120", .diagnoses = {"A000"}, .procedures = {"1111"}}, "", ""},
  };
  // Under cost-weight version 5.1 the grouper version alone picks the set: "1.7" gives B and
  // "1.2b" gives C. The input of the row is the same in both calls and only the stored code may
  // differ.
  for (const Row& row : rows) {
    ExpectCase(Expect(row.c, row.set_b), "5.1", "1.7");
    ExpectCase(Expect(row.c, row.set_c), "5.1", "1.2b");
  }
}

// After a death, sets B and C must leave the gross hours in the record, although the leave hours
// are given.
TEST(SpgLegacyBC, DeathRestoresGrossStayTexts) {
  TKorvalener& run = FixtureRun();
  // The stay and leave of the set A test above, with DRG 470, for which both sets store 920 on a
  // death.
  Case c{.drg = "470", .setup = [](TSPGRec& r) {
           Stay("201003010800", "201003011800", "4")(r);
           r.DischargeDecision = "5";
         }};
  // The record is prepared anew for each grouper version, so the texts left by set B cannot reach
  // the check of set C.
  for (const char* grouper : {"1.7", "1.2b"}) {
    PrepareCase(run, c, "5.1", grouper);
    ComputeSpg(run.Settings, test::LoadedRecord(run), run.Case);
    EXPECT_EQ(run.Case.CaseRecord.FinalDrg.view(), "920") << grouper;
    // Ten gross hours and not 10 - 4 = 6, the value that set A leaves for the same stay.
    EXPECT_EQ(run.Case.CaseRecord.StayHoursText.view(), "10") << grouper;
  }
}

// The same case under every version pair takes the rule set of the choice table; the trace
// shows which.
TEST(SpgRuleSetChoice, SameCaseThroughEverySet) {
  // Chosen so that the sets disagree. The levels "04" put 3796 at level 4, which set A turns into
  // 903 when its level test runs, and 8140 counts as a knee procedure for set C but not for B,
  // which stores 917. One case can thus tell the sets apart.
  const Case base{.drg = "221", .procedures = {"8140", "3796"}, .proc_levels = "04"};
  struct Row {
    const char *cv, *gv;
    std::string final_drg, trace;
  } rows[] = {
      {"3_1", "1.7", "903", "903"},       // legacy A, grouper from 1.7: level test
      {"4.1", "1.8", "903", "903"},       // legacy A
      {"10.0", "1.8", "903", "903"},      // legacy A: "10.0" is below "5.1"
      {"3_1", "1.10", "221", "3M:221^"},  // legacy A, "1.10" below "1.7": 545 test
      {"5.1", "1.7", "917", "917"},       // legacy B: 8140 is not on its P4
      {"5.1", "1.2b", "221", "3M:221^"},  // legacy C: 8140 is on its P4
      {"5.1", "1.8", "917", "3M:221^Lopknee:917^FINAL-END:917^Exit"},
      {"6.0", "1.8", "917", "3M:221^Lopknee:917^" + Sev('1') + "FINAL-END:917^Exit"},
      {"5.10", "1.8", "221", "3M:221^"},  // no rule set
      {"6.1", "1.11", "221", "3M:221^"},  // no rule set
  };
  // Only the versions and the expected result change from row to row. The used flags keep kAny,
  // because the sets do not all mark codes in the same way.
  for (const Row& row : rows) {
    Case c = base;
    // The version pair becomes the note, so a failure names the row that caused it.
    c.note = std::string(row.cv) + " with grouper " + row.gv;
    c.final_drg = row.final_drg;
    c.trace = row.trace;
    ExpectCase(c, row.cv, row.gv);
  }
}

}  // namespace
}  // namespace korval::spgtest
