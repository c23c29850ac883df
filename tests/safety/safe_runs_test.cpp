// End-to-end: runs that could lose or corrupt the user's files, and stops that must say why. The
// real engine with the bundled tables and tabgrouper, in a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace korval {
namespace {

namespace fs = std::filesystem;
using test::Lines;
using test::ProcessResult;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class SafeRuns : public ::testing::Test {
 protected:
  void SetUp() override { korval_ = test::InstallBundledEngine(dir_); }

  ProcessResult Run(std::vector<std::string> args) const {
    args.insert(args.begin(), korval_);
    return test::RunProgram(args, dir_.path());
  }
  // Runs the engine with a file-size limit of `bytes` (SIGXFSZ ignored, so a write beyond it
  // fails like a write to a full disk).
  ProcessResult RunLimited(std::size_t bytes, const std::vector<std::string>& args) const {
    std::string cmd = "ulimit -f " + std::to_string(bytes / 512) + "; trap '' XFSZ; exec \"$0\"";
    for (std::size_t i = 0; i < args.size(); ++i) cmd += " \"$" + std::to_string(i + 1) + "\"";
    std::vector<std::string> argv{"/bin/sh", "-c", cmd, korval_};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunProgram(argv, dir_.path());
  }
  std::string Sample(const std::string& name) const {
    return ReadFile(test::SourceDir() + "data/samples/" + name);
  }
  // Every file in the folder with its bytes (links as "-> target", devices as "device").
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(dir_.path())) {
      std::string name = e.path().filename().string();
      if (e.is_symlink()) {
        files[name] = "-> " + fs::read_symlink(e.path()).string();
      } else if (e.is_regular_file()) {
        files[name] = ReadFile(e.path().string());
      } else {
        files[name] = "other";
      }
    }
    return files;
  }
  // The lines of standard error that are stop reasons.
  static std::vector<std::string> Reasons(const ProcessResult& p) {
    return test::StopReasons(p.err);
  }

  TempDir dir_;
  std::string korval_;
};

// Before, these runs deleted or overwrote the input (exit 0, the MEDSTAT data gone) or left the
// result in the grouper input's place. Now each stops before anything is deleted or written.
TEST_F(SafeRuns, AFileTheRunWritesIsNeverOneItReads) {
  struct Row {
    const char* what;
    std::vector<std::string> args;
    const char* roles;  // both roles, as the reason names them
  } rows[] = {
      {"MS input named like its SPG input text",
       {"-infile=cases.txt", "-informat=MS"},
       "the SPG input text and the input file"},
      {"result equal to the input",
       {"-infile=c.spi", "-informat=DRG", "-outfile=c.spi"},
       "the result file and the input file"},
      {"result as the grouper input",
       {"-infile=m.dat", "-informat=MS", "-outfile=m.gri"},
       "the result file and the grouper input file"},
      {"another spelling",
       {"-infile=c.spi", "-informat=DRG", "-outfile=./sub/../c.spi"},
       "the result file and the input file"},
      {"absolute and relative",
       {"-infile=" + dir_.path() + "c.spi", "-informat=DRG", "-outfile=c.spi"},
       "the result file and the input file"},
      {"input through a symbolic link",
       {"-infile=link.spi", "-informat=DRG", "-outfile=c.spi"},
       "the result file and the input file"},
      {"input through a hard link",
       {"-infile=hard.spi", "-informat=DRG", "-outfile=c.spi"},
       "the result file and the input file"},
      {"-no3m result over the grouper output it reads",
       {"-infile=c.spi", "-informat=DRG", "-no3m=", "-outfile=c.gro"},
       "the result file and the grouper output file read with -no3m"},
      {"result over an index file",
       {"-infile=c.spi", "-informat=DRG", "-outfile=drg.inx"},
       "the result file and the index file drg.inx"},
      {"result over korval.ini",
       {"-infile=c.spi", "-informat=DRG", "-outfile=korval.ini"},
       "the result file and korval.ini"},
      {"result over the grouper",
       {"-infile=c.spi", "-informat=DRG", "-outfile=tabgrouper"},
       "the result file and the grouper program"},
      {"result over the engine",
       {"-infile=c.spi", "-informat=DRG", "-outfile=korval"},
       "the result file and the engine program"},
      {"result over a dictionary",
       {"-infile=c.dat", "-informat=DRG2009", "-outfile=swissout2009.dic"},
       "the result file and the grouper's output dictionary"},
      {"findings file over the input",
       {"-infile=c_drg_findings.csv", "-informat=DRG", "-outfile=c_drg.txt"},
       "the findings file and the input file"},
      {"single case: result as the grouper input",
       {"-indata=x|A|1|", "-informat=DRG2009", "-outfile=r.gri"},
       "the result file and the grouper input file"},
  };
  WriteFile(dir_ / "cases.txt", Sample("medstat_long.dat"));
  WriteFile(dir_ / "m.dat", Sample("medstat_long.dat"));
  WriteFile(dir_ / "c.spi", Sample("cases.spi"));
  WriteFile(dir_ / "c_drg_findings.csv", Sample("cases.spi"));
  WriteFile(dir_ / "c.gro", std::string(1965, ' '));
  WriteFile(dir_ / "c.dat", Sample("drg2009.txt"));
  fs::create_directory(dir_ / "sub");
  fs::create_symlink(dir_ / "c.spi", dir_ / "link.spi");
  fs::create_hard_link(dir_ / "c.spi", dir_ / "hard.spi");
  const auto before = Snapshot();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<std::string> args = r.args;
    args.push_back("-grouper=1.11");
    args.push_back("-cw=6.0");
    for (bool verbose : {false, true}) {
      if (verbose) args.push_back("-hide=0");
      ProcessResult p = Run(args);
      EXPECT_EQ(p.exit_code, 1);
      std::vector<std::string> reasons = Reasons(p);
      ASSERT_EQ(reasons.size(), 1u) << p.err;
      EXPECT_NE(reasons[0].find(r.roles), std::string::npos) << reasons[0];
      EXPECT_NE(reasons[0].find("nothing was deleted or written"), std::string::npos);
      EXPECT_EQ(Snapshot(), before);
    }
  }
}

// A name the pipeline derives but never opens does not count: a single case with -indata and
// -outfile=r.txt derives the SPG input text r.txt but writes none.
TEST_F(SafeRuns, DerivedNamesThatAreNeverOpenedDoNotCollide) {
  std::string line = Lines(Sample("drg2009.txt"))[0];
  ProcessResult p =
      Run({"-indata=" + line, "-informat=DRG2009", "-outfile=r.txt", "-cw=6.0", "-grouper=1.11"});
  EXPECT_EQ(p.exit_code, 0) << p.err;
  EXPECT_FALSE(ReadFile(dir_ / "r.txt").empty());
}

// Every stop writes exactly one reason line to standard error, with console messages off too;
// before, a silent run that stopped exited 1 without a word.
TEST_F(SafeRuns, EveryStopSaysWhy) {
  WriteFile(dir_ / "c.spi", Sample("cases.spi"));
  fs::create_directory(dir_ / "folder.dat");
  struct Row {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> named;  // texts the reason holds
  } rows[] = {
      {"missing input",
       {"-infile=none.dat", "-informat=MS", "-grouper=1.11"},
       {"cannot open the input file \"none.dat\"", "No such file or directory",
        "relative names are taken from the program folder " + dir_.path()}},
      {"missing absolute input",
       {"-infile=/nonexistent/a.dat", "-informat=MS", "-grouper=1.11"},
       {"\"/nonexistent/a.dat\""}},
      {"input is a folder",
       {"-infile=folder.dat", "-informat=MS", "-grouper=1.11"},
       {"cannot open the input file \"folder.dat\""}},
      {"unknown grouper version",
       {"-infile=c.spi", "-informat=DRG", "-grouper=2.0"},
       {"unknown grouper version \"2.0\"", "1.2, 1.2b"}},
      {"missing single-case input",
       {"-infile=none.txt", "-informat=DRG2009", "-grouper=1.11"},
       {"cannot open the input file \"none.txt\""}},
      {"missing MEDSTATFAC input",
       {"-infile=none.txt", "-informat=MEDSTATFAC", "-grouper=1.11"},
       {"cannot open the input file \"none.txt\""}},
      {"-no3m without grouper output",
       {"-infile=c.spi", "-informat=DRG", "-no3m=", "-grouper=1.11"},
       {"Can not open grouper output file", "c.gro"}},
      {"result folder missing",
       {"-infile=c.spi", "-informat=DRG", "-grouper=1.11", "-outfile=no/such/r.txt"},
       {"Can not create result file", "no/such/r.txt", "relative names are taken from"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ProcessResult p = Run(r.args);
    EXPECT_EQ(p.exit_code, 1);
    EXPECT_EQ(p.out, "");
    std::vector<std::string> reasons = Reasons(p);
    ASSERT_EQ(reasons.size(), 1u) << p.err;
    EXPECT_EQ(reasons[0].rfind("korval: ", 0), 0u);
    for (const std::string& text : r.named) {
      EXPECT_NE(reasons[0].find(text), std::string::npos) << text << "\n" << reasons[0];
    }
  }

  // A grouper that cannot be started names the program and where it was configured.
  WriteFile(dir_ / "korval.ini", "[3MGROUPER]\r\nPath=" + dir_.path() + "\r\nAppName=gone\r\n");
  ProcessResult p = Run({"-infile=c.spi", "-informat=DRG", "-grouper=1.11"});
  EXPECT_EQ(p.exit_code, 1);
  ASSERT_EQ(Reasons(p).size(), 1u) << p.err;
  EXPECT_NE(p.err.find("the grouper could not be started: " + dir_.path() + "gone"),
            std::string::npos)
      << p.err;

  // Before, control bytes from a file (here korval.ini) reached the terminal in the reason as
  // they stood: the title of the window and the screen were the file's to change.
  WriteFile(dir_ / "korval.ini",
            "[3MGROUPER]\r\nPath=" + dir_.path() + "\r\nAppName=gone\x1b]0;owned\x07\x1b[2J\r\n");
  p = Run({"-infile=c.spi", "-informat=DRG", "-grouper=1.11"});
  EXPECT_EQ(p.exit_code, 1);
  EXPECT_NE(p.err.find("gone\\x1b]0;owned\\x07\\x1b[2J"), std::string::npos) << p.err;
  EXPECT_EQ(p.err.find('\x1b'), std::string::npos) << p.err;
}

// Before, -outfile=/dev/null (as root) unlinked the device node and left a regular file there,
// and -report=/dev/null renamed a file over the device.
TEST_F(SafeRuns, AResultNamedByADeviceIsWrittenToTheDevice) {
  WriteFile(dir_ / "c.spi", Sample("cases.spi"));
  const std::string null_device = dir_ / "null.dev";
  const std::string report_device = dir_ / "report.dev";
  const std::string full_device = dir_ / "full.dev";
  if (!test::MakeNullDevice(null_device) || !test::MakeNullDevice(report_device) ||
      !test::MakeFullDevice(full_device)) {
    GTEST_SKIP() << "no device nodes here (not root)";
  }
  ProcessResult p = Run({"-infile=c.spi", "-informat=DRG", "-grouper=1.11", "-outfile=null.dev"});
  EXPECT_EQ(p.exit_code, 0) << p.err;
  EXPECT_TRUE(fs::is_character_file(null_device));

  p = Run({"-infile=c.spi", "-informat=DRG", "-grouper=1.11", "-report=report.dev"});
  EXPECT_EQ(p.exit_code, 0) << p.err;
  EXPECT_TRUE(fs::is_character_file(report_device));
  for (const std::string& name : test::FilesIn(dir_.path())) {
    EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
  }

  p = Run({"-infile=c.spi", "-informat=DRG", "-grouper=1.11", "-report=full.dev"});
  EXPECT_EQ(p.exit_code, 1);
  EXPECT_TRUE(fs::is_character_file(full_device));
  ASSERT_EQ(Reasons(p).size(), 1u) << p.err;
  EXPECT_NE(p.err.find("the report was not written"), std::string::npos) << p.err;
  EXPECT_NE(p.err.find("No space left on device"), std::string::npos) << p.err;

  p = Run({"-infile=c.spi", "-informat=DRG", "-grouper=1.11", "-outfile=full.dev"});
  EXPECT_EQ(p.exit_code, 1);
  EXPECT_TRUE(fs::is_character_file(full_device));
  ASSERT_EQ(Reasons(p).size(), 1u) << p.err;
  EXPECT_NE(p.err.find("Case 1 and the ones after it not written"), std::string::npos) << p.err;
  EXPECT_NE(p.err.find("No space left on device"), std::string::npos) << p.err;
}

// Before, a full disk during the result stage left a line cut mid-field, and the message named
// the case at hand (708) while the file ended after case 551. Now the file ends at its last
// whole line and the message names the first case missing from it.
TEST_F(SafeRuns, AFullDiskLeavesWholeLinesAndNamesTheFirstMissingCase) {
  ProcessResult gen =
      test::RunProgram({test::BinDir() + "medstat_gen", "1500", "3", "long", dir_ / "big.dat"});
  ASSERT_EQ(gen.exit_code, 0) << gen.err;
  ASSERT_EQ(Run({"-infile=big.dat", "-informat=MS", "-cw=6.0", "-grouper=1.11"}).exit_code, 0);
  const std::string whole = ReadFile(dir_ / "big_drg.txt");
  fs::rename(dir_ / "big.txt", dir_ / "text.spi");
  fs::rename(dir_ / "big.gro", dir_ / "text.gro");

  const std::size_t limit = 700 * 1024;
  ASSERT_GT(whole.size(), limit);
  ProcessResult p = RunLimited(limit, {"-infile=text.spi", "-informat=DRG", "-no3m=", "-cw=6.0",
                                       "-grouper=1.11", "-outfile=r.txt"});
  EXPECT_EQ(p.exit_code, 1);
  const std::string cut = ReadFile(dir_ / "r.txt");
  ASSERT_FALSE(cut.empty());
  EXPECT_LE(cut.size(), limit);
  // Whole lines, each the same as in the run that had room.
  EXPECT_EQ(cut, whole.substr(0, cut.size()));
  EXPECT_EQ(cut.substr(cut.size() - 2), "\r\n");
  const std::size_t lines = Lines(cut).size();
  std::vector<std::string> reasons = Reasons(p);
  ASSERT_EQ(reasons.size(), 1u) << p.err;
  EXPECT_NE(
      reasons[0].find("Case " + std::to_string(lines + 1) + " and the ones after it not written"),
      std::string::npos)
      << reasons[0];
  EXPECT_NE(reasons[0].find("ends after Case " + std::to_string(lines)), std::string::npos)
      << reasons[0];
}

// The SPG input text and grouper input are written at their own names: a link planted there
// is replaced, so it cannot redirect the engine's writes to another file.
TEST_F(SafeRuns, DerivedFilesAreNotWrittenThroughAPlantedLink) {
  WriteFile(dir_ / "c.dat", Sample("medstat_long.dat"));
  WriteFile(dir_ / "victim1", "keep 1");
  WriteFile(dir_ / "victim2", "keep 2");
  WriteFile(dir_ / "victim3", "keep 3");
  fs::create_symlink(dir_ / "victim1", dir_ / "c.txt");
  fs::create_symlink(dir_ / "victim2", dir_ / "c.gri");
  fs::create_symlink(dir_ / "victim3", dir_ / "c.gro.tmp");
  ProcessResult p = Run({"-infile=c.dat", "-informat=MS", "-cw=6.0", "-grouper=1.11"});
  EXPECT_EQ(p.exit_code, 0) << p.err;
  EXPECT_EQ(ReadFile(dir_ / "victim1"), "keep 1");
  EXPECT_EQ(ReadFile(dir_ / "victim2"), "keep 2");
  EXPECT_EQ(ReadFile(dir_ / "victim3"), "keep 3");
  EXPECT_FALSE(fs::is_symlink(dir_ / "c.txt"));
  EXPECT_FALSE(fs::is_symlink(dir_ / "c.gri"));
  EXPECT_EQ(ReadFile(dir_ / "c_drg.txt"),
            ReadFile(test::TestDataDir() + "data_check/medstat_long_6.0_1.11.txt"));
}

// Before, a MEDSTAT file (or SPG input text) with CR-only line ends was read as one case: 63
// cases gave one result line, exit 0.
TEST_F(SafeRuns, LinesEndedByALoneCarriageReturnAreLines) {
  std::string crlf = Sample("medstat_long.dat");
  std::string cr;
  for (std::size_t i = 0; i < crlf.size(); ++i)
    if (!(crlf[i] == '\n' && i > 0 && crlf[i - 1] == '\r')) cr.push_back(crlf[i]);
  ASSERT_EQ(cr.find('\n'), std::string::npos);
  WriteFile(dir_ / "cr.dat", cr);
  ASSERT_EQ(Run({"-infile=cr.dat", "-informat=MS", "-cw=6.0", "-grouper=1.11"}).exit_code, 0);
  const std::string expected =
      ReadFile(test::TestDataDir() + "data_check/medstat_long_6.0_1.11.txt");
  EXPECT_EQ(ReadFile(dir_ / "cr_drg.txt"), expected);

  // The SPG input text that run wrote, with its line ends turned into lone CRs.
  std::string text = ReadFile(dir_ / "cr.txt"), text_cr;
  for (char c : text)
    if (c != '\n') text_cr.push_back(c);
  WriteFile(dir_ / "t.spi", text_cr);
  ASSERT_EQ(Run({"-infile=t.spi", "-informat=DRG", "-cw=6.0", "-grouper=1.11"}).exit_code, 0);
  EXPECT_EQ(ReadFile(dir_ / "t_drg.txt"), expected);
}

// Before, a stay over about 1.49 million days overflowed the minutes (the sanitizer build
// aborted, the release build wrote an empty hours field).
TEST_F(SafeRuns, StaysOfAnyLengthCompute) {
  std::vector<std::string> fields;
  std::string line = Lines(Sample("cases.spi"))[0];
  for (std::size_t start = 0, bar; (bar = line.find('|', start)) != std::string::npos;
       start = bar + 1) {
    fields.push_back(line.substr(start, bar - start));
  }
  fields[15] = "189912300000";  // admission, field 16
  fields[25] = "999912312359";  // discharge, field 26
  fields[22] = "";              // no leave
  std::string changed;
  for (const std::string& f : fields) changed += f + "|";
  WriteFile(dir_ / "long.spi", changed + "\r\n");
  ProcessResult p = Run({"-infile=long.spi", "-informat=DRG", "-cw=6.0", "-grouper=1.11"});
  ASSERT_EQ(p.exit_code, 0) << p.err;
  std::string result = Lines(ReadFile(dir_ / "long_drg.txt"))[0];
  std::vector<std::string> out;
  for (std::size_t start = 0, bar; (bar = result.find('|', start)) != std::string::npos;
       start = bar + 1) {
    out.push_back(result.substr(start, bar - start));
  }
  ASSERT_EQ(out.size(), 217u);
  // 2,958,465 days between the dates, the day of admission counted: 2,958,466 days, the hours
  // from 00:00 to 23:59 of the last day.
  EXPECT_EQ(out[209], "71003183");  // field 210: hours of stay
  EXPECT_EQ(out[214], "2958466");   // field 215: days of stay from the dates
}

// Warnings: the run goes on, standard error says what would otherwise pass unnoticed.
TEST_F(SafeRuns, WarningsForInputThatPassesUnremarked) {
  // A file without a MEDSTAT case record gives the one empty case, with a warning.
  WriteFile(dir_ / "prose.dat", "These are not cases.\r\nNeither is this.\r\n");
  ProcessResult p = Run({"-infile=prose.dat", "-informat=MS", "-cw=6.0", "-grouper=1.11"});
  EXPECT_EQ(p.exit_code, 0) << p.err;
  EXPECT_EQ(Lines(ReadFile(dir_ / "prose_drg.txt")).size(), 1u);
  EXPECT_NE(p.err.find("korval: warning: prose.dat holds no MEDSTAT case record \"MB\""),
            std::string::npos)
      << p.err;

  // A grouper output whose size is not cases x 1965 bytes (here records with line ends).
  WriteFile(dir_ / "c.spi", Sample("cases.spi"));
  ASSERT_EQ(Run({"-infile=c.spi", "-informat=DRG", "-cw=6.0", "-grouper=1.11"}).exit_code, 0);
  const std::size_t cases = Lines(Sample("cases.spi")).size();
  std::string gro = ReadFile(dir_ / "c.gro");
  ASSERT_EQ(gro.size(), cases * 1965);
  WriteFile(dir_ / "c.gro", gro + "\r\n");
  p = Run({"-infile=c.spi", "-informat=DRG", "-no3m=", "-cw=6.0", "-grouper=1.11"});
  EXPECT_EQ(p.exit_code, 0) << p.err;
  EXPECT_NE(p.err.find("holds " + std::to_string(cases * 1965 + 2) + " bytes, but the " +
                       std::to_string(cases) + " cases"),
            std::string::npos)
      << p.err;

  // Without surprises, standard error holds only the lines of a normal end.
  p = Run({"-infile=c.spi", "-informat=DRG", "-cw=6.0", "-grouper=1.11"});
  for (const std::string& line : Lines(p.err)) EXPECT_TRUE(test::IsEndLine(line)) << line;
}

// An index file whose lookup image is damaged is read from its rows: the run's results are the
// same, and standard error says so once.
TEST_F(SafeRuns, DamagedIndexImageIsReadFromItsRows) {
  std::string inx = ReadFile(dir_ / "drg.inx");
  inx[inx.size() - 4000] = static_cast<char>(inx[inx.size() - 4000] ^ 0x20);
  WriteFile(dir_ / "drg.inx", inx);
  WriteFile(dir_ / "c.dat", Sample("medstat_long.dat"));
  ProcessResult p = Run({"-infile=c.dat", "-informat=MS", "-cw=6.0", "-grouper=1.11"});
  EXPECT_EQ(p.exit_code, 0) << p.err;
  EXPECT_EQ(ReadFile(dir_ / "c_drg.txt"),
            ReadFile(test::TestDataDir() + "data_check/medstat_long_6.0_1.11.txt"));
  std::vector<std::string> lines;
  for (const std::string& line : Lines(p.err))
    if (!test::IsEndLine(line)) lines.push_back(line);
  ASSERT_EQ(lines.size(), 1u) << p.err;
  EXPECT_EQ(lines[0].rfind("korval: note: " + dir_.path() + "drg.inx: its lookup image is damaged",
                           0),
            0u)
      << lines[0];
}

// Before, an index file cut short or replaced in place while a run read it ended the run with
// SIGBUS (exit 135, no reason, no result). Now the run completes on the tables it read at its
// start. The grouper, started between the opening of the index files and the result loop that
// looks up in them, changes them here.
TEST_F(SafeRuns, IndexFilesChangedDuringTheRunChangeNoResult) {
  WriteFile(dir_ / "c.dat", Sample("medstat_long.dat"));
  WriteFile(dir_ / "other.inx", ReadFile(dir_ / "dom.inx"));
  WriteFile(dir_ / "korval.ini", "[3MGROUPER]\r\nPath=.\r\nAppName=changing\r\n");
  struct Row {
    const char* what;
    const char* command;
  } rows[] = {
      {"drg.inx emptied", ": > drg.inx"},
      {"drg.inx cut in its database", "truncate -s 1000000 drg.inx"},
      {"dom.inx cut in its lookup image", "truncate -s 150000 dom.inx"},
      {"drg.inx replaced in place by another index", "cp other.inx drg.inx"},
      {"drg.inx removed", "rm drg.inx"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    test::InstallFile("drg.inx", dir_);
    test::InstallFile("dom.inx", dir_);
    const std::string grouper = dir_ / "changing";
    WriteFile(grouper, std::string("#!/bin/sh\n") + row.command + "\nexec ./tabgrouper \"$@\"\n");
    fs::permissions(grouper, fs::perms::owner_all);
    ProcessResult p = Run({"-infile=c.dat", "-informat=MS", "-cw=6.0", "-grouper=1.11"});
    EXPECT_EQ(p.exit_code, 0) << p.err;
    for (const std::string& line : Lines(p.err)) EXPECT_TRUE(test::IsEndLine(line)) << line;
    EXPECT_EQ(ReadFile(dir_ / "c_drg.txt"),
              ReadFile(test::TestDataDir() + "data_check/medstat_long_6.0_1.11.txt"));
  }
}

}  // namespace
}  // namespace korval
