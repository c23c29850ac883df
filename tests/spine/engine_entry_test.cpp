// End-to-end: the real engine in a temporary folder, its messages, exit codes and files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace korval {
namespace {

constexpr const char* kBanner = "Korvalen 6.0/1.11/2011 31.12.2010\r\n";
constexpr const char* kEnd = "Korvalen terminated.\r\n";

class EngineEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    korval_ = test::InstallProgram("korval", dir_);
    test::BuildIndex(dir_ / "drg.inx", "6.0#1\tM\n");
    test::BuildIndex(dir_ / "dom.inx", "cw6.0_Lcdef_0051\tKEY\n");
  }
  test::ProcessResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), korval_);
    return test::RunProgram(args, dir_.path());
  }

  test::TempDir dir_;
  std::string korval_;
};

TEST_F(EngineEntry, MessagesExitCodesAndTheOldResultFile) {
  // a.dat is a MEDSTATFAC line: the run completes it without a grouper.
  test::WriteFile(dir_ / "a.dat", "1|5|\r\n");
  const std::string fac = "-informat=MEDSTATFAC";
  struct Row {
    std::vector<std::string> args;
    int exit_code;
    std::string console;
    bool old_result_kept;  // a_drg.txt from an earlier run
    std::string reason;    // what standard error must name, empty for a normal end
  } rows[] = {
      {{}, 1, "", true, "no input file"},
      {{"-hide=0"},
       1,
       "No Inputfile spezificated!\r\nProgramm aborted.\r\n",
       true,
       "no input file"},
      {{"-infile=a.dat", "-hide=0"},
       1,
       "No Grouper spezificated!\r\nProgramm aborted.\r\n",
       true,
       "no grouper version"},
      {{"-infile=a.dat", "-grouper=1.11", "-hide="},
       1,
       "No Inputformat spezificated!\r\nProgramm aborted.\r\n",
       true,
       "no input format"},
      {{"-infile=a.dat", fac, "-grouper=1.11", "-hide=0"},
       0,
       std::string(kBanner) + kEnd,
       false,
       ""},
      {{"-infile=a.dat", fac, "-grouper=1.11", "-hide=0", "-hide=1"}, 0, "", false, ""},
      // Before, an unknown format ended with exit code 0, the old result deleted and no new one.
      {{"-infile=a.dat", "-informat=XYZ", "-grouper=1.11", "-hide=0"},
       1,
       "",
       true,
       "unknown input format \"XYZ\": -informat= takes MS, DRG, DRG2007, DRG2009, MEDSTATFAC or SPIGES"},
      {{"-infile=a.dat", "-informat=ms", "-grouper=1.11"}, 1, "", true, "\"ms\""},
      {{"-hide=0", "-infile=a.dat", fac, "-grouper=1.11", "-timeout=5x"},
       1,
       "Unknown error\r\n",
       true,
       "'5x'"},
      {{"-infile=a.dat", fac, "-grouper=1.11", "-timeout=5x", "-hide=0"}, 1, "", true, "'5x'"},
      {{"-hide=0", "-infile=a.dat", fac, "-grouper=1.11", "-language="},
       1,
       "Unknown error\r\n",
       true,
       "-language"},
      {{"-hide=0", "-infile=a.dat", fac, "-auto"}, 1, "Unknown error\r\n", false, "auto.txt"},
      // Before, a misspelt option was ignored with a warning: "-cw6.0" ran version 3_1.
      {{"-infile=a.dat", fac, "-grouper=1.11", "-cw6.0", "-hide=0"},
       1,
       "",
       true,
       "argument \"-cw6.0\" is no option: did you mean -cw=6.0?"},
      {{"-infile=a.dat", fac, "-grouper=1.11", "-langauge=F"},
       1,
       "",
       true,
       "did you mean -language=F?"},
      {{"-infile=a.dat", fac, "-grouper=1.11", "-v", "-hide=0"},
       0,
       std::string(kBanner) + kEnd,
       false,
       ""},
  };
  for (const Row& r : rows) {
    std::string where;
    for (const std::string& a : r.args) where += a + " ";
    test::WriteFile(dir_ / "a_drg.txt", "old result\r\n");
    test::ProcessResult p = Run(r.args);
    EXPECT_EQ(p.exit_code, r.exit_code) << where << p.err;
    EXPECT_EQ(p.out, r.console) << where;
    EXPECT_EQ(
        test::Exists(dir_ / "a_drg.txt") && test::ReadFile(dir_ / "a_drg.txt") == "old result\r\n",
        r.old_result_kept)
        << where;
    // Every stop gives exactly one reason line on standard error, whether messages are on or not.
    std::vector<std::string> reasons = test::StopReasons(p.err);
    if (r.exit_code == 0) {
      EXPECT_TRUE(reasons.empty()) << where << p.err;
    } else {
      ASSERT_EQ(reasons.size(), 1u) << where << p.err;
      EXPECT_EQ(reasons[0].rfind("korval: ", 0), 0u) << where << p.err;
      EXPECT_NE(reasons[0].find(r.reason), std::string::npos) << where << p.err;
    }
  }
}

TEST_F(EngineEntry, HelpAndWarnings) {
  for (std::string help : {"--help", "-h", "-?", "/?"}) {
    test::ProcessResult p = Run({help});
    EXPECT_EQ(p.exit_code, 0) << help;
    EXPECT_NE(p.out.find("-informat=FORMAT"), std::string::npos) << help;
    EXPECT_NE(p.out.find("Exit codes"), std::string::npos) << help;
    EXPECT_EQ(p.err, "") << help;
  }
  test::ProcessResult v = Run({"--version"});
  EXPECT_EQ(v.exit_code, 0);
  // The version line first, as "-v" writes it; the tables and the build follow.
  EXPECT_EQ(v.out.rfind("Korvalen-6.0/1.11/2011-31.12.2010\r\n", 0), 0u) << v.out;
  // With other arguments "--help" is an argument like any other: ignored, with a warning.
  test::WriteFile(dir_ / "a.dat", "1|5|\r\n");
  test::ProcessResult p = Run({"-infile=a.dat", "-informat=MEDSTATFAC", "-grouper=1.11", "--help",
                               "-df", "-x=1", "-cw=9.9"});
  EXPECT_EQ(p.exit_code, 0) << p.err;
  EXPECT_EQ(p.out, "");
  for (const char* named :
       {"\"--help\" matches no option", "\"-df\" matches no option", "\"-x=1\" matches no option",
        "cost-weight version \"9.9\" has no rows in drg.inx"}) {
    EXPECT_NE(p.err.find(named), std::string::npos) << named << "\n" << p.err;
  }
  // The result is the same as without the stray arguments.
  std::string with = test::ReadFile(dir_ / "a_drg.txt");
  EXPECT_EQ(Run({"-infile=a.dat", "-informat=MEDSTATFAC", "-grouper=1.11", "-cw=9.9"}).exit_code,
            0);
  EXPECT_EQ(test::ReadFile(dir_ / "a_drg.txt"), with);
}

TEST_F(EngineEntry, VersionRequest) {
  test::ProcessResult p = Run({"-v"});
  EXPECT_EQ(p.exit_code, 0);
  EXPECT_EQ(p.out, "Korvalen-6.0/1.11/2011-31.12.2010\r\n");

  p = Run({"-v", "-outfile=ver.txt", "-outfile=last.txt", "-hide=0"});
  EXPECT_EQ(p.exit_code, 0);
  EXPECT_EQ(p.out, "");
  EXPECT_FALSE(test::Exists(dir_ / "ver.txt"));
  EXPECT_EQ(test::ReadFile(dir_ / "last.txt"), "Korvalen-6.0/1.11/2011-31.12.2010\r\n");

  p = Run({"-v", "-outfile=" + dir_.path() + "no/such/folder/v.txt"});
  EXPECT_EQ(p.exit_code, 1);
  p = Run({"-v", "-outfile=/dev/full"});
  EXPECT_EQ(p.exit_code, 1);
}

TEST_F(EngineEntry, VersionTableFile) {
  // Without "-grouper", "-auto" passes the checks; the year column must be a whole number.
  test::WriteFile(dir_ / "auto.txt", "heading\r\n2007|2010|6.0|1.10|X\r\n");
  test::WriteFile(dir_ / "a.dat", "1|5|20090101\r\n");
  std::vector<std::string> args{"-infile=a.dat", "-informat=MEDSTATFAC", "-auto", "-hide=0"};
  test::ProcessResult p = Run(args);
  EXPECT_EQ(p.exit_code, 0) << p.out;

  test::WriteFile(dir_ / "auto.txt", "heading\r\n2007|20x0|6.0|1.10|X\r\n");
  p = Run(args);
  EXPECT_EQ(p.exit_code, 1);
  EXPECT_EQ(p.out, "Unknown error\r\n");
  // The reason always reaches standard error, naming the value.
  EXPECT_NE(p.err.find("20x0"), std::string::npos) << p.err;

  // More rows than the table holds: refused with the file and the limit named, never written
  // beyond the table.
  std::string rows = "heading\r\n";
  for (int i = 0; i < 102; ++i)
    rows += std::to_string(2000 + i) + "|" + std::to_string(2000 + i) + "|6.0|1.11|\r\n";
  test::WriteFile(dir_ / "auto.txt", rows);
  p = Run(args);
  EXPECT_EQ(p.exit_code, 1);
  EXPECT_NE(p.err.find("auto.txt"), std::string::npos) << p.err;
  EXPECT_NE(p.err.find("101"), std::string::npos) << p.err;

  rows = "heading\r\n";
  for (int i = 0; i < 101; ++i)
    rows += std::to_string(2000 + i) + "|" + std::to_string(2000 + i) + "|6.0|1.11|\r\n";
  test::WriteFile(dir_ / "auto.txt", rows);
  EXPECT_EQ(Run(args).exit_code, 0);
}

TEST_F(EngineEntry, NamesAnIndexFileThatCannotBeOpened) {
  std::remove((dir_ / "dom.inx").c_str());
  test::WriteFile(dir_ / "a.dat", "1|5|\r\n");
  test::ProcessResult p =
      Run({"-infile=a.dat", "-informat=MEDSTATFAC", "-grouper=1.11", "-hide=0"});
  EXPECT_EQ(p.exit_code, 0);
  EXPECT_EQ(p.out, std::string(kBanner) + "Can not open index file: " + dir_.path() +
                       "dom.inx\r\n" + kEnd);
  // The warning with its reason is written whether console messages are on or not.
  for (const test::ProcessResult& q :
       {p, Run({"-infile=a.dat", "-informat=MEDSTATFAC", "-grouper=1.11"})}) {
    EXPECT_NE(q.err.find("korval: warning: index file " + dir_.path() + "dom.inx: no such file"),
              std::string::npos)
        << q.err;
  }
  p = Run({"-infile=a.dat", "-informat=MEDSTATFAC", "-grouper=1.11"});
  EXPECT_EQ(p.out, "");
}

}  // namespace
}  // namespace korval
