// Every program answers --help and --version on standard output with exit code 0, a wrong command
// line with one line and a hint on standard error and exit code 2, takes "-" for standard output
// where an output option allows it, and names the file and the system's reason when a file fails.
#include "common/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace korval {
namespace {

using test::ProcessResult;

// These names drive the help and version loops and are also expected text: the help test looks for
// the name after "sage: ", and the version test looks for it on the first line of every program
// but korval. A program added here therefore has to pass both tests, and one without a branch of
// its own in the version test must list drg.inx too.
std::vector<std::string> Programs() {
  std::vector<std::string> programs{"korval", "korvalreport", "korvalcheck", "inxtool",
                                    "tabgrouper", "medstat_gen"};
#ifdef KORVAL_HAS_WINDOW_PROGRAM
  programs.push_back("Korvalener");
#endif
  return programs;
}

// The arguments are taken by value because the program's path is inserted in front of them before
// the run.
ProcessResult RunTool(const std::string& program, std::vector<std::string> args,
                      const std::string& cwd = "") {
  // The folder and the name are joined as they are, so this relies on BinDir() ending with a
  // slash.
  args.insert(args.begin(), test::BinDir() + program);
  return test::RunProgram(args, cwd);
}

// Pins the time the report says it was made, for the programs this test starts, so that two
// reports of one file made a minute apart are the same bytes.
class PinnedReportTime {
 public:
  // The value goes into the environment of the test process itself, so the object has to outlive
  // every run whose report time matters.
  PinnedReportTime() { Set("1300000000"); }
  ~PinnedReportTime() { Set(""); }

 private:
  // An empty value means that the variable is removed, which is how the destructor ends the
  // pinning.
  static void Set(const char* value) {
#ifdef _WIN32
    // _putenv_s removes a variable when it is given an empty value, so this side needs no branch.
    _putenv_s("SOURCE_DATE_EPOCH", value);
#else
    // setenv with an empty value would leave the variable present but empty, hence the separate
    // unsetenv.
    if (*value != '\0') {
      setenv("SOURCE_DATE_EPOCH", value, 1);
    } else {
      unsetenv("SOURCE_DATE_EPOCH");
    }
#endif
  }
};

// A plain, case-sensitive search in which spaces count, which the help rows with a trailing space
// depend on.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(CommandLine, HelpGoesToStandardOutput) {
  for (const std::string& program : Programs()) {
    for (const char* help : {"--help", "-h"}) {
      ProcessResult r = RunTool(program, {help});
      EXPECT_EQ(r.exit_code, 0) << program << " " << help;
      EXPECT_EQ(r.err, "") << program << " " << help;
      // Leaving off the first letter accepts both "Usage: " and "usage: ".
      EXPECT_TRUE(Contains(r.out, "sage: " + program)) << program << " " << help << "\n" << r.out;
      EXPECT_TRUE(Contains(r.out, "--version")) << program << " " << help;
    }
  }
}

// Before, Korvalener --help left out --screenshot, and korval --help wrote -report=[FILE] for
// an option whose bare name is ignored.
TEST(CommandLine, HelpNamesTheArgumentsAsTheyAreWritten) {
  // The space after an argument is part of the match: "-report=FILE " is found only where nothing
  // is attached to FILE, so "-report=[FILE]" or "-report=FILE]" would not do.
  struct Row {
    std::string program;
    std::vector<std::string> written;
  } rows[] = {
      {"korval", {"-report=FILE ", "-report= ", "-cw=VERSION "}},
#ifdef KORVAL_HAS_WINDOW_PROGRAM
      {"Korvalener", {"Korvalener [-df]", "Korvalener --screenshot FILE [INPUT]"}},
#endif
  };
  for (const Row& row : rows) {
    const std::string help = RunTool(row.program, {"--help"}).out;
    for (const std::string& w : row.written)
      EXPECT_TRUE(Contains(help, w)) << row.program << ": " << w << "\n" << help;
    EXPECT_FALSE(Contains(help, "=[")) << row.program << "\n" << help;
  }
}

TEST(CommandLine, VersionNamesTheProgramTheTablesAndTheBuild) {
  // The path in brackets shows which copy of the table the program reads, here the one in its own
  // folder.
  const std::string drg = "drg.inx (" + test::BinDir() + "drg.inx): cost-weight versions ";
  const std::string table = "auto.txt (" + test::BinDir() + "auto.txt): 2007-2008 5.1 with grouper";
  for (const std::string& program : Programs()) {
    ProcessResult r = RunTool(program, {"--version"});
    EXPECT_EQ(r.exit_code, 0) << program;
    EXPECT_EQ(r.err, "") << program;
    const std::vector<std::string> lines = test::Lines(r.out);
    // An ASSERT, because lines[0] and lines.back() below would be undefined on an empty list.
    ASSERT_GE(lines.size(), 3u) << program << "\n" << r.out;
    // korval is compared in the raw output and not in the split lines, so that the line ending
    // counts: 33 characters of version text and CR LF make the 35 taken by substr.
    if (program == "korval") {
      // The first line is the engine's version line, as "-v" writes it.
      EXPECT_EQ(r.out.substr(0, 35), "Korvalen-6.0/1.11/2011-31.12.2010\r\n");
      EXPECT_TRUE(Contains(r.out, "grouper versions: 1.2, 1.2b,")) << r.out;
    } else {
      EXPECT_EQ(lines[0], program + " (Korvalen 6.0)");
    }
    // The branches follow the tables a program names: tabgrouper its two dictionaries, korvalcheck
    // its two folders, the others the index file and its catalogues.
    if (program == "tabgrouper") {
      EXPECT_TRUE(Contains(r.out, "swissin2009.dic swissout2009.dic\n")) << r.out;
    } else if (program == "korvalcheck") {
      // Its tables are the office's rule files and code lists beside it.
      EXPECT_TRUE(Contains(r.out, "rule files: none in " + test::BinDir() + "rules\n")) << r.out;
      EXPECT_TRUE(Contains(r.out, "code lists: none in " + test::BinDir() + "codes\n")) << r.out;
    } else {
      EXPECT_TRUE(Contains(r.out, drg)) << program << "\n" << r.out;
      EXPECT_TRUE(Contains(r.out, "catalogue demonstration")) << program << "\n" << r.out;
    }
    // Outside the branches, since auto.txt is expected from every program.
    EXPECT_TRUE(Contains(r.out, table)) << program << "\n" << r.out;
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(lines.back().rfind("build: ", 0), 0u) << program << "\n" << r.out;
  }
}

// The input files named in the rows are never created, so getting these messages shows that the
// command line is judged before a file is opened.
TEST(CommandLine, WrongCommandLineIsOneLineWithAHint) {
  struct Row {
    std::string program;
    std::vector<std::string> args;
    // Only the middle of the line; the comparison below adds the program's name and the hint, as
    // in: inxtool: unknown command "x" (try inxtool --help).
    std::string message;
  } rows[] = {
      {"inxtool", {}, "no command given (build, get or dump)"},
      {"inxtool", {"x"}, "unknown command \"x\""},
      {"inxtool", {"dump"}, "wrong number of arguments for dump"},
      {"inxtool",
       {"build", "-", "a.tsv"},
       "an index file is a database and cannot go to standard output; name a file"},
      {"korvalreport", {"--bogus", "r.txt"}, "unknown option '--bogus'"},
      {"korvalreport",
       {"--csv=-", "--html=-", "r.txt"},
       "--csv=- and --html=- both name standard output; one of them can go there"},
      {"korvalreport",
       {"--json", "--html=-", "r.txt"},
       "--json prints on standard output, which an output named - takes; leave one of them out"},
      {"korvalcheck", {"--bogus", "c.xml"}, "unknown option '--bogus'"},
      {"korvalcheck",
       {"--findings=-", "--html=-", "c.xml"},
       "--findings=-, --html=- and --xlsx=-: only one output can go to standard output"},
      {"tabgrouper", {"-x"}, "unknown option '-x'"},
      {"medstat_gen",
       {"1", "2"},
       "COUNT, SEED, long|short and OUTFILE are needed (2 arguments given)"},
      {"medstat_gen",
       {"1", "2", "wide", "o.dat"},
       "the layout must be long or short, not \"wide\""},
  };
  // One folder serves all rows, so the single check after the loop covers every run.
  test::TempDir dir;
  for (const Row& row : rows) {
    // Running inside the folder makes relative names such as o.dat land where that check would see
    // them.
    ProcessResult r = RunTool(row.program, row.args, dir.path());
    const std::string where = row.program + " " + testing::PrintToString(row.args);
    EXPECT_EQ(r.exit_code, kUsageExitCode) << where;
    EXPECT_EQ(r.out, "") << where;
    // Comparing the whole text, line feed included, rules out a second line.
    EXPECT_EQ(r.err, row.program + ": " + row.message + " (try " + row.program + " --help)\n")
        << where;
  }
  EXPECT_EQ(test::FilesIn(dir.path()), std::vector<std::string>{}) << "nothing written";
}

TEST(CommandLine, FailedFilesNameTheSystemsReason) {
  test::TempDir dir;
  const std::string missing = dir / "nope.txt";
  // Each row fails at another point: medstat_gen on an output whose folder does not exist, inxtool
  // on its input although its output folder exists. The last korvalcheck row takes its rules from
  // the test data, which leaves the missing case file to fail.
  struct Row {
    std::string program;
    std::vector<std::string> args;
  } rows[] = {
      {"korvalreport", {missing}},
      {"korvalreport", {"--compare", missing, missing}},
      {"medstat_gen", {"1", "1", "long", dir / "no/such/folder/out.dat"}},
      {"inxtool", {"build", dir / "out.inx", missing}},
      {"korvalcheck", {"--rules=" + missing, missing}},
      {"korvalcheck", {"--rules=" + test::TestDataDir() + "check/kv_rules.csv", missing}},
  };
  for (const Row& row : rows) {
    ProcessResult r = RunTool(row.program, row.args);
    const std::string where = row.program + " " + testing::PrintToString(row.args);
    // A well-formed command line whose file fails ends with 1, which keeps it apart from
    // kUsageExitCode.
    EXPECT_EQ(r.exit_code, 1) << where;
    EXPECT_TRUE(Contains(r.err, "No such file or directory")) << where << "\n" << r.err;
    // The missing names all lie under this folder, so finding its path shows that the message
    // names the file. In the last row it also shows that the case file is meant, as the rule file
    // lies elsewhere.
    EXPECT_TRUE(Contains(r.err, dir.path())) << where << "\n" << r.err;
  }
}

// The outputs that "-" sends to standard output hold the same bytes as the files.
TEST(CommandLine, DashWritesTheOutputToStandardOutput) {
  const PinnedReportTime pinned;  // the file and standard output are written a while apart
  test::TempDir dir;
  // The same count and seed must give the same cases each time, or the comparison with the second
  // run below could not hold. Later steps read this file, hence the ASSERT.
  ASSERT_EQ(RunTool("medstat_gen", {"20", "7", "long", dir / "cases.dat"}).exit_code, 0);
  ProcessResult generated = RunTool("medstat_gen", {"20", "7", "long", "-"});
  EXPECT_EQ(generated.exit_code, 0) << generated.err;
  EXPECT_EQ(generated.out, test::ReadFile(dir / "cases.dat"));

  ProcessResult run = RunTool(
      "korval", {"-infile=" + dir / "cases.dat", "-informat=MS", "-cw=6.0", "-grouper=1.11"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Without -outfile the result is named after the input: cases.dat gives cases_drg.txt.
  const std::string result = dir / "cases_drg.txt";
  struct Row {
    std::vector<std::string> args;
    std::string file;  // what the same option writes to a file
    std::string file_option;
  } rows[] = {
      {{"--csv=-"}, dir / "r.csv", "--csv="},
      {{"--csv=-", "--excel"}, dir / "x.csv", "--csv="},
      {{"--html=-"}, dir / "r.html", "--html="},
      {{"--csv=-", "--html=" + dir / "beside.html"}, dir / "c.csv", "--csv="},
  };
  for (const Row& row : rows) {
    std::vector<std::string> to_file, to_out = row.args;
    // Only an argument ending in "=-" is exchanged: "--csv=-" with "--excel" becomes "--csv=" and
    // the path of x.csv, with "--excel" kept. The --html= path of the last row stays a file in
    // both runs.
    for (const std::string& a : row.args) {
      to_file.push_back(a.ends_with("=-") ? row.file_option + row.file : a);
    }
    // Both runs read the same result file, so their outputs can differ only through the
    // destination.
    to_file.push_back(result);
    to_out.push_back(result);
    const std::string where = testing::PrintToString(row.args);
    ProcessResult f = RunTool("korvalreport", to_file);
    ProcessResult o = RunTool("korvalreport", to_out);
    ASSERT_EQ(f.exit_code, 0) << where << f.err;
    ASSERT_EQ(o.exit_code, 0) << where << o.err;
    EXPECT_FALSE(f.out.empty()) << where << ": the summary with file outputs";
    // An exact comparison, so a changed line ending or one extra line on standard output fails as
    // well.
    EXPECT_EQ(o.out, test::ReadFile(row.file)) << where << ": the output alone, no summary";
  }
  // Written by the last row, where the table goes to standard output and the page still goes to
  // its file.
  EXPECT_TRUE(test::Exists(dir / "beside.html"));
  EXPECT_FALSE(test::Exists(dir / "-"));
}

}  // namespace
}  // namespace korval
