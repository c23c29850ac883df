// The CSV read back by a real CSV reader (Python's csv module): header, quoting, UTF-8 umlauts,
// the split groups and the status columns; and the quoting rules themselves.
#include <gtest/gtest.h>

#include <filesystem>

#include "report/csv_output.h"
#include "tests/report/report_fixture.h"

namespace korval {
namespace {

using test::CaseRow;

TEST(CsvField, QuotesOnlyWhatRfc4180Needs) {
  struct Row {
    std::string cp1252;
    std::string csv;
  } rows[] = {
      {"", ""},
      {"I219", "I219"},
      {"a,b", "\"a,b\""},
      {"Fall \"7\"", "\"Fall \"\"7\"\"\""},
      {"x\ry", "\"x\ry\""},
      {"R\xFC"
       "cken",
       "R\xC3\xBC"
       "cken"},  // converted, not quoted
      {"\x80, \xE9", "\"\xE2\x82\xAC, \xC3\xA9\""},
      {"  ", "  "},  // blanks stay as they are
  };
  for (const Row& row : rows) {
    std::string out;
    AppendCsvField(row.cp1252, out);
    EXPECT_EQ(out, row.csv) << row.cp1252;
  }
}

TEST(CsvField, RunsOfFieldsBecomeCommaSeparated) {
  struct Row {
    std::string run;
    char separator;
    std::string csv;
  } rows[] = {
      {"a|b||c", '|', "a,b,,c"},
      {"M^05^Gr\xF6sse^123", '^', "M,05,Gr\xC3\xB6sse,123"},
      {"a|b,c|d", '|', "a,\"b,c\",d"},
      {"0123456789|abcdefghij|", '|', "0123456789,abcdefghij,"},
  };
  for (const Row& row : rows) {
    std::string out;
    AppendCsvRun(row.run, row.separator, out);
    EXPECT_EQ(out, row.csv) << row.run;
  }
}

// Prints what Python's csv module reads: the header size, every row's size, and chosen cells.
constexpr char kReadBack[] = R"PY(
import csv, sys
with open(sys.argv[1], encoding="utf-8", newline="") as f:
    rows = list(csv.reader(f))
header, body = rows[0], rows[1:]
print("columns=%d" % len(header))
print("unique=%d" % len(set(header)))
print("rows=%d" % len(body))
print("widths=%s" % ",".join(str(len(r)) for r in body))
for i, r in enumerate(body):
    d = dict(zip(header, r))
    for key in ["CaseId", "Diagnosis0", "FinalDrg", "EffectiveCostWeight", "A_DrgText",
                "A_LongStayDayFactor", "B_DrgAttribute2", "B_MdcText", "C_MaxDiagLevel",
                "D_SpgTrace", "D_ProcUsed", "StayDaysText2", "Status", "OutlierClass", "SpgLabel",
                "CaseMixWeight", "Findings"]:
        print("%d.%s=%s" % (i, key, d[key]))
)PY";

TEST(CsvReadBack, PythonCsvModuleReadsEveryColumn) {
  test::TempDir dir;
  CaseRow plain;
  plain.group_text =
      "R\xFC"
      "ckenprobleme";                               // ü
  plain.mdc_text = "Krankheiten und St\xF6rungen";  // ö
  CaseRow quoted = plain;
  quoted.case_id = "Fall \"7\", Bern";
  quoted.grouper_drg = "804";
  quoted.final_drg = "905";
  quoted.effective = "";
  quoted.flag.assign(1, '3');  // (a plain assignment trips a false GCC 12 -Wrestrict here)
  quoted.group_text = "Kosten \x80 und M\xE4rz";  // € and ä
  quoted.trace = "3M:804^spg:905^Severit\xE9:2^FINAL-END:905^Exit";
  CaseRow not_groupable = plain;
  not_groupable.final_drg = not_groupable.grouper_drg = "470";
  not_groupable.language = 'E';  // groups A and B empty
  test::WriteFile(dir / "r_drg.txt", test::FullFile({plain, quoted, not_groupable}));
  // The findings beside it: two for the second case; the third shares the first one's identifier.
  test::WriteFile(dir / "r_drg_findings.csv",
                  "case_id,line,field,value,check,severity,note\r\n"
                  ",,CostWeightVersion,6.1,COST_WEIGHT_VERSION_WITHOUT_ROWS,error,x\r\n"
                  "\"Fall \"\"7\"\", Bern\",2,Sex,9,SEX_UNKNOWN,warning,x\r\n"
                  "\"Fall \"\"7\"\", Bern\",2,Age,80,AGE_MISMATCH,warning,x\r\n"
                  "\"Fall \"\"7\"\", Bern\",2,Diagnosis2,I2,DIAGNOSIS_FORM,warning,x\r\n"
                  "C1,3,CaseId,C1,CASE_ID_TWICE,warning,x\r\n");

  test::ProcessResult r = test::RunReport({"--csv=" + (dir / "r.csv"), dir / "r_drg.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  test::WriteFile(dir / "read.py", kReadBack);
  test::ProcessResult py =
      test::RunProgram({"/usr/bin/env", "python3", dir / "read.py", dir / "r.csv"});
  ASSERT_EQ(py.exit_code, 0) << "python3 is needed (scripts/setup.sh installs it): " << py.err;

  // 196 case fields, 16 result fields, 12 + 8 + 1 + 8 + 3 group columns, 4 status columns and
  // the findings.
  const std::string expected =
      "columns=249\nunique=249\nrows=3\nwidths=249,249,249\n"
      "0.CaseId=C1\n0.Diagnosis0=I219\n0.FinalDrg=123\n0.EffectiveCostWeight=1.250\n"
      "0.A_DrgText=R\xC3\xBC"
      "ckenprobleme\n0.A_LongStayDayFactor=0.80\n0.B_DrgAttribute2=05\n"
      "0.B_MdcText=Krankheiten und St\xC3\xB6rungen\n0.C_MaxDiagLevel=2\n"
      "0.D_SpgTrace=3M:123^Severit\xC3\xA9:1^FINAL-END:123^Exit\n0.D_ProcUsed=0\n"
      "0.StayDaysText2=5\n0.Status=grouped\n0.OutlierClass=inlier\n0.SpgLabel=\n"
      "0.CaseMixWeight=1.250\n0.Findings=\n"
      "1.CaseId=Fall \"7\", Bern\n1.Diagnosis0=I219\n1.FinalDrg=905\n1.EffectiveCostWeight=\n"
      "1.A_DrgText=Kosten \xE2\x82\xAC und M\xC3\xA4rz\n1.A_LongStayDayFactor=0.80\n"
      "1.B_DrgAttribute2=05\n1.B_MdcText=Krankheiten und St\xC3\xB6rungen\n1.C_MaxDiagLevel=2\n"
      "1.D_SpgTrace=3M:804^spg:905^Severit\xC3\xA9:2^FINAL-END:905^Exit\n1.D_ProcUsed=0\n"
      "1.StayDaysText2=5\n1.Status=reassigned by SPG\n1.OutlierClass=high outlier\n"
      "1.SpgLabel=spg\n1.CaseMixWeight=1.250\n1.Findings=SEX_UNKNOWN AGE_MISMATCH DIAGNOSIS_FORM\n"
      "2.CaseId=C1\n2.Diagnosis0=I219\n2.FinalDrg=470\n2.EffectiveCostWeight=1.250\n"
      "2.A_DrgText=\n2.A_LongStayDayFactor=\n2.B_DrgAttribute2=\n2.B_MdcText=\n"
      "2.C_MaxDiagLevel=2\n2.D_SpgTrace=3M:470^Severit\xC3\xA9:1^FINAL-END:470^Exit\n"
      "2.D_ProcUsed=0\n2.StayDaysText2=5\n2.Status=not groupable\n2.OutlierClass=inlier\n"
      "2.SpgLabel=\n2.CaseMixWeight=1.250\n2.Findings=CASE_ID_TWICE\n";
  EXPECT_EQ(py.out, expected);
}

TEST(CsvReadBack, ShortLayoutsHaveOneRowPerRecord) {
  test::TempDir dir;
  // DRGPRF: a case line of 22 fields, then two variants of 4.
  test::WriteFile(dir / "r.txt",
                  "R1|6.0|1.11||05|123|Herzinfarkt ohne Komplikation|13|290|H|6.5|2|12|20|1.250|"
                  "1.715|123|0213|3|10|1|1|\r\n470|H|2.138|470|\r\n901|I|2.138|901|\r\n");
  test::ProcessResult r = test::RunReport({"--csv=" + (dir / "r.csv"), dir / "r.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(test::ReadFile(dir / "r.csv"),
            "Record,CaseId,CostWeightVersion,GrouperVersion,ExtraVersion,DrgAttribute3,FinalDrg,"
            "DrgText2,StayDaysText,StayHoursText,OutlierLetter,MeanStay,LowTrimPoint,"
            "HighTrimPoint,SecondHighTrimPoint,CostWeight,EffectiveCostWeight,GrouperDrg,"
            "DiagLevels,MaxDiagLevel,ProcLevels,MaxProcLevel,ProcLevelCount,Status,OutlierClass,"
            "CaseMixWeight,Findings\r\n"
            "case,R1,6.0,1.11,,05,123,Herzinfarkt ohne Komplikation,13,290,H,6.5,2,12,20,1.250,"
            "1.715,123,0213,3,10,1,1,grouped,high outlier,1.715,\r\n"
            "variant,R1,,,,,470,,,,H,,,,,,2.138,470,,,,,,not groupable,high outlier,2.138,\r\n"
            "variant,R1,,,,,901,,,,I,,,,,,2.138,901,,,,,,grouped,inlier,2.138,\r\n");
}

}  // namespace
}  // namespace korval

namespace korval {
namespace {

TEST(SpreadsheetCsv, GuardsWhatWouldReadAsAFormula) {
  struct Row {
    std::string cp1252;
    std::string csv;
  } rows[] = {
      {"=HYPERLINK(\"http://x\";\"y\")", "\"'=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\""},
      {"+41 31 000", "'+41 31 000"},
      {"-", "'-"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tI219", "'\tI219"},
      {"\rx", "\"'\rx\""},
      {"-1.5", "-1.5"},  // numbers stay numbers
      {"+3", "+3"},
      {"1.250", "1.250"},
      {"0051", "0051"},
      {"a;b", "\"a;b\""},
      {"a,b", "a,b"},  // a comma needs no quotes between semicolons
      {"M\xE4rz", "M\xC3\xA4rz"},
  };
  for (const Row& row : rows) {
    std::string out;
    AppendCsvField(row.cp1252, out, kSpreadsheetCsv);
    EXPECT_EQ(out, row.csv) << row.cp1252;
    std::string plain;
    AppendCsvField(row.cp1252, plain, kPlainCsv);
    std::string expected;
    AppendCsvField(row.cp1252, expected);
    EXPECT_EQ(plain, expected) << "the plain CSV keeps every value: " << row.cp1252;
  }
}

// The spreadsheet CSV opened as a Swiss-German spreadsheet program opens it: LibreOffice Calc,
// headless, reading ";"-separated UTF-8 in the de-CH locale, saved as flat ODF whose cells say
// whether they are numbers, texts or formulas. Skipped where LibreOffice is not installed
// (scripts/install-packages.sh libreoffice-calc-nogui); the table test above covers the writer.
TEST(SpreadsheetCsv, LibreOfficeOpensItAsColumnsWithoutFormulas) {
  if (!std::filesystem::exists("/usr/bin/soffice")) GTEST_SKIP() << "no LibreOffice here";
  test::TempDir dir;
  CaseRow evil;
  evil.case_id = "=HYPERLINK(\"http://example.invalid\";\"klick\")";
  evil.group_text = "M\xE4rz; \"Gr\xF6sse\"";
  CaseRow plain;
  plain.case_id = "-7";
  test::WriteFile(dir / "r_drg.txt", test::FullFile({evil, plain}));
  test::ProcessResult r =
      test::RunReport({"--csv=" + (dir / "r.csv"), "--excel", dir / "r_drg.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string csv = test::ReadFile(dir / "r.csv");
  ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(csv.find("\n", 0), csv.find("\r\n", 0) + 1);

  test::ProcessResult lo = test::RunProgram(
      {"/usr/bin/soffice", "-env:UserInstallation=file://" + (dir / "profile"), "--headless",
       "--infilter=CSV:59,34,76,1,,2055", "--convert-to", "fods", "--outdir", dir.path(),
       dir / "r.csv"});
  ASSERT_EQ(lo.exit_code, 0) << lo.out << lo.err;
  const std::string ods = test::ReadFile(dir / "r.fods");
  EXPECT_EQ(ods.find("table:formula"), std::string::npos) << "a cell became a formula";
  EXPECT_NE(ods.find("&apos;=HYPERLINK(&quot;http://example.invalid&quot;;&quot;klick&quot;)"),
            std::string::npos);
  EXPECT_NE(ods.find("M\xC3\xA4rz; &quot;Gr\xC3\xB6sse&quot;"), std::string::npos);
  // Numbers with "." as decimal point are numbers; "-7" is a number, not a guarded text.
  EXPECT_NE(ods.find("office:value-type=\"float\" office:value=\"1.25\""), std::string::npos);
  EXPECT_NE(ods.find("office:value=\"-7\""), std::string::npos);
  // 248 columns: the last header is the weight column.
  EXPECT_NE(ods.find("<text:p>CaseMixWeight</text:p>"), std::string::npos);
}

}  // namespace
}  // namespace korval
