// The shipped data end to end: the sample files grouped by the real engine, the stand-in grouper
// and the shipped tables give the results kept in tests/data/data_check/, and a large synthetic
// MEDSTAT file still reaches many paths of the SPG rules.
//
// To refresh the expected files after a deliberate change of the data, run this test with
// KORVAL_UPDATE_EXPECTED=1 and review the differences before committing them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace korval {
namespace {

using test::Exists;
using test::Lines;
using test::ReadFile;
using test::RunProgram;
using test::TempDir;
using test::WriteFile;

bool UpdateExpected() {
  const char* v = std::getenv("KORVAL_UPDATE_EXPECTED");
  return v != nullptr && std::string(v) == "1";
}

struct SampleRun {
  const char* sample;  // file in data/samples/
  const char* informat;
  std::vector<std::string> options;
  const char* expected;  // file in tests/data/data_check/
};

// The sample, copied into the engine's folder as "case.<ext>"; the result is "case_drg.txt"
// unless -outfile says otherwise.
const SampleRun kSampleRuns[] = {
    {"medstat_long.dat", "MS", {"-cw=6.0", "-grouper=1.11"}, "medstat_long_6.0_1.11.txt"},
    {"medstat_long.dat",
     "MS",
     {"-cw=6.0", "-grouper=1.11", "-language=F"},
     "medstat_long_6.0_1.11_F.txt"},
    {"medstat_long.dat", "MS", {"-cw=5.1", "-grouper=1.10"}, "medstat_long_5.1_1.10.txt"},
    {"medstat_long.dat", "MS", {"-cw=5.1", "-grouper=1.7"}, "medstat_long_5.1_1.7.txt"},
    {"medstat_long.dat", "MS", {"-cw=5.1", "-grouper=1.6"}, "medstat_long_5.1_1.6.txt"},
    {"medstat_long.dat", "MS", {"-cw=4.1", "-grouper=1.8"}, "medstat_long_4.1_1.8.txt"},
    {"medstat_short.dat", "MS", {"-cw=3.1", "-grouper=1.7"}, "medstat_short_3.1_1.7.txt"},
    {"medstat_short.dat", "MS", {"-grouper=1.9"}, "medstat_short_3_1_1.9.txt"},
    {"cases.spi", "DRG", {"-cw=6.0", "-grouper=1.11"}, "cases_spi_6.0_1.11.txt"},
    {"drg2007.txt", "DRG2007", {"-auto"}, "drg2007_auto.txt"},
    {"drg2009.txt",
     "DRG2009",
     {"-cw=6.0", "-grouper=1.11", "-outformat=MEDSTATDRG"},
     "drg2009_6.0_1.11_medstatdrg.txt"},
    {"drg2009.txt",
     "DRG2009",
     {"-cw=5.1", "-grouper=1.9", "-outformat=DRGPRF"},
     "drg2009_5.1_1.9_drgprf.txt"},
    {"medstatfac.txt", "MEDSTATFAC", {"-auto"}, "medstatfac_auto.txt"},
    {"medstatfac.txt", "MEDSTATFAC", {"-cw=4.1", "-grouper=1.8"}, "medstatfac_4.1.txt"},
};

std::string Extension(const std::string& name) { return name.substr(name.rfind('.')); }

TEST(DataCheck, SamplesGroupToTheExpectedResults) {
  for (const SampleRun& run : kSampleRuns) {
    SCOPED_TRACE(std::string(run.sample) + " " + run.informat + " -> " + run.expected);
    TempDir dir;
    std::string korval = test::InstallBundledEngine(dir);
    std::string input = dir / ("case" + Extension(run.sample));
    WriteFile(input, ReadFile(test::SourceDir() + "data/samples/" + run.sample));
    std::vector<std::string> argv = {korval, "-infile=" + input,
                                     std::string("-informat=") + run.informat};
    argv.insert(argv.end(), run.options.begin(), run.options.end());
    test::ProcessResult r = RunProgram(argv, dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    std::string result_path = dir / "case_drg.txt";
    if (!Exists(result_path)) {
      ADD_FAILURE() << "no result file; engine said: " << r.out << r.err;
      continue;
    }
    std::string result = ReadFile(result_path);
    std::string expected_path = test::TestDataDir() + "data_check/" + run.expected;
    if (UpdateExpected()) {
      WriteFile(expected_path, result);
      continue;
    }
    if (!Exists(expected_path)) {
      ADD_FAILURE() << "no expected file " << expected_path;
      continue;
    }
    std::vector<std::string> got = Lines(result);
    std::vector<std::string> want = Lines(ReadFile(expected_path));
    EXPECT_EQ(got.size(), want.size()) << "number of result lines";
    for (std::size_t i = 0; i < got.size() && i < want.size(); ++i) {
      EXPECT_EQ(got[i], want[i]) << "result line " << i + 1;
    }
    EXPECT_EQ(result, ReadFile(expected_path)) << "line ends differ";
  }
}

// Field 217 of a full result line: the trace, ";", the used-code flags.
std::string TraceOf(const std::string& line) {
  std::size_t field = 0, start = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '|') continue;
    if (++field == 217) return line.substr(start, i - start);
    start = i + 1;
  }
  return {};
}

// The labels of the trace steps ("3M:545^spg:905^FINAL-END:905^Exit" gives 3M, spg, FINAL-END).
std::set<std::string> TraceLabels(const std::string& group_d) {
  std::set<std::string> labels;
  std::string trace = group_d.substr(0, group_d.find(';'));
  std::size_t start = 0;
  while (start < trace.size()) {
    std::size_t end = trace.find('^', start);
    if (end == std::string::npos) end = trace.size();
    std::string step = trace.substr(start, end - start);
    std::size_t colon = step.find(':');
    if (colon != std::string::npos) labels.insert(step.substr(0, colon));
    start = end + 1;
  }
  return labels;
}

TEST(DataCheck, TraceLabelsSplitAtStepsAndColons) {
  EXPECT_EQ(TraceLabels("3M:804^spg:905^FINAL-END:905^Exit;000^00"),
            (std::set<std::string>{"3M", "spg", "FINAL-END"}));
  EXPECT_EQ(TraceLabels("3M:482^Exit-859:859^Exit;"), (std::set<std::string>{"3M", "Exit-859"}));
  EXPECT_TRUE(TraceLabels(";0^0").empty());
}

// A synthetic file of 10,000 cases must keep reaching many rule paths; a change of the tables
// or the dictionaries that starves the rules shows here first.
TEST(DataCheck, SyntheticCasesReachManyRulePaths) {
  constexpr int kMinLabels = 25;
  TempDir dir;
  std::string korval = test::InstallBundledEngine(dir);
  std::string input = dir / "synthetic.dat";
  test::ProcessResult gen = RunProgram({test::BinDir() + "medstat_gen", "10000", "2011", "long",
                                        input, test::SourceDir() + "data/tables"});
  ASSERT_EQ(gen.exit_code, 0) << gen.err;
  test::ProcessResult r = RunProgram(
      {korval, "-infile=" + input, "-informat=MS", "-cw=6.0", "-grouper=1.11"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  std::vector<std::string> lines = Lines(ReadFile(dir / "synthetic_drg.txt"));
  ASSERT_EQ(lines.size(), 10000u);
  std::set<std::string> labels;
  for (const std::string& line : lines) {
    for (const std::string& label : TraceLabels(TraceOf(line))) labels.insert(label);
  }
  std::string seen;
  for (const std::string& label : labels) seen += label + " ";
  EXPECT_GE(static_cast<int>(labels.size()), kMinLabels) << "labels reached: " << seen;
}

}  // namespace
}  // namespace korval
