// The index file where the system has kinds of files that Windows has not.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "lookup/read_mp_index.h"
#include "tests/support/test_support.h"

namespace korval {
namespace {

// Before, a named pipe at the index file's name made the open wait for a writer forever: korval
// and inxtool hung without a word. Now it is refused at once as no regular file.
TEST(IndexFilePosix, APipeIsRefusedWithoutWaiting) {
  test::TempDir dir;
  const std::string path = dir / "drg.inx";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  std::string why;
  IndexHandle h = ReadMPIndex_Open(path.c_str(), &why);
  EXPECT_FALSE(ReadMPIndex_IsOpen(h));
  EXPECT_EQ(why, path + ": not a regular file");
}

}  // namespace
}  // namespace korval
