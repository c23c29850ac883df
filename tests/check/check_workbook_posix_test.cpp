// korvalcheck's workbook read back as a spreadsheet program reads it (Debian's python3-openpyxl,
// through the workbook checker of korvalreport's tests): its sheets, the findings in the columns
// of the findings file with the line as a number, the rules not run; the same bytes for the same
// check when the time it was made is pinned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tests/check/check_test_support.h"

namespace korval {
namespace {

using test::ProcessResult;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(CheckWorkbook, HoldsTheFindingsAsTheFindingsFileDoes) {
  TempDir dir;
  std::string sample = ReadFile(test::TestDataDir() + "spiges/sample.xml");
  const std::string zusatz = "diagnose_zusatz=\"L0311\"";
  // The new code has the same length and makes KV_RULE9001 fire once. Were the attribute missing
  // from the sample, replace would throw on npos and the test would fail.
  sample.replace(sample.find(zusatz), zusatz.size(), "diagnose_zusatz=\"L0312\"");
  WriteFile(dir / "changed.xml", sample);
  // Adds a fourth rule to the three of the file. It reads a table that the check does not have, so
  // it fills the sheet of rules not run.
  WriteFile(dir / "rules.csv",
            ReadFile(test::TestDataDir() + "check/kv_rules.csv") +
                "KV_RULE9901;9901;;ADMINISTRATIVES;adm;error;;EXISTS (SELECT 1 FROM "
                "[CO_UNITS_STAGING u]);;;;;;;;;;\r\n");
  // Set in the test's own process so that both runs inherit the same pinned time; removed after
  // them so that later tests do not see it.
  setenv("SOURCE_DATE_EPOCH", "1300000000", 1);
  std::vector<std::string> command = {test::BinDir() + "korvalcheck", "--rules=rules.csv",
                                      "--xlsx=check.xlsx", "changed.xml"};
  const ProcessResult r = test::RunProgram(command, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Only the output's name changes between the runs, so a difference in the bytes comes from the
  // writing itself.
  command[2] = "--xlsx=again.xlsx";
  ASSERT_EQ(test::RunProgram(command, dir.path()).exit_code, 0);
  unsetenv("SOURCE_DATE_EPOCH");
  EXPECT_EQ(ReadFile(dir / "check.xlsx"), ReadFile(dir / "again.xlsx"));

  const ProcessResult dump =
      test::RunProgram({"/usr/bin/python3", test::SourceDir() + "tests/report/workbook_check.py",
                        "dump", dir / "check.xlsx"});
  ASSERT_EQ(dump.exit_code, 0) << "python3-openpyxl reads the workbook (scripts/setup.sh "
                                  "installs it): "
                               << dump.err;
  const std::vector<std::string> lines = test::Lines(dump.out);
  // Compares whole lines of the dump, so a cell must match in place, type, number format and value
  // together.
  auto has = [&lines](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  // The filter ranges also pin the row counts: A1:G3 is the header and two rows of seven columns,
  // one for the case that fired and one for the rule not run. The type n beside 32 shows that the
  // line number is stored as a number, not as text.
  for (const char* line : {
           "Summary\tfreeze=None\tfilter=None",
           "Findings by rule\tfreeze=B2\tfilter=A1:D2",
           "Findings\tfreeze=B2\tfilter=A1:G3",
           "Rules not run\tfreeze=B2\tfilter=A1:D2",
           "Summary!A5\ts\tGeneral\t'rules'",
           "Summary!B5\tn\t#,##0\t4",
           "Summary!B7\tn\t#,##0\t1",
           "Findings by rule!A2\ts\tGeneral\t'KV_RULE9001'",
           "Findings!A2\ts\tGeneral\t'K-1003'",
           "Findings!B2\tn\t0\t32",
           "Findings!C2\ts\tGeneral\t'DIAGNOSE: diagnose_id, diagnose_kode, diagnose_zusatz'",
           "Findings!D2\ts\tGeneral\t'5, B956, L0312'",
           "Findings!E2\ts\tGeneral\t'KV_RULE9001'",
           "Findings!F2\ts\tGeneral\t'warning'",
           "Findings!C3\ts\tGeneral\t'ADMINISTRATIVES'",
           "Findings!D3\ts\tGeneral\t'KV_RULE9901'",
           "Findings!E3\ts\tGeneral\t'RULE_NOT_RUN'",
           "Rules not run!A2\ts\tGeneral\t'KV_RULE9901'",
       }) {
    EXPECT_TRUE(has(line)) << line << "\n" << dump.out;
  }
}

}  // namespace
}  // namespace korval
