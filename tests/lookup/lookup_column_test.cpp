// LookupColumn and the index library in the engine's own process.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/def_lookup.h"
#include "lookup/read_mp_index.h"
#include "tests/support/test_support.h"

namespace korval {
namespace {

// Opens an index built from `tsv` by the real inxtool, closes it at the end of the test.
class Index {
 public:
  explicit Index(const std::string& tsv) {
    test::BuildIndex(dir_ / "t.inx", tsv);
    handle_ = ReadMPIndex_Open((dir_ / "t.inx").c_str());
  }
  ~Index() { ReadMPIndex_Close(handle_); }
  IndexHandle handle() const { return handle_; }
  std::string Get(std::string_view key, std::int32_t column, char language = 'D') const {
    return std::string(LookupColumn(handle_, key, column, language));
  }

 private:
  test::TempDir dir_;
  IndexHandle handle_ = 0;
};

TEST(LookupColumn, OtherLanguagesReadTheColumnToTheRight) {
  Index drg("6.0#1\tM\t\t04\tGruppe eins\tgroupe un\tgruppo uno\n");
  ASSERT_TRUE(ReadMPIndex_IsOpen(drg.handle()));
  struct Case {
    char language;
    std::int32_t column;
    const char* text;
  } cases[] = {
      {'D', 4, "Gruppe eins"},
      {'d', 4, "Gruppe eins"},
      {'F', 4, "groupe un"},
      {'f', 4, "groupe un"},
      {'I', 4, "groupe un"},
      {'I', 5, "gruppo uno"},
      {'F', 6, ""},
      {'D', 2, ""},
      {'D', 3, "04"},
      {'F', 2, "04"},
      {'F', 0, "M"},
      {'D', 0, ""},
      {'D', -1, ""},
      {' ', 3, "Gruppe eins"},
      {'\0', 3, "Gruppe eins"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drg.Get("6.0#1", c.column, c.language), c.text)
        << "column " << c.column << " language '" << c.language << "'";
  }
}

TEST(LookupColumn, EveryLookupStartsFromAnEmptyResult) {
  Index dom(
      "cw6.0_Tdelic_A\tKEY\tlong value of the first row\n"
      "cw6.0_Tdelic_B\tKEY\tshort\n");
  EXPECT_EQ(dom.Get("cw6.0_Tdelic_A", 2), "long value of the first row");
  EXPECT_EQ(dom.Get("cw6.0_Tdelic_X", 2), "") << "absent key after a hit";
  EXPECT_EQ(dom.Get("cw6.0_Tdelic_A", 2), "long value of the first row");
  EXPECT_EQ(dom.Get("cw6.0_Tdelic_A", 3), "") << "absent column after a hit";
  EXPECT_EQ(dom.Get("cw6.0_Tdelic_A", 2), "long value of the first row");
  EXPECT_EQ(dom.Get("cw6.0_Tdelic_B", 2), "short") << "shorter hit after a longer one";
  EXPECT_EQ(dom.Get("cw6.0_Tdelic_A", 2), "long value of the first row");
  EXPECT_EQ(dom.Get(std::string(32, 'x'), 1), "") << "over-long key after a hit";
}

TEST(LookupColumn, KeysOver31BytesAreAbsentNeverCut) {
  const std::string key31 = "cw6.0_Tcbproc_0051-8151-1234567";
  ASSERT_EQ(key31.size(), 31u);
  Index dom(key31 + "\tKEY\n");
  EXPECT_EQ(dom.Get(key31, 1), "KEY");
  EXPECT_EQ(dom.Get(key31 + "8", 1), "");
  EXPECT_EQ(dom.Get(key31 + std::string(2000, '8'), 1), "");
  EXPECT_EQ(dom.Get(key31.substr(0, 30), 1), "");
  // An empty key (no bytes at all, its data pointer null) is simply absent.
  EXPECT_EQ(dom.Get(std::string_view(), 1), "");

  // The library itself is safe for such keys too, whoever calls it.
  std::string long_key = key31 + std::string(100, '9');
  char result[kIndexResultMax + 1] = {};
  ReadMPIndex_GetIndexCol(result, dom.handle(), long_key.c_str(), 1);
  EXPECT_STREQ(result, "");
}

TEST(LookupColumn, MarkersComeBackByteForByte) {
  // The callers compare "KEY" and "KEY2" exactly: the library must neither trim nor fold case.
  Index dom(
      "cw6.0_Lcdef_A\tKEY\n"
      "cw6.0_Lcdef_B\tkey\n"
      "cw6.0_Lcdef_C\tKEY \n"
      "cw6.0_Tcsp_A-B\tKEY2\n"
      "cw6.0_Tcsp_B-A\t KEY2\n");
  struct Case {
    const char* key;
    const char* text;
  } cases[] = {
      {"cw6.0_Lcdef_A", "KEY"},    {"cw6.0_Lcdef_B", "key"}, {"cw6.0_Lcdef_C", "KEY "},
      {"cw6.0_Lcdef_a", ""},       {"cw6.0_Lcdef_A ", ""},   {"cw6.0_Tcsp_A-B", "KEY2"},
      {"cw6.0_Tcsp_B-A", " KEY2"}, {"cw6.0_Tcsp_A-b", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(dom.Get(c.key, 1), c.text) << c.key;
}

TEST(LookupColumn, BadHandlesReadEmpty) {
  Index dom("k\tv\n");
  ASSERT_EQ(dom.Get("k", 1), "v");
  IndexHandle failed = ReadMPIndex_Open("/no/such/folder/dom.inx");
  test::TempDir dir;
  test::BuildIndex(dir / "closed.inx", "k\tv\n");
  IndexHandle closed = ReadMPIndex_Open((dir / "closed.inx").c_str());
  ASSERT_TRUE(ReadMPIndex_IsOpen(closed));
  ReadMPIndex_Close(closed);
  for (IndexHandle h :
       {failed, closed, IndexHandle{0}, IndexHandle{-1}, IndexHandle{9999}, dom.handle() + 1000}) {
    EXPECT_FALSE(ReadMPIndex_IsOpen(h)) << "handle " << h;
    EXPECT_EQ(dom.Get("k", 1), "v");
    EXPECT_EQ(LookupColumn(h, "k", 1, 'D'), "") << "handle " << h;
    ReadMPIndex_Close(h);  // ignored, also twice
  }
  EXPECT_EQ(dom.Get("k", 1), "v") << "closing bad handles left the open one alone";
}

// The cost-weight versions of drg.inx: found by one lookup when a version holds the first key's
// group, by the walk when it does not, the same with the lookup image and with the rows alone.
TEST(IndexLibrary, KeyPrefixesAreFoundByOneLookupOrByTheWalk) {
  const std::string tsv = "3.1#1\tA\n3.1#2\tB\n5.1#1\tC\n6.0#2\tD\nx\tE\n6.0x#1\tF\n";
  struct Case {
    const char* prefix;
    bool held;
  } cases[] = {
      {"3.1", true},    // the first key's own version
      {"5.1", true},    // holds the first key's group: one lookup
      {"6.0", true},    // lacks it: found by the walk
      {"6.0x", true},   // a longer prefix of its own
      {"6", false},     // a prefix of a prefix is none
      {"4.1", false},   // a version the index lacks
      {"", false},      // no key starts with "#"
      {"x", false},     // a key without "#" is no version
      {"3.1#1", false}  // a prefix holding the separator
  };
  test::TempDir dir;
  test::BuildIndex(dir / "with.inx", tsv);
  test::BuildIndex(dir / "rows.inx", tsv);
  test::StripIndexImage(dir / "rows.inx");
  for (const char* file : {"with.inx", "rows.inx"}) {
    IndexHandle h = ReadMPIndex_Open((dir / file).c_str());
    ASSERT_TRUE(ReadMPIndex_IsOpen(h)) << file;
    for (const Case& c : cases) {
      EXPECT_EQ(ReadMPIndex_HasKeyPrefix(h, c.prefix, '#'), c.held) << file << ": " << c.prefix;
    }
    ReadMPIndex_Close(h);
  }
  EXPECT_FALSE(ReadMPIndex_HasKeyPrefix(IndexHandle{0}, "3.1", '#'));
}

}  // namespace
}  // namespace korval
