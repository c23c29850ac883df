// Files that are not result files, and wrong command lines: one clear line on standard error that
// names the file, line and field, exit code 1 (2 for the command line), and no output file left
// behind - an existing one keeps what it held.
#include <gtest/gtest.h>

#include "tests/report/report_fixture.h"

namespace korval {
namespace {

using test::CaseRow;

std::string WithField(std::string line, int field, const std::string& value) {
  std::size_t start = 0;
  for (int i = 1; i < field; ++i) start = line.find('|', start) + 1;
  std::size_t end = line.find('|', start);
  return line.replace(start, end - start, value);
}

TEST(NotAResultFile, OneLineNamingFileLineAndFieldNothingWritten) {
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
  };
  for (const Row& row : rows) {
    test::TempDir dir;
    const std::string in = dir / "r_drg.txt";
    test::WriteFile(in, row.text);
    test::WriteFile(dir / "old.html", "the report of yesterday");
    test::ProcessResult r =
        test::RunReport({"--csv=" + (dir / "r.csv"), "--html=" + (dir / "old.html"), "--json", in});
    EXPECT_EQ(r.exit_code, 1) << row.what;
    EXPECT_EQ(r.out, "") << row.what;
    EXPECT_EQ(r.err, "korvalreport: " + in + row.message + "; no report written\n") << row.what;
    EXPECT_EQ(test::FilesIn(dir.path()), (std::vector<std::string>{"old.html", "r_drg.txt"}))
        << row.what;
    EXPECT_EQ(test::ReadFile(dir / "old.html"), "the report of yesterday") << row.what;
  }
}

TEST(NotAResultFile, MissingFileAndUnwritableOutput) {
  test::TempDir dir;
  test::ProcessResult r = test::RunReport({dir / "none.txt"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "korvalreport: " + (dir / "none.txt") +
                       ": Can not open the result file; no report written\n");

  test::WriteFile(dir / "r_drg.txt", test::FullLine(CaseRow()));
  r = test::RunReport({"--html=" + (dir / "no/such/folder/r.html"), dir / "r_drg.txt"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "korvalreport: Can not create the file (No such file or directory): " +
                       (dir / "no/such/folder/r.html") + "; no report written\n");
  EXPECT_EQ(r.out, "");
}

TEST(CommandLine, WrongUsageExitsTwo) {
  test::TempDir dir;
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
      {{"--csv=" + in, in}, "the output file " + in + " is the result file itself"},
      {{"--csv=" + (dir / "x"), "--html=" + (dir / "x"), in},
       "--csv and --html name the same file " + (dir / "x")},
  };
  for (const Row& row : rows) {
    test::ProcessResult r = test::RunReport(row.args);
    EXPECT_EQ(r.exit_code, 2) << row.message;
    EXPECT_EQ(r.err, "korvalreport: " + row.message + " (korvalreport --help shows the usage)\n");
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(test::FilesIn(dir.path()), (std::vector<std::string>{"r_drg.txt"}));
}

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
