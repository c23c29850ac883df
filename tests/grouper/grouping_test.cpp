// Grouping one record: rule order, the values the conditions read, and the output record.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "grouper/grouping.h"
#include "tests/grouper/grouper_test_records.h"

namespace korval {
namespace {

// The two E11 entries overlap: E110 takes its exact entry, level 3, while E119 falls to the prefix
// entry, level 2. 8901 is listed with level 0, which does not add to proccount.
constexpr const char* kLevels =
    "[diagnoses]\n"
    "E11*  2\n"
    "E110  3\n"
    "J96*  4\n"
    "I21*  1\n"
    "[procedures]\n"
    "3606  2\n"
    "39*   1\n"
    "8901  0\n";

// Order decides where rules overlap: 121, 385 and 200 stand before 122, 391 and 201, which drop a
// condition and catch what the stricter rule lets through. A range open at one end has no limit
// there: 3- takes levels from 3 up, -17 takes ages up to 17.
constexpr const char* kRules =
    "[rules]\n"
    "default 960\n"
    "103 proc=3751\n"
    "121 pdx=I21*,I22* maxdxlevel=3-\n"
    "122 pdx=I21*,I22*\n"
    "385 age=0 weight=1-999\n"
    "391 age=0\n"
    "370 pdx=O80* sex=2\n"
    "200 sdx=N18* age=-17\n"
    "201 sdx=N18*\n"
    "310 maxproclevel=2 proccount=2-\n"
    "311 proccount=1\n";

class Grouping : public ::testing::Test {
 protected:
  void SetUp() override {
    ParseInputDictionary(kLevels, "in.dic", dict_);
    ParseOutputDictionary(kRules, "out.dic", dict_);
  }
  std::string Group(const test::GriRecord& in) {
    // GroupRecord writes through a bare pointer, so the buffer must have its full size before the
    // call. The NUL fill makes a column left unwritten differ from the blanks that the layout test
    // expects.
    std::string out(kTabOutputRecordSize, '\0');
    GroupRecord(dict_, in.bytes().data(), out.data(), *work_);
    return out;
  }
  std::string Drg(const test::GriRecord& in) { return Group(in).substr(1628, 3); }

  GrouperDictionary dict_;
  // The rows of a test share this one work area, so a value left over from one record would show
  // up in the result of the next.
  std::unique_ptr<GroupedCase> work_ = std::make_unique<GroupedCase>();
};

TEST_F(Grouping, FirstMatchingRuleGivesTheDrg) {
  using test::GriRecord;
  // The records put the admission date in column 62, the birth date in 86, the age in 96, the sex
  // in 102 and the birth weight in 105. Columns not put stay blank, which stands for an unknown
  // value.
  struct Row {
    std::string what;
    GriRecord record;
    std::string drg;
  } rows[] = {
      {"no rule matches", GriRecord().Diagnoses({"A09"}), "960"},
      {"empty record", GriRecord(), "960"},
      {"procedure rule comes first", GriRecord().Diagnoses({"I210", "J960"}).Procedures({"8901", "3751"}), "103"},
      {"complication level 4 from a secondary", GriRecord().Diagnoses({"I210", "J960"}), "121"},
      {"level 2 is below the range", GriRecord().Diagnoses({"I219", "E119"}), "122"},
      {"exact code beats prefix: E110 is level 3", GriRecord().Diagnoses({"I220", "E110"}), "121"},
      {"principal diagnosis is not its own complication", GriRecord().Diagnoses({"J960"}), "960"},
      {"pdx is a prefix list", GriRecord().Diagnoses({"I22"}), "122"},
      {"lower case codes match", GriRecord().Diagnoses({"i210", "j960"}), "121"},
      {"50th diagnosis counts for the level", [] {
         // The column is 124 + 490 = 614, the last diagnosis entry before the procedures start at
         // 624. The 48 entries in between are blank, so the search for levels must not stop at the
         // first gap.
         GriRecord r;
         r.Diagnoses({"I210"}).Put(124 + 49 * 10, "J960");
         return r;
       }(), "121"},
      {"newborn with weight", GriRecord().Put(96, "0  ").Put(105, "0850"), "385"},
      {"newborn without weight", GriRecord().Put(96, "0").Put(105, "0000"), "391"},
      {"newborn weight not a number", GriRecord().Put(96, "0").Put(105, "08x0"), "391"},
      {"age from dates: one day short of a year", GriRecord().Put(62, "14/03/2010").Put(86, "15/03/2009"), "391"},
      {"age from dates: one year", GriRecord().Put(62, "15/03/2010").Put(86, "15/03/2009"), "960"},
      {"birth after admission: age unknown", GriRecord().Put(62, "15/03/2008").Put(86, "15/03/2009"), "960"},
      {"invalid birth date: age unknown", GriRecord().Put(62, "15/03/2010").Put(86, "30/02/2010"), "960"},
      {"age column wins over dates", GriRecord().Put(96, "40 ").Put(62, "15/03/2010").Put(86, "15/03/2010"), "960"},
      {"sex", GriRecord().Diagnoses({"O800"}).Put(102, "2"), "370"},
      {"sex other", GriRecord().Diagnoses({"O800"}).Put(102, "1"), "960"},
      {"secondary diagnosis, child", GriRecord().Diagnoses({"A09", "N180"}).Put(96, "12"), "200"},
      {"secondary diagnosis, adult", GriRecord().Diagnoses({"A09", "N180"}).Put(96, "30"), "201"},
      {"secondary diagnosis, age unknown", GriRecord().Diagnoses({"A09", "N180"}), "201"},
      {"sdx does not look at the principal", GriRecord().Diagnoses({"N180"}), "960"},
      {"two procedures with a level", GriRecord().Procedures({"3606", "3901"}), "310"},
      {"one procedure with a level, one of level 0", GriRecord().Procedures({"3901", "8901"}), "311"},
      {"procedure without a table entry", GriRecord().Procedures({"9999"}), "960"},
  };
  for (const Row& r : rows) EXPECT_EQ(Drg(r.record), r.drg) << r.what;
}

TEST_F(Grouping, OutputRecordLayout) {
  test::GriRecord in;
  // Putting an empty text changes nothing, so the second diagnosis entry stays blank between two
  // filled ones.
  in.Put(62, "01/02/2010").Put(102, "1").Diagnoses({"I210", "", "E119", "J960"});
  in.Procedures({"8901", "3606", " 3901"});
  // These marks sit in the first and the last column that the output repeats from the input, so a
  // copy that is one column short or shifted fails.
  in.Put(1, "#").Put(1623, "$");
  std::string out = Group(in);
  ASSERT_EQ(out.size(), 1965u);
  EXPECT_EQ(out.substr(0, 1623), in.bytes().substr(0, 1623));
  EXPECT_EQ(out.substr(1623, 5), "     ") << "no line end is repeated";
  // Rule 310 would match as well, with 3606 at level 2 and 3901 at level 1, but 121 stands earlier
  // and J960 gives it level 4.
  EXPECT_EQ(out.substr(1628, 3), "121");
  EXPECT_EQ(out.substr(1631, 22), std::string(22, ' '));
  // Principal 0, empty position 0, then the table levels; blanks after the last code.
  EXPECT_EQ(out.substr(1653, 49), "0024" + std::string(45, ' '));
  // A code with a leading blank is still the code; "$" in column 1623 is the 100th procedure,
  // so every position before it carries a digit.
  EXPECT_EQ(out.substr(1702, 100), "021" + std::string(97, '0'));
  // The level columns end at 1802, and 1802 + 163 = 1965, so this covers the rest of the record.
  EXPECT_EQ(out.substr(1802), std::string(163, ' '));
}

TEST_F(Grouping, FullRecordFillsEveryLevelColumn) {
  test::GriRecord in;
  // Ten characters fill the whole entry, so neighbouring codes touch without a blank between them;
  // the code still matches the prefix E11*.
  for (int i = 0; i < 50; ++i) in.Put(124 + 10 * i, "E1190000XY");
  for (int i = 0; i < 100; ++i) in.Put(624 + 10 * i, "3606");
  std::string out = Group(in);
  // There are 50 diagnoses but 49 level columns: the principal's 0 and 48 secondaries. The 50th
  // has no digit here, though it does count towards maxdxlevel.
  EXPECT_EQ(out.substr(1653, 49), "0" + std::string(48, '2'));
  EXPECT_EQ(out.substr(1702, 100), std::string(100, '2'));
  EXPECT_EQ(out.substr(1628, 3), "310");
}

// The default 7 comes out padded to three digits. Without any level entries the principal
// diagnosis still gets its 0, followed by a blank because no second code exists.
TEST_F(Grouping, NoRulesGivesTheDefault) {
  GrouperDictionary d;
  ParseOutputDictionary("[rules]\ndefault 7\n", "out.dic", d);
  std::string out(kTabOutputRecordSize, '\0');
  GroupRecord(d, test::GriRecord().Diagnoses({"I210"}).bytes().data(), out.data(), *work_);
  EXPECT_EQ(out.substr(1628, 3), "007");
  EXPECT_EQ(out.substr(1653, 2), "0 ");
}

}  // namespace
}  // namespace korval
