#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"
#include "common/filetool.h"
#include "common/platform.h"
#include "common/text_file.h"
#include "tests/support/test_support.h"

namespace korval {
namespace {

std::vector<std::string> ReadAll(const std::string& path) {
  LineReader in;
  EXPECT_TRUE(in.Open(path));
  std::vector<std::string> lines;
  do {
    lines.emplace_back(in.ReadLine());
  } while (!in.AtEnd());
  return lines;
}

TEST(LineReader, ReadsLinesLikeRepeatUntilEnd) {
  test::TempDir dir;
  struct Row {
    std::string bytes;
    std::vector<std::string> lines;
  } rows[] = {
      {"", {""}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\r\n\r\n", {"a", ""}},
      // A lone CR ends a line too; before, "x\ry" was one line and CR-only files one case.
      {"x\ry\r\n", {"x", "y"}},
      {"a\rb\r", {"a", "b"}},
      // A run of CRs before an LF is one line end (a file converted twice); before, CR CR LF gave
      // an empty case after every case.
      {"a\r\r\n", {"a"}},
      {"a\r\r\nb\r\r\r\n\r\r\nc", {"a", "b", "", "c"}},
      // Without the LF each CR of a run ends a line of its own.
      {"a\r\rb", {"a", "", "b"}},
      {"a\r\r", {"a", ""}},
      {std::string(262143, 'q') + "\r\r\nz", {std::string(262143, 'q'), "z"}},
      {std::string(262142, 'q') + "\r\r\nz", {std::string(262142, 'q'), "z"}},
      {std::string("a").append(300000, '\r').append("\nb"), {"a", "b"}},
      {std::string(700000, 'q') + "\r\nz", {std::string(700000, 'q'), "z"}},
      // A CR as the last byte of the read buffer, its LF (or not) in the next fill.
      {std::string(262143, 'q') + "\r\nz", {std::string(262143, 'q'), "z"}},
      {std::string(262143, 'q') + "\rz", {std::string(262143, 'q'), "z"}},
      {std::string("p").append(262142, 'q') + "\r", {std::string("p").append(262142, 'q')}},
  };
  for (const Row& r : rows) {
    test::WriteFile(dir / "f.txt", r.bytes);
    EXPECT_EQ(ReadAll(dir / "f.txt"), r.lines) << "input of " << r.bytes.size() << " bytes";
  }
  // A run of lone CRs longer than the read buffer: one empty line for each CR after the first.
  test::WriteFile(dir / "f.txt", std::string("a").append(300000, '\r').append("b"));
  std::vector<std::string> lines = ReadAll(dir / "f.txt");
  ASSERT_EQ(lines.size(), 300001u);
  EXPECT_EQ(lines.front(), "a");
  EXPECT_EQ(lines.back(), "b");
  EXPECT_EQ(lines[150000], "");
}

// A reader that refuses overlong lines holds no more than its limit of one: the line's first
// bytes, marked as cut here with " (cut)", and the rest is read by the next call.
TEST(LineReader, HoldsNoMoreOfALineThanItsLimit) {
  test::TempDir dir;
  struct Row {
    std::size_t limit;
    std::string bytes;
    std::vector<std::string> lines;
  } rows[] = {
      {4, "abcd\r\nx", {"abcd", "x"}},
      {4, "abcd", {"abcd"}},
      {4, "abcde\r\nx", {"abcd (cut)", "e", "x"}},
      {4, "abcde", {"abcd (cut)", "e"}},
      {4, "ab\rabcdefghij\n", {"ab", "abcd (cut)", "efgh (cut)", "ij"}},
      // Lines that span the read buffer's fills (256 KiB).
      {300000,
       std::string(700000, 'q') + "\r\nz",
       {std::string(300000, 'q') + " (cut)", std::string(300000, 'q') + " (cut)",
        std::string(100000, 'q'), "z"}},
      {262144, std::string(262144, 'q') + "\r\nz", {std::string(262144, 'q'), "z"}},
      {262143, std::string(262144, 'q') + "\r\nz", {std::string(262143, 'q') + " (cut)", "q", "z"}},
  };
  for (const Row& r : rows) {
    test::WriteFile(dir / "f.txt", r.bytes);
    LineReader in;
    ASSERT_TRUE(in.Open(dir / "f.txt"));
    std::vector<std::string> lines;
    do {
      bool cut = false;
      std::string line(in.ReadLine(r.limit, cut));
      lines.push_back(cut ? line + " (cut)" : line);
    } while (!in.AtEnd());
    EXPECT_EQ(lines, r.lines) << "limit " << r.limit << ", input of " << r.bytes.size() << " bytes";
  }
}

TEST(TextWriter, DiscardedRecordNeverReachesTheFile) {
  test::TempDir dir;
  TextWriter out;
  ASSERT_TRUE(out.Create(dir / "r.txt"));
  out.BeginRecord();
  out.Field("one");
  out.LineEnd();
  out.CommitRecord();
  out.BeginRecord();
  out.Field("half");
  out.DiscardRecord();
  out.Close();
  EXPECT_EQ(test::ReadFile(dir / "r.txt"), "one|\r\n");
}

TEST(SplitCommandLine, FollowsTheWindowsRuntimeRules) {
  struct Row {
    const char* line;
    std::vector<std::string> args;
  } rows[] = {
      {R"("c:\3mhis\3M_CGS\3M CGS CH\CMExpert" -i "C:\data\a.gri" -e -g 03111 )",
       {R"(c:\3mhis\3M_CGS\3M CGS CH\CMExpert)", "-i", R"(C:\data\a.gri)", "-e", "-g", "03111"}},
      {R"(korval "-infile=/x y/a.dat" -informat=MS "-cw=6.0")",
       {"korval", "-infile=/x y/a.dat", "-informat=MS", "-cw=6.0"}},
      {R"(p a\\"b c" d\"e f\g)", {"p", R"(a\b c)", R"(d"e)", R"(f\g)"}},
      {R"("C:\dir\"prog x)", {R"(C:\dir\prog)", "x"}},
      {"   ", {}},
      {R"(p "")", {"p", ""}},
  };
  for (const Row& r : rows) EXPECT_EQ(SplitCommandLine(r.line), r.args) << r.line;
}

// Argument vectors joined into a line come back whole from the splitter: blanks, quotes and
// backslashes before quotes or at the end of an argument.
TEST(JoinCommandLine, SplitsBackIntoTheSameArguments) {
  const std::vector<std::vector<std::string>> rows = {
      {"korval", "-infile=C:\\data\\a b.dat", "-informat=MS"},
      {"C:\\Program Files\\korval", "-outfile=x\\", ""},
      {"p", "say \"hi\"", "a\\\\\"b", "tab\there", "\\\\server\\share\\"},
  };
  for (const auto& argv : rows) {
    const std::string line = JoinCommandLine(argv);
    EXPECT_EQ(SplitCommandLine(line), argv) << line;
  }
}

TEST(ReadProfileString, ReadsLikeTheWindowsProfileReader) {
  test::TempDir dir;
  std::string ini = dir / "korval.ini";
  test::WriteFile(ini,
                  "[Other]\r\nPath=wrong\r\n[3mgrouper]\r\npath = d:\\cgs \r\nAppName=\r\n"
                  "Quoted=\"a b\"\r\nLong=" +
                      std::string(3000, 'x') + "\r\n");
  EXPECT_EQ(ReadProfileString(ini, "3MGROUPER", "Path", "def"), "d:\\cgs");
  EXPECT_EQ(ReadProfileString(ini, "3MGROUPER", "AppName", "CMExpert"), "");
  EXPECT_EQ(ReadProfileString(ini, "3MGROUPER", "Quoted", ""), "a b");
  EXPECT_EQ(ReadProfileString(ini, "3MGROUPER", "Long", "").size(), 2047u);
  EXPECT_EQ(ReadProfileString(ini, "3MGROUPER", "Missing", "CMExpert"), "CMExpert");
  EXPECT_EQ(ReadProfileString(ini, "NoSection", "Path", "def"), "def");
  EXPECT_EQ(ReadProfileString(dir / "none.ini", "3MGROUPER", "Path", "def"), "def");
}

// The window reads the engine's reason line from its standard error; the console messages on
// standard output stay apart.
TEST(RunProcess, CollectsStandardErrorWhenAsked) {
  test::TempDir dir;
  const std::string korval = test::InstallProgram("korval", dir);
  std::string error_output;
  const ProcessEnd end =
      RunProcess(JoinCommandLine({korval, "-infile=x.dat", "-informat=XX", "-grouper=1.11", "-hide=0"}),
                 false, &error_output);
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.exit_code, 1);
  EXPECT_EQ(error_output.rfind("korval: unknown input format \"XX\"", 0), 0u) << error_output;
  EXPECT_EQ(test::Lines(error_output).size(), 1u) << error_output;
  error_output.clear();
  EXPECT_FALSE(RunProcess("\"" + dir.path() + "no such program\" -x", false, &error_output).started);
  EXPECT_EQ(error_output, "");
}

TEST(AppendChildOutput, KeepsTheFirstAndTheLastLinesOfAFlood) {
  std::string collected;
  AppendChildOutput(collected, "first line\n");
  const std::string line(99, 'x');
  for (int i = 0; i < 50000; ++i) AppendChildOutput(collected, line + "\n");  // 5 MB
  AppendChildOutput(collected, "korval: the reason\n");
  EXPECT_LE(collected.size(), 2 * kMaxChildOutput);
  EXPECT_EQ(collected.rfind("first line\n", 0), 0u);
  EXPECT_NE(collected.find("\n[...]\n"), std::string::npos);
  EXPECT_TRUE(collected.ends_with("\n" + line + "\nkorval: the reason\n"));
  // Small output is kept whole.
  std::string small;
  AppendChildOutput(small, "a\n");
  AppendChildOutput(small, "b");
  EXPECT_EQ(small, "a\nb");
}

}  // namespace
}  // namespace korval
