/*
 * Gives the case checker cases that are wrong in a known way and compares the findings it reports
 * with the expected ones. A row starts from a plausible case, changes a few fields, lets the
 * checker write into a findings file, commits that file and reads it back as text. The commit has
 * to come before the reading, and the file has to be removed between rows, because a row without
 * findings writes none. Further tests cover repeated case ids, the line of a given DRG, and a
 * findings file that is not needed or cannot be written.
 */
#include "engine/case_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "csv/findings_reader.h"
#include "tests/support/test_support.h"

namespace korval {
namespace {

// A plausible case: no check finds anything in it.
TSPGRec PlausibleCase() {
  TSPGRec r;
  r.CaseId = "C1";
  r.Sex = "1";
  r.BirthDate = "19500315";
  // Born on 15 March 1950 and admitted on 1 March 2011, the patient is two weeks short of 61, so
  // 60 is the matching age and a row with 61 is a mismatch.
  r.Age = "60";
  r.AdmissionDate = "201103010800";
  // From 08:00 on 1 March to 09:00 on 5 March is 4 * 24 + 1 = 97 hours, the limit that the rows on
  // leave hours test from both sides.
  r.DischargeDate = "201103050900";
  r.MbField17 = "1";
  r.AdmissionType = "1";
  r.LeaveHours = "0";
  r.DischargeDecision = "1";
  r.DischargeDestination = "1";
  r.DischargeTreatment = "1";
  r.Diagnoses[0] = "I219";
  r.Diagnoses[1] = "E86";
  r.Procedures[0] = "3722";
  r.Procedures[1] = "815411";
  return r;
}

// What a check found: "CHECK severity field line".
std::vector<std::string> Found(const std::string& path) {
  std::vector<std::string> found;
  // A missing file means that there were no findings, so it gives an empty list and not a failure.
  if (!test::Exists(path)) return found;
  FindingsReader reader(path);
  FindingRow row;
  while (reader.Next(row)) {
    // The findings keep the order of the file, and the tests compare whole lists, so an additional
    // finding or a changed order fails too.
    found.push_back(row.check + " " + row.severity + " " + row.field + " " +
                    std::to_string(row.line));
  }
  return found;
}

// A row lists the complete set of findings it expects, so it also proves that the other checks
// stay silent. The last row, a case with no content, gives CASE_EMPTY alone and not one finding
// for each missing value.
TEST(CaseChecker, EachCheckFindsWhatItTests) {
  using Change = std::function<void(TSPGRec&)>;
  struct Row {
    const char* what;
    Change change;
    std::vector<std::string> found;  // lines: record 4, weight 5, codes 6
  } rows[] = {
      {"plausible", [](TSPGRec&) {}, {}},
      {"sex 9", [](TSPGRec& r) { r.Sex = "9"; }, {"SEX_UNKNOWN warning Sex 4"}},
      {"sex empty", [](TSPGRec& r) { r.Sex = ""; }, {"SEX_UNKNOWN warning Sex 4"}},
      {"no birth date", [](TSPGRec& r) { r.BirthDate = ""; }, {"VALUE_MISSING error BirthDate 4"}},
      {"birth date 19X0",
       [](TSPGRec& r) { r.BirthDate = "19X0"; },
       {"DATE_UNREADABLE error BirthDate 4"}},
      {"birth date 31 February",
       [](TSPGRec& r) { r.BirthDate = "19500231"; },
       {"DATE_UNREADABLE error BirthDate 4"}},
      {"birth year only, age one less", [](TSPGRec& r) { r.BirthDate = "19500000"; }, {}},
      {"birth year only, age two less",
       [](TSPGRec& r) {
         // Zeros for month and day mean that just the year is known. The years differ by 61, and
         // since the birthday may still be ahead, 60 is accepted as well; 59 is not.
         r.BirthDate = "19500000";
         r.Age = "59";
       },
       {"AGE_MISMATCH warning Age 4"}},
      {"born after admission",
       [](TSPGRec& r) {
         // With the age cleared there is nothing to compare with the dates, so the birth date
         // finding stands alone. A later row repeats the situation with an age of 0.
         r.BirthDate = "20110401";
         r.Age = "";
       },
       {"BIRTH_AFTER_ADMISSION warning BirthDate 4"}},
      {"no admission date",
       [](TSPGRec& r) { r.AdmissionDate = ""; },
       {"VALUE_MISSING error AdmissionDate 4"}},
      {"discharge 2011ab",
       [](TSPGRec& r) { r.DischargeDate = "2011ab"; },
       {"DATE_UNREADABLE error DischargeDate 4"}},
      {"hour 25",
       [](TSPGRec& r) { r.DischargeDate = "201103052500"; },
       {"TIME_UNREADABLE error DischargeDate 4"}},
      {"minute 60",
       [](TSPGRec& r) { r.AdmissionDate = "201103010860"; },
       {"TIME_UNREADABLE error AdmissionDate 4"}},
      {"hour cut short",
       [](TSPGRec& r) { r.AdmissionDate = "201103010"; },
       {"TIME_UNREADABLE error AdmissionDate 4"}},
      {"one date without time",
       [](TSPGRec& r) { r.DischargeDate = "20110305"; },
       {"TIME_UNREADABLE error DischargeDate 4"}},
      {"both dates without time",
       [](TSPGRec& r) {
         // Times may be left out when both dates lack them. A time on one side alone is reported
         // at the date without it, as the row before shows.
         r.AdmissionDate = "20110301";
         r.DischargeDate = "20110305";
       },
       {}},
      {"discharged the day before",
       [](TSPGRec& r) { r.DischargeDate = "201102280900"; },
       {"DISCHARGE_BEFORE_ADMISSION warning DischargeDate 4"}},
      {"discharged earlier that day",
       [](TSPGRec& r) { r.DischargeDate = "201103010745"; },
       {"DISCHARGE_BEFORE_ADMISSION warning DischargeDate 4"}},
      // A finding that refutes a later check's premise keeps that check silent. Before, a
      // discharge an hour before the admission also gave LEAVE_LONGER_THAN_STAY ("longer than the
      // stay of -1 hours") for no leave, and a birth after the admission AGE_MISMATCH ("the birth
      // and admission dates give -1 years").
      {"discharged an hour earlier that day, no leave",
       [](TSPGRec& r) { r.DischargeDate = "201103010700"; },
       {"DISCHARGE_BEFORE_ADMISSION warning DischargeDate 4"}},
      {"discharged the day before, leave 5",
       [](TSPGRec& r) {
         // The stay has a negative length here, so any leave would be longer than it; the leave
         // check must not run on such dates.
         r.DischargeDate = "201102280900";
         r.LeaveHours = "5";
       },
       {"DISCHARGE_BEFORE_ADMISSION warning DischargeDate 4"}},
      {"born after admission, age 0",
       [](TSPGRec& r) {
         r.BirthDate = "20110401";
         r.Age = "0";
       },
       {"BIRTH_AFTER_ADMISSION warning BirthDate 4"}},
      {"birth year after the year of admission, age 0",
       [](TSPGRec& r) {
         // The year alone settles this: 2012 lies after the admission in 2011, whatever the
         // unknown month and day are.
         r.BirthDate = "20120000";
         r.Age = "0";
       },
       {"BIRTH_AFTER_ADMISSION warning BirthDate 4"}},
      {"age abc", [](TSPGRec& r) { r.Age = "abc"; }, {"NUMBER_UNREADABLE error Age 4"}},
      {"age 136", [](TSPGRec& r) { r.Age = "136"; }, {"AGE_OUT_OF_RANGE warning Age 4"}},
      {"age -1", [](TSPGRec& r) { r.Age = "-1"; }, {"AGE_OUT_OF_RANGE warning Age 4"}},
      {"age 61", [](TSPGRec& r) { r.Age = "61"; }, {"AGE_MISMATCH warning Age 4"}},
      {"no age, born 1850",
       [](TSPGRec& r) {
         // With no age given, the age comes from the dates: 2011 - 1850 = 161 years. The finding
         // is still placed on the field Age.
         r.Age = "";
         r.BirthDate = "18500101";
       },
       {"AGE_OUT_OF_RANGE warning Age 4"}},
      {"admission type 7",
       [](TSPGRec& r) { r.AdmissionType = "7"; },
       {"CHOICE_UNKNOWN warning AdmissionType 4"}},
      {"admission type with a second code", [](TSPGRec& r) { r.AdmissionType = "1^03"; }, {}},
      {"stay before 55", [](TSPGRec& r) { r.MbField17 = "55"; }, {}},
      {"stay before X",
       [](TSPGRec& r) { r.MbField17 = "X"; },
       {"CHOICE_UNKNOWN warning MbField17 4"}},
      {"decision 6",
       [](TSPGRec& r) { r.DischargeDecision = "6"; },
       {"CHOICE_UNKNOWN warning DischargeDecision 4"}},
      {"died",
       [](TSPGRec& r) {
         // The code 0 for destination and treatment goes with decision 5 and gives no finding.
         r.DischargeDecision = "5";
         r.DischargeDestination = "0";
         r.DischargeTreatment = "0";
       },
       {}},
      {"destination 12",
       [](TSPGRec& r) { r.DischargeDestination = "12"; },
       {"CHOICE_UNKNOWN warning DischargeDestination 4"}},
      {"treatment 06",
       [](TSPGRec& r) { r.DischargeTreatment = "06"; },
       {"CHOICE_UNKNOWN warning DischargeTreatment 4"}},
      {"leave abc",
       [](TSPGRec& r) { r.LeaveHours = "abc"; },
       {"NUMBER_UNREADABLE error LeaveHours 4"}},
      {"leave -5",
       [](TSPGRec& r) { r.LeaveHours = "-5"; },
       {"NUMBER_NEGATIVE warning LeaveHours 4"}},
      {"leave 98 of 97 hours",
       [](TSPGRec& r) { r.LeaveHours = "98"; },
       {"LEAVE_LONGER_THAN_STAY warning LeaveHours 4"}},
      {"leave 97 of 97 hours", [](TSPGRec& r) { r.LeaveHours = "97"; }, {}},
      {"leave 121 of five days without times",
       [](TSPGRec& r) {
         // Without times the stay counts whole days with both ends included: 1 to 5 March is five
         // days or 120 hours, so 121 is one hour too many.
         r.AdmissionDate = "20110301";
         r.DischargeDate = "20110305";
         r.LeaveHours = "121";
       },
       {"LEAVE_LONGER_THAN_STAY warning LeaveHours 4"}},
      {"weight abc",
       [](TSPGRec& r) { r.BirthWeight = "abc"; },
       {"NUMBER_UNREADABLE error BirthWeight 5"}},
      {"newborn of 27 days without weight",
       [](TSPGRec& r) {
         // From 2 February to 1 March 2011 is 27 days, the last age in days at which a weight is
         // required. The age is set to 0 to match the dates, or AGE_MISMATCH would be found too.
         r.BirthDate = "20110202";
         r.Age = "0";
       },
       {"NEWBORN_WEIGHT_MISSING error BirthWeight 5"}},
      {"child of 28 days without weight",
       [](TSPGRec& r) {
         // One day older than in the row before, 28 days, and the weight is no longer required.
         r.BirthDate = "20110201";
         r.Age = "0";
       },
       {}},
      {"admitted as a birth, weight 0000",
       [](TSPGRec& r) {
         // Admission type 3 requires a weight by itself, even though the birth date still makes
         // this patient 60 years old. A weight of 0000 counts as missing, not as out of range.
         r.AdmissionType = "3";
         r.BirthWeight = "0000";
       },
       {"NEWBORN_WEIGHT_MISSING error BirthWeight 5"}},
      {"admitted as a birth, 249 g",
       [](TSPGRec& r) {
         r.AdmissionType = "3";
         r.BirthWeight = "0249";
       },
       {"NEWBORN_WEIGHT_OUT_OF_RANGE warning BirthWeight 5"}},
      {"admitted as a birth, 250 g",
       [](TSPGRec& r) {
         // 250 is the lowest weight accepted; 249 in the row before is reported.
         r.AdmissionType = "3";
         r.BirthWeight = "0250";
       },
       {}},
      {"no principal diagnosis",
       [](TSPGRec& r) { r.Diagnoses[0] = ""; },
       {"PRINCIPAL_DIAGNOSIS_MISSING error Diagnosis0 6"}},
      {"diagnosis i219",
       [](TSPGRec& r) { r.Diagnoses[50] = "i219"; },
       {"DIAGNOSIS_FORM warning Diagnosis50 6"}},
      {"procedure X12",
       [](TSPGRec& r) { r.Procedures[99] = "X12"; },
       {"PROCEDURE_FORM warning Procedure99 6"}},
      {"procedure of one digit",
       [](TSPGRec& r) { r.Procedures[0] = "7"; },
       {"PROCEDURE_FORM warning Procedure0 6"}},
      {"an empty case", [](TSPGRec& r) { r = TSPGRec(); }, {"CASE_EMPTY error CaseId 4"}},
  };
  test::TempDir dir;
  for (const Row& row : rows) {
    const std::string path = dir / "f.csv";
    {
      FindingsFile out;
      out.SetPath(path);
      // The checker remembers the case ids it has seen, and nearly all rows use the id C1. A
      // checker shared by the rows would report CASE_ID_TWICE from the second row on.
      CaseChecker checker(out);
      TSPGRec r = PlausibleCase();
      row.change(r);
      // Three different numbers for the record, weight and code lines show which of them a finding
      // took: Sex must give 4, BirthWeight 5 and Diagnosis0 6.
      checker.CheckCase(r, {4, 5, 6});
      std::string error;
      // A failed commit ends the test here, since a missing file would otherwise read as a case
      // without findings.
      ASSERT_TRUE(out.Commit(error)) << error;
    }
    EXPECT_EQ(Found(path), row.found) << row.what;
    // The next row uses the same path. If it has no findings it writes no file, and this one would
    // be read in its place.
    std::remove(path.c_str());
  }
}

// One checker sees three cases, with C2 between the two uses of C1, so the repeated id is found
// even when the cases are not neighbours.
TEST(CaseChecker, ACaseIdTwiceNamesTheFirstLine) {
  test::TempDir dir;
  FindingsFile out;
  out.SetPath(dir / "f.csv");
  CaseChecker checker(out);
  TSPGRec r = PlausibleCase();
  checker.CheckCase(r, {3, 3, 3});
  r.CaseId = "C2";
  checker.CheckCase(r, {4, 4, 4});
  r.CaseId = "C1";
  // A second fault in the repeated case shows that the id finding does not stop the other checks
  // and comes before them.
  r.Sex = "9";
  checker.CheckCase(r, {9, 9, 9});
  std::string error;
  ASSERT_TRUE(out.Commit(error)) << error;
  // This counts cases with findings, not cases checked: three were checked, and the two warnings
  // belong to the last one.
  EXPECT_EQ(out.cases(), 1);
  EXPECT_EQ(out.warnings(), 2);
  FindingsReader reader(dir / "f.csv");
  FindingRow row;
  ASSERT_TRUE(reader.Next(row));
  EXPECT_EQ(row.check, "CASE_ID_TWICE");  // always the first finding of the later case
  EXPECT_EQ(row.line, 9);
  EXPECT_NE(row.note.find("the case at line 3"), std::string::npos) << row.note;
  ASSERT_TRUE(reader.Next(row));
  EXPECT_EQ(row.check, "SEX_UNKNOWN");
  EXPECT_FALSE(reader.Next(row));
}

// Before, the set's fingerprint was a fixed hash that can be run backwards: the second id below
// was built to share the first one's fingerprint, and a file with both had a false CASE_ID_TWICE.
TEST(CaseIdSet, TellsEachIdFromEveryOther) {
  struct Row {
    const char* what;
    // An id may hold any bytes. The row with a NUL gives its length explicitly, because a plain
    // literal would end at the NUL and equal the id "C" that follows.
    std::string id;
    std::int64_t first;  // the line Add answers: where the id was first seen, 0 when new
  } rows[] = {
      {"two words", "CASE000000000001", 0},
      {"the old fingerprint of the id before", "KV000993(4ik&pBM", 0},
      {"the first id again", "CASE000000000001", 1},
      {"a part word at the end", "CASE00000000000", 0},
      {"one byte more", "CASE0000000000010", 0},
      {"a NUL byte", std::string("C\0", 2), 0},
      {"the id without it", "C", 0},
      {"empty", "", 0},
      {"the longest case id", std::string(128, 'x'), 0},
      {"the built id again", "KV000993(4ik&pBM", 2},
      {"the short id again", "C", 7},
  };
  CaseIdSet set;
  // Counting starts at 1 for the first row because 0 is the answer for a new id. The built id is
  // added second and again tenth, so its second answer is 2.
  std::int64_t line = 0;
  for (const Row& r : rows) {
    // A repeated id is answered with its first line, not the latest one, and adding it has to
    // leave the ids stored before unchanged.
    EXPECT_EQ(set.Add(r.id, ++line), r.first) << r.what << ": '" << r.id << "'";
  }
}

TEST(CaseChecker, GivenDrgLine) {
  struct Row {
    const char* drg;
    const char* stay;
    // Tells whether the line has a version date to check. The same empty date is fine when this is
    // false and VALUE_MISSING when it is true.
    bool date_read;
    const char* date;
    std::vector<std::string> found;
  } rows[] = {
      {"121", "9", false, "", {}},
      {"121", "9", true, "20110315", {}},
      {"", "9", false, "", {"VALUE_MISSING error FinalDrg 1"}},
      {"121", "", false, "", {"VALUE_MISSING error StayDays 1"}},
      {"121", "x", false, "", {"NUMBER_UNREADABLE error StayDays 1"}},
      {"121", "-2", false, "", {"NUMBER_NEGATIVE warning StayDays 1"}},
      {"121", "9", true, "", {"VALUE_MISSING error VersionDate 1"}},
      {"121", "9", true, "2O11", {"DATE_UNREADABLE error VersionDate 1"}},
  };
  test::TempDir dir;
  for (const Row& row : rows) {
    const std::string path = dir / "f.csv";
    {
      FindingsFile out;
      out.SetPath(path);
      CaseChecker checker(out);
      // The finding must carry the line number given here, 1, which the expected texts end with.
      checker.CheckGivenDrg(row.drg, row.stay, row.date_read, row.date, 1);
      std::string error;
      ASSERT_TRUE(out.Commit(error)) << error;
    }
    EXPECT_EQ(Found(path), row.found) << row.drg << "|" << row.stay << "|" << row.date;
    std::remove(path.c_str());
  }
}

// Without findings no file is written; a file that cannot be written is said, not fatal.
TEST(FindingsFile, WrittenOnlyWithFindings) {
  test::TempDir dir;
  FindingsFile none;
  none.SetPath(dir / "none.csv");
  std::string error;
  // Having nothing to write counts as success, and not even an empty file may appear.
  EXPECT_TRUE(none.Commit(error));
  EXPECT_FALSE(test::Exists(dir / "none.csv"));

  FindingsFile lost;
  // The folder does not exist, so the file cannot be created when Commit tries to write it.
  lost.SetPath(dir / "no-such-folder/f.csv");
  // A finding at run level belongs to no case: it raises the number of errors to 1 and leaves the
  // number of cases at 0.
  lost.AddRunLevel("CostWeightVersion", "6.1", kCheckCostWeightVersion, Severity::kError, "x");
  EXPECT_FALSE(lost.Commit(error));
  EXPECT_NE(error.find("no-such-folder/f.csv"), std::string::npos) << error;
  // The counts survive the failed commit, so a run can still report how many findings there were.
  EXPECT_EQ(lost.errors(), 1);
  EXPECT_EQ(lost.cases(), 0);
}

}  // namespace
}  // namespace korval
