// Writers and the process runner where they meet POSIX: a full device, a file-size limit,
// symbolic links, pipes, a shell started as a program.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/errors.h"
#include "common/filetool.h"
#include "common/platform.h"
#include "common/text_file.h"
#include "tests/support/test_support.h"

namespace korval {
namespace {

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

// A finished file put in place over another one (exchanged with it, the old one then removed),
// over none, and over a link (the link replaced, its target left as it was): the name holds the
// new bytes and no other name is left beside it, also where another name links the old file.
TEST(Platform, FilePutInPlaceOverAFileNoneOrALink) {
  struct Row {
    const char* what;
    const char* there;  // what stands at the name before: "file", "none", "link", "hard link"
  } rows[] = {{"over a file", "file"}, {"over none", "none"}, {"over a link", "link"},
              {"over a file with a second name", "hard link"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    test::TempDir dir;
    const std::string there = r.there;
    std::vector<std::string> left = {"out.gri"};
    if (there == "file" || there == "hard link") test::WriteFile(dir / "out.gri", "old");
    if (there == "hard link") {
      ASSERT_EQ(::link((dir / "out.gri").c_str(), (dir / "kept.gri").c_str()), 0);
      left = {"kept.gri", "out.gri"};
    }
    if (there == "link") {
      test::WriteFile(dir / "precious.dat", "keep me");
      ASSERT_EQ(::symlink((dir / "precious.dat").c_str(), (dir / "out.gri").c_str()), 0);
      left = {"out.gri", "precious.dat"};
    }
    test::WriteFile(dir / "out.gri.tmp", "new");
    std::error_code ec;
    ReplaceFileWith(dir / "out.gri.tmp", dir / "out.gri", ec);
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_EQ(test::ReadFile(dir / "out.gri"), "new");
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "out.gri"));
    EXPECT_EQ(test::FilesIn(dir.path()), left);
    if (there == "link") {
      EXPECT_EQ(test::ReadFile(dir / "precious.dat"), "keep me");
    }
    if (there == "hard link") {
      EXPECT_EQ(test::ReadFile(dir / "kept.gri"), "old");
    }
  }
  std::error_code ec;
  ReplaceFileWith("/nonexistent-folder/a.tmp", "/nonexistent-folder/a", ec);
  EXPECT_TRUE(ec);
}

// What stands at a name decides whether an output replaces it (a regular file, a link) or is
// written where it stands (a device, a pipe); a folder is neither.
TEST(Platform, WrittenInPlaceAreDevicesAndPipesOnly) {
  test::TempDir dir;
  test::WriteFile(dir / "file", "x");
  std::filesystem::create_symlink(dir / "file", dir / "link");
  std::filesystem::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  EXPECT_FALSE(IsWrittenInPlace(dir / "file"));
  EXPECT_FALSE(IsWrittenInPlace(dir / "link"));
  EXPECT_FALSE(IsWrittenInPlace(dir / "folder"));
  EXPECT_FALSE(IsWrittenInPlace(dir / "missing"));
  EXPECT_TRUE(IsWrittenInPlace(dir / "pipe"));
  EXPECT_TRUE(IsWrittenInPlace("/dev/null"));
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

// Sets an environment variable and the current folder for the life of the object.
class Scoped {
 public:
  Scoped(const char* variable, const std::string& value, const std::string& cwd)
      : variable_(variable), old_cwd_(std::filesystem::current_path()) {
    const char* old = std::getenv(variable);
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv(variable, value.c_str(), 1);
    std::filesystem::current_path(cwd);
  }
  ~Scoped() {
    std::filesystem::current_path(old_cwd_);
    if (had_) {
      ::setenv(variable_, old_.c_str(), 1);
    } else {
      ::unsetenv(variable_);
    }
  }

 private:
  const char* variable_;
  std::filesystem::path old_cwd_;
  bool had_ = false;
  std::string old_;
};

void WriteProgram(const std::string& path) {
  test::WriteFile(path, "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// Before, a bare program name ran ./NAME when the current folder (a folder of received files)
// held an executable of that name, before any PATH lookup. Now only absolute PATH folders count.
TEST(ResolveProgram, BareNamesAreFoundAlongAbsolutePathFoldersOnly) {
  test::TempDir dir;
  const std::string here = dir / "here";  // the current folder, holding its own "tool"
  const std::string safe = dir / "safe";
  const std::string plain = dir / "plain";  // a "tool" that may not be run
  for (const std::string& folder : {here, safe, plain, here + "/sub"}) {
    std::filesystem::create_directories(folder);
  }
  WriteProgram(here + "/tool");
  WriteProgram(here + "/sub/tool");
  WriteProgram(safe + "/tool");
  test::WriteFile(plain + "/tool", "not a program");
  std::filesystem::create_directory(dir / "folder");
  std::filesystem::create_directory(dir / "folder/tool");
  const struct {
    const char* what;
    std::string path;
    std::string name;
    std::string found;
  } rows[] = {
      {"an empty PATH", "", "tool", ""},
      {"an empty entry", ":", "tool", ""},
      {"an empty entry before a folder", ":" + safe, "tool", safe + "/tool"},
      {"the current folder by name", ".", "tool", ""},
      {"a folder below the current one", "sub", "tool", ""},
      {"an absolute folder", safe, "tool", safe + "/tool"},
      {"a folder with a slash at its end", safe + "/", "tool", safe + "/tool"},
      {"a file that is no program is passed over", plain + ":" + safe, "tool", safe + "/tool"},
      {"a folder of the name is passed over", dir / "folder:" + safe, "tool", safe + "/tool"},
      {"found nowhere", dir / "folder", "tool", ""},
      {"a name with a folder stands as it is", "", "./tool", "./tool"},
      {"a relative name with a folder", safe, "sub/tool", "sub/tool"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Scoped scoped("PATH", row.path, here);
    EXPECT_EQ(ResolveProgram(row.name), row.found) << "PATH=" << row.path << " " << row.name;
  }
  // The process start follows it: the current folder's program is not started.
  Scoped scoped("PATH", ":.", here);
  EXPECT_FALSE(RunProcess("tool", false).started);
  EXPECT_FALSE(StartProcessDetached({"tool"}));
}

}  // namespace
}  // namespace korval
