// Result files made to break the reports: texts that are not UTF-8 and control bytes, in the
// fields the summary shows and in the file's name. Every report must be UTF-8, and a control byte
// must never reach the terminal raw.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "lookup/cp1252.h"
#include "tests/report/report_fixture.h"

namespace korval {
namespace {

using test::CaseRow;

// A trace label with a code page 1252 letter and the control sequence that sets a terminal's
// window title.
constexpr std::string_view kLabel = "l\xE9\x62\x65l\x1B]0;x\x07";

// A reassigned case whose group, grouper DRG, version, category and trace label hold code page
// 1252 letters and terminal control sequences (clear the screen, set the window title).
CaseRow HostileCase() {
  CaseRow c;
  c.grouper_drg = "80\xE4";
  c.final_drg = "9\xF6\x1B[2J";
  c.version = "6.\xFC";
  c.mdc = "\xC4\x1B";
  c.trace = "3M:80\xE4^" + std::string(kLabel) + ":9\xF6\x1B[2J^FINAL-END:9\xF6\x1B[2J^Exit";
  return c;
}

bool HasControlByte(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t' && c != '\r') return true;
  }
  return false;
}

// Before, the group, version, category, trace label and the file's name reached --json, the
// HTML and the text report as code page 1252 bytes (no UTF-8), and the control bytes went to
// the terminal as they stood.
TEST(HostileResultFile, EveryReportIsUtf8AndShowsNoControlByteRaw) {
  test::TempDir dir;
  struct Name {
    std::string file;
    std::string shown;  // how the reports name it
  } names[] = {
      {"r\xE9sultat\x1B[1m_drg.txt", "r\xC3\xA9sultat"},  // code page 1252: converted
      {"F\xC3\xA4lle_drg.txt", "F\xC3\xA4lle_drg.txt"},   // UTF-8 already: kept as it is
  };
  for (const Name& name : names) {
    SCOPED_TRACE(name.shown);
    const std::string in = dir / name.file;
    test::WriteFile(in, test::FullFile({CaseRow(), HostileCase()}));
    const std::string html = dir / "r.html";
    test::ProcessResult text = test::RunReport({"--html=" + html, in});
    test::ProcessResult json = test::RunReport({"--json", in});
    ASSERT_EQ(text.exit_code, 0) << text.err;
    ASSERT_EQ(json.exit_code, 0) << json.err;
    for (const std::string* out : {&text.out, &json.out}) {
      EXPECT_TRUE(IsUtf8(*out)) << *out;
      EXPECT_FALSE(HasControlByte(*out)) << *out;
      EXPECT_NE(out->find(name.shown), std::string::npos) << *out;
      EXPECT_NE(out->find("9\xC3\xB6"), std::string::npos) << *out;           // the final group
      EXPECT_NE(out->find("6.\xC3\xBC"), std::string::npos) << *out;          // the version
      EXPECT_NE(out->find("l\xC3\xA9\x62\x65l"), std::string::npos) << *out;  // the trace label
    }
    EXPECT_NE(text.out.find("9\xC3\xB6\\x1b[2J"), std::string::npos) << text.out;
    EXPECT_NE(json.out.find("9\xC3\xB6\\u001b[2J"), std::string::npos) << json.out;
    EXPECT_TRUE(IsUtf8(test::ReadFile(html)));
  }
}

// The comparison of a plain file with the hostile one: its changed groups, versions and trace
// labels reach the text, JSON and HTML in UTF-8, the text shows no control byte raw, and the
// CSV (which converts as it writes) holds each code once converted, not twice.
TEST(HostileResultFile, ComparisonIsUtf8AndShowsNoControlByteRaw) {
  test::TempDir dir;
  const std::string old_file = dir / "old_drg.txt";
  const std::string new_file = dir / "new_drg.txt";
  CaseRow plain;
  CaseRow hostile = HostileCase();
  hostile.case_id = plain.case_id;
  test::WriteFile(old_file, test::FullLine(plain));
  test::WriteFile(new_file, test::FullLine(hostile));
  const std::string html = dir / "c.html";
  const std::string csv = dir / "c.csv";
  test::ProcessResult text =
      test::RunReport({"--compare", "--html=" + html, "--csv=" + csv, old_file, new_file});
  test::ProcessResult json = test::RunReport({"--compare", "--json", old_file, new_file});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  ASSERT_EQ(json.exit_code, 0) << json.err;
  for (const std::string& out : {text.out, json.out, test::ReadFile(html), test::ReadFile(csv)}) {
    EXPECT_TRUE(IsUtf8(out)) << out;
    EXPECT_NE(out.find("9\xC3\xB6"), std::string::npos) << out;  // the final group
  }
  EXPECT_FALSE(HasControlByte(text.out)) << text.out;
  EXPECT_NE(text.out.find("9\xC3\xB6\\x1b[2J"), std::string::npos) << text.out;
  EXPECT_NE(test::ReadFile(csv).find("6.\xC3\xBC"), std::string::npos);  // the version
}

// Before, a value quoted in a message went to standard error as it stood.
TEST(HostileResultFile, MessagesShowControlBytesEscaped) {
  test::TempDir dir;
  CaseRow c;
  c.cost_weight = "\x1B[31mred";
  test::WriteFile(dir / "r_drg.txt", test::FullLine(c));
  test::ProcessResult r = test::RunReport({dir / "r_drg.txt"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_FALSE(HasControlByte(r.err)) << r.err;
  EXPECT_NE(r.err.find("field 205 (CostWeight): '\\x1b[31mred' is not a number"), std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace korval
