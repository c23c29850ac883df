// The result loop: the real engine on fixture case texts and grouper output files ("DRG" with
// "-no3m"), the record mode of the single-case formats called directly, and the stop on a case
// that cannot be completed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/errors.h"
#include "engine/options.h"
#include "engine/result_loop.h"
#include "engine/run_object.h"
#include "lookup/index_source.h"
#include "lookup/index_writer.h"
#include "tests/support/spg_fixture.h"
#include "tests/support/test_support.h"

namespace korval {
namespace {

// What the grouper answers for one case: its DRG and the level digits.
struct GrouperAnswer {
  const char* drg;
  const char* diag_levels;
  const char* proc_levels;
};

// The grouper output for tests/data/results/cases.spi, one record per case line.
const std::vector<GrouperAnswer> kCasesAnswers = {
    {"123", "02", "1"},   // C001 inlier
    {"123", "01", ""},    // C002 above the second high trim point
    {"470", "0", ""},     // C003 below the low trim point
    {"470", "00", "11"},  // C004 short layout; leave hours make it an inlier
    {"123", "0", ""},     // C005 transfer after a short stay: one-day group 901
    {"123", "0", ""},     // C006 French texts, above the high trim point
};

std::string GrouperOutput(const std::vector<GrouperAnswer>& answers) {
  std::string bytes;
  for (const GrouperAnswer& a : answers) {
    bytes +=
        test::MakeGrouperOutputRecord(test::ZeroPaddedDrg(a.drg), a.diag_levels, a.proc_levels);
  }
  return bytes;
}

std::string Data(const std::string& name) {
  return test::ReadFile(test::TestDataDir() + "results/" + name);
}

// The lines of `text` from the first up to (not including) line `end`, each with its CR LF.
std::string FirstLines(const std::string& text, std::size_t end) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < end && at != std::string::npos; ++i) {
    at = text.find("\r\n", at);
    if (at != std::string::npos) at += 2;
  }
  return text.substr(0, at);
}

// The engine installed in a temporary folder with the fixture index files and cases.spi.
class Engine : public ::testing::Test {
 protected:
  Engine() {
    korval = test::InstallProgram("korval", dir);
    test::BuildIndex(dir / "drg.inx", Data("drg.tsv"));
    test::BuildIndex(dir / "dom.inx", Data("dom.tsv"));
    test::WriteFile(dir / "cases.spi", Data("cases.spi"));
  }

  test::ProcessResult Run(const std::vector<std::string>& more) {
    std::vector<std::string> argv = {
        korval,         "-infile=" + (dir / "cases.spi"), "-informat=DRG", "-no3m=", "-cw=6.0",
        "-grouper=1.11"};
    argv.insert(argv.end(), more.begin(), more.end());
    return test::RunProgram(argv, dir.path());
  }
  std::string Result() { return test::ReadFile(dir / "cases_drg.txt"); }

  test::TempDir dir;
  std::string korval;
};

TEST_F(Engine, FullResultLines) {
  test::WriteFile(dir / "cases.gro", GrouperOutput(kCasesAnswers));
  test::ProcessResult r = Run({});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");  // silent without "-hide"
  std::string result = Result();
  EXPECT_EQ(result, Data("cases_drg.txt"));
  for (const std::string& line : test::Lines(result)) {
    EXPECT_EQ(std::count(line.begin(), line.end(), '|'), 217) << line;
  }
}

// Groups A and B stay empty for a language other than D and F, until a case marked "F"
// switches the run to French.
TEST_F(Engine, TableGroupsOnlyForGermanAndFrench) {
  test::WriteFile(dir / "cases.gro", GrouperOutput(kCasesAnswers));
  test::ProcessResult r = Run({"-language=E"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Result(), Data("cases_drg_language_e.txt"));
}

TEST_F(Engine, MessagesOnlyWhenAskedFor) {
  test::WriteFile(dir / "cases.gro", GrouperOutput(kCasesAnswers));
  test::ProcessResult r = Run({"-hide=0"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("Calculating SPG...\r\n"), std::string::npos) << r.out;
}

// A value that does not convert used to end the loop silently with a partial line and exit
// code 0: now the earlier lines stay whole, the case is named, the run fails.
TEST_F(Engine, StopsAtACaseThatCannotBeCompleted) {
  const struct {
    std::size_t case_index;  // 0-based line of cases.spi
    GrouperAnswer answer;
    const char* age;  // replaces the age field of that line when not null
    std::vector<const char*> named;
  } cases[] = {
      // The final group's row holds the cost weight "abc".
      {3, {"555", "0", ""}, nullptr, {"Case 4", "C004", "'abc' is not a valid number", "6.0#555"}},
      // Group 295 reads the age of the case as a whole number.
      {1, {"295", "0", ""}, "X1", {"Case 2", "C002", "'X1' is not a valid number"}},
      // Before, figures that are no finite numbers passed: "nan" was written as the case's cost
      // weight, exit 0.
      {3, {"556", "0", ""}, nullptr, {"Case 4", "C004", "'nan' is not a valid number", "6.0#556"}},
      {2, {"557", "0", ""}, nullptr, {"Case 3", "C003", "'-inf' is not a valid number", "6.0#557"}},
  };
  // Rows that inxtool refuses, put into drg.inx by the index library as another tool could.
  IndexSources drg;
  ASSERT_TRUE(ReadIndexSources({test::TestDataDir() + "results/drg.tsv"}, drg));
  drg.rows.push_back(
      {"6.0#556",
       {"M", "", "03", "nan", "", "nan", "", "nan", "5.0", "2", "10", "20", "2.5", "0.8"}});
  drg.rows.push_back(
      {"6.0#557",
       {"M", "", "03", "inf", "", "inf", "", "1.5", "-inf", "2", "10", "20", "2.5", "0.8"}});
  std::string error;
  ASSERT_TRUE(WriteIndexFile(dir / "drg.inx", drg.rows, drg.names, error)) << error;
  for (const auto& c : cases) {
    std::vector<GrouperAnswer> answers = kCasesAnswers;
    answers[c.case_index] = c.answer;
    test::WriteFile(dir / "cases.gro", GrouperOutput(answers));
    std::vector<std::string> lines = test::Lines(Data("cases.spi"));
    if (c.age != nullptr) {
      std::string& line = lines[c.case_index];
      std::size_t at = 0;
      for (int field = 1; field < 13; ++field) at = line.find('|', at) + 1;
      line.replace(at, line.find('|', at) - at, c.age);
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    test::WriteFile(dir / "cases.spi", text);
    for (bool verbose : {false, true}) {
      test::ProcessResult r = Run({verbose ? "-hide=0" : "-hide=1"});
      EXPECT_EQ(r.exit_code, 1) << c.named[0];
      EXPECT_EQ(Result(), FirstLines(Data("cases_drg.txt"), c.case_index)) << c.named[0];
      for (const char* part : c.named) {
        EXPECT_NE(r.err.find(part), std::string::npos) << part << " missing in: " << r.err;
        EXPECT_EQ(r.out.find(part) != std::string::npos, verbose) << part << " in: " << r.out;
      }
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
}

// Fewer grouper records than case lines: the first case without a whole record is never grouped
// against bytes of an earlier record.
TEST_F(Engine, StopsAtTheFirstCaseWithoutAGrouperRecord) {
  std::string gro = GrouperOutput({kCasesAnswers.begin(), kCasesAnswers.begin() + 2});
  test::WriteFile(dir / "cases.gro", gro + std::string(100, ' '));
  test::ProcessResult r = Run({});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(Result(), FirstLines(Data("cases_drg.txt"), 2));
  EXPECT_NE(r.err.find("Case 3"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("C003"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("grouper output record"), std::string::npos) << r.err;
}

TEST_F(Engine, MissingGrouperOutputFails) {
  test::ProcessResult r = Run({"-hide=0"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("Unknown error"), std::string::npos) << r.out;
  EXPECT_FALSE(test::Exists(dir / "cases_drg.txt"));
}

// Every thread count groups a file of many blocks alike: the result, the findings, the console
// messages, the stop at a case that cannot be completed and the stop of a failed write. The
// fixture cases 300 times over: every case identifier after the first six comes twice (findings
// in every block), and the sixth case switches the texts to French for all later ones, so blocks
// grouped ahead in German are grouped again.
TEST_F(Engine, EveryThreadCountGroupsAndStopsAlike) {
  constexpr std::size_t kRepeats = 300;
  const std::vector<std::string> lines = test::Lines(Data("cases.spi"));
  std::string text;
  std::vector<GrouperAnswer> answers;
  for (std::size_t i = 0; i < kRepeats; ++i) {
    for (const std::string& line : lines) text += line + "\r\n";
    answers.insert(answers.end(), kCasesAnswers.begin(), kCasesAnswers.end());
  }
  test::WriteFile(dir / "cases.spi", text);
  const std::size_t cases = answers.size();
  // Group 555 holds the cost weight "abc" (as in the test above).
  IndexSources drg;
  ASSERT_TRUE(ReadIndexSources({test::TestDataDir() + "results/drg.tsv"}, drg));
  std::string error;
  ASSERT_TRUE(WriteIndexFile(dir / "drg.inx", drg.rows, drg.names, error)) << error;

  struct Outcome {
    int exit_code;
    std::string out, err, result, findings;
    bool operator==(const Outcome& o) const {
      return exit_code == o.exit_code && out == o.out && err == o.err && result == o.result &&
             findings == o.findings;
    }
  };
  const struct {
    const char* what;
    std::size_t case_of_555;    // the case (1-based) that group 555 stops; 0: none
    std::size_t whole_records;  // grouper output records written whole; then half of one more
    std::size_t file_limit;     // a file-size limit in bytes (a full disk); 0: none
    int exit_code;
    const char* named;  // what the reason names, when the run stops
  } rows[] = {
      {"every case grouped", 0, cases, 0, 0, nullptr},
      {"a value that does not convert, block 10", 1204, cases, 0, 1,
       "Case 1204 (case id \"C004\")"},
      {"no whole grouper record, block 12", 0, 1500, 0, 1, "Case 1501 (case id \"C001\")"},
      {"no whole grouper record for the first case", 0, 0, 0, 1, "Case 1 (case id \"C001\")"},
#ifndef _WIN32
      {"a full disk", 0, cases, 300 * 1024, 1, "and the ones after it not written"},
#endif
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<GrouperAnswer> given = answers;
    if (row.case_of_555 > 0) given[row.case_of_555 - 1] = {"555", "0", ""};
    std::string gro = GrouperOutput(given);
    if (row.whole_records < cases) gro.resize(row.whole_records * kGrouperRecordBytes + 900);
    test::WriteFile(dir / "cases.gro", gro);
    std::vector<Outcome> outcomes;
    for (const char* threads : {"-threads=1", "-threads=2", "-threads=8"}) {
      std::vector<std::string> argv = {korval,          "-infile=" + (dir / "cases.spi"),
                                       "-informat=DRG", "-no3m=",
                                       "-cw=6.0",       "-grouper=1.11",
                                       "-hide=0",       threads};
      if (row.file_limit > 0) {
        std::string cmd =
            "ulimit -f " + std::to_string(row.file_limit / 512) + "; trap '' XFSZ; exec \"$@\"";
        argv.insert(argv.begin(), {"/bin/sh", "-c", cmd, "sh"});
      }
      test::ProcessResult r = test::RunProgram(argv, dir.path());
      const std::string findings = dir / "cases_drg_findings.csv";
      outcomes.push_back({r.exit_code, r.out, r.err, Result(),
                          test::Exists(findings) ? test::ReadFile(findings) : "(none)"});
    }
    const Outcome& one = outcomes[0];
    EXPECT_EQ(one.exit_code, row.exit_code) << one.err;
    if (row.named != nullptr) {
      EXPECT_NE(one.err.find(row.named), std::string::npos) << one.err;
      EXPECT_EQ(one.findings, "(none)");
    } else {
      EXPECT_EQ(test::Lines(one.result).size(), cases);
      EXPECT_NE(one.findings.find("CASE_ID_TWICE"), std::string::npos);
    }
    for (std::size_t i = 1; i < outcomes.size(); ++i) {
      EXPECT_TRUE(outcomes[i] == one) << (i == 1 ? "-threads=2" : "-threads=8") << "\n"
                                      << outcomes[i].err << "\n---\n"
                                      << one.err;
    }
  }
}

// The loop called directly on a run object over fixture index files.
class Loop : public ::testing::Test {
 protected:
  Loop() : indexed(Data("drg.tsv"), Data("dom.tsv")), run(indexed.run()) {
    run.Case.Versions.CostWeightVersion = "6.0";
    run.Case.Versions.GrouperVersion = GrouperVersionValue("1.11");
    SetVersionRules(run.Case.Versions);
    run.Case.Language = 'D';
    run.Settings.OutFileName = indexed.dir() / "out.txt";
    run.Settings.GrouperOutputFileName = indexed.dir() / "case.gro";
    run.Settings.CaseTextFileName = indexed.dir() / "case.spi";
  }

  // The single case of a DRG2009 line as its reader leaves it: 13 days of stay.
  void FillSingleCase() {
    ResetCase(run.Case);
    TSPGRec& r = run.Case.CaseRecord;
    r.CaseId = "R1";
    r.MbField6 = "A";
    r.Sex = "1";
    r.BirthDate = "19600315";
    r.AdmissionDate = "201001040800";
    r.AdmissionType = "1";
    r.DischargeDate = "201001161000";
    r.DischargeDecision = "1";
    r.DischargeDestination = "1";
    r.DischargeTreatment = "1";
    r.Diagnoses[0] = "I219";
    r.Diagnoses[1] = "J189";
    r.Procedures[0] = "8151";
  }

  // The result file, put in place as the run's end puts it.
  std::string Output() {
    PutResultInPlace(run);
    return test::ReadFile(run.Settings.OutFileName);
  }

  test::IndexedRun indexed;
  TKorvalener& run;
};

// The case, then two variants; the third (group 901, no trim points) keeps the effective cost
// weight of the record before it. A trailing part-record is ignored.
const std::vector<GrouperAnswer> kRecordAnswers = {
    {"123", "0213", "10"}, {"470", "01", ""}, {"901", "0", ""}};

TEST_F(Loop, RecordModeLayouts) {
  const struct {
    const char* out_format;
    const char* expected;
  } cases[] = {
      {"", "record_default.txt"},
      {"ordi", "record_ordi.txt"},
      {"medstatdrg", "record_default.txt"},
      {"MEDSTATDRG", "record_medstatdrg.txt"},
      {"MEDSTATDRG17", "record_medstatdrg.txt"},
      {"DRGPRF", "record_drgprf.txt"},
  };
  for (const auto& c : cases) {
    test::WriteFile(run.Settings.GrouperOutputFileName,
                    GrouperOutput(kRecordAnswers) + std::string(100, ' '));
    run.Settings.InFormat = *InputFormatNamed("DRG2009");
    run.Settings.OutFormat = c.out_format;
    FillSingleCase();
    CalculateSpg(run);
    EXPECT_EQ(Output(), Data(c.expected)) << "OutFormat '" << c.out_format << "'";
  }
}

TEST_F(Loop, RecordModeEmptyGrouperOutput) {
  test::WriteFile(run.Settings.GrouperOutputFileName, "");
  run.Settings.InFormat = *InputFormatNamed("DRG2007");
  FillSingleCase();
  CalculateSpg(run);
  EXPECT_EQ(Output(), "");
  EXPECT_TRUE(test::Exists(run.Settings.OutFileName));
}

TEST_F(Loop, RecordModeStopsAtARecordThatCannotBeCompleted) {
  test::WriteFile(run.Settings.GrouperOutputFileName,
                  GrouperOutput({{"123", "0213", "10"}, {"555", "0", ""}, {"470", "0", ""}}));
  run.Settings.InFormat = *InputFormatNamed("DRG2009");
  run.Settings.OutFormat = "DRGPRF";
  FillSingleCase();
  EXPECT_THROW(
      {
        try {
          CalculateSpg(run);
        } catch (const OrderlyStop& stop) {
          EXPECT_EQ(stop.code(), 1);
          throw;
        }
      },
      OrderlyStop);
  EXPECT_EQ(Output(), FirstLines(Data("record_drgprf.txt"), 1));
}

// Case-text mode is driven by the lines: the end test follows each case.
TEST_F(Loop, CaseTextLineCount) {
  const struct {
    const char* text;
    std::size_t lines;
  } cases[] = {
      {"", 1},                          // an empty case text is one empty case
      {"A|1|\r\nB|2|\r\nC|3|\r\n", 3},  // a last line end adds no case
      {"A|1|\r\nB|2|\r\nC|3|", 3},
      {"A|1|\r\nB|2|\r\n\r\n", 3},  // an empty last line is one more case
      {"A|1|\nB|2|\n", 2},
  };
  for (const auto& c : cases) {
    test::WriteFile(run.Settings.CaseTextFileName, c.text);
    test::WriteFile(run.Settings.GrouperOutputFileName,
                    GrouperOutput({{"123", "0", ""}, {"123", "0", ""}, {"123", "0", ""}}));
    run.Settings.InFormat = *InputFormatNamed("DRG");
    CalculateSpg(run);
    std::vector<std::string> lines = test::Lines(Output());
    EXPECT_EQ(lines.size(), c.lines) << "case text '" << c.text << "'";
    for (const std::string& line : lines) {
      EXPECT_EQ(std::count(line.begin(), line.end(), '|'), 217) << line;
    }
  }
}

}  // namespace
}  // namespace korval
