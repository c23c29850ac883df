// The findings file beside a result file: read, counted in the summary, the JSON and the HTML,
// named per case in the CSV; a findings file that is not one stops the report like a bad result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csv/findings_format.h"
#include "csv/findings_reader.h"
#include "report/korval_report.h"
#include "tests/report/report_fixture.h"

namespace korval {
namespace {

// Checks the findings reader, the formula guard and the report program against input bytes and
// expected results written out by hand. The reader test and the report test share one five-row
// sample, so a row added there changes the counts both expect. The refusal cases put a broken row
// behind the same header. Reader and guard are called directly, with refusals arriving as
// ReportError, while the last test runs the program and judges its exit code, streams and files.
constexpr const char* kHeader = "case_id,line,field,value,check,severity,note\r\n";

// The first row has neither case id nor line, so it belongs to no case. The others bring in a
// comma, a doubled quote and a CRLF inside quotes, which a plain split at commas or line ends
// would get wrong.
std::string Findings() {
  return std::string(kHeader) +
         ",,CostWeightVersion,6.1,COST_WEIGHT_VERSION_WITHOUT_ROWS,error,\"no rows, none\"\r\n"
         "C1,1,Sex,9,SEX_UNKNOWN,warning,used as given\r\n"
         "C1,1,Age,\"70\",AGE_MISMATCH,warning,used as given\r\n"
         "C2,2,Age,abc,NUMBER_UNREADABLE,error,read as 0\r\n"
         "C3,3,BirthDate,\"J\xC3\xBCrg \"\"x\"\"\",DATE_UNREADABLE,error,\"two\r\nlines\"\r\n";
}

TEST(FindingsReader, ReadsEveryRowAsWritten) {
  test::TempDir dir;
  test::WriteFile(dir / "f.csv", Findings());
  FindingsOverview s = ReadFindings(dir / "f.csv");
  // C1 has two rows but counts once, and the row without a case id counts for none: C1, C2 and C3
  // make 3.
  EXPECT_EQ(s.cases, 3);
  EXPECT_EQ(s.errors, 3);
  EXPECT_EQ(s.warnings, 2);
  // Stops the test here if rows are absent, since the lines below index into the list.
  ASSERT_EQ(s.listed.size(), 5u);
  // An empty line field reads as 0. That stays unambiguous because a written 0 is refused.
  EXPECT_EQ(s.listed[0].line, 0);
  EXPECT_EQ(s.listed[0].note, "no rows, none");
  EXPECT_EQ(s.listed[4].value, "J\xC3\xBCrg \"x\"");
  EXPECT_EQ(s.listed[4].note, "two\r\nlines");
  // Errors first, then by number.
  ASSERT_EQ(s.by_check.size(), 5u);
  EXPECT_EQ(s.by_check[0].severity, "error");
  // Each of the five checks occurs once; the three errors take places 0 to 2, so place 3 holds the
  // first warning.
  EXPECT_EQ(s.by_check[3].severity, "warning");
}

// The guard against spreadsheet formulas reads back to every text exactly, a text's own leading
// "'" included; a formula without it (a findings file of an earlier engine) stays as it is.
TEST(FindingsFormat, FormulaGuardReadsBackToTheText) {
  struct Row {
    std::string text;
    std::string written;
  } rows[] = {
      {"C1", "C1"},          {"", ""},         {"=1+1", "'=1+1"}, {"@SUM(A1)", "'@SUM(A1)"},
      {"+41 79", "'+41 79"}, {"+3", "+3"},     {"-1.5", "-1.5"},  {"-", "'-"},
      {"-1.5.2", "'-1.5.2"}, {"\tx", "'\tx"},  {"\rx", "'\rx"},   {"'", "'"},
      {"''", "''"},          {"'abc", "'abc"}, {"'-1", "'-1"},    {"'=1", "''=1"},
      {"''@x", "'''@x"},     {"x=1", "x=1"},
  };
  // A leading sign alone does not call for the guard: "+3" and "-1.5" are numbers and stay,
  // "-1.5.2" is none and gets a "'". A text such as "'=1" gets a second "'", because reading back
  // takes one away.
  for (const Row& r : rows) {
    EXPECT_EQ(GuardFormula(r.text), r.written) << "'" << r.text << "'";
    // UnguardFormula changes its argument in place, so it works on a copy.
    std::string back = r.written;
    UnguardFormula(back);
    EXPECT_EQ(back, r.text) << "'" << r.written << "'";
  }
  std::string old_file = "=1+1";
  UnguardFormula(old_file);
  EXPECT_EQ(old_file, "=1+1");
}

TEST(FindingsReader, RefusesWhatIsNoFindingsFile) {
  struct Row {
    std::string bytes;
    std::string message;  // after "<file>, "
  } rows[] = {
      {"", "line 1: the header is not"},
      {"case_id,line,field,value,check,severity\r\n", "line 1: the header is not"},
      {std::string(kHeader) + "C1,1,Sex,9,SEX_UNKNOWN,warning\r\n",
       "line 2: 6 fields where a finding holds 7"},
      {std::string(kHeader) + "C1,x,Sex,9,SEX_UNKNOWN,warning,n\r\n",
       "line 2, field 2 (line): 'x' is no line number"},
      {std::string(kHeader) + "C1,0,Sex,9,SEX_UNKNOWN,warning,n\r\n",
       "line 2, field 2 (line): '0' is no line number"},
      {std::string(kHeader) + "C1,1,Sex,9,SEX_UNKNOWN,fatal,n\r\n",
       "line 2, field 6 (severity): 'fatal' is neither error nor warning"},
      {std::string(kHeader) + "C1,1,Sex,9,sex unknown,warning,n\r\n",
       "line 2, field 5 (check): 'sex unknown' is no check id"},
      {std::string(kHeader) + "C1,1,Sex,\"9,SEX_UNKNOWN,warning,n\r\n",
       "line 2, field 4: a quote is left open at the end of the file"},
      {std::string(kHeader) + "C1,1,Sex,9\"x,SEX_UNKNOWN,warning,n\r\n",
       "line 2, field 4: a quote inside an unquoted field"},
      {std::string(kHeader) + "C\xFC,1,Sex,9,SEX_UNKNOWN,warning,n\r\n",
       "line 2, field 1 (case_id): not UTF-8"},
      {std::string(kHeader) + "C1,1,Sex,9,SEX_UNKNOWN,warning,n\rC2\r\n",
       "line 2: a CR without LF ends a row"},
  };
  test::TempDir dir;
  for (const Row& r : rows) {
    test::WriteFile(dir / "f.csv", r.bytes);
    try {
      ReadFindings(dir / "f.csv");
      // Reached only when nothing was thrown; it records the failure and lets the remaining rows
      // run.
      ADD_FAILURE() << "accepted: " << r.bytes;
    } catch (const ReportError& e) {
      // rfind from position 0 can match only at the start, so this compares the beginning of the
      // message and leaves its ending free.
      EXPECT_EQ(std::string(e.what()).rfind(dir / "f.csv, " + r.message, 0), 0u)
          << e.what() << "\nfor: " << r.bytes;
    }
  }
}

TEST(FindingsReport, CountedInTextJsonAndHtml) {
  test::TempDir dir;
  test::CaseRow c1, c2, c3;
  c2.case_id = "C2";
  c3.case_id = "C3";
  test::WriteFile(dir / "r_drg.txt", test::FullFile({c1, c2, c3}));

  // Without a findings file the report says nothing of findings; the JSON has null.
  test::ProcessResult p = test::RunReport({"--json", dir / "r_drg.txt"});
  ASSERT_EQ(p.exit_code, 0) << p.err;
  EXPECT_NE(p.out.find("\"findings\": null"), std::string::npos);

  // The findings file is not passed as an argument: the program finds it by its name beside
  // r_drg.txt.
  test::WriteFile(dir / "r_drg_findings.csv", Findings());
  p = test::RunReport({"--json", "--html=" + (dir / "r.html"), dir / "r_drg.txt"});
  ASSERT_EQ(p.exit_code, 0) << p.err;
  for (const char* member : {"\"findings\": {", "\"cases\": 3", "\"errors\": 3", "\"warnings\": 2",
                             "\"check\": \"NUMBER_UNREADABLE\"", "\"listed_limit\": 100",
                             "\"line\": null", "\"value\": \"J\xC3\xBCrg \\\"x\\\"\""}) {
    EXPECT_NE(p.out.find(member), std::string::npos) << member << "\n" << p.out;
  }
  const std::string html = test::ReadFile(dir / "r.html");
  EXPECT_NE(html.find("<h2>Auffälligkeiten der Eingabe</h2>"), std::string::npos);
  EXPECT_NE(html.find("<td>AGE_MISMATCH</td><td>Warnung</td><td class=\"n\">1</td>"),
            std::string::npos);
  EXPECT_NE(html.find("J\xC3\xBCrg &quot;x&quot;"), std::string::npos);

  p = test::RunReport({"--language=F", dir / "r_drg.txt"});
  ASSERT_EQ(p.exit_code, 0) << p.err;
  EXPECT_NE(p.out.find("Constats sur les données d'entrée"), std::string::npos) << p.out;
  EXPECT_NE(p.out.find("3 cas avec constats, 3 erreurs, 2 avertissements"), std::string::npos)
      << p.out;

  // A findings file that is not one stops the report, naming it; nothing is written.
  test::WriteFile(dir / "r_drg_findings.csv", std::string(kHeader) + "C1,1,Sex\r\n");
  // The CSV is requested so that its absence afterwards shows the run stopped before writing
  // output.
  p = test::RunReport({"--csv=" + (dir / "r.csv"), dir / "r_drg.txt"});
  EXPECT_EQ(p.exit_code, 1);
  EXPECT_EQ(p.err, "korvalreport: " + (dir / "r_drg_findings.csv") +
                       ", line 2: 3 fields where a finding holds 7; not a findings file; no "
                       "report written\n");
  EXPECT_FALSE(test::Exists(dir / "r.csv"));
}

}  // namespace
}  // namespace korval
