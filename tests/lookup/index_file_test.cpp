// The index file itself: what the writer stores, what the reader accepts, and why it refuses.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/def_lookup.h"
#include "lookup/index_source.h"
#include "lookup/index_writer.h"
#include "lookup/read_mp_index.h"
#include "tests/support/test_support.h"

namespace korval {
namespace {

// Writes an index with two fixed source names, the second with an o-umlaut as the code page 1252
// byte F6. A failed write ends this helper but not the test that called it.
void Write(const std::string& path, const std::vector<IndexRow>& rows) {
  std::string error;
  ASSERT_TRUE(WriteIndexFile(path, rows,
                             {"one.tsv",
                              "zw\xF6"
                              "lf.tsv"},
                             error))
      << error;
}

// Runs `sql` on the file as a user with the sqlite3 shell would; returns the rows as
// "a|b" lines.
std::vector<std::string> Sql(const std::string& path, const std::string& sql) {
  // sqlite3_open creates a database where there is no file, which the "other database" case below
  // relies on.
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  std::vector<std::string> out;
  // The lambda captures nothing, so that it can be passed as SQLite's C callback; the result
  // vector comes in through the void pointer instead. Returning anything but 0 would stop the
  // query.
  auto collect = [](void* lines, int n, char** values, char**) {
    std::string line;
    for (int i = 0; i < n; ++i) {
      if (i > 0) line.push_back('|');
      // A NULL adds nothing, so it looks the same as an empty text in the joined line.
      if (values[i] != nullptr) line.append(values[i]);
    }
    static_cast<std::vector<std::string>*>(lines)->push_back(line);
    return 0;
  };
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), collect, &out, &error), SQLITE_OK) << error;
  sqlite3_free(error);
  sqlite3_close(db);
  return out;
}

TEST(IndexFile, ShellUsersSeeMetadataRowsAndCellsInUtf8) {
  test::TempDir dir;
  // The literal is split after \xF6 because the c that follows would be read as another hex digit.
  Write(dir / "t.inx", {{"6.0#1",
                         {"M", "",
                          "Kn\xF6"
                          "chel \x80"}},
                        {"cw6.0_Lcdef_1", {"KEY"}}});
  EXPECT_EQ(Sql(dir / "t.inx", "SELECT name, value FROM meta ORDER BY name"),
            (std::vector<std::string>{"format|Korvalen index", "format_version|1", "row_count|2",
                                      "source_1|one.tsv", "source_2|zw\xC3\xB6lf.tsv"}));
  // Columns are numbered from 1, and the empty second one keeps its place as "6.0#1|2|". The byte
  // 80 is the euro sign in code page 1252 and comes out as E2 82 AC.
  EXPECT_EQ(Sql(dir / "t.inx", "SELECT * FROM cells"),
            (std::vector<std::string>{"6.0#1|1|M", "6.0#1|2|",
                                      "6.0#1|3|Kn\xC3\xB6"
                                      "chel \xE2\x82\xAC",
                                      "cw6.0_Lcdef_1|1|KEY"}));
}

TEST(IndexFile, EveryByteOfCodePage1252SurvivesTheFile) {
  test::TempDir dir;
  std::string all;
  // Leaves out 0 and the tab, so the value has 254 bytes.
  for (int b = 1; b <= 255; ++b) {
    if (b != '\t') all.push_back(static_cast<char>(b));
  }
  // 81, 8D, 8F, 90 and 9D have no character in code page 1252, yet they have to come back
  // unchanged, in a key as well as in a value.
  std::string key = "\x80\x81\x8D\x8F\x90\x9D\xFF key";
  Write(dir / "t.inx", {{key, {"x", all}}});
  std::string why;
  IndexHandle h = ReadMPIndex_Open((dir / "t.inx").c_str(), &why);
  ASSERT_TRUE(ReadMPIndex_IsOpen(h)) << why;
  EXPECT_EQ(LookupColumn(h, key, 2, 'D'), all);
  ReadMPIndex_Close(h);
}

TEST(IndexFile, ResultsOver1024BytesAreCut) {
  // inxtool refuses such values; a file written otherwise must still not overrun the buffer.
  test::TempDir dir;
  // The limit from both sides: 1024 bytes come back whole, while 1028 lose exactly the "tail".
  std::string longest(1024, 'a'), longer = std::string(1024, 'b') + "tail";
  Write(dir / "t.inx", {{"k", {longest, longer, std::string(100000, 'c')}}});
  std::string why;
  IndexHandle h = ReadMPIndex_Open((dir / "t.inx").c_str(), &why);
  ASSERT_TRUE(ReadMPIndex_IsOpen(h)) << why;
  EXPECT_EQ(LookupColumn(h, "k", 1, 'D'), longest);
  EXPECT_EQ(LookupColumn(h, "k", 2, 'D'), std::string(1024, 'b'));
  EXPECT_EQ(LookupColumn(h, "k", 3, 'D'), std::string(1024, 'c'));
  ReadMPIndex_Close(h);
}

// The rows of a file are read (and checked) when it holds no usable lookup image: the cases
// below that damage the rows or the database's metadata first take the image away.
TEST(IndexFile, AFailedOpenSaysWhichFileAndWhy) {
  // Each case makes its own file at the path it is given; the expected reason is the whole message
  // behind the path, not a part of it.
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;  // creates the file at the path
    std::string reason;
  } cases[] = {
      {"missing file", [](const std::string&) {}, "no such file"},
      {"folder", [](const std::string& p) { std::filesystem::create_directory(p); },
       "is a folder, not an index file"},
      {"text file", [](const std::string& p) { test::WriteFile(p, "6.0#1\tM\n"); },
       "not an index file (file is not a database)"},
      {"empty file", [](const std::string& p) { test::WriteFile(p, ""); },
       "not an index file (no such table: meta)"},
      {"other database",
       [](const std::string& p) { Sql(p, "CREATE TABLE meta(name, value); CREATE TABLE x(y)"); },
       "not an index file (no format \"Korvalen index\")"},
      {"newer format",
       [](const std::string& p) {
         Write(p, {{"k", {"v"}}});
         test::StripIndexImage(p);
         Sql(p, "UPDATE meta SET value = '2' WHERE name = 'format_version'");
       },
       "index format version 2; this program reads version 1 (rebuild the file with this "
       "program's inxtool)"},
      {"row count off",
       [](const std::string& p) {
         // Deleting one of two rows leaves the stored count at 2, so the reader finds 1 row
         // against it.
         Write(p, {{"k", {"v"}}, {"l", {"w"}}});
         test::StripIndexImage(p);
         Sql(p, "DELETE FROM rows WHERE key = 'l'");
       },
       "damaged index (1 rows, its row count says 2)"},
      {"row count beyond the file",
       [](const std::string& p) {
         Write(p, {{"k", {"v"}}});
         test::StripIndexImage(p);
         Sql(p, "UPDATE meta SET value = '1000000000' WHERE name = 'row_count'");
       },
       "damaged index (row count 1000000000 for a file of its size)"},
      {"columns off",
       [](const std::string& p) {
         // The row holds two columns and now claims three.
         Write(p, {{"k", {"v", "w"}}});
         test::StripIndexImage(p);
         Sql(p, "UPDATE rows SET column_count = 3");
       },
       "damaged index (row 1: columns do not match its column count)"},
      {"character outside code page 1252",
       [](const std::string& p) {
         Write(p, {{"k", {"v"}}});
         test::StripIndexImage(p);
         // 8364 is the euro sign, which code page 1252 has as byte 80, so it is the second
         // character, 20013, that makes the row unreadable.
         Sql(p, "UPDATE rows SET columns = 'a' || char(8364) || char(20013)");
       },
       "damaged index (row 1 holds a character outside code page 1252)"},
      // Before, a row without a key reached memcpy from a null pointer in the hash.
      {"empty key",
       [](const std::string& p) {
         // The damaged row is the second one, so that the message has to give its number and not
         // just the first.
         Write(p, {{"k", {"v"}}, {"l", {"w"}}});
         test::StripIndexImage(p);
         Sql(p, "UPDATE rows SET key = '' WHERE key = 'l'");
       },
       "damaged index (row 2 has an empty key)"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    std::string path = dir / "dom.inx";
    c.make(path);
    std::string why;
    IndexHandle h = ReadMPIndex_Open(path.c_str(), &why);
    EXPECT_FALSE(ReadMPIndex_IsOpen(h)) << c.what;
    EXPECT_EQ(why, path + ": " + c.reason) << c.what;
    // A handle that failed to open can still be asked and closed: it answers with an empty text,
    // for an empty key too.
    EXPECT_EQ(LookupColumn(h, "k", 1, 'D'), "") << c.what;
    EXPECT_EQ(LookupColumn(h, "", 1, 'D'), "") << c.what;
    ReadMPIndex_Close(h);
  }
  std::string why;
  // For an empty path the wording is left open; there just has to be a reason.
  EXPECT_FALSE(ReadMPIndex_IsOpen(ReadMPIndex_Open("", &why)));
  EXPECT_FALSE(why.empty());
}

TEST(IndexFile, OpensReadOnly) {
  test::TempDir dir;
  Write(dir / "t.inx", {{"k", {"v"}}});
  // Without write permission an open that asks for writing fails for an ordinary user. The bytes
  // are compared as well, which also holds where permissions are not enforced, as for root.
  std::filesystem::permissions(dir / "t.inx", std::filesystem::perms::owner_read);
  std::string before = test::ReadFile(dir / "t.inx");
  std::string why;
  IndexHandle h = ReadMPIndex_Open((dir / "t.inx").c_str(), &why);
  EXPECT_TRUE(ReadMPIndex_IsOpen(h)) << why;
  EXPECT_EQ(LookupColumn(h, "k", 1, 'D'), "v");
  ReadMPIndex_Close(h);
  EXPECT_EQ(test::ReadFile(dir / "t.inx"), before);
  int files = 0;
  // Counts what lies in the folder after closing. A journal or other side file of SQLite would
  // make it more than one.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
    ++files;
  EXPECT_EQ(files, 1) << "opening left a file beside the index";
}

}  // namespace
}  // namespace korval
