// The revenue at a base rate and the day figures, worked out by hand: the revenue of each case
// and its totals, the comparison's split adding up to the whole change to the centime, the base
// rates refused, and the care days and day-mix index of the long sample.
#include <gtest/gtest.h>

#include <algorithm>

#include "report/compare/comparison.h"
#include "report/exact_sums.h"
#include "report/summary.h"
#include "tests/report/report_fixture.h"

namespace korval {
namespace {

using test::CaseRow;

CaseRow Case(const char* id, const char* group, const char* weight, const char* flag,
             const char* stay) {
  CaseRow c = test::GroupCase(id, group, weight, flag);
  c.stay = stay;
  return c;
}

TEST(BaseRate, TakesFrancsAndCentimesOnly) {
  struct Row {
    std::string text;
    std::int64_t centimes;  // 0: refused
    std::string reason;
  } rows[] = {
      {"9650", 965000, ""},
      {"9650.5", 965050, ""},
      {"10245.50", 1024550, ""},
      {"0.01", 1, ""},
      {"10000000", 1000000000, ""},
      {"0", 0, "the base rate must be above 0 francs"},
      {"0.00", 0, "the base rate must be above 0 francs"},
      {"-9650", 0, "the base rate must be above 0 francs"},
      {"nan", 0, "not a number; give the francs per cost weight 1.0 with at most two decimals"},
      {"inf", 0, "not a finite amount"},
      {"1e400", 0, "beyond the range of numbers"},
      {"1e4", 0, "not written as francs and centimes"},
      {"9650.123", 0, "more than two decimals: a base rate is francs and centimes"},
      {"9'650", 0, "not an amount of francs"},
      {"CHF 9650", 0, "not an amount of francs"},
      {"10000000.01", 0, "above 10'000'000.00 francs"},
  };
  for (const Row& row : rows) {
    std::string reason;
    const std::optional<BaseRate> rate = ParseBaseRate(row.text, reason);
    EXPECT_EQ(rate ? rate->centimes : 0, row.centimes) << row.text;
    EXPECT_EQ(reason.rfind(row.reason, 0), 0u) << row.text << ": " << reason;
  }
}

// The program refuses each with one line and exit code 2, before it reads anything.
TEST(BaseRate, RefusedOnTheCommandLineWithTheReason) {
  for (const char* bad : {"0", "-9650", "nan", "1e400", "abc", ""}) {
    test::ProcessResult r = test::RunReport({std::string("--base-rate=") + bad, "none.txt"});
    EXPECT_EQ(r.exit_code, 2) << bad;
    EXPECT_EQ(r.out, "") << bad;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << bad << ": " << r.err;
    EXPECT_NE(r.err.find(std::string("--base-rate=") + bad), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("(try korvalreport --help)"), std::string::npos) << r.err;
  }
}

TEST(ExactSums, RoundedPartsAddUpToTheirWhole) {
  constexpr RevenueSum kCent = kRevenueUnitsPerCentime;
  struct Row {
    std::int64_t whole;
    std::vector<RevenueSum> parts;
    std::vector<std::int64_t> shown;
  } rows[] = {
      // Each rounds on its own when that adds up.
      {300, {100 * kCent, 200 * kCent}, {100, 200}},
      // Two halves round up to 2 centimes where the whole is 1: the first gives one back.
      {1, {kCent / 2, kCent / 2}, {0, 1}},
      // A part rounded down the most gets the missing centime.
      {3, {kCent * 4 / 10, kCent * 45 / 100, kCent * 23 / 10}, {0, 1, 2}},
      // Negative parts round away from zero, and give back as positive ones do.
      {-1, {-kCent / 2, -kCent / 2}, {0, -1}},
      {0, {}, {}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(CentimesAddingUpTo(row.whole, row.parts), row.shown) << row.whole;
  }
  EXPECT_EQ(RoundToCentimes(kCent / 2), 1);
  EXPECT_EQ(RoundToCentimes(-kCent / 2), -1);
  EXPECT_EQ(RoundToCentimes(kCent / 2 - 1), 0);
  EXPECT_EQ(FrancsText(-5), "-0.05");
  EXPECT_EQ(FrancsText(123456789, true), "+1'234'567.89");
  EXPECT_EQ(FrancsPlain(-123456789), "-1234567.89");
}

// Three cases at 9'650.50 francs: 1.250 gives 12'063.125, rounded half up 12'063.13; 0.385 gives
// 3'715.4425, 3'715.44; 6.100 gives 58'868.05. Their 7.735 give 74'646.6175, 74'646.62.
TEST(Revenue, OfEachCaseAndItsTotalsByHand) {
  test::TempDir dir;
  test::WriteFile(dir / "r_drg.txt", test::FullFile({Case("A", "123", "1.250", "1", "5"),
                                                     Case("B", "123", "0.385", "2", "1"),
                                                     Case("C", "200", "6.100", "4", "40")}));
  test::ProcessResult r =
      test::RunReport({"--base-rate=9650.50", "--csv=" + (dir / "r.csv"), dir / "r_drg.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("  Basispreis (CHF je Kostengewicht 1.0)   9'650.50\n"
                       "  Erlös zum Basispreis (CHF)             74'646.62\n"),
            std::string::npos)
      << r.out;
  // By outlier class: A 12'063.13; B 3'715.44; C 58'868.05.
  for (const char* row : {"1 Inlier", "12'063.13", "3'715.44", "58'868.05"}) {
    EXPECT_NE(r.out.find(row), std::string::npos) << row << "\n" << r.out;
  }
  const std::vector<std::string> csv = test::Lines(test::ReadFile(dir / "r.csv"));
  ASSERT_EQ(csv.size(), 4u);
  EXPECT_TRUE(csv[0].ends_with(",Findings,Revenue")) << csv[0];
  EXPECT_TRUE(csv[1].ends_with(",1.250,,12063.13")) << csv[1];
  EXPECT_TRUE(csv[2].ends_with(",0.385,,3715.44")) << csv[2];
  EXPECT_TRUE(csv[3].ends_with(",6.100,,58868.05")) << csv[3];

  r = test::RunReport({"--base-rate=9650.50", "--json", dir / "r_drg.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* member : {"\"base_rate\": 9650.5,", "\"revenue\": 74646.62,",
                             "\"revenue\": 15778.57"}) {  // group 123: 1.635 x 9'650.50
    EXPECT_NE(r.out.find(member), std::string::npos) << member;
  }

  // Without a base rate there is no revenue, and the CSV has no column for it.
  r = test::RunReport({"--json", "--csv=" + (dir / "plain.csv"), dir / "r_drg.txt"});
  EXPECT_EQ(r.out.find("revenue"), std::string::npos);
  EXPECT_EQ(test::Lines(test::ReadFile(dir / "plain.csv"))[0].find("Revenue"), std::string::npos);
}

// A weight no result file of the engine holds (a trillion and more) cannot be summed to the
// centime: a revenue is refused, naming its line; the report without one stays as before.
TEST(Revenue, RefusedForAWeightBeyondTheExactSums) {
  test::TempDir dir;
  test::WriteFile(dir / "r_drg.txt", test::FullFile({Case("A", "123", "1.250", "1", "5"),
                                                     Case("B", "123", "1e13", "1", "5")}));
  test::ProcessResult r = test::RunReport({"--base-rate=9650", dir / "r_drg.txt"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("r_drg.txt, line 2, field 207 (EffectiveCostWeight): '1e13' is beyond the "
                       "weights whose revenue can be summed exactly; no report written"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(test::RunReport({dir / "r_drg.txt"}).exit_code, 0);
}

// The hand-made pair of the comparison's tests at 9'650.50 francs: case mix old 7.650 (73'826.325,
// shown 73'826.33), new 9.500 (91'679.75), change 17'853.42. Exactly the parts are +12'063.125
// (group change), +3'860.20 (same group: +2'895.15 by the outlier class, +965.05 by the weight),
// -4'825.25 (old only), +6'755.35 (new only); each rounded they would add up to 17'853.43, so
// the group change, rounded up the most, shows 12'063.12.
TEST(Revenue, ComparisonSplitAddsUpToTheWholeChange) {
  test::TempDir dir;
  test::WriteFile(dir / "old.txt", test::HandMadeOldFile());
  test::WriteFile(dir / "new.txt", test::HandMadeNewFile());

  const Comparison cmp = CompareResultFiles(dir / "old.txt", dir / "new.txt", nullptr, false);
  const RevenueChange rev = cmp.RevenueAt(BaseRate{965050});
  EXPECT_EQ(rev.old_revenue, 7382633);
  EXPECT_EQ(rev.new_revenue, 9167975);
  EXPECT_EQ(rev.total, 1785342);
  EXPECT_EQ(rev.group_change, 1206312);
  EXPECT_EQ(rev.within_group, 386020);
  EXPECT_EQ(rev.outlier_class, 289515);
  EXPECT_EQ(rev.weight_only, 96505);
  EXPECT_EQ(rev.only_old, -482525);
  EXPECT_EQ(rev.only_new, 675535);
  EXPECT_EQ(rev.group_change + rev.within_group + rev.only_old + rev.only_new, rev.total);
  EXPECT_EQ(rev.outlier_class + rev.weight_only, rev.within_group);

  test::ProcessResult r =
      test::RunReport({"--compare", "--base-rate=9650.50", "--json", "--csv=" + (dir / "c.csv"),
                       dir / "old.txt", dir / "new.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* member :
       {"\"revenue_old\": 73826.33", "\"revenue_new\": 91679.75", "\"total\": 17853.42",
        "\"final_group_change\": 12063.12", "\"within_group\": 3860.2",
        "\"within_group_outlier_class\": 2895.15", "\"within_group_weight\": 965.05",
        "\"unmatched\": 1930.1", "\"only_old\": -4825.25", "\"only_new\": 6755.35"}) {
    EXPECT_NE(r.out.find(member), std::string::npos) << member;
  }
  // Each changed case old and new: B goes from 9'650.50 to 12'545.65.
  const std::string csv = test::ReadFile(dir / "c.csv");
  EXPECT_NE(csv.find(",RevenueOld,RevenueNew,RevenueChange\r\n"), std::string::npos);
  EXPECT_NE(csv.find(",9650.50,12545.65,2895.15\r\n"), std::string::npos) << csv;
  r = test::RunReport({"--compare", "--base-rate=9650.50", dir / "old.txt", dir / "new.txt"});
  EXPECT_NE(r.out.find("Erlös zum Basispreis (CHF)  73'826.33  91'679.75   +17'853.42"),
            std::string::npos)
      << r.out;
}

// The long sample grouped with 6.0: its 63 stays (field 209) add up to 837 care days; its case
// mix of 295.456 over them is a day-mix index of 0.35299 (shown 0.353).
TEST(DayFigures, CareDaysAndDayMixIndexOfTheLongSample) {
  test::TempDir dir;
  const std::string korval = test::InstallBundledEngine(dir);
  test::WriteFile(dir / "cases.dat",
                  test::ReadFile(test::SourceDir() + "data/samples/medstat_long.dat"));
  test::ProcessResult run = test::RunProgram(
      {korval, "-infile=" + (dir / "cases.dat"), "-informat=MS", "-cw=6.0", "-grouper=1.11"},
      dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const Summary s = SummariseResultFile(dir / "cases_drg.txt", nullptr, false);
  EXPECT_EQ(s.total.care_cases, 63);
  EXPECT_EQ(s.total.care_days, 837);
  EXPECT_NEAR(s.total.DayMixIndex(), 295.456 / 837, 1e-12);
  test::ProcessResult r = test::RunReport({"--json", dir / "cases_drg.txt"});
  EXPECT_NE(r.out.find("\"care_days\": 837,\n  \"day_mix_index\": 0.353,"), std::string::npos)
      << r.out;
  r = test::RunReport({dir / "cases_drg.txt"});
  EXPECT_NE(r.out.find("  Pflegetage                         837\n"
                       "  Day Mix Index (DMI)              0.353\n"),
            std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace korval
