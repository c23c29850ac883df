// The summary figures against a small result file whose totals are worked out by hand, and the
// rules behind them: not groupable, the SPG trace label, the stay against the trim points, the
// language of the file.
#include "report/summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "report/case_figures.h"
#include "report/korval_report.h"
#include "report/report_output.h"
#include "tests/report/report_fixture.h"

namespace korval {
namespace {

using test::CaseRow;

// Six cases: an inlier, a low outlier, a case not groupable, a reassignment by the SPG rules
// that is a high outlier, a second high outlier, and a group without trim points (empty
// effective cost weight).
std::vector<CaseRow> HandMadeCases(char language) {
  struct Row {
    const char *id, *grouper, *final_drg, *cost_weight, *effective, *flag, *stay, *mean_stay, *ltp,
        *htp, *htp2, *mdc, *trace;
  } rows[] = {
      {"C1", "123", "123", "1.250", "1.250", "1", "5", "6.5", "2", "12", "20", "05", ""},
      {"C2", "123", "123", "1.250", "0.385", "2", "1", "6.5", "2", "12", "20", "05", ""},
      {"C3", "470", "470", "1.296", "1.296", "1", "7", "7.0", "2", "18", "31", "ERR", ""},
      {"C4", "804", "905", "5.493", "7.000", "3", "20", "6.8", "2", "17", "30", "PRE",
       "3M:804^spg:905^Severit\xE9:2^FINAL-END:905^Exit"},
      {"C5", "90", "90", "1.621", "11.556", "4", "44", "5.3", "1", "15", "26", "04", ""},
      {"C6", "960", "960", "0.500", "", "1", "3", "2.0", "", "", "", "05", ""},
  };
  std::vector<CaseRow> cases;
  for (const Row& r : rows) {
    CaseRow c;
    c.language = language;
    c.case_id = r.id;
    c.grouper_drg = r.grouper;
    c.final_drg = r.final_drg;
    c.cost_weight = r.cost_weight;
    c.effective = r.effective;
    c.flag = r.flag;
    c.stay = r.stay;
    c.mean_stay = r.mean_stay;
    c.ltp = r.ltp;
    c.htp = r.htp;
    c.htp2 = r.htp2;
    c.mdc = r.mdc;
    c.trace = r.trace;
    c.mdc_text = c.mdc == "05"    ? (language == 'F' ? "Maladies de l'appareil circulatoire"
                                                     : "Krankheiten des Kreislaufsystems")
                 : c.mdc == "PRE" ? "Pr\xE4-MDC"
                                  : "MDC " + c.mdc;
    c.group_text = "Gruppe " + c.final_drg;
    cases.push_back(c);
  }
  return cases;
}

class HandMadeFile : public ::testing::Test {
 protected:
  Summary Read(const std::string& text) {
    test::WriteFile(dir_ / "cases_drg.txt", text);
    return SummariseResultFile(dir_ / "cases_drg.txt", nullptr, false);
  }
  test::TempDir dir_;
};

TEST_F(HandMadeFile, TotalsAsWorkedOutByHand) {
  Summary s = Read(test::FullFile(HandMadeCases('D')));
  EXPECT_EQ(s.layout, ResultLayout::kFull);
  EXPECT_EQ(s.file_language, 'D');
  EXPECT_EQ(s.total.cases, 6);
  EXPECT_EQ(s.total.not_groupable, 1);  // C3, group 470
  EXPECT_EQ(s.total.reassigned, 1);     // C4, 804 -> 905
  // 1.250 + 0.385 + 1.296 + 7.000 + 11.556 + 0.500 (C6 counts with its cost weight)
  EXPECT_NEAR(s.total.case_mix, 21.987, 1e-9);
  EXPECT_NEAR(s.total.CaseMixIndex(), 21.987 / 6, 1e-9);
  EXPECT_EQ(s.without_effective_weight, 1);
  EXPECT_EQ(s.total.outliers, (OutlierCounts{0, 3, 1, 1, 1}));
  // Stays 5 + 1 + 7 + 20 + 44 + 3 = 80; mean stays 6.5 + 6.5 + 7.0 + 6.8 + 5.3 + 2.0 = 34.1.
  EXPECT_EQ(s.total.stay_cases, 6);
  EXPECT_NEAR(s.total.MeanStay(), 80.0 / 6, 1e-9);
  EXPECT_NEAR(s.total.GroupMeanStay(), 34.1 / 6, 1e-9);

  ASSERT_EQ(s.spg_labels.size(), 1u);
  EXPECT_EQ(s.spg_labels[0].label, "spg");
  EXPECT_EQ(s.spg_labels[0].cases, 1);
  ASSERT_EQ(s.transitions.size(), 1u);
  EXPECT_EQ(s.transitions[0].grouper_drg, "804");
  EXPECT_EQ(s.transitions[0].final_drg, "905");

  // C1 in bin 6 (LTP..MS), C2 bin 2 (below LTP), C3 bin 7 (on MS), C4 bin 12 (just past HTP),
  // C5 bin 19 (far past HTP2); C6 has no trim points.
  std::vector<std::int64_t> bins(20, 0);
  for (int b : {6, 2, 7, 12, 19}) bins[b] = 1;
  EXPECT_EQ(s.trim_bins, bins);
  EXPECT_EQ(s.trim_skipped, 1);
  // Weights 0.385 | 0.500 | 1.250, 1.296 | 7.000 | 11.556
  EXPECT_EQ(s.weights.counts, (std::vector<std::int64_t>{0, 1, 1, 0, 0, 2, 0, 0, 0, 0, 1, 1, 0}));

  std::vector<std::string> mdcs;
  for (const MdcFigures& m : s.mdcs) mdcs.push_back(m.mdc);
  EXPECT_EQ(mdcs, (std::vector<std::string>{"PRE", "04", "05", "ERR"}));
  EXPECT_EQ(s.mdcs[2].sums.cases, 3);
  EXPECT_NEAR(s.mdcs[2].sums.case_mix, 2.135, 1e-9);
  EXPECT_EQ(s.mdcs[0].text[0], "Pr\xC3\xA4-MDC");  // UTF-8

  std::vector<std::string> by_cases, by_mix;
  for (const GroupFigures* g : s.TopByCases(15)) by_cases.push_back(g->group);
  for (const GroupFigures* g : s.TopByCaseMix(3)) by_mix.push_back(g->group);
  EXPECT_EQ(by_cases, (std::vector<std::string>{"123", "90", "905", "470", "960"}));
  EXPECT_EQ(by_mix, (std::vector<std::string>{"90", "905", "123"}));

  ReportTotals t = ReadReportTotals(dir_ / "cases_drg.txt");
  EXPECT_EQ(t.cases, 6);
  EXPECT_EQ(t.not_groupable, 1);
  EXPECT_EQ(t.reassigned_by_spg, 1);
  EXPECT_NEAR(t.case_mix_index, 3.6645, 1e-9);
  EXPECT_EQ(t.outliers, (OutlierCounts{0, 3, 1, 1, 1}));
}

TEST_F(HandMadeFile, FrenchFileGivesFrenchLabels) {
  Summary s = Read(test::FullFile(HandMadeCases('F')));
  EXPECT_EQ(s.file_language, 'F');
  EXPECT_EQ(s.french_lines, 6);
  EXPECT_NEAR(s.total.case_mix, 21.987, 1e-9);
  std::string text = TextReport(s, MakeReportContext({&s}), s.file_language);
  EXPECT_NE(text.find("Rapport de case-mix"), std::string::npos) << text;
  EXPECT_NE(text.find("Maladies de l'appareil circulatoire"), std::string::npos) << text;
  EXPECT_NE(text.find("non groupables (469, 470)"), std::string::npos) << text;

  // The program follows the file unless told otherwise.
  test::ProcessResult r = test::RunReport({dir_ / "cases_drg.txt"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("Cas lus"), std::string::npos) << r.out;
  r = test::RunReport({"--language=d", dir_ / "cases_drg.txt"});
  EXPECT_NE(r.out.find("F\xC3\xA4lle gelesen"), std::string::npos) << r.out;
}

TEST_F(HandMadeFile, LanguageOfMostLinesDecides) {
  struct Row {
    std::vector<char> languages;
    char expected;
  } rows[] = {
      {{'D', 'D', 'F'}, 'D'},
      {{'D', 'F', 'F'}, 'F'},  // InputKind F switched the run to French after the first case
      {{'D', 'F'}, 'D'},       // a tie stays with the engine's default
      {{'E', 'E'}, 'D'},       // no texts: the default
      {{'E', 'F'}, 'F'},
  };
  for (const Row& row : rows) {
    std::vector<CaseRow> cases;
    for (char language : row.languages) {
      CaseRow c;
      c.language = language;
      cases.push_back(c);
    }
    EXPECT_EQ(Read(test::FullFile(cases)).file_language, row.expected)
        << std::string(row.languages.begin(), row.languages.end());
  }
}

TEST(CaseLanguage, GroupBShowsColumn14OrColumn15) {
  struct Row {
    char run_language;
    std::string column14;  // empty before cost-weight version 6.0
    TextLanguage expected;
  } rows[] = {
      {'D', "0.80", TextLanguage::kGerman},  {'F', "0.80", TextLanguage::kFrench},
      {'D', "", TextLanguage::kGerman},      {'F', "", TextLanguage::kFrench},
      {'E', "0.80", TextLanguage::kUnknown},  // groups A and B empty
      {'D', "N", TextLanguage::kUnknown},     // column 14 equal to column 15 tells nothing
  };
  for (const Row& row : rows) {
    CaseRow c;
    c.language = row.run_language;
    c.column14 = row.column14;
    std::string line = test::FullLine(c);
    line.resize(line.size() - 2);
    ResultRecord record;
    record.line = 1;
    ASSERT_EQ(SplitFullLine(line, record), 217);
    CaseFigures f;
    DecodeRecord(record, ResultLayout::kFull, "f", f);
    EXPECT_EQ(f.language, row.expected)
        << row.run_language << " column 14 '" << row.column14 << "'";
  }
}

TEST(SpgLabel, TheStepThatGaveTheFinalGroup) {
  struct Row {
    std::string trace;
    std::string final_drg;
    SpgLabelKind kind;
    std::string label;
  } rows[] = {
      {"3M:804^spg:905^Severit\xE9:2^FINAL-END:905^Exit", "905", SpgLabelKind::kLabel, "spg"},
      {"3M:222^Severit\xE9:2^Tapcc:221^FINAL-END:221^Exit", "221", SpgLabelKind::kLabel, "Tapcc"},
      {"3M:17^no-Lpremdc:901^Exit", "901", SpgLabelKind::kLabel, "no-Lpremdc"},
      {"3M:564^Lsgd&Lsuc:858^Severit\xE9:2^FINAL-END:858^Exit", "858", SpgLabelKind::kLabel,
       "Lsgd&Lsuc"},
      // Reassigned twice: the later step gave the final group.
      {"3M:5^Listimc:912^Tapcc:913^FINAL-END:913^Exit", "913", SpgLabelKind::kLabel, "Tapcc"},
      // A severity class equal to the final group is no step of a rule.
      {"3M:7^Severit\xE9:2^Tapcc:2^FINAL-END:2^Exit", "2", SpgLabelKind::kLabel, "Tapcc"},
      // The older rule sets store the group alone.
      {"907", "907", SpgLabelKind::kStoredCode, ""},
      // A path cut at 128 characters before the step that named the final group.
      {"3M:804^spg:9", "905", SpgLabelKind::kUnreadable, ""},
      {"3M:162^Severit\xE9:1^Lapexcsh&Lapincsh:FSH=1^ExitFINAL-END:170^Exit", "170",
       SpgLabelKind::kUnreadable, ""},
  };
  for (const Row& row : rows) {
    std::string_view label;
    EXPECT_EQ(SpgLabelOf(row.trace, row.final_drg, label), row.kind) << row.trace;
    EXPECT_EQ(label, row.label) << row.trace;
  }
}

TEST(TrimBin, StaysAgainstTheTrimPoints) {
  // Low 2, mean 6.5, high 12, second high 20: four bins per stretch.
  struct Row {
    std::int32_t stay;
    int bin;
  } rows[] = {
      {0, 0},   {1, 2},   {2, 4},    // the low trim point is an inlier
      {6, 7},   {7, 8},   {12, 11},  // the high trim point is an inlier
      {13, 12}, {20, 15}, {21, 16}, {100, 19},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(TrimBin(row.stay, 2, 6.5, 12, 20), row.bin) << "stay " << row.stay;
  }
  // Trim points out of order place nothing.
  EXPECT_EQ(TrimBin(5, 0, 6.5, 12, 20), -1);
  EXPECT_EQ(TrimBin(5, 2, 6.5, 12, 0), -1);
  EXPECT_EQ(TrimBin(5, 2, 1.5, 12, 20), -1);
}

// The rule for "not groupable" against the catalogue: in every cost-weight version the rows of
// the error category with partition "A" are exactly the groups the report counts.
TEST(NotGroupable, TheErrorGroupsOfPartitionAInEveryVersion) {
  for (std::string version : {"3_1", "3.1", "4.1", "5.1", "6.0"}) {
    std::ifstream in(test::SourceDir() + "data/tables/drg/drg_" + version + ".tsv");
    ASSERT_TRUE(in) << version;
    std::set<std::string> partition_a, error_groups;
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::vector<std::string> cols;
      std::stringstream ss(line);
      for (std::string col; std::getline(ss, col, '\t');) cols.push_back(col);
      ASSERT_GE(cols.size(), 3u) << line;
      std::string group = cols[0].substr(cols[0].find('#') + 1);
      if (cols[2] != "ERR") continue;
      error_groups.insert(group);
      if (cols[1] == "A") partition_a.insert(group);
    }
    EXPECT_EQ(partition_a, (std::set<std::string>{"469", "470"})) << version;
    for (const std::string& g : error_groups) {
      EXPECT_EQ(IsNotGroupable(g), partition_a.count(g) == 1) << version << " group " << g;
    }
  }
}

}  // namespace
}  // namespace korval
