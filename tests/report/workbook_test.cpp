// The workbook as a user's spreadsheet program reads it: its cells read back by a reader of its
// own (Debian's python3-openpyxl, tests/report/workbook_check.py) against the result files, for a
// fixture of awkward values, the long sample and a comparison; LibreOffice's reading of the codes;
// and the rules of the workbook writer (common/workbook.h) itself.
#include "common/workbook.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <stdexcept>

#include "tests/report/report_fixture.h"

namespace korval {
namespace {

using test::CaseRow;

constexpr char kPython[] = "/usr/bin/python3";
constexpr char kSoffice[] = "/usr/bin/soffice";

std::string Checker() { return test::SourceDir() + "tests/report/workbook_check.py"; }

// Runs the checker; "" when python3-openpyxl is not there (the test then says so and fails: the
// scripts install it).
test::ProcessResult Check(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {kPython, Checker()};
  argv.insert(argv.end(), args.begin(), args.end());
  return test::RunProgram(argv);
}

// `line` with fields `fields` (number -> value) set.
std::string WithFields(const std::string& line,
                       const std::vector<std::pair<int, std::string>>& fields) {
  std::vector<std::string> f(1);
  for (char c : line.substr(0, line.size() - 2)) {
    if (c == '|') {
      f.emplace_back();
    } else {
      f.back().push_back(c);
    }
  }
  for (const auto& [n, value] : fields) f[static_cast<std::size_t>(n - 1)] = value;
  std::string out;
  for (std::size_t i = 0; i + 1 < f.size(); ++i) out.append(f[i]).append("|");
  return out + "\r\n";
}

// Values a spreadsheet would change if it guessed their type: codes with leading zeros, a
// version that reads as a number, a weight with four decimals, dates with and without a time, a
// birth date of which only the year is known, figures that are no numbers, a formula, control
// bytes, umlauts, a case without catalogue texts.
std::string AwkwardFile() {
  CaseRow codes;
  codes.case_id = "0051";
  codes.mdc = "05";
  codes.effective = "1.2340";
  codes.group_text =
      "R\xFC"
      "ckenprobleme";
  CaseRow odd;
  odd.case_id = "=HYPERLINK(\"http://x\";\"y\")";
  odd.group_text = "Steuerzeichen \x1b[31m rot";
  odd.effective = "";
  odd.grouper_drg = "804";
  odd.final_drg = "905";
  odd.flag = "3";
  odd.trace = "3M:804^spg:905^Severit\xE9:2^FINAL-END:905^Exit";
  CaseRow english;
  english.case_id = "E1";
  english.language = 'E';
  english.final_drg = english.grouper_drg = "470";
  return WithFields(test::FullLine(codes), {{8, "01"},
                                            {12, "19320000"},
                                            {13, "abc"},
                                            {16, "201101030800"},
                                            {23, "0005"},
                                            {26, "20110108"},
                                            {82, "0293"}}) +
         WithFields(test::FullLine(odd), {{12, "19451231"},
                                          {16, "2011ab"},
                                          {184, "0120"},
                                          {30,
                                           "\xC4"
                                           "1"}}) +
         test::FullLine(english);
}

TEST(WorkbookReadBack, CellsOfAwkwardValuesAreTheResultFile) {
  test::TempDir dir;
  test::WriteFile(dir / "r_drg.txt", AwkwardFile());
  test::ProcessResult r =
      test::RunReport({"--xlsx=" + (dir / "r.xlsx"), "--base-rate=9650.50", dir / "r_drg.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  test::ProcessResult check =
      Check({"result", dir / "r.xlsx", dir / "r_drg.txt", "--base-rate=9650.50"});
  ASSERT_EQ(check.exit_code, 0) << "python3-openpyxl reads the workbook (scripts/setup.sh "
                                   "installs it):\n"
                                << check.out << check.err;
  EXPECT_EQ(check.out.rfind("ok: ", 0), 0u) << check.out;
}

TEST(WorkbookReadBack, LongSampleAndItsComparison) {
  test::TempDir dir;
  const std::string korval = test::InstallBundledEngine(dir);
  for (const char* version : {"5.1", "6.0"}) {
    const std::string input = dir / (std::string("v") + version + ".dat");
    test::WriteFile(input, test::ReadFile(test::SourceDir() + "data/samples/medstat_long.dat"));
    test::ProcessResult run = test::RunProgram({korval, "-infile=" + input, "-informat=MS",
                                                std::string("-cw=") + version, "-grouper=1.11"},
                                               dir.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
  const std::string old_result = dir / "v5.1_drg.txt", new_result = dir / "v6.0_drg.txt";
  ASSERT_TRUE(test::Exists(dir / "v6.0_drg_findings.csv")) << "the sample's findings sheet";

  test::ProcessResult r = test::RunReport({"--xlsx=" + (dir / "r.xlsx"), new_result});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  test::ProcessResult check = Check({"result", dir / "r.xlsx", new_result});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;

  r = test::RunReport(
      {"--compare", "--base-rate=9650.50", "--xlsx=" + (dir / "c.xlsx"), old_result, new_result});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  check = Check({"compare", dir / "c.xlsx", old_result, new_result, "--base-rate=9650.50"});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
}

// A spreadsheet program set up for Switzerland opens the workbook: LibreOffice Calc, headless,
// saving it as flat ODF whose cells say their type. Skipped where LibreOffice is not installed
// (scripts/install-packages.sh libreoffice-calc), as the CSV's test is.
TEST(WorkbookReadBack, LibreOfficeReadsTheCodesAsText) {
  if (!std::filesystem::exists(kSoffice)) GTEST_SKIP() << "no LibreOffice here";
  test::TempDir dir;
  test::WriteFile(dir / "r_drg.txt", AwkwardFile());
  test::ProcessResult r = test::RunReport({"--xlsx=" + (dir / "r.xlsx"), dir / "r_drg.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  test::ProcessResult lo =
      test::RunProgram({kSoffice, "-env:UserInstallation=file://" + (dir / "profile"), "--headless",
                        "--convert-to", "fods", "--outdir", dir.path(), dir / "r.xlsx"});
  ASSERT_EQ(lo.exit_code, 0) << lo.out << lo.err;
  // The cells one after the other, without the line breaks and indents between the tags.
  std::string ods;
  for (const std::string& line : test::Lines(test::ReadFile(dir / "r.fods"))) {
    ods +=
        line.substr(line.find_first_not_of(' ') == std::string::npos ? line.size()
                                                                     : line.find_first_not_of(' '));
  }
  auto text_cell = [](const std::string& text) {
    return "office:value-type=\"string\" calcext:value-type=\"string\"><text:p>" + text +
           "</text:p>";
  };
  for (const char* code : {"0051", "05", "6.0", "0293", "01", "19320000", "abc", "2011ab"}) {
    EXPECT_NE(ods.find(text_cell(code)), std::string::npos) << code << " is not a text cell";
  }
  EXPECT_NE(ods.find("office:value-type=\"float\" office:value=\"1.234\""), std::string::npos);
  EXPECT_NE(ods.find("office:value-type=\"date\" office:date-value=\"2011-01-03T08:00:00\""),
            std::string::npos);
  EXPECT_NE(ods.find("office:value-type=\"date\" office:date-value=\"2011-01-08\""),
            std::string::npos);
  EXPECT_EQ(ods.find("table:formula"), std::string::npos) << "a cell became a formula";
}

// The writer's own rules.
TEST(Workbook, SheetNamesAreMadeOnesASpreadsheetTakes) {
  test::TempDir dir;
  Workbook book(dir / "w.xlsx", DashName::kFile, {});
  struct Row {
    std::string wanted, made;
  } rows[] = {
      {"Fälle", "Fälle"},
      {"fälle", "fälle (2)"},  // letter case aside, the name is taken
      {"Fälle", "Fälle (3)"},
      {"a/b:c*d?e[f]g\\h", "a_b_c_d_e_f_g_h"},
      {"'quoted'", "_quoted_"},
      {"", "Sheet"},
      {std::string(40, 'x'), std::string(31, 'x')},
      {std::string(40, 'x'), std::string(27, 'x') + " (2)"},
  };
  for (const Row& row : rows) EXPECT_EQ(book.AddSheet(row.wanted).name(), row.made) << row.wanted;
}

TEST(Workbook, WrittenWholeOrNotAtAll) {
  test::TempDir dir;
  test::WriteFile(dir / "w.xlsx", "old");
  {
    Workbook book(dir / "w.xlsx", DashName::kFile, {});
    WorkbookSheet& sheet = book.AddSheet("S");
    sheet.Text(3, 0, "row 4");
    // A row above the last one written would be dropped by the library: refused.
    EXPECT_THROW(sheet.Text(1, 0, "row 2"), std::logic_error);
    EXPECT_THROW(sheet.Text(WorkbookSheet::kMaxRows, 0, "beyond"), std::out_of_range);
    EXPECT_THROW(sheet.Text(4, 0, std::string(WorkbookSheet::kMaxTextChars + 1, 'x')),
                 std::length_error);
    EXPECT_FALSE(sheet.Date(5, 0, {1899, 12, 31}));
    EXPECT_FALSE(sheet.Date(5, 0, {2011, 2, 29}));
    EXPECT_TRUE(sheet.Date(5, 0, {2012, 2, 29, 23, 59}));
  }
  EXPECT_EQ(test::ReadFile(dir / "w.xlsx"), "old") << "no Commit: the old file stays";
  EXPECT_EQ(test::FilesIn(dir.path()), std::vector<std::string>{"w.xlsx"});

  {
    Workbook book(dir / "w.xlsx", DashName::kFile, {"Titel", 1300000000});
    WorkbookSheet& sheet = book.AddSheet("S");
    sheet.Header(0, {"Code", "Wert"}, 1);
    sheet.Text(1, 0, std::string("A\0B\xFF", 4));  // bytes that are no UTF-8 text
    sheet.Number(1, 1, 1234.5, 3, true);
    book.Commit();
  }
  EXPECT_EQ(test::ReadFile(dir / "w.xlsx").substr(0, 2), "PK");
  EXPECT_EQ(test::FilesIn(dir.path()), std::vector<std::string>{"w.xlsx"});
  test::ProcessResult dump = Check({"dump", dir / "w.xlsx"});
  ASSERT_EQ(dump.exit_code, 0) << dump.err;
  EXPECT_EQ(dump.out,
            "S\tfreeze=B2\tfilter=A1:B2\n"
            "S!A1\ts\tGeneral\t'Code'\n"
            "S!B1\ts\tGeneral\t'Wert'\n"
            "S!A2\ts\tGeneral\t'A\xEF\xBF\xBD"
            "B\xEF\xBF\xBD'\n"
            "S!B2\tn\t#,##0.000\t1234.5\n");
}

// A window toolkit takes the user's locale for the process; one that writes "1,5" for 1.5 must
// not break the numbers of the workbook. Only where such a locale is installed.
TEST(Workbook, NumbersSurviveALocaleWithADecimalComma) {
  const char* taken = nullptr;
  for (const char* name : {"de_DE.UTF-8", "fr_CH.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
    if ((taken = std::setlocale(LC_NUMERIC, name)) != nullptr) break;
  }
  if (taken == nullptr) GTEST_SKIP() << "no locale with a decimal comma here";
  test::TempDir dir;
  {
    Workbook book(dir / "w.xlsx", DashName::kFile, {});
    book.AddSheet("S").Number(0, 0, 1.5, 1);
    book.Commit();
  }
  std::setlocale(LC_NUMERIC, "C");
  test::ProcessResult dump = Check({"dump", dir / "w.xlsx"});
  EXPECT_NE(dump.out.find("S!A1\tn\t0.0\t1.5\n"), std::string::npos) << dump.out << dump.err;
}

}  // namespace
}  // namespace korval
