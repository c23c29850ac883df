// Files that are not result files, and wrong command lines: one clear line on standard error that
// names the file, line and field, exit code 1 (2 for the command line), and no output file left
// behind - an existing one keeps what it held.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/report/report_fixture.h"

namespace korval {
namespace {

using test::CaseRow;

// Fields count from 1 and each ends in '|', so the loop steps over field - 1 bars: in "a|b|c|"
// field 2 starts at 2 and ends at 3, and only "b" is replaced. The line is taken by value, so the
// caller's good line stays whole for the next row. The field must exist: a bar that is not found
// gives npos, and npos + 1 wraps to 0, which would start the search again at the front of the
// line.
std::string WithField(std::string line, int field, const std::string& value) {
  std::size_t start = 0;
  for (int i = 1; i < field; ++i) start = line.find('|', start) + 1;
  std::size_t end = line.find('|', start);
  return line.replace(start, end - start, value);
}

TEST(NotAResultFile, OneLineNamingFileLineAndFieldNothingWritten) {
  // The line ends in "|\r\n". The row with a field too few relies on that: its rfind starts at
  // size - 4, just before the closing bar, finds the bar in front of the last field and cuts
  // there, which leaves 216 fields. In the next row "x|" goes in front of the second line and
  // makes 218.
  const std::string good = test::FullLine(CaseRow());
  struct Row {
    std::string what;
    std::string text;
    std::string message;  // after "korvalreport: <file>"
  } rows[] = {
      {"a field too few", good + good.substr(0, good.rfind('|', good.size() - 4) + 1) + "\r\n",
       ", line 2: 216 fields where a full result line holds 217; not a result file"},
      {"a field too many", good + "x|" + good,
       ", line 2: 218 fields where a full result line holds 217; not a result file"},
      {"a first line of no known layout", "a|b|c|d|e|\r\n",
       ", line 1: 5 fields where a result line holds 217 (full layout) or 16, 17 or 22 (short "
       "layouts); not a result file"},
      {"an effective cost weight that does not read", good + WithField(good, 207, "1,250"),
       ", line 2, field 207 (EffectiveCostWeight): '1,250' is not a number"},
      {"a cost weight that does not read", WithField(good, 205, "abc"),
       ", line 1, field 205 (CostWeight): 'abc' is not a number"},
      {"an empty cost weight", WithField(good, 205, ""),
       ", line 1, field 205 (CostWeight): '' is not a number"},
      // Before, these passed as figures: the report printed "Case Mix nan" and CMI "inf".
      {"a cost weight 'nan'", WithField(good, 205, "nan"),
       ", line 1, field 205 (CostWeight): 'nan' is not a number"},
      {"an effective cost weight 'inf'", good + WithField(good, 207, "inf"),
       ", line 2, field 207 (EffectiveCostWeight): 'inf' is not a number"},
      {"a mean stay '-inf'", WithField(good, 213, "M^06^T^123^T^1.250^-inf^2^12^20^2.43^0.80"),
       ", line 1, field 213 (A_MeanStay): '-inf' is not a number"},
      {"two weights that add up beyond the range of numbers",
       WithField(good, 207, "1e308") + WithField(good, 207, "1e308"),
       ", line 2, field 207 (EffectiveCostWeight): '1e308' takes the sum of the weights beyond "
       "the range of numbers"},
      {"two mean stays that add up beyond the range of numbers",
       WithField(good, 213, "M^06^T^123^T^1.250^1e308^2^12^20^2.43^0.80") +
           WithField(good, 213, "M^06^T^123^T^1.250^1.7e308^2^12^20^2.43^0.80"),
       ", line 2, field 213 (A_MeanStay): '1.7e308' takes the sum of the mean stays beyond the "
       "range of numbers"},
      {"a stay that is no whole number", WithField(good, 209, "5.5"),
       ", line 1, field 209 (StayDaysText): '5.5' is not a whole number"},
      {"an outlier flag out of range", WithField(good, 208, "7"),
       ", line 1, field 208 (OutlierFlag): '7' is not an outlier flag (1 to 4)"},
      {"a mean stay in group A that does not read",
       WithField(good, 213, "M^06^T^123^T^1.250^six^2^12^20^2.43^0.80"),
       ", line 1, field 213 (A_MeanStay): 'six' is not a number"},
      {"group A with a sub-field missing",
       WithField(good, 213, "M^06^T^123^T^1.250^6.5^2^12^20^2.43"),
       ", line 1, field 213 (GroupA): 11 sub-fields joined by '^' where the group holds 12"},
      {"group D without its ';'", WithField(good, 217, "3M:123^Exit"),
       ", line 1, field 217 (GroupD): no ';' after the SPG trace"},
      {"a short layout with a line of another width",
       "R1|6.0|1.11||05|123|T|13|290|H|6.5|2|12|20|1.250|1.715|123|\r\n470|H|\r\n",
       ", line 2: 2 fields where the lines of this short-layout file hold 17 (a case) or 4 (a "
       "variant); not a result file"},
      {"a short-layout outlier letter that is none",
       "R1|6.0|1.11||05|123|T|13|290|X|6.5|2|12|20|1.250|1.715|\r\n",
       ", line 1, field 10 (OutlierLetter): 'X' is not an outlier letter (I, L, H, HH)"},
      // Before, a line was split whole before its fields were counted: one line of 100 MB took
      // 2.2 GB to be refused, a garbled file of a gigabyte was killed for want of memory. Now a
      // line is read no further than 1 MiB; below that its fields are counted as before.
      {"a line of 300 fields", good + std::string(300, '|') + "\r\n",
       ", line 2: 300 fields where a full result line holds 217; not a result file"},
      {"a first line of 8 MiB of fields", std::string(8 << 20, '|'),
       ", line 1: more than 217 fields where a result line holds 217 (full layout) or 16, 17 or "
       "22 (short layouts); not a result file"},
      {"a line of 8 MiB of fields after a case", good + std::string(8 << 20, '|') + "\r\n" + good,
       ", line 2: more than 217 fields where a full result line holds 217; not a result file"},
      {"a line of 8 MiB of fields after a short-layout case",
       "R1|6.0|1.11||05|123|T|13|290|H|6.5|2|12|20|1.250|1.715|123|\r\n" +
           std::string(8 << 20, '|'),
       ", line 2: more than 217 fields where the lines of this short-layout file hold 17 (a case) "
       "or 4 (a variant); not a result file"},
      {"2 MiB without a field or line end", std::string(2 << 20, 'x'),
       ", line 1: a line longer than 1 MiB, where a result line holds a few kB; not a result file"},
      {"a case whose last field is 2 MiB long",
       good + WithField(good, 217, std::string(2 << 20, 'x')),
       ", line 2: a line longer than 1 MiB, where a result line holds a few kB; not a result file"},
  };
  for (const Row& row : rows) {
    // A new folder for each row, so that the listing below can be compared name by name and no row
    // sees what another left.
    test::TempDir dir;
    const std::string in = dir / "r_drg.txt";
    test::WriteFile(in, row.text);
    // The HTML target exists before the run and the CSV target does not, so one run covers both
    // promises: no new file appears, and an old one keeps its bytes.
    test::WriteFile(dir / "old.html", "the report of yesterday");
    test::ProcessResult r =
        test::RunReport({"--csv=" + (dir / "r.csv"), "--html=" + (dir / "old.html"), "--json", in});
    EXPECT_EQ(r.exit_code, 1) << row.what;
    EXPECT_EQ(r.out, "") << row.what;
    EXPECT_EQ(r.err, "korvalreport: " + in + row.message + "; no report written\n") << row.what;
    // The names are compared as a complete list in alphabetical order, so a half-written r.csv or
    // a leftover temporary file under another name fails here too.
    EXPECT_EQ(test::FilesIn(dir.path()), (std::vector<std::string>{"old.html", "r_drg.txt"}))
        << row.what;
    EXPECT_EQ(test::ReadFile(dir / "old.html"), "the report of yesterday") << row.what;
  }
}

// Here the system refuses the file, not the parser: the message carries the system's own reason in
// brackets, and the exit code is 1 as for a file that does not read.
TEST(NotAResultFile, MissingFileAndUnwritableOutput) {
  test::TempDir dir;
  test::ProcessResult r = test::RunReport({dir / "none.txt"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "korvalreport: " + (dir / "none.txt") +
                       ": Can not open the result file (No such file or directory); no report "
                       "written\n");

  // A good result file, so that the output path is the one thing that can fail.
  test::WriteFile(dir / "r_drg.txt", test::FullLine(CaseRow()));
  // The program does not create missing folders for its outputs.
  r = test::RunReport({"--html=" + (dir / "no/such/folder/r.html"), dir / "r_drg.txt"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "korvalreport: Can not create the file (No such file or directory): " +
                       (dir / "no/such/folder/r.html") + "; no report written\n");
  // A run that succeeds prints to standard output even without --json (the device test below looks
  // for it), so an empty one means the printing waits until the HTML file could be created.
  EXPECT_EQ(r.out, "");
}

// Exit code 2 is kept for the command line, so that a script can tell a wrong call from a bad
// file. "--csv" without '=' and "--html=" with nothing after it are separate cases with separate
// messages, and "--csvfile=x" must not pass as --csv because it begins the same way.
TEST(CommandLine, WrongUsageExitsTwo) {
  test::TempDir dir;
  // The file is a good one, so each refusal comes from the arguments alone.
  const std::string in = dir / "r_drg.txt";
  test::WriteFile(in, test::FullLine(CaseRow()));
  struct Row {
    std::vector<std::string> args;
    std::string message;
  } rows[] = {
      {{}, "no result file named"},
      {{in, in}, "more than one result file named ('" + in + "')"},
      {{"--pdf", in}, "unknown option '--pdf'"},
      {{"--csv", in}, "option --csv needs a value: --csv=..."},
      {{"--html=", in}, "option --html= needs a value"},
      {{"--csvfile=x", in}, "unknown option '--csvfile=x'"},
      {{"--language=E", in}, "--language=E: the labels exist in D (German) and F (French)"},
  };
  for (const Row& row : rows) {
    test::ProcessResult r = test::RunReport(row.args);
    EXPECT_EQ(r.exit_code, 2) << row.message;
    EXPECT_EQ(r.err, "korvalreport: " + row.message + " (try korvalreport --help)\n");
    EXPECT_EQ(r.out, "");
  }
  // One check after the loop is enough: the rows share the folder, and a file left by any of them
  // would still be there.
  EXPECT_EQ(test::FilesIn(dir.path()), (std::vector<std::string>{"r_drg.txt"}));
}

// Before, --csv or --html named as an index file or a program beside korvalreport replaced it
// (exit 0), and an output named as the result file was a usage error (exit 2). Now each is
// refused before anything is written: one reason line, exit 1, as korval refuses its -report=.
TEST(Outputs, NeverReplaceTheResultFileAnIndexOrAProgram) {
  // The program is installed into the test's own folder because the index files and programs it
  // must spare are those beside it. The returned path serves both to start it and as an output
  // target in one row.
  test::TempDir dir;
  const std::string report = test::InstallProgram("korvalreport", dir);
  // These are plain text, neither real indexes nor programs, so the refusal has to come from where
  // and what they are called, not from their contents. The text also lets the end of the test see
  // whether they were touched.
  for (const char* name : {"drg.inx", "dom.inx", "korval", "inxtool"}) {
    test::WriteFile(dir / name, std::string("keep ") + name);
  }
  const std::string in = dir / "r_drg.txt";
  test::WriteFile(in, test::FullLine(CaseRow()));
  // Made before the folder is listed below, so the link belongs to the expected names of every
  // row.
  std::filesystem::create_symlink(dir / "drg.inx", dir / "link.inx");
  // The targets are spelled in several ways: absolute, relative to the working folder, and with
  // "./" in the middle, so comparing the option texts would not be enough. "x" and
  // r_drg_findings.csv do not exist yet, so the comparison must also work for files that are not
  // there. With --xlsx given before --csv the message still names the CSV file first.
  struct Row {
    std::vector<std::string> args;
    std::string reason;  // the start of the reason
  } rows[] = {
      {{"--csv=" + in, in}, "the CSV file and the result file are the same file: " + in},
      {{"--html=" + dir.path() + "./r_drg.txt", in},
       "the HTML report and the result file are the same file: " + in},
      {{"--csv=drg.inx", "r_drg.txt"},
       "the CSV file and the index file drg.inx are the same file: " + (dir / "drg.inx")},
      {{"--html=" + (dir / "dom.inx"), in},
       "the HTML report and the index file dom.inx are the same file: " + (dir / "dom.inx")},
      {{"--csv=" + (dir / "korval"), in}, "the CSV file and the program korval are the same file"},
      {{"--html=" + report, in}, "the HTML report and the program korvalreport are the same file"},
      {{"--csv=" + (dir / "x"), "--html=" + (dir / "x"), in},
       "the CSV file and the HTML report are the same file: " + (dir / "x")},
      {{"--html=" + (dir / "r_drg_findings.csv"), in},
       "the HTML report and the result's findings file are the same file: " +
           (dir / "r_drg_findings.csv")},
      {{"--xlsx=" + in, in}, "the workbook and the result file are the same file: " + in},
      {{"--xlsx=" + (dir / "x"), "--csv=" + (dir / "x"), in},
       "the CSV file and the workbook are the same file: " + (dir / "x")},
      {{"--xlsx=drg.inx", "r_drg.txt"},
       "the workbook and the index file drg.inx are the same file: " + (dir / "drg.inx")},
  };
  const std::vector<std::string> files = test::FilesIn(dir.path());
  for (const Row& row : rows) {
    std::vector<std::string> argv = {report};
    argv.insert(argv.end(), row.args.begin(), row.args.end());
    // The second argument is the working folder: "drg.inx" in a row has to resolve to the file in
    // the test folder, whose full path the message gives.
    test::ProcessResult r = test::RunProgram(argv, dir.path());
    EXPECT_EQ(r.exit_code, 1) << row.reason;
    // rfind with position 0 tests for a beginning. Only the start is compared, since the rows for
    // the programs stop before the path that the others include.
    EXPECT_EQ(r.err.rfind("korvalreport: " + row.reason, 0), 0u) << r.err;
    EXPECT_TRUE(r.err.ends_with("; nothing was written\n")) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(test::FilesIn(dir.path()), files) << row.reason;
  }
  EXPECT_EQ(test::ReadFile(dir / "drg.inx"), "keep drg.inx");
  EXPECT_EQ(test::ReadFile(dir / "korval"), "keep korval");
  // An output that is only a link to an index file replaces the link, as the engine's outputs do.
  test::ProcessResult r = test::RunProgram({report, "--csv=link.inx", in}, dir.path());
  // The check for the same file must not follow the link here: followed, link.inx would count as
  // drg.inx and the run would end with 1 like the rows above.
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "link.inx"));
  EXPECT_EQ(test::ReadFile(dir / "drg.inx"), "keep drg.inx");
}

// Before, --csv=NODE and --html=NODE with NODE a device renamed a file over the device (as root,
// --html=/dev/null replaced /dev/null). Now a device is written to, and stays.
TEST(Outputs, ADeviceIsWrittenToNeverReplaced) {
  test::TempDir dir;
  const std::string in = dir / "r_drg.txt";
  test::WriteFile(in, test::FullLine(CaseRow()));
  // Making device nodes needs root, so the test is skipped elsewhere. Two null devices take the
  // outputs that succeed, and the full device opens normally but fails each write with "No space
  // left on device".
  if (!test::MakeNullDevice(dir / "csv.dev") || !test::MakeNullDevice(dir / "html.dev") ||
      !test::MakeFullDevice(dir / "full.dev")) {
    GTEST_SKIP() << "no device nodes here (not root)";
  }
  test::ProcessResult r =
      test::RunReport({"--csv=" + (dir / "csv.dev"), "--html=" + (dir / "html.dev"), in});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("1"), std::string::npos);
  for (const char* device : {"csv.dev", "html.dev"}) {
    // A file renamed over the node would be a regular file, which this tells apart.
    EXPECT_TRUE(std::filesystem::is_character_file(dir / device)) << device;
  }
  // The error comes up in writing and not in opening, so the writer has to notice a failed write
  // or flush and still exit with 1, for both kinds of output.
  for (const char* option : {"--csv=", "--html="}) {
    r = test::RunReport({option + (dir / "full.dev"), in});
    EXPECT_EQ(r.exit_code, 1) << option;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_character_file(dir / "full.dev")) << option;
    EXPECT_EQ(r.out, "") << option;
  }
  // A device is written to directly, so no temporary file may remain beside it either.
  EXPECT_EQ(test::FilesIn(dir.path()),
            (std::vector<std::string>{"csv.dev", "full.dev", "html.dev", "r_drg.txt"}));
}

// Help that was asked for is a success: it goes to standard output with exit code 0, unlike the
// usage errors above, which go to standard error with 2.
TEST(CommandLine, HelpPrintsUsage) {
  test::ProcessResult r = test::RunReport({"--help"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out.rfind("Usage: korvalreport [--csv=FILE [--excel]] [--html=FILE] [--json]", 0), 0u)
      << r.out;
  EXPECT_NE(r.out.find("korvalreport --compare"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace korval
