// The length of stay and the age from the texts of a case's dates, and the stay's texts in the
// case record.
#include "engine/stay.h"

#include <gtest/gtest.h>

#include <string>

#include "common/korval_global.h"
#include "engine/run_object.h"
#include "engine/spg_procedure.h"

namespace korval {
namespace {

TEST(Stay, FiguresAndTexts) {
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
    ResetCase(run.Case);
    TSPGRec& rec = run.Case.CaseRecord;
    rec.AdmissionDate = row.admission;
    rec.DischargeDate = row.discharge;
    rec.LeaveHours = row.leave;
    run.Case.StayDays = run.Case.StayHours = 77;  // overwritten, not accumulated
    StoreStay(ComputeStay(rec.AdmissionDate, rec.DischargeDate, rec.LeaveHours), run.Case);
    SCOPED_TRACE(std::string(row.admission) + " -> " + row.discharge + " leave " + row.leave);
    EXPECT_EQ(run.Case.StayDays, row.days);
    EXPECT_EQ(run.Case.StayDays2, row.days);
    EXPECT_EQ(run.Case.StayHours, row.hours);
    EXPECT_EQ(run.Case.StayMinutes, row.minutes);
    EXPECT_EQ(run.Case.GrossStayDays, row.gross_days);
    EXPECT_EQ(run.Case.GrossStayHours, row.gross_hours);
    EXPECT_EQ(rec.StayDaysText.view(), row.days_text);
    EXPECT_EQ(rec.StayDaysText2.view(), row.days_text);
    EXPECT_EQ(rec.StayHoursText.view(), row.hours_text);
    EXPECT_EQ(rec.GrossStayDaysText.view(), row.gross_days_text);
    EXPECT_EQ(rec.GrossStayHoursText.view(), row.gross_hours_text);
  }
}

TEST(Stay, AgeInYears) {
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

TEST(Stay, DateReaders) {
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

}  // namespace
}  // namespace korval
