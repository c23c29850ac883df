// inxtool as users and the build run it: the real program in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "lookup/index_meta.h"
#include "tests/support/test_support.h"

namespace korval {
namespace {

using test::ProcessResult;
using test::TempDir;

// Taking the arguments by value lets the program's path go in front of a copy, so callers can
// still print their own list in a failure message afterwards.
ProcessResult Inxtool(std::vector<std::string> args) {
  args.insert(args.begin(), test::BinDir() + "inxtool");
  return test::RunProgram(args);
}

// Bare names of what lies directly in the folder. Directory iteration has no fixed order, so the
// names go into a sorted set that tests can compare whole, which also reveals files nobody
// expected.
std::set<std::string> FilesIn(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Every byte from 128 to 255, as a value must keep them (code page 1252 texts).
std::string HighBytes() {
  std::string s;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int b = 128; b <= 255; ++b) s.push_back(static_cast<char>(b));
  return s;
}

// One source line in parts: columns[0] is column 1 on the command line, an empty string is an
// empty column, and an empty vector is a key with no tab after it.
struct Row {
  std::string key;
  std::vector<std::string> columns;
};

// A source with what real tables hold: DRG rows with empty columns in the middle, list and pair
// rows, texts with accents, the longest key and the longest value, a row without columns.
std::vector<Row> SampleRows() {
  // The text with \xF6 is split in two literals because a hex escape takes in all hex digits that
  // follow: joined, the c of "cheln" would become part of the escape. The row of 31 k's and 1024
  // v's sits exactly on the limits that the refusal test exceeds by one byte.
  return {
      {"6.0#123",
       {"M", "", "04",
        "Eingriffe an Kn\xF6"
        "cheln",
        "Interventions \xE0 l'os", "", "1.234", "0.5"}},
      {"5.1#123", {"", "", "", "", "", "", "", "0.871"}},
      {"cw6.0_Lcdef_0051", {"KEY"}},
      {"cw6.0_Tcsp_0051-8151", {"KEY2"}},
      {"cw6.0_Tcbproc_0051-8151", {"", "", "901", "902", "", "904", "905"}},
      {"cw6.0_YICD_\xC4\xD6\xDC", {"", "A00.0"}},
      {std::string(31, 'k'), {std::string(1024, 'v'), "last"}},
      {"high", {HighBytes(), "x"}},
      {"keyonly", {}},
      {"trailing", {"a", ""}},
      // Texts that begin like "inf" or "nan", and a number too small to tell from 0: no figure
      // that is not finite.
      {"nearly", {"Infektion", "nano", "1e-999", "infinite care", "1e308"}},
  };
}

std::string AsTsv(const std::vector<Row>& rows, const char* line_end) {
  std::string tsv;
  for (const Row& row : rows) {
    tsv += row.key;
    // The tab goes before each column, not between columns, so the number of tabs equals the
    // number of columns: {"a", ""} gives key, tab, a, tab, while a row without columns gives the
    // bare key. This keeps trailing empty columns visible in a dump.
    for (const std::string& c : row.columns) tsv += "\t" + c;
    tsv += line_end;
  }
  return tsv;
}

TEST(InxtoolBuild, GetReadsBackEveryKeyAndColumn) {
  TempDir dir;
  std::vector<Row> rows = SampleRows();
  test::WriteFile(dir / "src.tsv", "# comment line\r\n\r\n" + AsTsv(rows, "\r\n"));
  ProcessResult built = Inxtool({"build", dir / "t.inx", dir / "src.tsv"});
  ASSERT_EQ(built.exit_code, 0) << built.err;
  // An accepted source must also be silent. A warning about "nano" or "1e-999" would fail here
  // even with exit code 0.
  EXPECT_EQ(built.err, "");
  for (const Row& row : rows) {
    // One column past the row's end reads as empty too.
    for (std::size_t c = 1; c <= row.columns.size() + 1; ++c) {
      // Columns count from 1 and the vector from 0. For a row without columns the loop still runs
      // once, with c = 1, and expects an empty text.
      std::string expected = c <= row.columns.size() ? row.columns[c - 1] : "";
      ProcessResult got = Inxtool({"get", dir / "t.inx", row.key, std::to_string(c)});
      EXPECT_EQ(got.exit_code, 0) << row.key << " column " << c << ": " << got.err;
      EXPECT_EQ(got.out, expected + "\n") << row.key << " column " << c;
    }
  }
}

// A value that is absent is an answer, not an error: exit code 0 and a bare newline, whether the
// key or the column is lacking.
TEST(InxtoolGet, LanguageShiftsTheColumnAndAbsentReadsEmpty) {
  TempDir dir;
  test::BuildIndex(dir / "t.inx", "6.0#1\tM\t\t04\tGruppe eins\tgroupe un\n");
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"6.0#1", "4"}, "Gruppe eins\n"},
      {{"6.0#1", "4", "D"}, "Gruppe eins\n"},
      {{"6.0#1", "4", "d"}, "Gruppe eins\n"},
      {{"6.0#1", "4", "F"}, "groupe un\n"},
      {{"6.0#1", "4", "i"}, "groupe un\n"},
      {{"6.0#1", "2"}, "\n"},
      {{"6.0#1", "0", "F"}, "M\n"},
      {{"6.0#1", "0"}, "\n"},
      {{"6.0#1", "-1"}, "\n"},
      {{"6.0#1", "2147483647", "F"}, "\n"},
      {{"6.0#2", "1"}, "\n"},
      {{"6.0#1" + std::string(26, ' '), "1"}, "\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"get", dir / "t.inx"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProcessResult got = Inxtool(args);
    std::string shown = testing::PrintToString(c.args);
    EXPECT_EQ(got.exit_code, 0) << shown << ": " << got.err;
    EXPECT_EQ(got.out, c.out) << shown;
  }
}

TEST(InxtoolDump, PrintsTheSourceRowsBackInOrder) {
  TempDir dir;
  std::vector<Row> rows = SampleRows();
  // These keys are deliberately out of alphabetical order, so a dump sorted by key instead of by
  // source position would fail.
  std::vector<Row> more = {{"zz_second_file", {"1", "", "3"}}, {"aa_after", {"x"}}};
  test::WriteFile(dir / "one.tsv", "#header\n" + AsTsv(rows, "\r\n") + "\n");
  test::WriteFile(dir / "two.tsv", AsTsv(more, "\n"));
  ASSERT_EQ(Inxtool({"build", dir / "t.inx", dir / "one.tsv", dir / "two.tsv"}).exit_code, 0);
  ProcessResult dump = Inxtool({"dump", dir / "t.inx"});
  EXPECT_EQ(dump.exit_code, 0) << dump.err;
  // The header, the blank line and the CR LF endings of the first source are gone from the dump;
  // rows of the second file follow those of the first.
  EXPECT_EQ(dump.out, AsTsv(rows, "\n") + AsTsv(more, "\n"));

  // The dump is itself a source that builds the same index.
  test::WriteFile(dir / "dumped.tsv", dump.out);
  ASSERT_EQ(Inxtool({"build", dir / "again.inx", dir / "dumped.tsv"}).exit_code, 0);
  EXPECT_EQ(Inxtool({"dump", dir / "again.inx"}).out, dump.out);
}

TEST(InxtoolBuild, RefusesBadSourcesNamingFileLineAndReason) {
  const std::string first = "# list rows\r\n\r\ncw6.0_Lcdef_0051\tKEY\r\n";  // key on line 3
  struct Case {
    const char* what;
    // The NUL case passes its length, 6, explicitly: built from the bare literal, the string would
    // end at the NUL and the bad byte would not reach the file.
    std::string source;   // src.tsv
    std::string second;   // second.tsv, when not empty
    std::string message;  // a line of the standard error, with "DIR/" before the file name
  } cases[] = {
      {"key of 32 bytes", first + std::string(32, 'k') + "\tx\r\n", "",
       "src.tsv:4: key over 31 bytes (32 bytes): " + std::string(32, 'k')},
      {"value of 1025 bytes", first + "k\tx\t" + std::string(1025, 'v') + "\n", "",
       "src.tsv:4: column 2 over 1024 bytes (1025 bytes)"},
      {"duplicate key in one file", first + "other\t1\ncw6.0_Lcdef_0051\tKEY\n", "",
       "src.tsv:5: duplicate key cw6.0_Lcdef_0051 (first at DIR/src.tsv:3)"},
      {"duplicate key across files", first, "#\ncw6.0_Lcdef_0051\tKEY\n",
       "second.tsv:2: duplicate key cw6.0_Lcdef_0051 (first at DIR/src.tsv:3)"},
      {"bar in a value", first + "k\ta|b\n", "",
       "src.tsv:4: column 1 contains \"|\", which separates the fields of result files"},
      {"caret in a value", first + "k\t\tx^y\n", "",
       "src.tsv:4: column 2 contains \"^\", which separates the fields of result files"},
      {"NUL byte", first + std::string("k\tA\0B\n", 6), "", "src.tsv:4: NUL byte in the line"},
      {"lone CR", first + "k\ta\rb\n", "",
       "src.tsv:4: carriage return inside the line (only CR LF ends a line)"},
      {"empty key", first + "\tvalue\n", "", "src.tsv:4: empty key"},
      // Before, a "nan" cost weight passed the build, and the engine wrote it into results.
      {"nan in a DRG row's column 8", first + "6.0#1\tM\t\t04\tT\t\tT\t\tnan\t5.0\n", "",
       "src.tsv:4: column 8 holds \"nan\", which is not a finite number"},
      {"infinity", first + "k\t -Infinity \n", "",
       "src.tsv:4: column 1 holds \" -Infinity \", which is not a finite number"},
      {"a number beyond the largest", first + "k\t1.0\t1e999\n", "",
       "src.tsv:4: column 2 holds \"1e999\", which is not a finite number"},
      // Before, a key's control bytes went to the terminal in the message as they stood.
      {"control bytes in a key", first + "k\x1b[2J\tx\nk\x1b[2J\ty\n", "",
       "src.tsv:5: duplicate key k\\x1b[2J (first at DIR/src.tsv:4)"},
      {"byte order mark", "\xEF\xBB\xBF" + first, "",
       "src.tsv:1: the file starts with a UTF-8 byte order mark; sources are code page 1252"},
  };
  for (const Case& c : cases) {
    // A new folder for each case lets the file list at the end be compared exactly.
    TempDir dir;
    std::string out = dir / "t.inx";
    // An index from an earlier build must survive the refused one unchanged.
    test::BuildIndex(out, "old\tvalue\n");
    std::string before = test::ReadFile(out);
    test::WriteFile(dir / "src.tsv", c.source);
    std::vector<std::string> args = {"build", out, dir / "src.tsv"};
    if (!c.second.empty()) {
      test::WriteFile(dir / "second.tsv", c.second);
      args.push_back(dir / "second.tsv");
    }
    ProcessResult r = Inxtool(args);
    std::string message = c.message;
    // The folder is known only at run time, so the table holds "DIR/" in its place. The slash is
    // replaced along with it, and the check of err[0] also joins path and file name directly, so
    // both rely on dir.path() ending in a slash.
    for (std::size_t at; (at = message.find("DIR/")) != std::string::npos;) {
      message.replace(at, 4, dir.path());
    }
    EXPECT_NE(r.exit_code, 0) << c.what;
    std::vector<std::string> err = test::Lines(r.err);
    // An assertion, not an expectation, because the next lines index err[0] and err[1]. The count
    // also shows that one fault gives one message, followed by the closing line.
    ASSERT_EQ(err.size(), 2u) << c.what << ":\n" << r.err;
    EXPECT_EQ(err[0], dir.path() + message) << c.what;
    EXPECT_EQ(err[1], "inxtool: " + out + " not written") << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(test::ReadFile(out), before) << c.what;
    std::set<std::string> expected_files = {"t.inx", "src.tsv"};
    if (!c.second.empty()) expected_files.insert("second.tsv");
    EXPECT_EQ(FilesIn(dir), expected_files) << c.what << ": a temporary file was left";
  }
}

TEST(InxtoolBuild, ListsEveryProblemAndWritesNoFile) {
  TempDir dir;
  test::WriteFile(dir / "src.tsv", "a\tx|y\nb\tok\na\tz\n" + std::string(40, 'k') + "\n");
  ProcessResult r = Inxtool({"build", dir / "t.inx", dir / "src.tsv"});
  EXPECT_EQ(r.exit_code, 1);
  std::vector<std::string> err = test::Lines(r.err);
  // Three problems plus the closing "not written" line make four.
  ASSERT_EQ(err.size(), 4u) << r.err;
  EXPECT_TRUE(err[0].starts_with(dir / "src.tsv:1: column 1 contains")) << err[0];
  EXPECT_TRUE(err[1].starts_with(dir / "src.tsv:3: duplicate key a")) << err[1];
  EXPECT_TRUE(err[2].starts_with(dir / "src.tsv:4: key over 31 bytes")) << err[2];
  EXPECT_EQ(FilesIn(dir), std::set<std::string>{"src.tsv"});
}

TEST(InxtoolBuild, ReplacesAnExistingIndexWhole) {
  TempDir dir;
  test::BuildIndex(dir / "t.inx", "old\tvalue\n");
  test::BuildIndex(dir / "t.inx", "new\tvalue\n");
  // The row with key old must be gone: a build replaces the earlier content and does not add to
  // it.
  EXPECT_EQ(Inxtool({"dump", dir / "t.inx"}).out, "new\tvalue\n");
  EXPECT_EQ(FilesIn(dir), std::set<std::string>{"t.inx"});
}

TEST(InxtoolBuild, NeverOverwritesItsOwnSource) {
  TempDir dir;
  const std::string source = "k\tv\n";
  test::WriteFile(dir / "src.tsv", source);
  ProcessResult r = Inxtool({"build", dir / "src.tsv", dir / "src.tsv"});
  EXPECT_EQ(r.exit_code, 1);
  // The / of TempDir binds tighter than +, so the full path is formed first and then joined to the
  // texts around it.
  EXPECT_EQ(r.err,
            "inxtool: " + dir / "src.tsv" + " is also a source file; it is not overwritten\n");
  EXPECT_EQ(test::ReadFile(dir / "src.tsv"), source);
}

TEST(Inxtool, FilesThatCannotBeReadNameTheFileAndReason) {
  TempDir dir;
  test::WriteFile(dir / "text.tsv", "k\tv\n");
  // Failures while working with files end with exit code 1, unlike wrong command lines, which end
  // with 2. Some expected texts hang the message onto the file name inside dir / "...", which
  // simply puts the folder in front of the whole text.
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"build", dir / "t.inx", dir / "missing.tsv"},
       dir / "missing.tsv: cannot read: No such file or directory\ninxtool: " + dir / "t.inx" +
           " not written\n"},
      {{"build", dir / "no-such-folder/t.inx", dir / "text.tsv"},
       "inxtool: " + dir / "no-such-folder/t.inx" +
           ": cannot write the index: unable to open database file\n"},
      {{"get", dir / "missing.inx", "k", "1"},
       "inxtool: cannot open the index file " + dir / "missing.inx: no such file\n"},
      {{"dump", dir / "text.tsv"},
       "inxtool: cannot open the index file " + dir / "text.tsv" +
           ": not an index file (file is not a database)\n"},
  };
  for (const Case& c : cases) {
    std::string shown = testing::PrintToString(c.args);
    ProcessResult r = Inxtool(c.args);
    EXPECT_EQ(r.exit_code, 1) << shown;
    EXPECT_EQ(r.out, "") << shown;
    EXPECT_EQ(r.err, c.err) << shown;
  }
  // All cases share this folder, so one check at the end shows that neither the refused builds nor
  // the failed get left a file, missing.inx included.
  EXPECT_EQ(FilesIn(dir), std::set<std::string>{"text.tsv"});
}

TEST(Inxtool, WrongCommandLinesGiveOneLineWithTheHint) {
  // The files named here are not created by the test. Expecting code 2 and the hint, not a file
  // error with code 1, requires the arguments to be checked before anything is opened. The number
  // 99999999999 does not fit a 32-bit int, and a language must be exactly one character, so both
  // "DE" and "" are refused.
  std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate", "x"},
      {"build", "out.inx"},
      {"get", "t.inx", "key"},
      {"get", "t.inx", "key", "one"},
      {"get", "t.inx", "key", "1x"},
      {"get", "t.inx", "key", "99999999999"},
      {"get", "t.inx", "key", "1", "DE"},
      {"get", "t.inx", "key", "1", ""},
      {"get", "t.inx", "key", "1", "D", "extra"},
      {"dump"},
      {"dump", "a.inx", "b.inx"},
      {"build", "--catalogue=", "out.inx", "a.tsv"},
      {"build", "--catalogue=demonstration", "out.inx"},
  };
  for (const auto& args : cases) {
    ProcessResult r = Inxtool(args);
    std::string shown = testing::PrintToString(args);
    EXPECT_EQ(r.exit_code, 2) << shown;
    EXPECT_EQ(r.out, "") << shown;
    std::vector<std::string> err = test::Lines(r.err);
    ASSERT_EQ(err.size(), 1u) << shown << r.err;
    // Searching backwards from position 0 can match only at the start of the line, so a result of
    // 0 means that the line begins with the program's name.
    EXPECT_EQ(err[0].rfind("inxtool: ", 0), 0u) << shown;
    EXPECT_TRUE(err[0].ends_with(" (try inxtool --help)")) << shown << r.err;
  }
}

// The bundled tables say in their meta rows that they are the demonstration catalogue, so that a
// report on results made with them can say its figures are not for billing.
TEST(Inxtool, CatalogueNameIsKeptInTheMetaRows) {
  test::TempDir dir;
  test::WriteFile(dir / "t.tsv", "6.0#123\tA\n");
  ProcessResult marked =
      Inxtool({"build", "--catalogue=demonstration", dir / "marked.inx", dir / "t.tsv"});
  ASSERT_EQ(marked.exit_code, 0) << marked.err;
  ASSERT_EQ(Inxtool({"build", dir / "plain.inx", dir / "t.tsv"}).exit_code, 0);
  std::string value;
  EXPECT_TRUE(ReadIndexMeta(dir / "marked.inx", "catalogue", value));
  EXPECT_EQ(value, "demonstration");
  EXPECT_TRUE(IsDemonstrationCatalogue(dir / "marked.inx"));
  EXPECT_FALSE(IsDemonstrationCatalogue(dir / "plain.inx"));
  // An index that does not exist counts as not being the demonstration catalogue, and the next
  // check makes sure that merely asking did not create the file.
  EXPECT_FALSE(IsDemonstrationCatalogue(dir / "missing.inx"));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.inx"));
  // This reads the real drg.inx beside the test programs, so it must have been built before this
  // test runs.
  EXPECT_TRUE(IsDemonstrationCatalogue(test::BinDir() + "drg.inx")) << "the bundled tables";
  // The rows read the same either way.
  EXPECT_EQ(Inxtool({"dump", dir / "marked.inx"}).out, Inxtool({"dump", dir / "plain.inx"}).out);
}

}  // namespace
}  // namespace korval
