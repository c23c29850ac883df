// The grouper output record and the case values prepared from it: DRG, levels, used flags,
// stays, age and the DRG attributes.
#include "engine/grouper_output.h"

#include <gtest/gtest.h>

#include <string>

#include "common/korval_global.h"
#include "engine/spg_record.h"
#include "tests/support/spg_fixture.h"

namespace korval {
namespace {

using test::LoadRecord;
using test::MakeGrouperOutputRecord;

TEST(GrouperOutput, DrgDropsBlanksAndLeadingZeros) {
  struct Row {
    const char* columns;
    const char* drg;
  } rows[] = {
      {"000", ""}, {" 05", "5"}, {"020", "20"}, {"547", "547"}, {"   ", ""}, {"9 1", "91"},
  };
  TKorvalener run("");
  for (const Row& row : rows) {
    LoadRecord(run, MakeGrouperOutputRecord(row.columns, "", ""));
    ReadGrouperDrg(run);
    EXPECT_EQ(run.CaseRecord.GrouperDrg.view(), row.drg) << "columns '" << row.columns << "'";
  }
}

TEST(GrouperOutput, ReadColumnsDropsBlanksAndControlsKeepsHighBytes) {
  TKorvalener run("");
  std::string record = MakeGrouperOutputRecord("", "", "");
  record.replace(9, 6, "a \tb\xE9\r");
  LoadRecord(run, record);
  EXPECT_EQ(ReadColumns(run, 10, 6), "ab\xE9");
}

TEST(GrouperOutput, LevelsMaximaCountAndUsedFlags) {
  struct Row {
    std::string diag, proc, diag_levels, max_diag, proc_levels, max_proc, count;
  } rows[] = {
      {"0213", "", "0213", "3", "", "0", "0"},
      {"", "", "", "0", "", "0", "0"},
      {"1 2", "0 01 2", "12", "2", "0012", "2", "2"},
      {"", std::string(100, '1'), "", "0", std::string(100, '1'), "1", "10"},
      {"A", "\xE9", "A", "A", "\xE9", "\xE9", "1"},
      {std::string(49, '1') + "99", "", std::string(49, '1'), "1", "", "0", "0"},
  };
  TKorvalener run("");
  for (const Row& row : rows) {
    LoadRecord(run, MakeGrouperOutputRecord("100", row.diag, row.proc));
    ReadGrouperLevels(run);
    ResetUsedFlags(run);
    const TSPGRec& rec = run.CaseRecord;
    SCOPED_TRACE("diag '" + row.diag + "' proc '" + row.proc + "'");
    EXPECT_EQ(rec.DiagLevels.view(), row.diag_levels);
    EXPECT_EQ(rec.MaxDiagLevel.view(), row.max_diag);
    EXPECT_EQ(rec.ProcLevels.view(), row.proc_levels);
    EXPECT_EQ(rec.MaxProcLevel.view(), row.max_proc);
    EXPECT_EQ(rec.ProcLevelCount.view(), row.count);
    EXPECT_EQ(rec.DiagUsed.view(), std::string(rec.DiagLevels.size(), '0'));
    EXPECT_EQ(rec.ProcUsed.view(), std::string(rec.ProcLevels.size(), '0'));
  }
}

TEST(GrouperOutput, ComputeStay) {
  struct Row {
    const char *admission, *discharge, *leave;
    int days, hours, minutes, gross_days, gross_hours;
    const char *days_text, *hours_text, *gross_days_text, *gross_hours_text;
  } rows[] = {
      {"201003010800", "201003021030", "", 2, 26, 1590, 2, 26, "2", "26", "2", "26"},
      // leave hours come off the stay after leave; a negative counter gives an empty text
      {"201003010800", "201003021030", "30", 1, 0, 1590, 2, 26, "1", "", "2", "26"},
      {"201003010800", "201003021030", "abc", 2, 26, 1590, 2, 26, "2", "26", "2", "26"},
      {"201003010800", "201003101030", "-48", 12, 266, 13110, 10, 218, "12", "266", "10", "218"},
      // dates without times: hours 0 and the text "0"
      {"20100301", "20100303", "", 3, 0, 0, 3, 0, "3", "0", "3", "0"},
      // discharge before admission: days 0 and an empty text
      {"20100305", "20100301", "", 0, 0, 0, 0, 0, "", "0", "", "0"},
      {"201003050800", "201003011000", "", 0, 0, -5640, 0, 0, "", "", "", ""},
      // missing or invalid discharge date: 0 and "0"
      {"201003010800", "", "", 0, 0, 0, 0, 0, "0", "0", "0", "0"},
      {"201003010800", "201002301000", "", 0, 0, 0, 0, 0, "0", "0", "0", "0"},
      {"2010030", "201003011000", "", 0, 0, 0, 0, 0, "0", "0", "0", "0"},
      // a stay of minutes going backwards truncates toward zero
      {"201003010830", "201003010815", "", 1, 0, -15, 1, 0, "1", "0", "1", "0"},
      {"201003010830", "201003010745", "", 1, 0, -45, 1, 0, "1", "0", "1", "0"},
      {"201003012330", "201003020010", "", 2, 0, 40, 2, 0, "2", "0", "2", "0"},
      // an hour without minutes: hours from the hours alone, minutes 0
      {"2010030108", "2010030210", "", 2, 26, 0, 2, 26, "2", "26", "2", "26"},
      // an invalid hour stops the time part
      {"201003012500", "201003021000", "", 2, 0, 0, 2, 0, "2", "0", "2", "0"},
      {"201003010860", "201003021000", "", 2, 26, 0, 2, 26, "2", "26", "2", "26"},
      // leap day
      {"200802281200", "200803011200", "", 3, 48, 2880, 3, 48, "3", "48", "3", "48"},
  };
  TKorvalener run("");
  for (const Row& row : rows) {
    ResetCase(run);
    TSPGRec& rec = run.CaseRecord;
    rec.AdmissionDate = row.admission;
    rec.DischargeDate = row.discharge;
    rec.LeaveHours = row.leave;
    run.StayDays = run.StayHours = 77;  // overwritten, not accumulated
    ComputeStay(run);
    SCOPED_TRACE(std::string(row.admission) + " -> " + row.discharge + " leave " + row.leave);
    EXPECT_EQ(run.StayDays, row.days);
    EXPECT_EQ(run.StayDays2, row.days);
    EXPECT_EQ(run.StayHours, row.hours);
    EXPECT_EQ(run.StayMinutes, row.minutes);
    EXPECT_EQ(run.GrossStayDays, row.gross_days);
    EXPECT_EQ(run.GrossStayHours, row.gross_hours);
    EXPECT_EQ(rec.StayDaysText.view(), row.days_text);
    EXPECT_EQ(rec.StayDaysText2.view(), row.days_text);
    EXPECT_EQ(rec.StayHoursText.view(), row.hours_text);
    EXPECT_EQ(rec.GrossStayDaysText.view(), row.gross_days_text);
    EXPECT_EQ(rec.GrossStayHoursText.view(), row.gross_hours_text);
  }
}

TEST(GrouperOutput, AgeInYears) {
  struct Row {
    const char *birth, *reference;
    int age;
  } rows[] = {
      {"19600315", "20100314", 49},
      {"19600315", "20100315", 50},
      {"19600315", "201003160800", 50},
      {"19600000", "20100101", 50},
      {"19600000", "20101231", 50},
      {"19600000", "2010", 50},  // only the years are read
      {"19600000", "20xx0101", 0},
      {"19600231", "20100301", 50},  // the birth date need not be a valid date
      {"19600315", "20100230", 0},   // the reference must be
      {"19600315", "", 0},
      {"", "20100315", 0},
      {"1960", "20100315", 0},
      {"19600a15", "20100315", 0},
      {"20100316", "20100315", -1},
      {"20100315", "20100315", 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(AgeInYears(row.birth, row.reference), row.age)
        << row.birth << " at " << row.reference;
  }
}

TEST(GrouperOutput, DateReaders) {
  struct Row {
    const char* text;
    int day, hour, minute;
  } rows[] = {
      {"18991230", 0, -1, -1},         {"19000101", 2, -1, -1},
      {"201003010800", 40238, 8, 0},   {"201003012359", 40238, 23, 59},
      {"201003012460", 40238, -1, -1}, {"2010030", -1, -1, -1},
      {"20100230", -1, -1, -1},        {"20000229", 36585, -1, -1},
      {"19000229", -1, -1, -1},        {"2010030108", 40238, 8, -1},
      {"20100301 8 5", 40238, 8, 5},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(DayNumber(row.text), row.day) << row.text;
    EXPECT_EQ(HourOf(row.text), row.hour) << row.text;
    EXPECT_EQ(MinuteOf(row.text), row.minute) << row.text;
  }
}

TEST(GrouperOutput, FillDrgAttributesByLanguage) {
  std::string drg;
  drg += test::TsvRow(
      "6.0#547",
      {{1, "M"},        {2, "A2"},    {3, "04"},    {4, "Text D"}, {5, "Texte F"}, {6, "Text2 D"},
       {7, "Texte2 F"}, {8, "1.234"}, {9, "5.1"},   {10, "2"},     {11, "12"},     {12, "20"},
       {13, "0.3"},     {14, "0.25"}, {15, "X"},    {18, "C1"},    {19, "c1 D"},   {20, "c1 F"},
       {21, "C2"},      {22, "c2 D"}, {23, "c2 F"}, {24, "C3"},    {25, "c3 D"},   {26, "c3 F"}});
  drg += test::TsvRow("6.0#1901", {{1, "P"}, {3, "06"}, {4, "Final"}});
  test::IndexedRun fixture(drg, "");
  TKorvalener& run = fixture.run();
  run.CostWeightVersion = "6.0";
  for (char language : {'D', 'd', 'F'}) {
    run.Language = language;
    ResetCase(run);
    TSPGRec& rec = run.CaseRecord;
    rec.GrouperDrg = "547";
    rec.FinalDrg = "1901";
    FillDrgAttributes(run, false);
    const bool german = language != 'F';
    SCOPED_TRACE(std::string("language ") + language);
    EXPECT_EQ(rec.DrgAttribute1.view(), "M");
    EXPECT_EQ(rec.DrgAttribute2.view(), "A2");
    EXPECT_EQ(rec.DrgAttribute3.view(), "04");
    EXPECT_EQ(rec.DrgText.view(), german ? "Text D" : "Texte F");
    EXPECT_EQ(rec.DrgText2.view(), german ? "Text2 D" : "Texte2 F");
    EXPECT_EQ(rec.CostWeight.view(), "1.234");
    EXPECT_EQ(rec.MeanStay().view(), "5.1");
    EXPECT_EQ(rec.LongStayDayFactor().view(), "0.25");
    EXPECT_EQ(rec.DrgAttribute15.view(), "X");
    EXPECT_EQ(rec.DrgAttribute14Text.view(), german ? "0.25" : "X");
    EXPECT_EQ(rec.DrgCodeTexts[0].Code.view(), "C1");
    EXPECT_EQ(rec.DrgCodeTexts[0].Text.view(), german ? "c1 D" : "c1 F");
    EXPECT_EQ(rec.DrgCodeTexts[2].Code.view(), "C3");
    EXPECT_EQ(rec.DrgCodeTexts[2].Text.view(), german ? "c3 D" : "c3 F");

    // The final group's row; an absent key empties every attribute.
    FillDrgAttributes(run, true);
    EXPECT_EQ(rec.DrgAttribute1.view(), "P");
    EXPECT_EQ(rec.DrgText.view(), german ? "Final" : "");
    EXPECT_EQ(rec.CostWeight.view(), "");
    rec.FinalDrg = "999";
    FillDrgAttributes(run, true);
    EXPECT_EQ(rec.DrgAttribute1.view(), "");
    EXPECT_EQ(rec.DrgCodeTexts[0].Code.view(), "");
  }
}

}  // namespace
}  // namespace korval
