// The tabgrouper program run as the engine runs it: command line, files, errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "grouper/tabgrouper.h"
#include "tests/grouper/grouper_test_records.h"
#include "tests/support/test_support.h"

namespace korval {
namespace {

// J960 gets level 4, enough for rule 121, and 3606 gets level 2, which shows up in the procedure
// level columns.
constexpr const char* kLevels = "[diagnoses]\nJ96* 4\n[procedures]\n3606 2\n";
constexpr const char* kRules = "[rules]\ndefault 960\n121 pdx=I21* maxdxlevel=3-\n122 pdx=I21*\n";

// Runs the built program as a separate process on files in a temporary directory that belongs to
// one test. SetUp writes valid dictionaries there, and a test adds the input and may replace a
// dictionary before it calls Group.
class TabGrouperRun : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteFile(dir_ / "in.dic", kLevels);
    test::WriteFile(dir_ / "out.dic", kRules);
  }
  test::ProcessResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), test::BinDir() + "tabgrouper");
    // The dictionaries are named by relative paths, so the program has to run inside the temporary
    // directory to find them.
    return test::RunProgram(args, dir_.path());
  }
  test::ProcessResult Group() {
    // The input and output carry the directory in their names, while the dictionaries do not;
    // error messages repeat each name as it was given here.
    return Run({"-i", dir_ / "a.gri", "-u", dir_ / "a.gro", "-it", "in.dic", "-ut", "out.dic",
                "-e", "-g", "03111"});
  }
  test::TempDir dir_;
};

TEST_F(TabGrouperRun, OneOutputRecordPerInputRecordInOrder) {
  // The three records lead to three different DRGs, so records written in the wrong order, or
  // grouped with values of a neighbour, are noticed.
  std::string gri = test::GriRecord().Diagnoses({"I210", "J960"}).bytes() +
                    test::GriRecord().Diagnoses({"I210"}).bytes() +
                    test::GriRecord().Diagnoses({"A09"}).Procedures({"3606"}).bytes();
  test::WriteFile(dir_ / "a.gri", gri);
  test::ProcessResult p = Group();
  ASSERT_EQ(p.exit_code, 0) << p.err;
  // A successful run prints nothing on either stream.
  EXPECT_EQ(p.out + p.err, "");
  std::string gro = test::ReadFile(dir_ / "a.gro");
  ASSERT_EQ(gro.size(), 3u * 1965u);
  const char* drgs[] = {"121", "122", "960"};
  for (int r = 0; r < 3; ++r) {
    // Input and output records differ in length, so record 2 starts at byte 3250 in the input and
    // at byte 3930 in the output.
    EXPECT_EQ(gro.substr(r * 1965, 1623), gri.substr(r * 1625, 1623)) << "record " << r;
    EXPECT_EQ(gro.substr(r * 1965 + 1628, 3), drgs[r]) << "record " << r;
  }
  // The third record has one procedure, 3606 with level 2, and a blank follows it.
  EXPECT_EQ(gro.substr(2 * 1965 + 1702, 2), "2 ");
  EXPECT_FALSE(test::Exists(dir_ / "a.gro.tmp"));
}

// Zero bytes hold zero whole records and no partial one, so this run succeeds, while an input file
// that does not exist ends with exit code 1.
TEST_F(TabGrouperRun, EmptyInputGivesEmptyOutput) {
  test::WriteFile(dir_ / "a.gri", "");
  test::ProcessResult p = Group();
  EXPECT_EQ(p.exit_code, 0) << p.err;
  EXPECT_EQ(test::ReadFile(dir_ / "a.gro"), "");
}

TEST_F(TabGrouperRun, BadInputOrDictionaryLeavesNoOutput) {
  const std::string record = test::GriRecord().Diagnoses({"I210"}).bytes();
  std::string no_line_end = record;
  // Column 1625 alone is spoilt and the CR stays in place, so the check must look at both
  // characters.
  no_line_end[1624] = ' ';
  struct Row {
    std::string what;
    std::string gri;          // empty with gri_missing
    // An empty gri text could not stand for a missing file, because an empty file is valid input.
    bool gri_missing;
    std::string in_dic;
    std::string message;      // the whole standard error
  } rows[] = {
      {"trailing partial record", record + record + record.substr(0, 100), false, kLevels,
       "tabgrouper: " + dir_ / "a.gri" +
           ": ends with a partial record of 100 bytes at byte offset 3250 (record 3); grouper "
           "input records are 1625 bytes each\n"},
      {"record without CR LF", record + no_line_end, false, kLevels,
       "tabgrouper: " + dir_ / "a.gri" +
           ": record 2 (byte offset 1625) does not end with CR LF in columns 1624-1625; grouper "
           "input records are 1625 bytes each\n"},
      {"missing input", "", true, kLevels,
       "tabgrouper: " + dir_ / "a.gri" + ": cannot open the grouper input (No such file or directory)\n"},
      {"bad dictionary", record, false, "[diagnoses]\nJ96* x\n",
       "tabgrouper: in.dic:2: level 'x' of 'J96*' is not one digit 0 to 9\n"},
      // Before, the control bytes of a dictionary line went to the terminal as they stood.
      {"control bytes in a dictionary", record, false, "[diagnoses]\nJ96* \x1b[2J\n",
       "tabgrouper: in.dic:2: level '\\x1b[2J' of 'J96*' is not one digit 0 to 9\n"},
  };
  for (const Row& r : rows) {
    // An output left by an earlier run must be gone after a failed one, or it could be taken for
    // the result of this run. The first two rows fail after at least one good record, and even
    // then nothing may remain.
    test::WriteFile(dir_ / "a.gro", "output of an earlier run");
    test::WriteFile(dir_ / "in.dic", r.in_dic);
    if (r.gri_missing) {
      // The row before has left its a.gri in the shared directory.
      std::remove((dir_ / "a.gri").c_str());
    } else {
      test::WriteFile(dir_ / "a.gri", r.gri);
    }
    test::ProcessResult p = Group();
    // A failure while running gives 1; a command line that is refused gives 2, as the test of the
    // arguments shows.
    EXPECT_EQ(p.exit_code, 1) << r.what;
    EXPECT_EQ(p.err, r.message) << r.what;
    EXPECT_EQ(p.out, "") << r.what;
    EXPECT_FALSE(test::Exists(dir_ / "a.gro")) << r.what;
    EXPECT_FALSE(test::Exists(dir_ / "a.gro.tmp")) << r.what;
  }
}

// Options may come in any order, and -e takes no value. A repeated option is reported ahead of
// missing ones: "-i a -i b" also lacks -u, -it and -ut, yet the message is about -i.
TEST(TabGrouperArgs, CommandLine) {
  struct Row {
    std::vector<std::string> args;
    std::string error;  // empty: accepted
  } rows[] = {
      {{"-i", "a", "-u", "b", "-it", "c", "-ut", "d", "-e", "-g", "03111"}, ""},
      {{"-ut", "d", "-it", "c", "-u", "b", "-i", "a"}, ""},
      {{"-i", "a", "-u", "b", "-it", "c", "-ut", "d", "-x"}, "unknown option '-x'"},
      {{"-i", "a", "-u", "b", "-it", "c", "-ut", "d", "extra"}, "unexpected argument 'extra'"},
      {{"-i", "a", "-u", "b", "-it", "c"}, "option -ut is missing"},
      {{"-u", "b", "-it", "c", "-ut", "d"}, "option -i is missing"},
      {{"-i", "a", "-u", "b", "-it", "c", "-ut"}, "option -ut needs a value"},
      {{"-i", "a", "-i", "b"}, "option -i given twice"},
      {{"-i", "a", "-u", "b", "-it", "c", "-ut", "d", "-g", "03x"},
       "grouper version code '03x' of -g is not digits (e.g. 03111)"},
      {{"-e", "-e"}, "option -e given twice"},
  };
  for (const Row& r : rows) {
    std::string where;
    for (const std::string& a : r.args) where += a + " ";
    TabGrouperOptions options;
    std::string error;
    bool ok = ParseTabGrouperArgs(r.args, options, error);
    // The result and the message must agree: an accepted command line leaves error empty.
    EXPECT_EQ(ok, r.error.empty()) << where;
    EXPECT_EQ(error, r.error) << where;
    // Accepted rows stop here, since TabGrouperMain would go on to work with the files they name.
    if (!r.error.empty()) {
      std::string err;
      EXPECT_EQ(TabGrouperMain(r.args, err), 2) << where;
      EXPECT_EQ(err, "tabgrouper: " + r.error + " (try tabgrouper --help)\n") << where;
    }
  }
}

}  // namespace
}  // namespace korval
