// Running the grouper: the command line built from korval.ini, the version codes, the failures
// and the check of the output that the grouper left.
#include <string>
#include <vector>

#include "tests/pipeline/pipeline_fixture.h"

namespace korval {
namespace {

using test::GrouperAction;

// A DRG2009 case line with one diagnosis and one procedure.
const std::string kCase = [] {
  std::string line = "C1|B|1|19500101|201104020800|1|1||0|0|201104060900|1|1|1|";
  line += "I210|J960|";
  for (int i = 2; i < 51; ++i) line += "|";
  line += "3606|";
  for (int i = 1; i < 100; ++i) line += "|";
  return line + "3000|";
}();

class RunGrouperTest : public test::PipelineTest {
 protected:
  test::ProcessResult RunCase(const std::string& version = "1.11") {
    return Korval({"-informat=DRG2009", std::string("-indata=") + kCase, "-outfile=r.txt",
                   "-cw=6.0", std::string("-grouper=") + version, "-hide=0"});
  }
};

TEST_F(RunGrouperTest, CommandLineFromKorvalIni) {
  const std::string def = "c:\\3mhis\\3M_CGS\\3M CGS CH";
  struct Row {
    std::string what;
    bool write_ini;
    std::string path;          // Path value in korval.ini
    std::string folder;        // where the grouper script lies, relative to the engine
    std::string dictionaries;  // below the folder: "./" or "common/config/"
    std::string folder_text;   // the grouper folder text in the command line, quote included
    std::string dictionary_text;
  } rows[] = {
      {"defaults, no korval.ini, dictionaries in common/config", false, "", def, "common/config/",
       std::string("\"") + def + "/", std::string("\"") + def + "/common/config/"},
      {"defaults, dictionaries in the folder", false, "", def, "./", std::string("\"") + def + "/",
       std::string("\"") + def + "/"},
      {"relative folder, separator added", true, "grp", "grp", "./", "\"grp/", "\"grp/"},
      {"leading quote and separator kept", true, "\"grp/", "grp", "./", "\"grp/", "\"grp/"},
      {"leading quote, dictionaries in common/config", true, "\"grp", "grp", "common/config/",
       "\"grp/", "\"grp/common/config/"},
      {"absolute folder", true, dir_ / "abs dir", "abs dir", "common/config/",
       std::string("\"") + dir_ / "abs dir/", std::string("\"") + dir_ / "abs dir/common/config/"},
  };
  for (const Row& r : rows) {
    std::filesystem::remove_all(dir_ / r.folder);
    std::filesystem::remove(dir_ / "korval.ini");
    std::filesystem::remove(dir_ / "args.txt");
    const std::string app = r.write_ini ? "tg" : "CMExpert";
    if (r.write_ini) WriteIni(r.path, app);
    WriteGrouper(r.folder, app, GrouperAction::kGroup, r.dictionaries);

    test::ProcessResult p = RunCase();
    EXPECT_EQ(p.exit_code, 0) << r.what << "\n" << p.out << p.err;
    const std::string folder = r.folder_text.substr(1);
    const std::string dics = r.dictionary_text.substr(1);
    std::vector<std::string> expected{folder + app,
                                      "-i",
                                      "r.gri",
                                      "-u",
                                      "r.gro",
                                      "-it",
                                      dics + "swissin2009.dic",
                                      "-ut",
                                      dics + "swissout2009.dic",
                                      "-e",
                                      "-g",
                                      "03111"};
    EXPECT_EQ(GrouperArgs(), expected) << r.what;
    const std::string cmd = r.folder_text + app + std::string("\" -i \"r.gri\" -u \"r.gro\" -it ") +
                            r.dictionary_text + std::string("swissin2009.dic\" -ut ") +
                            r.dictionary_text + "swissout2009.dic\" -e -g 03111 ";
    EXPECT_NE(p.out.find(std::string("\r\ncalling: ") + cmd + "\r\n\r\n\r\n\r\n"),
              std::string::npos)
        << r.what << "\n"
        << p.out;
    // I210 and J960: the case and one variant.
    EXPECT_EQ(test::ReadFile(dir_ / "r.gro").size(), 2u * 1965u) << r.what;
  }
}

// The grouper learns its version from the code that ends its command line: "1.2b" shares the
// code of "1.2", and the two-digit minor versions have codes of their own form.
TEST_F(RunGrouperTest, VersionCodeEndsTheCommandLine) {
  UseGroupingScript();
  struct Row {
    std::string version;
    std::string code;
  } rows[] = {{"1.2b", "03012"}, {"1.9", "03019"}, {"1.10", "03110"}};
  for (const Row& r : rows) {
    std::filesystem::remove(dir_ / "args.txt");
    test::ProcessResult p = RunCase(r.version);
    EXPECT_EQ(p.exit_code, 0) << r.version << "\n" << p.out;
    std::vector<std::string> args = GrouperArgs();
    ASSERT_EQ(args.size(), 12u) << r.version;
    EXPECT_EQ(args[10], "-g");
    EXPECT_EQ(args[11], r.code) << r.version;
  }
}

TEST_F(RunGrouperTest, UnknownVersionStartsNoGrouper) {
  UseGroupingScript();
  for (const std::string version : {"1.12", "1.2B", "1.1"}) {
    test::ProcessResult p = RunCase(version);
    EXPECT_EQ(p.exit_code, 1) << version;
    EXPECT_NE(p.out.find(std::string("Createing GrouperInputFile...\r\nUnknown Grouperversion: ") +
                         version + "\r\nProgram aborted.\r\n"),
              std::string::npos)
        << p.out;
    EXPECT_EQ(p.out.find("calling: "), std::string::npos) << version;
    EXPECT_TRUE(GrouperArgs().empty()) << version;
  }
  // Silent without -hide.
  test::ProcessResult p = Korval({"-informat=DRG2009", std::string("-indata=") + kCase,
                                  "-outfile=r.txt", "-cw=6.0", "-grouper=1.12"});
  EXPECT_EQ(p.exit_code, 1);
  EXPECT_EQ(p.out, "");
}

TEST_F(RunGrouperTest, GrouperThatCannotBeStarted) {
  WriteIni("grouper", "missing");
  std::filesystem::create_directories(dir_ / "grouper");
  test::ProcessResult p = RunCase();
  EXPECT_EQ(p.exit_code, 1);
  const std::string tail = "\r\n\r\n\r\n\r\nError calling the grouper!\r\nProgram aborted.\r\n";
  ASSERT_GE(p.out.size(), tail.size()) << p.out;
  EXPECT_EQ(p.out.substr(p.out.size() - tail.size()), tail) << p.out;

  // A file that is there but not executable cannot be started either.
  test::WriteFile(dir_ / "grouper/missing", "#!/bin/sh\n");
  p = RunCase();
  EXPECT_EQ(p.exit_code, 1);
  EXPECT_NE(p.out.find("Error calling the grouper!"), std::string::npos) << p.out;
}

TEST_F(RunGrouperTest, OutputCheck) {
  WriteIni("grouper", "run.sh");
  struct Row {
    std::string what;
    GrouperAction action;
    bool stale_output;  // r.gro of an earlier run with two whole records
    int exit_code;
    std::string last_message;
  } rows[] = {
      {"no output", GrouperAction::kWriteNothing, false, 1, "\r\n\r\nUnknown error\r\n"},
      // Before, the earlier run's output passed the check and was read as this run's result.
      {"no output, stale file", GrouperAction::kWriteNothing, true, 1, "\r\n\r\nUnknown error\r\n"},
      {"127 bytes", GrouperAction::kWrite127, false, 1, "\r\n\r\nProgram aborted.\r\n"},
      // Before, the run ended with exit code 0 and no results: the grouper answered none of the
      // two records it was given.
      {"128 bytes", GrouperAction::kWrite128, true, 1,
       "the grouper wrote 0 whole records of the 2 in r.gri to r.gro; the result file r.txt ends "
       "before it.\r\n"},
  };
  for (const Row& r : rows) {
    WriteGrouper("grouper", "run.sh", r.action, "./");
    if (r.stale_output) {
      test::WriteFile(dir_ / "r.gro", std::string(2 * 1965, ' '));
    } else {
      std::filesystem::remove(dir_ / "r.gro");
    }
    test::ProcessResult p = RunCase();
    EXPECT_EQ(p.exit_code, r.exit_code) << r.what << "\n" << p.out;
    ASSERT_GE(p.out.size(), r.last_message.size()) << r.what;
    EXPECT_EQ(p.out.substr(p.out.size() - r.last_message.size()), r.last_message) << r.what << "\n"
                                                                                  << p.out;
    EXPECT_FALSE(GrouperArgs().empty()) << r.what;
  }
  // 128 bytes are no whole record: the run ends without results.
  EXPECT_EQ(test::ReadFile(dir_ / "r.txt"), "");
}

// Before, a case with two rotation records whose grouper answered only one ended with exit code
// 0 and one of the two lines.
TEST_F(RunGrouperTest, FewerRecordsThanGivenStopAtTheMissingOne) {
  WriteIni("grouper", "run.sh");
  WriteGrouper("grouper", "run.sh", GrouperAction::kGroupFirstRecordOnly, "./");
  test::ProcessResult p = RunCase();
  EXPECT_EQ(p.exit_code, 1);
  ASSERT_EQ(test::ReadFile(dir_ / "r.gri").size(), 2u * 1625) << "the case has two rotations";
  EXPECT_EQ(test::Lines(test::ReadFile(dir_ / "r.txt")).size(), 1u);
  EXPECT_NE(p.err.find("korval: Grouper output record 2 (case id \"C1\") not completed: the "
                       "grouper wrote 1 whole records of the 2"),
            std::string::npos)
      << p.err;
}

TEST_F(RunGrouperTest, QuoteInAFileNameIsNotPassedOn) {
  UseGroupingScript();
  test::ProcessResult p =
      Korval({"-informat=DRG2009", std::string("-indata=") + kCase, "-outfile=r\" -x \"y.txt",
              "-cw=6.0", "-grouper=1.11", "-hide=0"});
  EXPECT_EQ(p.exit_code, 1);
  EXPECT_NE(p.out.find("the grouper is not started"), std::string::npos) << p.out;
  EXPECT_TRUE(GrouperArgs().empty());
}

}  // namespace
}  // namespace korval
