// End-to-end: the findings file beside the result. The real engine with the bundled tables and
// tabgrouper; the expected result files in tests/data/findings/ were written by the engine as it
// was before the checks, so the result bytes are shown to stay as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "csv/findings_reader.h"
#include "tests/support/test_support.h"

namespace korval {
namespace {

using test::Exists;
using test::Lines;
using test::ProcessResult;
using test::ReadFile;
using test::WriteFile;

std::string FindingsData(const std::string& name) {
  return ReadFile(test::TestDataDir() + "findings/" + name);
}

// A finding as the tests compare it.
struct Seen {
  std::string case_id;
  std::int64_t line;
  std::string field;
  std::string check;
  std::string severity;
  bool operator==(const Seen&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << s.case_id << "," << s.line << "," << s.field << "," << s.check << "," << s.severity;
}

std::vector<Seen> ReadSeen(const std::string& path) {
  std::vector<Seen> seen;
  FindingsReader reader(path);
  FindingRow row;
  while (reader.Next(row))
    seen.push_back({row.case_id, row.line, row.field, row.check, row.severity});
  return seen;
}

class Findings : public ::testing::Test {
 protected:
  void SetUp() override { korval_ = test::InstallBundledEngine(dir_); }
  ProcessResult Run(std::vector<std::string> args) const {
    args.insert(args.begin(), korval_);
    return test::RunProgram(args, dir_.path());
  }
  test::TempDir dir_;
  std::string korval_;
};

// Before, each of these cases was grouped without a word (exit 0, nothing on standard error).
// Now each gives its finding; the result file is byte for byte what it was.
TEST_F(Findings, BadAndImplausibleFieldsAreNamedResultUnchanged) {
  WriteFile(dir_ / "bad.spi", FindingsData("bad_fields.spi"));
  ProcessResult p = Run({"-infile=bad.spi", "-informat=DRG", "-cw=6.0", "-grouper=1.11"});
  ASSERT_EQ(p.exit_code, 0) << p.err;
  EXPECT_EQ(ReadFile(dir_ / "bad_drg.txt"), FindingsData("bad_fields_drg.txt"));
  // One case a line: the check, the field and the severity that each case was made for.
  const std::vector<Seen> want = {
      {"F02", 2, "Age", "NUMBER_UNREADABLE", "error"},
      {"F03", 3, "LeaveHours", "NUMBER_UNREADABLE", "error"},
      {"F04", 4, "BirthWeight", "NUMBER_UNREADABLE", "error"},
      {"F05", 5, "BirthDate", "DATE_UNREADABLE", "error"},
      {"F06", 6, "DischargeDate", "DATE_UNREADABLE", "error"},
      {"F07", 7, "DischargeDate", "TIME_UNREADABLE", "error"},
      {"F08", 8, "AdmissionDate", "VALUE_MISSING", "error"},
      {"F09", 9, "DischargeDate", "DISCHARGE_BEFORE_ADMISSION", "warning"},
      {"F10", 10, "BirthDate", "BIRTH_AFTER_ADMISSION", "warning"},
      {"F11", 11, "Age", "AGE_OUT_OF_RANGE", "warning"},
      {"F12", 12, "Age", "AGE_MISMATCH", "warning"},
      {"F13", 13, "Sex", "SEX_UNKNOWN", "warning"},
      {"F14", 14, "AdmissionType", "CHOICE_UNKNOWN", "warning"},
      {"F15", 15, "DischargeDecision", "CHOICE_UNKNOWN", "warning"},
      {"F16", 16, "LeaveHours", "NUMBER_NEGATIVE", "warning"},
      {"F17", 17, "LeaveHours", "LEAVE_LONGER_THAN_STAY", "warning"},
      {"F18", 18, "BirthWeight", "NEWBORN_WEIGHT_MISSING", "error"},
      {"F19", 19, "BirthWeight", "NEWBORN_WEIGHT_OUT_OF_RANGE", "warning"},
      {"F20", 20, "Diagnosis0", "PRINCIPAL_DIAGNOSIS_MISSING", "error"},
      {"F21", 21, "Diagnosis2", "DIAGNOSIS_FORM", "warning"},
      {"F22", 22, "Procedure1", "PROCEDURE_FORM", "warning"},
      {"F01", 23, "CaseId", "CASE_ID_TWICE", "warning"},
  };
  EXPECT_EQ(ReadSeen(dir_ / "bad_drg_findings.csv"), want);
  EXPECT_EQ(ReadFile(dir_ / "bad_drg_findings.csv"), FindingsData("bad_fields_drg_findings.csv"));
  EXPECT_EQ(Lines(p.err), (std::vector<std::string>{
                              "korval: 22 cases with findings (9 errors, 13 warnings): "
                              "bad_drg_findings.csv",
                              "korval: 23 cases read, 23 result lines written, 0 not groupable, "
                              "22 cases with findings: bad_drg.txt"}));

  // A later run of the same result name without findings removes the findings file.
  std::string first = Lines(FindingsData("bad_fields.spi"))[0] + "\r\n";
  WriteFile(dir_ / "bad.spi", first);
  p = Run({"-infile=bad.spi", "-informat=DRG", "-cw=6.0", "-grouper=1.11"});
  ASSERT_EQ(p.exit_code, 0) << p.err;
  EXPECT_FALSE(Exists(dir_ / "bad_drg_findings.csv"));
  EXPECT_EQ(p.err,
            "korval: 1 cases read, 1 result lines written, 0 not groupable, 0 cases with findings: "
            "bad_drg.txt\n");
}

// Before, a case text converted twice (CR CR LF) gave an empty, not groupable case after every
// case: 46 result lines for 23 cases.
TEST_F(Findings, CrCrLfEndsOneLine) {
  std::string text;
  for (const std::string& line : Lines(FindingsData("bad_fields.spi"))) text += line + "\r\r\n";
  WriteFile(dir_ / "bad.spi", text);
  ProcessResult p = Run({"-infile=bad.spi", "-informat=DRG", "-cw=6.0", "-grouper=1.11"});
  ASSERT_EQ(p.exit_code, 0) << p.err;
  EXPECT_EQ(ReadFile(dir_ / "bad_drg.txt"), FindingsData("bad_fields_drg.txt"));
  EXPECT_NE(p.err.find("korval: 23 cases read, 23 result lines written"), std::string::npos)
      << p.err;
}

// `line` with its field `number` (from 1) set to `value`.
std::string WithField(const std::string& line, int number, const std::string& value) {
  std::size_t start = 0;
  for (int i = 1; i < number; ++i) start = line.find('|', start) + 1;
  return std::string(line).replace(start, line.find('|', start) - start, value);
}

// Before, the findings file wrote case ids and values as they came: a case id
// "=HYPERLINK(...)" of an outside file became a live formula in the spreadsheet the window opens
// the file with. Now a text that would be one is written behind a "'", and the readers take it
// off: the report names every case's findings, the texts as the input had them.
TEST_F(Findings, TextsASpreadsheetWouldTakeForAFormulaAreGuarded) {
  const std::vector<std::string> sample = Lines(FindingsData("bad_fields.spi"));
  const std::string sex_unknown = sample[12];  // F13: Sex 9
  const std::string leave_unread = sample[2];  // F03: LeaveHours abc
  struct Row {
    std::string case_id;
    std::string leave;    // empty: the case of the unknown sex
    std::string written;  // how the finding's row begins in the file
  } rows[] = {
      {"=HYPERLINK(\"http://x.ch\",\"y\")", "",
       "\"'=HYPERLINK(\"\"http://x.ch\"\",\"\"y\"\")\",1,Sex,9,SEX_UNKNOWN,"},
      {"@SUM(1+1)", "", "'@SUM(1+1),2,Sex,9,SEX_UNKNOWN,"},
      {"+41 79", "", "'+41 79,3,Sex,9,SEX_UNKNOWN,"},
      {"-5", "", "-5,4,Sex,9,SEX_UNKNOWN,"},     // a number: as it is
      {"'=1", "", "''=1,5,Sex,9,SEX_UNKNOWN,"},  // its own "'" kept behind the guard
      {"C6", "=1+1", "C6,6,LeaveHours,'=1+1,NUMBER_UNREADABLE,"},
      {"C7", "-1.5", "C7,7,LeaveHours,-1.5,NUMBER_UNREADABLE,"},
  };
  std::string text;
  for (const Row& r : rows) {
    std::string line = r.leave.empty() ? sex_unknown : WithField(leave_unread, 23, r.leave);
    text += WithField(WithField(line, 2, r.case_id), 9, r.case_id) + "\r\n";
  }
  WriteFile(dir_ / "f.spi", text);
  ProcessResult p = Run({"-infile=f.spi", "-informat=DRG", "-cw=6.0", "-grouper=1.11"});
  ASSERT_EQ(p.exit_code, 0) << p.err;
  const std::string file = ReadFile(dir_ / "f_drg_findings.csv");
  std::vector<Seen> want;
  std::int64_t line = 0;
  for (const Row& r : rows) {
    EXPECT_NE(file.find("\r\n" + r.written), std::string::npos) << r.written << "\n" << file;
    want.push_back({r.case_id, ++line, r.leave.empty() ? "Sex" : "LeaveHours",
                    r.leave.empty() ? "SEX_UNKNOWN" : "NUMBER_UNREADABLE",
                    r.leave.empty() ? "warning" : "error"});
  }
  EXPECT_EQ(ReadSeen(dir_ / "f_drg_findings.csv"), want);
  // The report pairs each result line with its findings by the case id as the input had it.
  p = test::RunProgram({test::BinDir() + "korvalreport", "--csv=r.csv", "f_drg.txt"}, dir_.path());
  ASSERT_EQ(p.exit_code, 0) << p.err;
  const std::vector<std::string> csv = Lines(ReadFile(dir_ / "r.csv"));
  ASSERT_EQ(csv.size(), std::size(rows) + 1);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_TRUE(csv[i + 1].ends_with(rows[i].leave.empty() ? ",SEX_UNKNOWN" : ",NUMBER_UNREADABLE"))
        << csv[i + 1];
  }
  // A spreadsheet program opens the file with no formula in it (LibreOffice Calc, headless, as it
  // reads comma-separated UTF-8; skipped where it is not installed).
  if (!std::filesystem::exists("/usr/bin/soffice")) return;
  p = test::RunProgram({"/usr/bin/soffice", "-env:UserInstallation=file://" + (dir_ / "profile"),
                        "--headless", "--infilter=CSV:44,34,76,1,,2055", "--convert-to", "fods",
                        "--outdir", dir_.path(), dir_ / "f_drg_findings.csv"});
  ASSERT_EQ(p.exit_code, 0) << p.out << p.err;
  const std::string sheet = ReadFile(dir_ / "f_drg_findings.fods");
  EXPECT_NE(sheet.find("&apos;@SUM(1+1)"), std::string::npos);
  EXPECT_EQ(sheet.find("table:formula"), std::string::npos) << "a cell became a formula";
}

// A cost-weight version without rows runs as before (its weights 0, exit 0, the warning), and
// the findings name it once for the whole run.
TEST_F(Findings, CostWeightVersionWithoutRowsIsARunLevelFinding) {
  WriteFile(dir_ / "c.spi", ReadFile(test::SourceDir() + "data/samples/cases.spi"));
  ProcessResult p = Run({"-infile=c.spi", "-informat=DRG", "-cw=6.1", "-grouper=1.11"});
  ASSERT_EQ(p.exit_code, 0) << p.err;
  EXPECT_EQ(ReadFile(dir_ / "c_drg.txt"), FindingsData("cases_6.1_drg.txt"));
  FindingsReader reader(dir_ / "c_drg_findings.csv");
  FindingRow row;
  std::vector<FindingRow> rows;
  while (reader.Next(row)) rows.push_back(row);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].case_id, "");
  EXPECT_EQ(rows[0].line, 0);
  EXPECT_EQ(rows[0].field, "CostWeightVersion");
  EXPECT_EQ(rows[0].value, "6.1");
  EXPECT_EQ(rows[0].check, "COST_WEIGHT_VERSION_WITHOUT_ROWS");
  EXPECT_EQ(rows[0].severity, "error");
  EXPECT_NE(rows[0].note.find("drg.inx holds: 3.1, 3_1, 4.1, 5.1, 6.0"), std::string::npos);
  EXPECT_EQ(rows[1].check, "NEWBORN_WEIGHT_MISSING");  // SPI0003, admitted as a birth
  std::vector<std::string> err = Lines(p.err);
  ASSERT_EQ(err.size(), 3u) << p.err;
  EXPECT_EQ(err[0].rfind("korval: warning: cost-weight version \"6.1\" has no rows", 0), 0u);
  EXPECT_EQ(err[1], "korval: 1 cases with findings (2 errors, 0 warnings): c_drg_findings.csv");
  EXPECT_EQ(err[2],
            "korval: 5 cases read, 5 result lines written, 0 not groupable, 1 cases with "
            "findings: c_drg.txt");
}

// Before, a run without -cw was completed with the oldest catalogue, 3_1, without a word, and
// -auto on MEDSTAT or case-text input chose no versions per case although --help promised it.
// Both runs keep their results; a warning on standard error and a finding about the whole run
// name the version used, which the findings line counts and the report lists.
TEST_F(Findings, ACostWeightVersionTakenByDefaultIsNamed) {
  const std::string cw_default =
      "korval: warning: no -cw given: cost-weight version 3_1 (the oldest catalogue) was used";
  const std::string auto_none =
      "korval: warning: -auto chooses versions per case only for DRG2007, DRG2009 and MEDSTATFAC "
      "input, not for ";
  struct Row {
    const char* what;
    const char* sample;  // in data/samples/
    std::vector<std::string> args;
    const char* check;  // empty: no such finding
    const char* value;
    std::string warning;
    std::vector<std::string> same_result_as;  // the arguments of a run with the same result
  } rows[] = {
      {"MS without -cw", "medstat_short.dat", {"-informat=MS", "-grouper=1.11"},
       "COST_WEIGHT_VERSION_NOT_GIVEN", "3_1", cw_default,
       {"-informat=MS", "-grouper=1.11", "-cw=3_1"}},
      {"DRG with -cw=CH", "cases.spi", {"-informat=DRG", "-cw=CH", "-grouper=1.10"},
       "COST_WEIGHT_VERSION_NOT_GIVEN", "3_1",
       "korval: warning: -cw=CH names no version: cost-weight version 3_1 (the oldest catalogue) "
       "was used",
       {"-informat=DRG", "-cw=3_1", "-grouper=1.10"}},
      {"DRG2009 without -cw", "drg2009.txt", {"-informat=DRG2009", "-grouper=1.11"},
       "COST_WEIGHT_VERSION_NOT_GIVEN", "3_1", cw_default,
       {"-informat=DRG2009", "-grouper=1.11", "-cw=3_1"}},
      {"MEDSTATFAC without -cw", "medstatfac.txt", {"-informat=MEDSTATFAC", "-grouper=1.11"},
       "COST_WEIGHT_VERSION_NOT_GIVEN", "3_1", cw_default,
       {"-informat=MEDSTATFAC", "-grouper=1.11", "-cw=3_1"}},
      {"MS with -auto", "medstat_short.dat", {"-informat=MS", "-auto", "-grouper=1.11"},
       "AUTO_CHOOSES_NO_VERSIONS", "3_1",
       auto_none +
           "MS: cost-weight version 3_1 (no -cw given: the oldest catalogue) and grouper version "
           "1.11 without its code mappings were used for every case",
       {}},
      {"DRG with -auto and -cw=6.0", "cases.spi",
       {"-informat=DRG", "-auto", "-cw=6.0", "-grouper=1.8"}, "AUTO_CHOOSES_NO_VERSIONS", "6.0",
       auto_none + "DRG: cost-weight version 6.0 and grouper version 1.8 were used for every case",
       {}},
      {"MS with -cw=6.0", "medstat_short.dat", {"-informat=MS", "-cw=6.0", "-grouper=1.11"}, "",
       "", "", {}},
      {"DRG2009 with -auto: versions of the case's year", "drg2009.txt",
       {"-informat=DRG2009", "-auto"}, "", "", "", {}},
      {"MEDSTATFAC with -auto: versions of the line's year", "medstatfac.txt",
       {"-informat=MEDSTATFAC", "-auto"}, "", "", "", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string sample = ReadFile(test::SourceDir() + "data/samples/" + r.sample);
    WriteFile(dir_ / "in.dat", sample);
    std::vector<std::string> args = r.args;
    args.insert(args.begin(), "-infile=in.dat");
    ProcessResult p = Run(args);
    ASSERT_EQ(p.exit_code, 0) << p.err;
    std::vector<FindingRow> about_the_run;
    if (Exists(dir_ / "in_drg_findings.csv")) {
      FindingsReader reader(dir_ / "in_drg_findings.csv");
      FindingRow row;
      while (reader.Next(row))
        if (row.field == "CostWeightVersion") about_the_run.push_back(row);
    }
    if (*r.check == '\0') {
      EXPECT_TRUE(about_the_run.empty());
      EXPECT_EQ(p.err.find("-cw"), std::string::npos) << p.err;
      EXPECT_EQ(p.err.find("-auto"), std::string::npos) << p.err;
      continue;
    }
    ASSERT_EQ(about_the_run.size(), 1u) << p.err;
    const FindingRow& f = about_the_run[0];
    EXPECT_EQ(f.case_id, "");
    EXPECT_EQ(f.line, 0);
    EXPECT_EQ(f.value, r.value);
    EXPECT_EQ(f.check, r.check);
    EXPECT_EQ(f.severity, "warning");
    EXPECT_NE(f.note.find(std::string(r.check)[0] == 'A' ? "-auto" : "-cw"), std::string::npos)
        << f.note;
    const std::vector<std::string> err = Lines(p.err);
    ASSERT_GE(err.size(), 3u) << p.err;
    EXPECT_EQ(err[err.size() - 3], r.warning);
    EXPECT_NE(err[err.size() - 2].find("warnings): in_drg_findings.csv"), std::string::npos)
        << p.err;
    // The report lists the finding about the whole run.
    ProcessResult report = test::RunProgram(
        {test::BinDir() + "korvalreport" + test::kProgramSuffix, dir_ / "in_drg.txt"});
    EXPECT_NE(report.out.find(r.check), std::string::npos) << report.out << report.err;
    if (r.same_result_as.empty()) continue;
    const std::string result = ReadFile(dir_ / "in_drg.txt");
    WriteFile(dir_ / "same.dat", sample);
    args = r.same_result_as;
    args.insert(args.begin(), "-infile=same.dat");
    p = Run(args);
    ASSERT_EQ(p.exit_code, 0) << p.err;
    EXPECT_EQ(ReadFile(dir_ / "same_drg.txt"), result);
  }
}

// MEDSTAT: each finding names the record its value came from (MB, MN, MD), records before the
// first MB belong to no case.
TEST_F(Findings, MedstatFindingsNameTheirRecords) {
  const std::string mb = "MB|61234567|00001|01|";
  const std::string tail =
      "|1|2011|A|||2|20110315|0|8001|8100|201103150630|1|3|2|3|1|0|0|0|1|201103171230|1|1|1|";
  WriteFile(dir_ / "m.dat",
            "MN|61234567|X||||3000|\r\n"                              // 1: before any MB
                + mb + "M1" + tail + "Z380|||||||||||||||||||||\r\n"  // 2: newborn, no MN
                + mb + "M2" + tail +
                "Z380|||||||||||||||||||||\r\n"  // 3
                "MN|61234567|M2||||abc|\r\n"     // 4: weight unreadable
                + mb + "M1" + tail +
                "Z380|||||||||||||||||||||\r\n"  // 5: id twice
                "MN|61234567|M1||||3100|\r\n"    // 6
                "MD|61234567|M1||||\r\n");       // 7: no diagnosis
  ProcessResult p = Run({"-infile=m.dat", "-informat=MS", "-cw=6.0", "-grouper=1.11"});
  ASSERT_EQ(p.exit_code, 0) << p.err;
  const std::vector<Seen> want = {
      {"", 1, "RecordType", "RECORD_BEFORE_MB", "warning"},
      {"M1", 2, "BirthWeight", "NEWBORN_WEIGHT_MISSING", "error"},
      {"M2", 4, "BirthWeight", "NUMBER_UNREADABLE", "error"},
      {"M1", 5, "CaseId", "CASE_ID_TWICE", "warning"},
      {"M1", 7, "Diagnosis0", "PRINCIPAL_DIAGNOSIS_MISSING", "error"},
  };
  EXPECT_EQ(ReadSeen(dir_ / "m_drg_findings.csv"), want);
  EXPECT_NE(p.err.find("korval: 3 cases with findings (3 errors, 2 warnings)"), std::string::npos)
      << p.err;
}

// The MEDSTAT conversion reads blocks of whole cases and converts them on several threads: every
// thread count writes the same SPG input text, grouper input, result and findings, and says the
// same. The cases above a hundred times over: records before the first case, findings in every
// block, case identifiers that came blocks before; and a file of records without any case.
TEST_F(Findings, EveryThreadCountConvertsAndFindsAlike) {
  const std::string mb = "MB|61234567|00001|01|";
  const std::string tail =
      "|1|2011|A|||2|20110315|0|8001|8100|201103150630|1|3|2|3|1|0|0|0|1|201103171230|1|1|1|";
  std::string cases = "MN|61234567|X||||3000|\r\n";
  for (int i = 0; i < 100; ++i) {
    const std::string n = std::to_string(i);
    cases += mb + "M" + n + tail + "Z380|||||||||||||||||||||\r\n" + mb + "N" + n + tail +
             "Z380|||||||||||||||||||||\r\nMN|61234567|N||||abc|\r\n" + mb + "M" +
             std::to_string(i / 2) + tail +
             "Z380|||||||||||||||||||||\r\nMN|61234567|M||||3100|\r\nMD|61234567|M||||\r\n";
  }
  for (const auto& [name, text] : {std::pair<std::string, std::string>{"m", cases},
                                   {"none", "MN|61234567|X||||3000|\r\nMF|1|2|\r\n"}}) {
    SCOPED_TRACE(name);
    WriteFile(dir_ / (name + ".dat"), text);
    std::vector<std::string> seen;
    for (const char* threads : {"-threads=1", "-threads=2", "-threads=8"}) {
      ProcessResult p = Run({"-infile=" + name + ".dat", "-informat=MS", "-cw=6.0", "-grouper=1.11",
                             "-hide=0", threads});
      ASSERT_EQ(p.exit_code, 0) << p.err;
      std::string all = p.out + p.err;
      for (const std::string ending : {".txt", ".gri", ".gro", "_drg.txt", "_drg_findings.csv"}) {
        all += "\n" + ending + "\n" + ReadFile(dir_ / (name + ending));
      }
      seen.push_back(all);
    }
    EXPECT_EQ(seen[1], seen[0]) << "-threads=2";
    EXPECT_EQ(seen[2], seen[0]) << "-threads=8";
  }
  const std::vector<Seen> findings = ReadSeen(dir_ / "m_drg_findings.csv");
  // The record before the first case; per round a newborn without weight, an unreadable weight,
  // an identifier that came before (the third case's) and a missing principal diagnosis.
  ASSERT_EQ(findings.size(), 1u + 100 * 4);
  EXPECT_EQ(findings[0], (Seen{"", 1, "RecordType", "RECORD_BEFORE_MB", "warning"}));
  EXPECT_EQ(findings.back().check, "PRINCIPAL_DIAGNOSIS_MISSING");
}

// The single-case formats check their one case line, given in a file or with -indata.
TEST_F(Findings, SingleCaseLinesAreChecked) {
  std::string line = Lines(ReadFile(test::SourceDir() + "data/samples/drg2009.txt"))[0];
  line.replace(line.find("|B|2|"), 5, "|B|7|");  // sex 7
  ProcessResult p =
      Run({"-indata=" + line, "-informat=DRG2009", "-cw=6.0", "-grouper=1.11", "-outfile=one.txt"});
  ASSERT_EQ(p.exit_code, 0) << p.err;
  EXPECT_EQ(ReadSeen(dir_ / "one_findings.csv"),
            (std::vector<Seen>{{"D2009-1", 1, "Sex", "SEX_UNKNOWN", "warning"}}));

  WriteFile(dir_ / "fac.txt", "121|x|\r\n");
  p = Run({"-infile=fac.txt", "-informat=MEDSTATFAC", "-cw=6.0", "-grouper=1.11"});
  ASSERT_EQ(p.exit_code, 0) << p.err;
  EXPECT_EQ(ReadSeen(dir_ / "fac_drg_findings.csv"),
            (std::vector<Seen>{{"", 1, "StayDays", "NUMBER_UNREADABLE", "error"}}));
}

}  // namespace
}  // namespace korval
