// End-to-end: the findings file beside the result. The real engine with the bundled tables and
// tabgrouper; the expected result files in tests/data/findings/ were written by the engine as it
// was before the checks, so the result bytes are shown to stay as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/findings_reader.h"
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
