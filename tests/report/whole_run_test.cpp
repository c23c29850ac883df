// Whole runs: the engine groups the long MEDSTAT sample, then korvalreport reads its result; the
// figures are checked against a plain count over the result file. And the short layouts of the
// single-case formats, as the engine writes them.
#include <gtest/gtest.h>

#include <sstream>

#include "report/korval_report.h"
#include "report/summary.h"
#include "tests/report/report_fixture.h"

namespace korval {
namespace {

// The totals counted the plain way: split every line at "|", no rules of the report.
struct PlainCount {
  std::int64_t cases = 0;
  std::int64_t reassigned = 0;
  std::int64_t not_groupable = 0;
  double case_mix = 0;
  std::array<std::int64_t, 5> outliers{};
};

PlainCount CountPlainly(const std::string& text) {
  PlainCount c;
  std::stringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> f(1);
    for (char ch : line) {
      if (ch == '|') {
        f.emplace_back();
      } else {
        f.back().push_back(ch);
      }
    }
    ++c.cases;
    const std::string& grouper = f[198];
    const std::string& final_drg = f[203];
    if (final_drg == "469" || final_drg == "470") {
      ++c.not_groupable;
    } else if (grouper != final_drg) {
      ++c.reassigned;
    }
    c.case_mix += std::stod(f[206].empty() ? f[204] : f[206]);
    ++c.outliers[static_cast<std::size_t>(std::stoi(f[207]))];
  }
  return c;
}

class WholeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    korval_ = test::InstallBundledEngine(dir_);
    test::WriteFile(dir_ / "cases.dat",
                    test::ReadFile(test::SourceDir() + "data/samples/medstat_long.dat"));
  }
  std::string Group(const std::vector<std::string>& extra) {
    std::vector<std::string> argv = {korval_, "-infile=" + (dir_ / "cases.dat"), "-informat=MS",
                                     "-cw=6.0", "-grouper=1.11"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    test::ProcessResult r = test::RunProgram(argv, dir_.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return dir_ / "cases_drg.txt";
  }
  test::TempDir dir_;
  std::string korval_;
};

TEST_F(WholeRun, LongSampleFiguresMatchAPlainCount) {
  const std::string result = Group({});
  const std::string before = test::ReadFile(result);
  PlainCount plain = CountPlainly(before);
  // The sample's own figures (README): 63 cases; the report must agree with the plain count.
  ASSERT_EQ(plain.cases, 63);

  test::ProcessResult r = test::RunReport(
      {"--csv=" + (dir_ / "cases.csv"), "--html=" + (dir_ / "cases.html"), "--json", result});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "") << "no progress line when standard error is not a terminal";
  EXPECT_EQ(test::ReadFile(result), before) << "the result file stays as it is";

  Summary s = SummariseResultFile(result, nullptr, false);
  EXPECT_EQ(s.total.cases, plain.cases);
  EXPECT_EQ(s.total.reassigned, plain.reassigned);
  EXPECT_EQ(s.total.not_groupable, plain.not_groupable);
  EXPECT_NEAR(s.total.case_mix, plain.case_mix, 1e-9);
  EXPECT_EQ(s.total.outliers[1], plain.outliers[1]);
  EXPECT_EQ(s.total.outliers, plain.outliers);
  // Every outlier class occurs in the sample, and so do reassignments.
  for (int c = 1; c <= 4; ++c) EXPECT_GT(s.total.outliers[c], 0) << "class " << c;
  EXPECT_GT(s.total.reassigned, 0);
  EXPECT_EQ(s.file_language, 'D');
  EXPECT_EQ(s.category_given, 63);
  std::int64_t labelled = 0;
  for (const LabelCount& l : s.spg_labels) labelled += l.cases;
  EXPECT_EQ(labelled, s.total.reassigned) << "every reassignment has its trace label";

  // The JSON and the CSV say the same.
  EXPECT_NE(r.out.find("\n  \"cases\": 63,\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"reassigned_by_spg\": {\n    \"given\": true,\n    \"cases\": " +
                       std::to_string(plain.reassigned) + ","),
            std::string::npos);
  EXPECT_EQ(test::Lines(test::ReadFile(dir_ / "cases.csv")).size(), 64u);
  EXPECT_TRUE(test::Exists(dir_ / "cases.html"));
}

TEST_F(WholeRun, FrenchRunGivesAFrenchReport) {
  const std::string result = Group({"-language=F"});
  test::ProcessResult r = test::RunReport({result});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("Rapport de case-mix\n", 0), 0u) << r.out;
  std::size_t at = r.out.find("Langue des textes");
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(r.out.find('\n', at) - 9, 9),
            "fran\xC3\xA7"
            "ais")
      << r.out;
}

// The engine's -report writes the same report as korvalreport on the finished result file.
TEST_F(WholeRun, EngineReportIsKorvalreportsReport) {
  const std::string result = Group({"-report="});
  ASSERT_TRUE(test::Exists(dir_ / "cases_drg_report.html"));
  test::ProcessResult r = test::RunReport({"--html=" + (dir_ / "again.html"), result});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(test::ReadFile(dir_ / "cases_drg_report.html"), test::ReadFile(dir_ / "again.html"));
  // A named report file; the result file is the same with or without a report.
  const std::string plain = test::ReadFile(Group({}));
  Group({"-report=named.html"});
  EXPECT_TRUE(test::Exists(dir_ / "named.html"));
  EXPECT_EQ(test::ReadFile(result), plain);
  // A report named like the input file stops before anything is written.
  std::string input = test::ReadFile(dir_ / "cases.dat");
  std::vector<std::string> argv = {korval_, "-infile=cases.dat", "-informat=MS", "-cw=6.0",
                                   "-grouper=1.11", "-report=cases.dat"};
  test::ProcessResult stop = test::RunProgram(argv, dir_.path());
  EXPECT_EQ(stop.exit_code, 1);
  EXPECT_NE(stop.err.find("the report and the input file are the same file"), std::string::npos)
      << stop.err;
  EXPECT_EQ(test::ReadFile(dir_ / "cases.dat"), input);
}

TEST(ShortLayouts, CasesVariantsAndWhatTheyCannotGive) {
  struct Row {
    std::string file;  // below tests/data
    std::int64_t cases;
    std::int64_t variants;
    bool grouper_drg;  // the layout gives the grouper's DRG
    double case_mix;
  } rows[] = {
      {"data_check/drg2009_5.1_1.9_drgprf.txt", 1, 1, true, 0.624},
      {"data_check/drg2009_6.0_1.11_medstatdrg.txt", 1, 1, true, 0.651},
      {"data_check/drg2007_auto.txt", 1, 2, false, 2.371},
      {"data_check/medstatfac_4.1.txt", 1, 0, false, 1.284},
      {"pipeline/drg2009_ordi.txt", 1, 2, true, 1.624},
      {"pipeline/fac_121_nostay.txt", 1, 0, false, 0.0},
  };
  for (const Row& row : rows) {
    Summary s = SummariseResultFile(test::TestDataDir() + row.file, nullptr, false);
    EXPECT_EQ(s.layout, ResultLayout::kShort) << row.file;
    EXPECT_EQ(s.total.cases, row.cases) << row.file;
    EXPECT_EQ(s.variants, row.variants) << row.file;
    EXPECT_EQ(s.grouper_drg_given > 0, row.grouper_drg) << row.file;
    EXPECT_NEAR(s.total.case_mix, row.case_mix, 1e-9) << row.file;
    EXPECT_EQ(s.category_given, 0) << row.file << ": no category in a short layout";
    EXPECT_EQ(s.trace_given, 0) << row.file << ": no SPG trace in a short layout";
  }
}

}  // namespace
}  // namespace korval
