// A copy installed under a PREFIX (programs and tables in PREFIX/lib/korvalen/, links in
// PREFIX/bin/, settings in PREFIX/etc/korvalen/) takes relative names from the user's folder and
// reads its settings before the program folder's; a portable folder keeps taking them from the
// program folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/program_layout.h"
#include "tests/support/test_support.h"

namespace korval {
namespace {

namespace fs = std::filesystem;
using test::ProcessResult;

// A fake installation under a temporary PREFIX, laid out as `cmake --install` does.
class InstalledCopy : public testing::Test {
 protected:
  void SetUp() override {
    // The three folder names end with a slash because file names are appended to them with a plain
    // +.
    lib_ = prefix_ / "lib/korvalen/";
    etc_ = prefix_ / "etc/korvalen/";
    work_ = prefix_ / "work/";
    for (const std::string& d : {lib_, etc_, work_, prefix_ / "bin"}) fs::create_directories(d);
    // korval.ini and auto.txt are left out here on purpose, as they belong in the settings folder.
    for (const char* name :
         {"korval", "tabgrouper", "drg.inx", "dom.inx", "swissin2009.dic", "swissout2009.dic"}) {
      // Without an error code argument copy_file throws on failure, so a table missing from the
      // build folder stops the test here and not in a later, less clear check.
      fs::copy_file(test::BinDir() + name, lib_ + name);
    }
    fs::copy_file(test::BinDir() + "korval.ini", etc_ + "korval.ini");
    fs::copy_file(test::BinDir() + "auto.txt", etc_ + "auto.txt");
    // The program folder's own settings name a grouper that is not there: a run that groups
    // read the settings folder first.
    test::WriteFile(lib_ + "korval.ini", "[3MGROUPER]\r\nPath=.\r\nAppName=nogrouper\r\n");
    // A relative link target is resolved from the folder of the link, so this leads from bin/ up
    // to the prefix and down into lib/korvalen/.
    fs::create_symlink("../lib/korvalen/korval", prefix_ / "bin/korval");
    fs::copy_file(test::SourceDir() + "data/samples/medstat_long.dat", work_ + "a.dat");
  }

  // Starts the program through the link and with work_ as the current folder, so the program
  // folder, the link's folder and the user's folder are three different places and a name taken
  // from the wrong one shows.
  ProcessResult Korval(const std::vector<std::string>& args) {
    std::vector<std::string> argv{prefix_ / "bin/korval"};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunProgram(argv, work_);
  }

  test::TempDir prefix_;
  std::string lib_, etc_, work_;
};

TEST_F(InstalledCopy, GroupsWithRelativeNamesIntoTheUsersFolder) {
  // Listed after SetUp has filled the folder, so a difference later can come only from the run.
  const std::vector<std::string> lib_before = test::FilesIn(lib_);
  ProcessResult r =
      Korval({"-infile=a.dat", "-informat=MS", "-cw=6.0", "-grouper=1.11", "-outfile=out.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The a.* files take their name from the input and the out* files from -outfile; both groups
  // must land beside the input.
  EXPECT_EQ(test::FilesIn(work_), (std::vector<std::string>{"a.dat", "a.gri", "a.gro", "a.txt",
                                                            "out.txt", "out_findings.csv"}));
  EXPECT_EQ(test::FilesIn(lib_), lib_before) << "nothing written into the program folder";

  // The same result as the portable folder's for the same input.
  test::TempDir portable;
  const std::string korval = test::InstallBundledEngine(portable);
  fs::copy_file(work_ + "a.dat", portable / "a.dat");
  // No current folder is given: a portable copy looks for a.dat and writes out.txt beside the
  // program, wherever it is started.
  ProcessResult p = test::RunProgram(
      {korval, "-infile=a.dat", "-informat=MS", "-cw=6.0", "-grouper=1.11", "-outfile=out.txt"});
  ASSERT_EQ(p.exit_code, 0) << p.err;
  EXPECT_EQ(test::ReadFile(work_ + "out.txt"), test::ReadFile(portable / "out.txt"));
}

TEST_F(InstalledCopy, VersionTableComesFromTheSettingsFolder) {
  // The program folder's table would stop the run: a year that is no number.
  test::WriteFile(lib_ + "auto.txt",
                  "FirstYear|LastYear|CostWeightVersion|GrouperVersion|\r\n"
                  "x|y|6.0|1.11|\r\n");
  fs::copy_file(test::SourceDir() + "data/samples/medstatfac.txt", work_ + "f.txt");
  // Neither -cw nor -grouper is given, so with -auto the versions have to come from the table, and
  // the run succeeds only with the one in the settings folder.
  ProcessResult r = Korval({"-infile=f.txt", "-informat=MEDSTATFAC", "-auto"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(test::Exists(work_ + "f_drg.txt"));
  ProcessResult v = Korval({"--version"});
  // The version text gives the path of the table in use, which confirms the choice directly and
  // not only through a run that went well.
  EXPECT_NE(v.out.find("auto.txt (" + etc_ + "auto.txt): 2007-2008"), std::string::npos) << v.out;
}

TEST_F(InstalledCopy, ReasonsAndHelpNameTheCurrentFolder) {
  // The input does not exist, so the run fails and its message has to say where relative names are
  // looked for.
  ProcessResult r = Korval({"-infile=missing.dat", "-informat=MS", "-grouper=1.11"});
  EXPECT_EQ(r.exit_code, 1);
  const std::string work(work_.begin(), work_.end() - 1);
  EXPECT_NE(r.err.find("relative names are taken from the current folder"), std::string::npos)
      << r.err;
  ProcessResult h = Korval({"--help"});
  EXPECT_EQ(h.exit_code, 0);
  EXPECT_NE(h.out.find("This copy is installed (" + lib_ +
                       "): relative file names are taken from the current folder"),
            std::string::npos)
      << h.out;
  // The program in the build folder serves as the portable copy, so the two help texts can be
  // compared for their wording and folder.
  ProcessResult portable = test::RunProgram({test::BinDir() + "korval", "--help"});
  EXPECT_NE(portable.out.find("This copy is a portable folder (" + test::BinDir() +
                              "): relative file names are taken from the program folder."),
            std::string::npos)
      << portable.out;
}

// The steps build on each other in one folder tree: no link, a link to another program, then the
// right link. The program files can be empty because nothing is started.
TEST(ProgramLayout, InstalledOnlyWithTheLinkInBin) {
  test::TempDir root;
  const std::string lib = root / "lib/korvalen/";
  fs::create_directories(lib);
  fs::create_directories(root / "bin");
  fs::create_directories(root / "other");
  test::WriteFile(lib + "korval", "");
  test::WriteFile(root / "other/korval", "");
  EXPECT_FALSE(FindProgramLayout(lib, "korval").installed) << "no link in bin/";
  fs::create_symlink(root / "other/korval", root / "bin/korval");
  EXPECT_FALSE(FindProgramLayout(lib, "korval").installed) << "a link to another program";
  // create_symlink fails when the name already exists, so the wrong link has to go first.
  fs::remove(root / "bin/korval");
  fs::create_symlink("../lib/korvalen/korval", root / "bin/korval");
  const ProgramLayout layout = FindProgramLayout(lib, "korval");
  EXPECT_TRUE(layout.installed);
  EXPECT_EQ(layout.settings_dir, root / "etc/korvalen/");
  // The right link is still in bin/ at this point, so the answer depends on the folder asked about
  // and not only on the link.
  EXPECT_FALSE(FindProgramLayout(root / "other/", "korval").installed) << "no lib/korvalen";
}

TEST(ProgramLayout, SettingsFolders) {
  // /usr is the special case: its settings lie in /etc and not in /usr/etc, while the other
  // prefixes keep theirs below themselves.
  EXPECT_EQ(SettingsFolderOf("/usr"), "/etc/korvalen/");
  EXPECT_EQ(SettingsFolderOf("/usr/local"), "/usr/local/etc/korvalen/");
  EXPECT_EQ(SettingsFolderOf("/opt/k"), "/opt/k/etc/korvalen/");

  test::TempDir dir;
  fs::create_directories(dir / "etc");
  test::WriteFile(dir / "etc/korval.ini", "");
  EXPECT_EQ(SettingsFile(dir / "etc/", dir / "lib/", "korval.ini"), dir / "etc/korval.ini");
  // Neither lib/ nor auto.txt is ever created here, so the program folder's path is the fallback
  // even when no file is there.
  EXPECT_EQ(SettingsFile(dir / "etc/", dir / "lib/", "auto.txt"), dir / "lib/auto.txt")
      << "a file the settings folder lacks comes from the program folder";
  EXPECT_EQ(SettingsFile("", dir / "lib/", "korval.ini"), dir / "lib/korval.ini");
}

}  // namespace
}  // namespace korval
