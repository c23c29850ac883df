// Which program the view buttons start, on Linux: the desktop's opener found along PATH, never the
// one that the current folder holds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "frontend/form_layout.h"
#include "frontend/form_model.h"
#include "frontend/text_viewer.h"
#include "tests/support/test_support.h"

namespace korval {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Sets an environment variable (or removes it, for a null value) for the life of the object.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    Set(value);
  }
  ~ScopedVariable() { Set(had_ ? old_.c_str() : nullptr); }

 private:
  void Set(const char* value) {
    if (value != nullptr) {
      ::setenv(name_, value, 1);
    } else {
      ::unsetenv(name_);
    }
  }
  const char* name_;
  bool had_ = false;
  std::string old_;
};

void WriteScript(const std::string& path, const std::string& body) {
  WriteFile(path, "#!/bin/sh\n" + body + "\n");
  fs::permissions(path, fs::perms::owner_all);
}

bool AppearsSoon(const std::string& path) {
  for (int i = 0; i < 2000 && !test::Exists(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return test::Exists(path);
}

// Before, a click on "view input" in a window opened in a folder of received data ran that
// folder's executable xdg-open, before any PATH lookup (also for an empty PATH entry).
TEST(Viewer, IsNeverStartedFromTheCurrentFolder) {
  TempDir dir;
  const std::string received = dir / "received";
  const std::string desktop = dir / "desktop";
  fs::create_directories(received);
  fs::create_directories(desktop);
  WriteScript(received + "/xdg-open", "echo planted > '" + (dir / "planted.txt") + "'");
  WriteScript(desktop + "/xdg-open", "printf %s \"$1\" > '" + (dir / "viewed.txt") + "'");
  WriteFile(received + "/a.dat", "MB|1|\r\n");
  // The current folder to come back to (an earlier test may have left one that is gone).
  std::error_code ec;
  fs::path old_cwd = fs::current_path(ec);
  if (ec || !fs::is_directory(old_cwd)) old_cwd = fs::temp_directory_path();
  const ScopedVariable no_viewer(kViewerVariable, nullptr);
  const struct {
    const char* what;
    std::string path;
    bool found;
  } rows[] = {
      {"the desktop's folder", desktop, true},
      {"an empty entry first", ":" + desktop, true},
      {"the current folder by name first", ".:" + desktop, true},
      {"only an empty entry and the current folder", ":.:", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove(dir / "viewed.txt");
    const ScopedVariable path("PATH", row.path.c_str());
    fs::current_path(received);
    FormModel model(KorvalenerForm(), {}, dir.path());
    model.FileChosen(received + "/a.dat", kFilterBfs);
    const std::optional<FormMessage> refused = model.Click(kBtnviewSource, {});
    const std::string described = DescribeViewer(TextViewerProgram());
    fs::current_path(old_cwd);
    if (row.found) {
      EXPECT_FALSE(refused.has_value()) << refused->text;
      ASSERT_TRUE(AppearsSoon(dir / "viewed.txt"));
      EXPECT_EQ(ReadFile(dir / "viewed.txt"), received + "/a.dat");
      EXPECT_EQ(described, desktop + "/xdg-open");
    } else {
      ASSERT_TRUE(refused.has_value());
      EXPECT_EQ(refused->kind, FormMessage::Kind::kError);
      EXPECT_NE(refused->text.find("xdg-open"), std::string::npos) << refused->text;
      EXPECT_EQ(described, "xdg-open (not found on PATH)");
    }
    EXPECT_FALSE(test::Exists(dir / "planted.txt"));
  }

  // Korvalener --version names the viewer as the buttons find it.
  const std::string window = test::BinDir() + "Korvalener";
  if (!test::Exists(window)) GTEST_SKIP() << "Korvalener is not built here";
  const ScopedVariable path("PATH", (".:" + desktop).c_str());
  const test::ProcessResult version = test::RunProgram({window, "--version"}, received);
  EXPECT_EQ(version.exit_code, 0) << version.err;
  EXPECT_NE(version.out.find("\nviewer: " + desktop + "/xdg-open\n"), std::string::npos)
      << version.out;
  EXPECT_FALSE(test::Exists(dir / "planted.txt"));
}

}  // namespace
}  // namespace korval
