// Staged output files: the final name holds the old file or the whole new one, never a part, and
// no temporary file is left behind.
#include "common/staged_file.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "common/errors.h"
#include "tests/support/test_support.h"

namespace korval {
namespace {

TEST(StagedFile, CommitReplacesTheOldFileWhole) {
  test::TempDir dir;
  test::WriteFile(dir / "out.csv", "old");
  {
    StagedFile out(dir / "out.csv");
    out.Write("new ");
    out.Write(std::string(3 << 20, 'x'));  // more than one block
    EXPECT_EQ(test::ReadFile(dir / "out.csv"), "old") << "nothing visible before the commit";
    out.Commit();
  }
  EXPECT_EQ(test::ReadFile(dir / "out.csv"), "new " + std::string(3 << 20, 'x'));
  EXPECT_EQ(test::FilesIn(dir.path()), (std::vector<std::string>{"out.csv"}));
}

TEST(StagedFile, AFailureBeforeCommitLeavesTheOldFile) {
  test::TempDir dir;
  test::WriteFile(dir / "out.csv", "old");
  try {
    StagedFile out(dir / "out.csv");
    out.Write(std::string(2 << 20, 'x'));
    throw std::runtime_error("the input broke off");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(test::ReadFile(dir / "out.csv"), "old");
  EXPECT_EQ(test::FilesIn(dir.path()), (std::vector<std::string>{"out.csv"}));

  EXPECT_THROW(StagedFile(dir / "missing/out.csv"), FileError);
}

}  // namespace
}  // namespace korval
