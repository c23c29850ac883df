#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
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
      {"a\r\r\n", {"a", ""}},
      {std::string(700000, 'q') + "\r\nz", {std::string(700000, 'q'), "z"}},
      // A CR as the last byte of the read buffer, its LF (or not) in the next fill.
      {std::string(262143, 'q') + "\r\nz", {std::string(262143, 'q'), "z"}},
      {std::string(262143, 'q') + "\rz", {std::string(262143, 'q'), "z"}},
      {"p" + std::string(262142, 'q') + "\r", {"p" + std::string(262142, 'q')}},
  };
  for (const Row& r : rows) {
    test::WriteFile(dir / "f.txt", r.bytes);
    EXPECT_EQ(ReadAll(dir / "f.txt"), r.lines) << "input of " << r.bytes.size() << " bytes";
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

TEST(TextWriter, DiskFullIsAFileError) {
  TextWriter out;
  ASSERT_TRUE(out.Create("/dev/full"));
  EXPECT_THROW(
      {
        out.Write(std::string(1 << 19, 'x'));
        out.Close();
      },
      FileError);
  TextWriter small;
  ASSERT_TRUE(small.Create("/dev/full"));
  small.Write("one line\r\n");
  EXPECT_THROW(small.Close(), FileError);
}

// A write that fails halfway (here a file-size limit) leaves the file at its last whole record;
// before, the file ended in a line cut mid-field.
TEST(TextWriter, FailedWriteCutsBackToTheLastWholeRecord) {
  test::TempDir dir;
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  limited.rlim_cur = 400000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  for (bool records : {true, false}) {
    SCOPED_TRACE(records ? "records" : "lines");
    TextWriter out;
    ASSERT_TRUE(out.Create(dir / "r.txt"));
    std::string line(998, 'x');
    bool failed = false;
    try {
      for (int i = 0; i < 1000; ++i) {
        if (records) out.BeginRecord();
        out.Write(line.substr(0, 500));
        out.Write(line.substr(500));
        out.LineEnd();
        if (records) out.CommitRecord();
      }
      out.Close();
    } catch (const FileError& e) {
      failed = true;
      EXPECT_NE(std::string(e.what()).find(dir / "r.txt"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(failed);
    EXPECT_TRUE(out.failed());
    EXPECT_THROW(out.Close(), FileError);
    std::string written = test::ReadFile(dir / "r.txt");
    EXPECT_GT(written.size(), 0u);
    EXPECT_LE(written.size(), 400000u);
    EXPECT_EQ(written.size() % 1000, 0u) << written.size();
    if (records) {
      EXPECT_EQ(out.records_in_file() * 1000, static_cast<std::int64_t>(written.size()));
    }
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
}

// A link planted at a derived file's name is replaced, never written through; a file the user
// named for the purpose (kFollow) is written through its link.
TEST(TextWriter, LinksAtTheNameAreReplacedUnlessFollowed) {
  test::TempDir dir;
  test::WriteFile(dir / "precious.dat", "keep me");
  ASSERT_EQ(::symlink((dir / "precious.dat").c_str(), (dir / "c.gri").c_str()), 0);
  TextWriter out;
  ASSERT_TRUE(out.Create(dir / "c.gri"));
  out.Write("record\r\n");
  out.Close();
  EXPECT_EQ(test::ReadFile(dir / "precious.dat"), "keep me");
  EXPECT_EQ(test::ReadFile(dir / "c.gri"), "record\r\n");
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "c.gri"));

  ASSERT_EQ(::symlink((dir / "target.txt").c_str(), (dir / "v.txt").c_str()), 0);
  ASSERT_TRUE(out.Create(dir / "v.txt", LinkRule::kFollow));
  out.Write("v\r\n");
  out.Close();
  EXPECT_EQ(test::ReadFile(dir / "target.txt"), "v\r\n");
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

TEST(RunProcess, StartsDirectlyAndReportsWhatCannotStart) {
  test::TempDir dir;
  std::string marker = dir / "ran";
  // A blank in an argument stays inside it: no shell ever sees the line.
  ProcessEnd end = RunProcess("/bin/sh -c \"echo x > '" + marker + "'; exit 3\"", false);
  EXPECT_TRUE(end.started);
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.exit_code, 3);
  EXPECT_TRUE(test::Exists(marker));
  EXPECT_FALSE(RunProcess("\"" + dir.path() + "no such program\" -x", false).started);
  EXPECT_FALSE(RunProcess("", false).started);
  test::WriteFile(dir / "plain.txt", "not a program");
  EXPECT_FALSE(RunProcess(dir / "plain.txt", false).started);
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

}  // namespace
}  // namespace korval
