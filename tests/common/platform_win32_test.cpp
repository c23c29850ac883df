// The Windows platform unit where it differs from Linux: drive letters and UNC names, letter
// case, devices, the command line handed over as it stands, the program folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/filetool.h"
#include "common/platform.h"
#include "tests/support/test_support.h"

namespace korval {
namespace {

TEST(PlatformWin32, RelativeNamesAreThoseWithoutRootOrDrive) {
  struct Row {
    const char* path;
    bool relative;
  } rows[] = {
      {"case.dat", true},         {"data\\case.dat", true},  {".\\case.dat", true},
      {"..\\case.dat", true},     {"", true},                {"C:\\data\\a.dat", false},
      {"c:/data/a.dat", false},   {"D:a.dat", false},        {"\\data\\a.dat", false},
      {"/data/a.dat", false},     {"\\\\server\\share\\a.dat", false},
  };
  for (const Row& r : rows) EXPECT_EQ(IsRelativePath(r.path), r.relative) << r.path;
}

TEST(PlatformWin32, ProgramFolderAndHomeEndInABackslash) {
  EXPECT_EQ(kPathSeparator, '\\');
  const std::string dir = ProgramDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '\\');
  EXPECT_EQ(ProgramPath().rfind(dir, 0), 0u) << ProgramPath();
  const char* profile = std::getenv("USERPROFILE");
  if (profile != nullptr && *profile != '\0') {
    EXPECT_EQ(HomeDir(), WithSeparator(profile));
  }
}

// Names that differ in letter case, separators or "." reach the same file, existing or not.
TEST(PlatformWin32, NamesThatDifferInLetterCaseAreTheSameFile) {
  test::TempDir dir;
  test::WriteFile(dir / "Case.dat", "x");
  EXPECT_TRUE(SameFile(LocateFile(dir / "Case.dat", false), LocateFile(dir / "CASE.DAT", true)));
  EXPECT_TRUE(SameFile(LocateFile(dir / "Case.dat", false),
                       LocateFile(dir / ".\\case.dat", false)));
  EXPECT_TRUE(SameFile(LocateFile(dir / "new_drg.txt", true), LocateFile(dir / "NEW_DRG.TXT", true)));
  EXPECT_FALSE(SameFile(LocateFile(dir / "Case.dat", false), LocateFile(dir / "case.txt", true)));
}

// Only a regular file is deleted: the null device and a folder stay.
TEST(PlatformWin32, DeleteFileQuietlyLeavesDevicesAndFolders) {
  test::TempDir dir;
  test::WriteFile(dir / "old_drg.txt", "old");
  DeleteFileQuietly(dir / "old_drg.txt");
  EXPECT_FALSE(test::Exists(dir / "old_drg.txt"));
  std::filesystem::create_directory(dir / "folder");
  DeleteFileQuietly(dir / "folder");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
  DeleteFileQuietly("NUL");
  DeleteFileQuietly(dir / "missing.txt");
  EXPECT_EQ(FileSizeOf("NUL"), -1);
  std::FILE* device = CreateForWriting("NUL", true);
  ASSERT_NE(device, nullptr);
  std::fclose(device);
  // Outputs are written to the device where it stands, and replace files.
  EXPECT_TRUE(IsWrittenInPlace("NUL"));
  EXPECT_FALSE(IsWrittenInPlace(dir / "folder"));
  EXPECT_FALSE(IsWrittenInPlace(dir / "missing.txt"));
  test::WriteFile(dir / "file.txt", "x");
  EXPECT_FALSE(IsWrittenInPlace(dir / "file.txt"));
}

// The written bytes are the bytes given: no CR is put before an LF.
TEST(PlatformWin32, CreateForWritingWritesBytesAsTheyAre) {
  test::TempDir dir;
  for (bool replace_link : {true, false}) {
    std::FILE* f = CreateForWriting(dir / "r.txt", replace_link);
    ASSERT_NE(f, nullptr);
    std::fputs("a\nb\r\n", f);
    std::fclose(f);
    EXPECT_EQ(test::ReadFile(dir / "r.txt"), "a\nb\r\n");
    EXPECT_EQ(FileSizeOf(dir / "r.txt"), 5);
  }
  errno = 0;
  EXPECT_EQ(CreateForWriting(dir / "no folder\\r.txt", true), nullptr);
  EXPECT_EQ(errno, ENOENT);
}

// The line reaches the program as it stands: the quoted name with a blank arrives whole, and
// the exit code comes back.
TEST(PlatformWin32, RunProcessHandsTheLineOverAsItStands) {
  test::TempDir dir;
  const std::string korval = test::InstallProgram("korval", dir);
  const std::string version_file = dir / "version file.txt";
  ProcessEnd end = RunProcess("\"" + korval + "\" -v \"-outfile=" + version_file + "\"", false);
  EXPECT_TRUE(end.started);
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_TRUE(test::Exists(version_file));
  end = RunProcess("\"" + korval + "\" -infile=x.dat -informat=XX -grouper=1.11", false);
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.exit_code, 1);
  EXPECT_FALSE(RunProcess("\"" + dir.path() + "no such program\" -x", false).started);
  EXPECT_FALSE(RunProcess("", false).started);
}

// Sets PATH and the current folder for the life of the object.
class ScopedPathAndFolder {
 public:
  ScopedPathAndFolder(const std::string& path, const std::string& cwd)
      : old_cwd_(std::filesystem::current_path()) {
    const char* old = std::getenv("PATH");
    old_path_ = old != nullptr ? old : "";
    _putenv_s("PATH", path.empty() ? " " : path.c_str());  // an empty value would remove it
    std::filesystem::current_path(cwd);
  }
  ~ScopedPathAndFolder() {
    std::filesystem::current_path(old_cwd_);
    _putenv_s("PATH", old_path_.c_str());
  }

 private:
  std::filesystem::path old_cwd_;
  std::string old_path_;
};

// Before, a bare program name (the viewer "notepad.exe") was looked for beside the running
// program and in the current folder before PATH. Now only absolute PATH folders count.
TEST(PlatformWin32, BareNamesAreFoundAlongAbsolutePathFoldersOnly) {
  test::TempDir dir;
  const std::string here = dir / "here";
  const std::string safe = dir / "safe";
  std::filesystem::create_directories(here + "\\sub");
  std::filesystem::create_directories(safe);
  // The current folder's "tool.exe" is a real program, which writes a version file when run.
  test::InstallProgram("korval", dir);
  std::filesystem::copy_file(dir / "korval.exe", here + "\\tool.exe");
  std::filesystem::copy_file(dir / "korval.exe", here + "\\sub\\tool.exe");
  test::WriteFile(safe + "\\tool.exe", "x");
  const struct {
    const char* what;
    std::string path;
    std::string name;
    std::string found;
  } rows[] = {
      {"no PATH folder", "", "tool.exe", ""},
      {"an empty entry", ";", "tool.exe", ""},
      {"the current folder by name", ".", "tool.exe", ""},
      {"a folder below the current one", "sub", "tool.exe", ""},
      {"the current drive's root", "\\", "tool.exe", ""},
      {"an absolute folder after an empty entry", ";" + safe, "tool.exe", safe + "\\tool.exe"},
      {"in quotes", "\"" + safe + "\"", "tool.exe", safe + "\\tool.exe"},
      {"without .exe", safe, "tool", safe + "\\tool.exe"},
      {"a name with a folder stands as it is", "", ".\\tool.exe", ".\\tool.exe"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ScopedPathAndFolder scoped(row.path, here);
    EXPECT_EQ(ResolveProgram(row.name), row.found) << "PATH=" << row.path << " " << row.name;
  }
  ScopedPathAndFolder scoped(";.", here);
  EXPECT_FALSE(RunProcess("tool -v -outfile=ran.txt", false).started);
  EXPECT_FALSE(StartProcessDetached({"tool", "-v", "-outfile=ran.txt"}));
  EXPECT_FALSE(test::Exists(here + "\\ran.txt"));
}

}  // namespace
}  // namespace korval
