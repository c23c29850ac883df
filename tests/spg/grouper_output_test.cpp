// The grouper output record decoded into the case record (DRG, levels), and a group's row of
// drg.inx read into it.
#include "engine/grouper_output.h"

#include <gtest/gtest.h>

#include <string>

#include "common/korval_global.h"
#include "engine/drg_row.h"
#include "engine/spg_record.h"
#include "tests/support/spg_fixture.h"

namespace korval {
namespace {

using test::MakeGrouperOutputRecord;

// One rec serves all rows, so each decode must also clear what the row before left: three blanks
// must give an empty DRG although 547 was there just before. Blanks are dropped wherever they
// stand, so "9 1" becomes 91, and "000" ends up empty because all its digits are leading zeros.
TEST(GrouperOutput, DrgDropsBlanksAndLeadingZeros) {
  struct Row {
    const char* columns;
    const char* drg;
  } rows[] = {
      {"000", ""}, {" 05", "5"}, {"020", "20"}, {"547", "547"}, {"   ", ""}, {"9 1", "91"},
  };
  TSPGRec rec;
  for (const Row& row : rows) {
    DecodeGrouperRecord(MakeGrouperOutputRecord(row.columns, "", ""), rec);
    EXPECT_EQ(rec.GrouperDrg.view(), row.drg) << "columns '" << row.columns << "'";
  }
  // Blanks and control characters are dropped, bytes above 127 kept.
  std::string record = MakeGrouperOutputRecord("", "", "");
  // The three DRG columns start at offset 1628, counted from 0. Three bytes replace three, so the
  // columns behind them keep their places.
  record.replace(1628, 3, "\t\xE9\r");
  DecodeGrouperRecord(record, rec);
  EXPECT_EQ(rec.GrouperDrg.view(), "\xE9");
}

// The count takes in only levels other than 0: "0 01 2" loses its blanks, becomes 0012 and counts
// 2. A hundred levels of 1 give the count "10", the first two digits of 100. The maximum is a
// character, not a number, and \xE9 has to rank above '0', which a comparison of signed chars
// would not give. Of 51 diagnosis columns just 49 are read, so the trailing 99 touches neither the
// maximum nor the procedure levels.
TEST(GrouperOutput, LevelsMaximaAndCount) {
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
  TSPGRec rec;
  for (const Row& row : rows) {
    DecodeGrouperRecord(MakeGrouperOutputRecord("100", row.diag, row.proc), rec);
    SCOPED_TRACE("diag '" + row.diag + "' proc '" + row.proc + "'");
    EXPECT_EQ(rec.DiagLevels.view(), row.diag_levels);
    EXPECT_EQ(rec.MaxDiagLevel.view(), row.max_diag);
    EXPECT_EQ(rec.ProcLevels.view(), row.proc_levels);
    EXPECT_EQ(rec.MaxProcLevel.view(), row.max_proc);
    EXPECT_EQ(rec.ProcLevelCount.view(), row.count);
  }
}

TEST(DrgRow, FillDrgAttributesByLanguage) {
  std::string drg;
  drg += test::TsvRow(
      "6.0#547",
      {{1, "M"},        {2, "A2"},    {3, "04"},    {4, "Text D"}, {5, "Texte F"}, {6, "Text2 D"},
       {7, "Texte2 F"}, {8, "1.234"}, {9, "5.1"},   {10, "2"},     {11, "12"},     {12, "20"},
       {13, "0.3"},     {14, "0.25"}, {15, "X"},    {18, "C1"},    {19, "c1 D"},   {20, "c1 F"},
       {21, "C2"},      {22, "c2 D"}, {23, "c2 F"}, {24, "C3"},    {25, "c3 D"},   {26, "c3 F"}});
  // This row has no French text in column 5, so for F the text must come out empty and not fall
  // back to the German one.
  drg += test::TsvRow("6.0#1901", {{1, "P"}, {3, "06"}, {4, "Final"}});
  test::IndexedRun fixture(drg, "");
  TKorvalener& run = fixture.run();
  for (char language : {'D', 'd', 'F'}) {
    TSPGRec rec;
    FillDrgAttributes(run.Settings.DrgIndex, "6.0#547", language, rec);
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
    // The source column itself depends on the language here: column 14 for German, column 15 for
    // French. LongStayDayFactor reads column 14 in both.
    EXPECT_EQ(rec.DrgAttribute14Text.view(), german ? "0.25" : "X");
    EXPECT_EQ(rec.DrgCodeTexts[0].Code.view(), "C1");
    EXPECT_EQ(rec.DrgCodeTexts[0].Text.view(), german ? "c1 D" : "c1 F");
    EXPECT_EQ(rec.DrgCodeTexts[2].Code.view(), "C3");
    EXPECT_EQ(rec.DrgCodeTexts[2].Text.view(), german ? "c3 D" : "c3 F");

    // Another row replaces every attribute; an absent key empties them.
    FillDrgAttributes(run.Settings.DrgIndex, "6.0#1901", language, rec);
    EXPECT_EQ(rec.DrgAttribute1.view(), "P");
    EXPECT_EQ(rec.DrgText.view(), german ? "Final" : "");
    EXPECT_EQ(rec.CostWeight.view(), "");
    // No row has this key. The record still holds the values of 1901, so the empty results show
    // that a failed lookup clears them.
    FillDrgAttributes(run.Settings.DrgIndex, "6.0#999", language, rec);
    EXPECT_EQ(rec.DrgAttribute1.view(), "");
    EXPECT_EQ(rec.DrgCodeTexts[0].Code.view(), "");
  }
}

}  // namespace
}  // namespace korval
