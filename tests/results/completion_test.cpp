// Completion by cost-weight version: the outlier class and the effective cost weight of each
// rule, the rounding, the one-day groups and the figures that do not convert.
#include "engine/completion.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <string>

#include "common/errors.h"
#include "engine/options.h"
#include "engine/run_object.h"
#include "tests/support/test_support.h"

namespace korval {
namespace {

// One row of the DRG table as the completion sees it, with the stay and the expected outcome.
struct RuleCase {
  const char* version;
  const char* cw;
  const char* ms;
  const char* ltp;
  const char* htp;
  const char* htp2;
  const char* f13;
  const char* f14;
  std::int32_t los;
  const char* flag;  // expected OutlierFlag
  const char* ecw;   // expected EffectiveCostWeight
};

std::ostream& operator<<(std::ostream& os, const RuleCase& c) {
  return os << "version " << c.version << " CW '" << c.cw << "' MS '" << c.ms << "' LTP '" << c.ltp
            << "' HTP '" << c.htp << "' HTP2 '" << c.htp2 << "' F13 '" << c.f13 << "' F14 '"
            << c.f14 << "' LOS " << c.los;
}

class Completion : public ::testing::Test {
 protected:
  Completion() : run(dir.path()) {}

  void Fill(const RuleCase& c) {
    run.Case.Versions.CostWeightVersion = c.version;
    ResetCase(run.Case);
    TSPGRec& rec = run.Case.CaseRecord;
    rec.FinalDrg = "123";
    rec.CostWeight = c.cw;
    rec.MeanStay() = c.ms;
    rec.LowTrimPoint() = c.ltp;
    rec.HighTrimPoint() = c.htp;
    rec.SecondHighTrimPoint() = c.htp2;
    rec.HighOutlierFactor() = c.f13;
    rec.LongStayDayFactor() = c.f14;
    run.Case.StayDays = c.los;
  }

  // The cost-weight rule of the run's version on the case record, its row keyed as the
  // completion keys it.
  void Apply() {
    std::string key = run.Case.Versions.CostWeightVersion + "#" +
                      std::string(run.Case.CaseRecord.FinalDrg.view());
    ApplyCostWeightRule(ChooseCostWeightRule(run.Case.Versions.CostWeightVersion), key,
                        run.Case.StayDays, run.Case.CaseRecord);
  }

  test::TempDir dir;  // no index files: lookups read empty
  TKorvalener run;
};

TEST_F(Completion, RulesByVersion) {
  const RuleCase cases[] = {
      // "3.1": 70 % of the day weight per day below LTP or above HTP; 4 decimals.
      {"3.1", "1.500", "5", "3", "10", "", "", "", 1, "2", "1.0800"},
      {"3.1", "1.500", "5", "3", "10", "", "", "", 3, "1", "1.5000"},   // LOS = LTP: strict
      {"3.1", "1.500", "5", "3", "10", "", "", "", 10, "1", "1.5000"},  // LOS = HTP: strict
      {"3.1", "1.500", "5", "3", "10", "", "", "", 11, "3", "1.7100"},
      {"3.1", "1.500", "5", "3", "10", "5", "", "", 25, "3", "4.6500"},  // never "4"
      {"3.1", "1.234", "5", "3", "10", "", "", "", 5, "1", "1.2340"},
      {"3.1", "1.500", "5", "9", "10", "", "", "", 0, "2", "-0.3900"},  // may go below zero
      // "4.1": D x LOS x 2 below LTP; 2.43 - d/HTP above HTP; 0.7 per day above HTP2.
      {"4.1", "2.000", "10", "2", "10", "20", "", "", 1, "2", "0.4000"},
      {"4.1", "2.000", "10", "2", "10", "20", "", "", 2, "1", "2.0000"},
      {"4.1", "2.000", "10", "2", "10", "20", "", "", 10, "1", "2.0000"},
      {"4.1", "2.000", "10", "2", "10", "20", "", "", 15, "3", "3.9300"},
      {"4.1", "2.000", "10", "2", "10", "20", "", "", 20, "3", "4.8600"},  // LOS = HTP2
      {"4.1", "2.000", "10", "2", "10", "20", "", "", 21, "4", "5.0000"},
      {"4.1", "2.000", "10", "2", "10", "20", "", "", 25, "4", "5.5600"},
      // A second high trim point below the first (column 12 empty, read as 0): every case from
      // LTP on is flag "4", even at or below HTP.
      {"4.1", "2.000", "10", "2", "10", "", "", "", 5, "4", "-4.1600"},
      {"4.1", "2.000", "10", "2", "10", "", "", "", 2, "4", "-4.5800"},
      // "5.1": as "4.1", rounded to 3 decimals.
      {"5.1", "2.000", "10", "2", "10", "20", "", "", 1, "2", "0.400"},
      {"5.1", "2.000", "10", "2", "10", "20", "", "", 15, "3", "3.930"},
      {"5.1", "2.000", "10", "2", "10", "20", "", "", 25, "4", "5.560"},
      {"5.1", "1.2345", "10", "2", "10", "20", "", "", 5, "1", "1.235"},  // half up
      {"5.1", "1.2344", "10", "2", "10", "20", "", "", 5, "1", "1.234"},
      {"5.1", "2.000", "10", "2", "10", "", "", "", 5, "4", "-4.160"},
      // "6.0": short stays capped at CW x 0.75; F13 and F14 in place of 2.43 and 0.7.
      {"6.0", "1.000", "5.0", "2", "10", "20", "2.5", "0.8", 1, "2", "0.400"},
      {"6.0", "1.000", "2.0", "3", "10", "20", "2.5", "0.8", 2, "2", "0.750"},
      {"6.0", "2.000", "10", "2", "10", "20", "2.5", "0.8", 15, "3", "4.000"},
      {"6.0", "2.000", "10", "2", "10", "20", "2.5", "0.8", 25, "4", "5.800"},
      {"6.0", "2.000", "10", "2", "10", "20", "2.5", "0.8", 20, "3", "5.000"},
      {"6.0", "2.000", "10", "2", "10", "20", "2.5", "0.8", 2, "1", "2.000"},
      // Any other version: flag "1" and the CostWeight text as it stands.
      {"3_1", "1.5", "5", "3", "10", "20", "", "", 1, "1", "1.5"},
      {"6.1", "1.5", "5", "3", "10", "20", "", "", 30, "1", "1.5"},
      // Arithmetic failures keep the flag and the copied CostWeight text.
      {"4.1", "2.000", "", "2", "10", "20", "", "", 1, "2", "2.000"},  // MS 0
      {"6.0", "2.000", "0", "2", "10", "20", "2.5", "0.8", 30, "4", "2.000"},
      {"4.1", "2.000", "10", "1", "0", "20", "", "", 5, "3", "2.000"},        // HTP 0 in d / HTP
      {"4.1", "9e300", "1e-300", "2", "10", "20", "", "", 15, "3", "9e300"},  // overflow
      {"3.1", "1.5", "5", "-9999999", "-9999999", "", "", "",
       std::numeric_limits<std::int32_t>::max(), "3", "1.5"},  // integer overflow of LOS - HTP
      // MS 0 is no failure where no day weight is needed.
      {"4.1", "2.000", "0", "2", "10", "20", "", "", 5, "1", "2.0000"},
      // Empty CostWeight reads as 0.
      {"4.1", "", "10", "2", "10", "20", "", "", 5, "1", "0.0000"},
  };
  for (const RuleCase& c : cases) {
    Fill(c);
    Apply();
    EXPECT_EQ(run.Case.CaseRecord.OutlierFlag, c.flag) << c;
    EXPECT_EQ(run.Case.CaseRecord.EffectiveCostWeight, c.ecw) << c;
  }
}

TEST_F(Completion, EmptyFiguresAreRewritten) {
  Fill({"4.1", "", "", "2", "", "", "", "", 5, "", ""});
  Apply();
  EXPECT_EQ(run.Case.CaseRecord.CostWeight, "0");
  EXPECT_EQ(run.Case.CaseRecord.MeanStay(), "0");
  EXPECT_EQ(run.Case.CaseRecord.HighTrimPoint(), "0");
  EXPECT_EQ(run.Case.CaseRecord.SecondHighTrimPoint(), "0");
}

TEST_F(Completion, RowWithoutLowTrimPointKeepsEffectiveCostWeight) {
  for (const char* version : {"3.1", "4.1", "5.1", "6.0", "3_1"}) {
    Fill({version, "1.5", "5", "", "", "", "", "", 1, "", ""});
    Apply();
    EXPECT_EQ(run.Case.CaseRecord.OutlierFlag, "1") << version;
    EXPECT_EQ(run.Case.CaseRecord.EffectiveCostWeight, "") << version;
    EXPECT_EQ(run.Case.CaseRecord.HighTrimPoint(), "") << version;  // only rewritten with an LTP
    // Record mode: the value of the previous record stays.
    run.Case.CaseRecord.EffectiveCostWeight = "0.777";
    Apply();
    EXPECT_EQ(run.Case.CaseRecord.EffectiveCostWeight, "0.777") << version;
  }
}

TEST_F(Completion, FiguresThatDoNotConvertEscape) {
  struct Bad {
    RuleCase row;
    const char* field;
  };
  const Bad cases[] = {
      {{"4.1", "abc", "10", "2", "10", "20", "", "", 5, "", ""}, "CostWeight"},
      {{"4.1", "1.0", "x", "2", "10", "20", "", "", 5, "", ""}, "MeanStay"},
      {{"3_1", "1.0", "10", "", "", "", "x", "", 5, "", ""}, "HighOutlierFactor"},
      {{"4.1", "1.0", "10", "2", "10", "20", "", "0,7", 5, "", ""}, "LongStayDayFactor"},
      {{"4.1", "1.0", "10", "2.5", "10", "20", "", "", 5, "", ""}, "LowTrimPoint"},
      {{"4.1", "1.0", "10", "2", "10 ", "20", "", "", 5, "", ""}, "HighTrimPoint"},
      {{"3_1", "1.0", "10", "2", "10", "x", "", "", 5, "", ""}, "SecondHighTrimPoint"},
      // "6.0" rows with trim points need both factors.
      {{"6.0", "1.0", "10", "2", "10", "20", "", "0.8", 5, "", ""}, "HighOutlierFactor"},
      {{"6.0", "1.0", "10", "2", "10", "20", "2.5", "", 5, "", ""}, "LongStayDayFactor"},
  };
  for (const Bad& c : cases) {
    Fill(c.row);
    try {
      Apply();
      ADD_FAILURE() << "no ConvertError for " << c.row;
    } catch (const ConvertError& e) {
      EXPECT_NE(e.subject().find(c.field), std::string::npos) << c.row << ": " << e.what();
      EXPECT_NE(e.subject().find(std::string(c.row.version) + "#123"), std::string::npos)
          << e.what();
    }
  }
  // Without trim points a "6.0" row needs no factors.
  Fill({"6.0", "1.0", "10", "", "", "", "", "", 5, "", ""});
  EXPECT_NO_THROW(Apply());
  EXPECT_EQ(run.Case.CaseRecord.OutlierFlag, "1");
}

TEST(RoundToThreeDecimals, HalfUpForPositiveCutTowardZeroForNegative) {
  const struct {
    double in;
    double out;
  } cases[] = {{1.23450, 1.235},  {1.23449, 1.234},  {0.0005, 0.001}, {2.0, 2.0},
               {-1.2345, -1.234}, {-1.2349, -1.234}, {-0.0004, 0.0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(RoundToThreeDecimals(c.in), c.out) << c.in;
}

TEST(FormatCostWeight, PointWhateverTheLocaleAndNoNegativeZero) {
  // A locale with a decimal comma, where one is installed, must not change the text.
  const char* old = std::setlocale(LC_ALL, nullptr);
  std::string saved = old != nullptr ? old : "C";
  for (const char* name : {"de_CH.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
    if (std::setlocale(LC_ALL, name) != nullptr) break;
  }
  EXPECT_EQ(FormatCostWeight(1.08, 4), "1.0800");
  EXPECT_EQ(FormatCostWeight(0.875, 3), "0.875");
  EXPECT_EQ(FormatCostWeight(0.0, 4), "0.0000");
  EXPECT_EQ(FormatCostWeight(-0.0, 3), "0.000");
  EXPECT_EQ(FormatCostWeight(-0.00004, 4), "0.0000");
  EXPECT_EQ(FormatCostWeight(-4.16, 4), "-4.1600");
  std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(Completion, OneDayGroupsCountOneDay) {
  for (const char* drg : {"901", "907", "920", "921", "908", "9070", "1901"}) {
    ResetCase(run.Case);
    run.Case.Versions.CostWeightVersion = "4.1";
    TSPGRec& rec = run.Case.CaseRecord;
    rec.FinalDrg = drg;
    rec.StayDaysText = "12";
    rec.GrossStayDaysText = "13";
    rec.StayDaysText2 = "12";
    run.Case.StayDays = 12;
    run.Case.GrossStayDays = 13;
    SetOneDayStay(run.Case.CaseRecord, run.Case.StayDays, run.Case.GrossStayDays);
    bool one_day = std::string(drg).size() == 3 && std::string(drg) != "908";
    EXPECT_EQ(rec.StayDaysText, one_day ? "1" : "12") << drg;
    EXPECT_EQ(rec.GrossStayDaysText, one_day ? "1" : "13") << drg;
    EXPECT_EQ(run.Case.StayDays, one_day ? 1 : 12) << drg;
    EXPECT_EQ(run.Case.GrossStayDays, one_day ? 1 : 13) << drg;
    EXPECT_EQ(rec.StayDaysText2, "12") << drg;  // the stay from the dates stays
  }
  // The flag is computed with a stay of one day.
  ResetCase(run.Case);
  run.Case.Versions.CostWeightVersion = "4.1";
  run.Case.CaseRecord.FinalDrg = "907";
  run.Case.StayDays = 12;
  SetOneDayStay(run.Case.CaseRecord, run.Case.StayDays, run.Case.GrossStayDays);
  run.Case.CaseRecord.CostWeight = "2.000";
  run.Case.CaseRecord.MeanStay() = "10";
  run.Case.CaseRecord.LowTrimPoint() = "2";
  run.Case.CaseRecord.HighTrimPoint() = "10";
  run.Case.CaseRecord.SecondHighTrimPoint() = "20";
  Apply();
  EXPECT_EQ(run.Case.CaseRecord.OutlierFlag, "2");
  EXPECT_EQ(run.Case.CaseRecord.EffectiveCostWeight, "0.4000");
}

// The whole completion against an index: the final group's row is looked up, the one-day rule
// applies, and the row's figures decide.
TEST(CompleteResult, LooksUpTheFinalGroupsRow) {
  test::TempDir dir;
  std::string row =
      "6.0#907\tA\tB2\t04\tTextD\tTextF\tText2D\tText2F\t1.000\t5.0\t2\t10\t20\t2.5\t0.8";
  test::BuildIndex(dir / "drg.inx", row + "\n");
  TKorvalener run(dir.path());
  run.Case.Versions.CostWeightVersion = "6.0";
  SetVersionRules(run.Case.Versions);
  ResetCase(run.Case);
  run.Case.CaseRecord.FinalDrg = "907";
  run.Case.StayDays = 12;
  run.Case.CaseRecord.StayDaysText = "12";
  CompleteResult(run.Settings, run.Case);
  const TSPGRec& rec = run.Case.CaseRecord;
  EXPECT_EQ(rec.StayDaysText, "1");
  EXPECT_EQ(rec.CostWeight, "1.000");
  EXPECT_EQ(rec.DrgText2, "Text2D");
  EXPECT_EQ(rec.OutlierFlag, "2");
  EXPECT_EQ(rec.EffectiveCostWeight, "0.400");
}

}  // namespace
}  // namespace korval
