// Result files made to break the reports: texts that are not UTF-8 and control bytes, in the
// fields the summary shows and in the file's name. Every report must be UTF-8, and a control byte
// must never reach the terminal raw.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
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

// True when `utf8` holds a control character a terminal acts on: a C0 byte but TAB, CR and LF,
// or one of U+0080 to U+009F.
bool HasControl(const std::string& utf8) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x20 && b != '\n' && b != '\t' && b != '\r') return true;
    if (b == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
      return true;
    }
  }
  return false;
}

// A case id and a final group that set a terminal's title and ring its bell (ESC ] ... BEL),
// with code page 1252's undefined bytes, which become the C1 controls U+0081 ... U+009D in UTF-8
// (U+009D starts an operating system command, as ESC ] does). How the outputs a person reads
// show them, as JSON writes them, and as a CSV for programs keeps them.
struct Controlled {
  std::string cp1252, shown, json, kept;
};
const Controlled kId = {"T\x1B]0;x\x07\x81\x8D\x8F\x90\x9D",
                        "T\\x1b]0;x\\x07\\x81\\x8d\\x8f\\x90\\x9d",
                        "T\\u001b]0;x\\u0007\\u0081\\u008d\\u008f\\u0090\\u009d",
                        "T\x1B]0;x\x07\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"};
const Controlled kGroup = {"9\x9D\x1B]0;x\x07", "9\\x9d\\x1b]0;x\\x07",
                           "9\\u009d\\u001b]0;x\\u0007", "9\xC2\x9D\x1B]0;x\x07"};

// Before, --csv=- and --html=- wrote the ESC and BEL of a case id to the terminal as they stood
// (a crafted id retitled and cleared it), and the undefined bytes reached every UTF-8 output as
// C1 controls. Now every output a person reads shows them escaped, the JSON in its own escape;
// a CSV written to a file or a pipe keeps them, for the programs that read it.
TEST(HostileResultFile, NoOutputDrivesATerminal) {
  test::TempDir dir;
  CaseRow c;
  c.case_id = kId.cp1252;
  c.final_drg = kGroup.cp1252;
  CaseRow plain = c;
  plain.final_drg = "123";
  test::WriteFile(dir / "r_drg.txt", test::FullFile({c}));
  test::WriteFile(dir / "r_drg_findings.csv", "case_id,line,field,value,check,severity,note\r\n" +
                                                  kId.kept + ",1,Sex,9,SEX_UNKNOWN,warning,n\r\n");
  test::WriteFile(dir / "new_drg.txt", test::FullFile({plain}));
  enum Form { kShown, kJson, kKept };
  struct Row {
    std::vector<std::string> args;
    std::string file;  // where the output goes; empty: standard output
    Form form;
  } rows[] = {
      {{}, "", kShown},
      {{"--json"}, "", kJson},
      {{"--html=-"}, "", kShown},
      {{"--html=" + (dir / "r.html")}, dir / "r.html", kShown},
      {{"--csv=-"}, "", kKept},  // a pipe: for a program
      {{"--csv=-", "--excel"}, "", kKept},
      {{"--csv=" + (dir / "r.csv")}, dir / "r.csv", kKept},
      {{"--compare"}, "", kShown},
      {{"--compare", "--json"}, "", kJson},
      {{"--compare", "--html=-"}, "", kShown},
      {{"--compare", "--csv=-"}, "", kKept},
  };
  for (const Row& row : rows) {
    std::vector<std::string> args = row.args;
    args.push_back(dir / "r_drg.txt");
    const bool compare = !args.empty() && args.front() == "--compare";
    if (compare) args.push_back(dir / "new_drg.txt");
    const std::string what = testing::PrintToString(row.args);
    test::ProcessResult r = test::RunReport(args);
    ASSERT_EQ(r.exit_code, 0) << what << r.err;
    const std::string out = row.file.empty() ? r.out : test::ReadFile(row.file);
    EXPECT_TRUE(IsUtf8(out)) << what;
    for (const Controlled* text : {&kId, &kGroup}) {
      if (compare && text == &kId && row.form != kKept) continue;  // ids only in the CSV
      const std::string& form = row.form == kShown  ? text->shown
                                : row.form == kJson ? text->json
                                                    : text->kept;
      EXPECT_NE(out.find(form), std::string::npos) << what << ": " << form << "\n" << out;
    }
    if (row.form != kKept) {
      EXPECT_FALSE(HasControl(out)) << what << "\n" << out;
    }
  }
}

// Runs korvalreport with `args`, its standard output a terminal (a pseudo-terminal whose other
// end this process reads), its standard error into `err_file`; returns its exit code and what it
// wrote on the terminal, or nothing when no terminal could be had.
std::optional<test::ProcessResult> RunReportOnTerminal(const std::vector<std::string>& args,
                                                       const std::string& err_file = "/dev/null") {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return std::nullopt;
  const std::string slave_name = ::ptsname(master);
  std::vector<std::string> argv = {test::BinDir() + "korvalreport"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> c_argv;
  for (std::string& a : argv) c_argv.push_back(a.data());
  c_argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    const int slave = ::open(slave_name.c_str(), O_RDWR);
    if (slave < 0) ::_exit(127);
    ::dup2(slave, STDOUT_FILENO);
    const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(err, STDERR_FILENO);
    ::close(master);
    ::execv(c_argv[0], c_argv.data());
    ::_exit(127);
  }
  std::string out;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;  // EIO once the child has closed its end
    out.append(buf, static_cast<std::size_t>(n));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(master);
  if (!WIFEXITED(status)) return std::nullopt;
  return test::ProcessResult{WEXITSTATUS(status), out, ""};
}

// The CSV on a terminal is read by a person: it shows the controls as the text report does.
TEST(HostileResultFile, CsvOnATerminalShowsControlsEscaped) {
  test::TempDir dir;
  CaseRow c;
  c.case_id = kId.cp1252;
  c.final_drg = kGroup.cp1252;
  test::WriteFile(dir / "r_drg.txt", test::FullFile({c}));
  CaseRow plain = c;
  plain.final_drg = "123";
  test::WriteFile(dir / "new_drg.txt", test::FullFile({plain}));
  const std::vector<std::string> rows[] = {
      {"--csv=-", dir / "r_drg.txt"},
      {"--csv=-", "--excel", dir / "r_drg.txt"},
      {"--compare", "--csv=-", dir / "r_drg.txt", dir / "new_drg.txt"},
  };
  for (const std::vector<std::string>& args : rows) {
    const std::string what = testing::PrintToString(args);
    const std::optional<test::ProcessResult> run = RunReportOnTerminal(args);
    ASSERT_TRUE(run.has_value()) << what;
    ASSERT_EQ(run->exit_code, 0) << what;
    const std::string& out = run->out;
    EXPECT_NE(out.find(kId.shown), std::string::npos) << what << "\n" << out;
    EXPECT_NE(out.find(kGroup.shown), std::string::npos) << what << "\n" << out;
    EXPECT_FALSE(HasControl(out)) << what << "\n" << out;
  }
}

// The workbook is a zip archive, whose bytes hold any control at all: on a terminal it is
// refused before anything is read, while a pipe takes it.
TEST(HostileResultFile, NoWorkbookOnATerminal) {
  test::TempDir dir;
  CaseRow c;
  c.case_id = kId.cp1252;
  test::WriteFile(dir / "r_drg.txt", test::FullFile({c}));
  test::WriteFile(dir / "new_drg.txt", test::FullFile({c}));
  const std::vector<std::string> rows[] = {
      {"--xlsx=-", dir / "r_drg.txt"},
      {"--compare", "--xlsx=-", dir / "r_drg.txt", dir / "new_drg.txt"},
  };
  for (const std::vector<std::string>& args : rows) {
    const std::string what = testing::PrintToString(args);
    const std::optional<test::ProcessResult> run = RunReportOnTerminal(args, dir / "err.txt");
    ASSERT_TRUE(run.has_value()) << what;
    EXPECT_EQ(run->exit_code, 1) << what;
    EXPECT_EQ(run->out, "") << what;
    EXPECT_EQ(test::ReadFile(dir / "err.txt"),
              "korvalreport: --xlsx=- writes a binary file, and standard output is a terminal: "
              "name a file, or send standard output to a file or a pipe; nothing was written\n")
        << what;
    const test::ProcessResult piped = test::RunReport(args);
    EXPECT_EQ(piped.exit_code, 0) << what << piped.err;
    EXPECT_EQ(piped.out.substr(0, 2), "PK") << what;
  }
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
