// The MEDSTAT reader: layout detection, the record types and their fields, case boundaries.
#include "engine/medstat_reader.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "tests/input/input_fixture.h"

namespace korval::test {
namespace {

// `prefix` followed by the number.
std::string Named(const char* prefix, int n) {
  std::string s(prefix);
  s += std::to_string(n);
  return s;
}

// An "MB" record of `fields` fields (each followed by "|"): field 5 the case identifier, the
// given fields set, every other one empty.
std::string Mb(int fields, std::map<int, std::string> values) {
  // The tag is filled in only where the caller gave no field 1, so a test can pass {1, "MBX"} and
  // still get the rest of the record.
  if (!values.count(1)) values[1] = "MB";
  return BarLine(fields, values);
}

// An "MD" record (654 fields) with the given diagnoses and procedures at their places.
std::string Md(const std::vector<std::string>& diagnoses,
               const std::vector<std::string>& procedures, const std::string& extra) {
  // Field 157 is in the map even when `extra` is empty, so the filler below passes it over. The
  // reader takes it as the date of the principal procedure.
  std::map<int, std::string> v{{1, "MD"}, {157, extra}};
  for (std::size_t i = 0; i < diagnoses.size(); ++i) {
    // The first two places do not follow the step of three: the codes stand in fields 4, 7, 8, 11,
    // 14 and so on, the 51st in field 3 * 50 + 2 = 152.
    int field = i == 0 ? 4 : i == 1 ? 7 : 3 * static_cast<int>(i) + 2;
    v[field] = diagnoses[i];
  }
  for (std::size_t i = 0; i < procedures.size(); ++i) {
    // Procedures stand five fields apart: 155, 160, 165, up to 5 * 99 + 155 = 650 for the 100th.
    int field = i == 0 ? 155 : 5 * static_cast<int>(i) + 155;
    v[field] = procedures[i];
  }
  // The fields between the codes are not read: fill them to show it.
  for (int f = 1; f <= 654; ++f) {
    if (!v.count(f)) v[f] = "s";
  }
  // The filler also went into the code fields the caller left out. It is cleared there and in the
  // procedure fields below, or the reader would take "s" for a code.
  for (int i = 0; i < 51; ++i) {
    int field = i == 0 ? 4 : i == 1 ? 7 : 3 * i + 2;
    if (v[field] == "s") v[field] = "";
  }
  for (int i = 0; i < 100; ++i) {
    if (v[5 * i + 155] == "s") v[5 * i + 155] = "";
  }
  return BarLine(654, v);
}

class MedstatTest : public ::testing::Test {
 protected:
  void SetUp() override { Use("1.8"); }
  // Replaces the run object, so the case record and the layout flag start afresh, while the folder
  // and the files already written to it stay.
  void Use(const std::string& grouper) {
    run_ = MakeRun(dir_, grouper);
    run_->Settings.InFile = dir_ / "cases.dat";
    run_->Settings.CaseTextFileName = dir_ / "cases.txt";
  }
  // Converts `text` and returns the written lines, split into fields.
  std::vector<std::vector<std::string>> Convert(const std::string& text) {
    WriteFile(run_->Settings.InFile, text);
    // Detection comes first because it sets MedstatLongLayout, which decides where the conversion
    // looks for the codes of an "MB" record.
    DetectMedstatLayout(*run_);
    ConvertMedstat(*run_);
    std::string out = ReadFile(run_->Settings.CaseTextFileName);
    EXPECT_TRUE(out.size() >= 2 && out.substr(out.size() - 2) == "\r\n");
    std::vector<std::vector<std::string>> lines;
    for (const std::string& line : Lines(out)) {
      lines.push_back(SplitBars(line));
      // SplitBars returns text after the last "|" as one more field, so a line with 196 bars and a
      // stray tail would count 197 here.
      EXPECT_EQ(lines.back().size(), 196u);
    }
    return lines;
  }

  // Declared before run_ and so destroyed after it: the run object is gone before its folder is.
  TempDir dir_;
  std::unique_ptr<TKorvalener> run_;
};

// The first "MB|" line within the first five lines decides: exactly 90 bars mean the long layout,
// another count the short one. With no such line the flag keeps its value, which is why each row
// states the flag before and after.
TEST_F(MedstatTest, LayoutDetection) {
  const std::string long_mb = Mb(90, {{5, "L"}});
  const std::string short_mb = Mb(50, {{5, "S"}});
  const struct {
    const char* name;
    std::string text;
    bool before;
    bool after;
  } rows[] = {
      {"first MB long", long_mb + "\r\n" + short_mb + "\r\n", false, true},
      {"first MB short", short_mb + "\r\n" + long_mb + "\r\n", true, false},
      {"91 bars", Mb(91, {}) + "\r\n", false, false},
      {"MB on line 5", "X\r\nX\r\nX\r\nX\r\n" + long_mb + "\r\n", false, true},
      {"MB on line 6", "X\r\nX\r\nX\r\nX\r\nX\r\n" + long_mb + "\r\n", false, false},
      {"MBX is not MB|", Mb(90, {{1, "MBX"}}) + "\r\n" + short_mb, false, false},
      {"no MB keeps the flag", "MD|x|\r\n", true, true},
      {"empty file keeps the flag", "", true, true},
      {"no line end", long_mb, false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteFile(run_->Settings.InFile, row.text);
    // The rows share one run object, so the flag is set for each; otherwise a row would start from
    // the result of the one before it.
    run_->MedstatLongLayout = row.before;
    DetectMedstatLayout(*run_);
    EXPECT_EQ(run_->MedstatLongLayout, row.after);
  }
}

TEST_F(MedstatTest, MbFieldsShortLayout) {
  std::map<int, std::string> v;
  // Each value names its own MB field, so a value that lands in the wrong place shows where it
  // came from.
  for (int f = 2; f <= 50; ++f) v[f] = Named("v", f);
  v[6] = "A";
  v[11] = "2";
  v[30] = "I25.1";
  v[40] = "88.72";
  v[41] = "20100302";
  auto lines = Convert(Mb(50, v) + "\r\n");
  ASSERT_EQ(lines.size(), 1u);
  const auto& out = lines[0];
  EXPECT_EQ(out[0], "DRG09");
  EXPECT_EQ(out[1], "v5");  // CaseId
  EXPECT_EQ(out[2], "B");   // InputKind
  EXPECT_EQ(out[3], "");    // AuxField4
  EXPECT_EQ(out[4], "Korvalen_6.0/1.11/2011");
  EXPECT_EQ(out[5], "v2");
  EXPECT_EQ(out[6], "v3");
  EXPECT_EQ(out[7], "v4");
  EXPECT_EQ(out[8], "v5");  // CaseIdCopy
  EXPECT_EQ(out[9], "A");
  // MB fields 11 to 29 are case fields 11 to 29; fields 7 to 10 are not read.
  for (int f = 12; f <= 29; ++f) {
    std::string expected = Named("v", f);
    // Case fields have limited widths, so the expected text is cut to the length that was written:
    // a one-character field passes with "v" for "v12". An empty field would pass this comparison
    // too, hence the check after it.
    EXPECT_EQ(out[f - 1], expected.substr(0, out[f - 1].size())) << "field " << f;
    EXPECT_FALSE(out[f - 1].empty()) << "field " << f;
  }
  EXPECT_EQ(out[10], "2");
  EXPECT_EQ(out[29], "I251");  // Diagnoses[0]
  // The short layout has ten diagnoses in MB fields 30 to 39, the principal procedure in 40, its
  // date in 41 and nine more procedures in 42 to 50.
  for (int i = 1; i < 10; ++i) EXPECT_EQ(out[29 + i], Named("v", 30 + i));
  for (int i = 10; i <= 50; ++i) EXPECT_EQ(out[29 + i], "") << "diagnosis " << i;
  EXPECT_EQ(out[80], "ICD");
  EXPECT_EQ(out[81], "8872");
  EXPECT_EQ(out[82], "20100302");
  for (int i = 1; i < 10; ++i) EXPECT_EQ(out[82 + i], Named("v", 41 + i));
  for (int i = 10; i < 100; ++i) EXPECT_EQ(out[82 + i], "") << "procedure " << i;
  EXPECT_EQ(out[182], "CHOP");
  for (int f = 184; f <= 196; ++f) EXPECT_EQ(out[f - 1], "") << "field " << f;
}

// The long layout has thirty diagnoses in MB fields 30 to 59, the principal procedure in 60, its
// date in 61 and 29 more procedures in 62 to 90. The layout belongs to the file and not to the
// line.
TEST_F(MedstatTest, MbFieldsLongLayoutForEveryMbLine) {
  std::map<int, std::string> v;
  for (int f = 30; f <= 90; ++f) v[f] = Named("c", f);
  std::string long_mb = Mb(90, v);
  // A shorter MB line in a long-layout file: its fields 40 and after are read as diagnoses.
  std::string short_mb = Mb(50, {{30, "D0"}, {40, "P0"}, {41, "X"}, {42, "P1"}});
  auto lines = Convert(long_mb + "\r\n" + short_mb + "\r\n");
  ASSERT_TRUE(run_->MedstatLongLayout);
  ASSERT_EQ(lines.size(), 2u);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(lines[0][29 + i], Named("c", 30 + i));
  EXPECT_EQ(lines[0][29 + 30], "");
  EXPECT_EQ(lines[0][81], "c60");
  EXPECT_EQ(lines[0][82], "c61");
  for (int i = 1; i < 30; ++i) EXPECT_EQ(lines[0][82 + i], Named("c", 61 + i));
  EXPECT_EQ(lines[0][82 + 30], "");
  EXPECT_EQ(lines[1][29], "D0");
  EXPECT_EQ(lines[1][29 + 10], "P0");
  EXPECT_EQ(lines[1][29 + 11], "X");
  EXPECT_EQ(lines[1][29 + 12], "P1");
  // The short record ends at field 50, so fields 60 and 61, where the long layout has the
  // principal procedure and its date, are empty.
  EXPECT_EQ(lines[1][81], "");
  EXPECT_EQ(lines[1][82], "");
}

// The first case has one "MD" record, the second has two. The MB codes must not show through in
// either, not even where the last "MD" has fewer codes than the record it replaces.
TEST_F(MedstatTest, MdReplacesTheListsEntirely) {
  std::vector<std::string> diagnoses, procedures;
  for (int i = 0; i < 51; ++i) diagnoses.push_back(Named("D", i));
  for (int i = 0; i < 100; ++i) procedures.push_back(Named("P", i));
  std::string text = Mb(50, {{30, "MB0"}, {31, "MB1"}, {40, "MBP"}, {41, "MBX"}}) + "\r\n" +
                     Md(diagnoses, procedures, "20100505") + "\r\n" +
                     Mb(50, {{30, "MB0"}, {31, "MB1"}, {40, "MBP"}, {41, "MBX"}}) + "\r\n" +
                     Md(diagnoses, procedures, "first") + "\r\n" +
                     Md({"E0", "", "E2"}, {"", "Q1"}, "") + "\r\n";
  auto lines = Convert(text);
  ASSERT_EQ(lines.size(), 2u);
  for (int i = 0; i < 51; ++i) EXPECT_EQ(lines[0][29 + i], diagnoses[i]);
  EXPECT_EQ(lines[0][81], "P0");
  EXPECT_EQ(lines[0][82], "20100505");
  for (int i = 1; i < 100; ++i) EXPECT_EQ(lines[0][82 + i], procedures[i]);
  // A second MD replaces the first, empties included.
  EXPECT_EQ(lines[1][29], "E0");
  // A gap between codes stays a gap: E2 is not moved up, and Q1 below stays the second procedure
  // although the principal one is empty.
  EXPECT_EQ(lines[1][30], "");
  EXPECT_EQ(lines[1][31], "E2");
  for (int i = 3; i < 51; ++i) EXPECT_EQ(lines[1][29 + i], "") << "diagnosis " << i;
  EXPECT_EQ(lines[1][81], "");
  EXPECT_EQ(lines[1][82], "");
  EXPECT_EQ(lines[1][83], "Q1");
  for (int i = 2; i < 100; ++i) EXPECT_EQ(lines[1][82 + i], "") << "procedure " << i;
}

// An "MB" record starts a case and clears what was gathered before it; the case is written at the
// next "MB" or at the end of the file. Unknown records and blank lines change nothing.
TEST_F(MedstatTest, CaseBoundariesAndSmallRecords) {
  std::string text =
      "MN|1|2|3|4|5|7777|\r\n"  // before the first MB: discarded by its reset
      "MF|early|\r\n" +
      Mb(50, {{5, "one"}}) + "\r\n" +
      "MN|1|2|3|4|5|950|\r\n"
      "MF|first|\r\n"
      "MF|second value, too long|\r\n"
      "ZZ|other record|\r\n" +
      Mb(50, {{1, "MBX"}, {5, "two"}}) + "\r\n" +  // "MB" and more letters is still "MB"
      "MN|1|2|3|4|5||\r\n" + Mb(50, {{5, "three"}}) + "\r\n" +
      "MN|1|2|3|4|5|123456|\r\n"
      "\r\n" +
      Mb(50, {{5, "four"}});  // no line end
  auto lines = Convert(text);
  ASSERT_EQ(lines.size(), 4u);
  // The weight is padded or cut to four digits: 950 gives 0950, 123456 gives 1234, and an empty
  // one gives 0000, whereas a case without an "MN" record has no weight at all. A later "MF"
  // replaces an earlier one and is cut to 15 characters.
  const struct {
    const char* id;
    const char* weight;
    const char* mf;
  } expected[] = {{"one", "0950", "second value, t"},
                  {"two", "0000", ""},
                  {"three", "1234", ""},
                  {"four", "", ""}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[i][1], expected[i].id) << "case " << i;
    EXPECT_EQ(lines[i][183], expected[i].weight) << "case " << i;
    EXPECT_EQ(lines[i][184], expected[i].mf) << "case " << i;
  }
}

TEST_F(MedstatTest, FileWithoutMbGivesOneLine) {
  auto lines = Convert("MF|alone|\r\nMN|1|2|3|4|5|85|\r\n");
  // The last case is written at the end of the file whether or not an "MB" record began it, so
  // even an empty file gives one line of 196 empty fields.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0][0], "");  // no layout tag
  EXPECT_EQ(lines[0][183], "0085");
  EXPECT_EQ(lines[0][184], "alone");
  for (int f : {2, 3, 5, 81, 183}) EXPECT_EQ(lines[0][f - 1], "") << "field " << f;

  Use("1.8");  // a new run: its record holds nothing yet
  auto empty = Convert("");
  ASSERT_EQ(empty.size(), 1u);
  for (const std::string& field : empty[0]) EXPECT_EQ(field, "");
}

TEST_F(MedstatTest, CodesNormalisedAndZRuleAfterMbAndMd) {
  // The index is built before the run object is replaced, so that the new one finds it in its
  // folder.
  BuildIndex(dir_ / "dom.inx", kFixtureDomTsv);
  Use("1.11");
  std::string text = Mb(50, {{30, "N39.0"}, {31, "Z47.0"}, {32, "I25.1"}, {40, "00.51"}}) + "\r\n" +
                     Mb(50, {{30, "N39.0"}}) + "\r\n" +
                     Md({"A1", "Z51.0", "J96.0"}, {"88.72.10", "123456"}, "d") + "\r\n";
  auto lines = Convert(text);
  ASSERT_EQ(lines.size(), 2u);
  // Z470 moves from second to first place and N390 is dropped, leaving its place empty. In the
  // second case Z510 changes places with A1, which is kept.
  EXPECT_EQ(lines[0][29], "Z470");
  EXPECT_EQ(lines[0][30], "");
  EXPECT_EQ(lines[0][31], "I259");
  // 00.51 loses its dot, is mapped from 0051 to 3606XY and is then cut to four characters. The cut
  // has to follow the lookup: 88.72.10 below is found only under its full key 887210, which gives
  // 990410 and so 9904.
  EXPECT_EQ(lines[0][81], "3606");
  EXPECT_EQ(lines[1][29], "Z510");
  EXPECT_EQ(lines[1][30], "A1");
  EXPECT_EQ(lines[1][31], "J9600");
  EXPECT_EQ(lines[1][81], "9904");
  EXPECT_EQ(lines[1][82], "d");
  EXPECT_EQ(lines[1][83], "1234");
}

TEST_F(MedstatTest, FilesThatCannotBeUsedStopTheRun) {
  run_->Settings.InFile = dir_ / "missing.dat";
  EXPECT_THROW(DetectMedstatLayout(*run_), OrderlyStop);
  EXPECT_THROW(ConvertMedstat(*run_), OrderlyStop);
  // A missing input must leave no case text behind.
  EXPECT_FALSE(Exists(run_->Settings.CaseTextFileName));

  run_->Settings.InFile = dir_ / "cases.dat";
  // The input can be read now, so the stop below can only come from the output, whose folder does
  // not exist.
  WriteFile(run_->Settings.InFile, Mb(50, {}));
  run_->Settings.CaseTextFileName = dir_ / "no-such-folder/cases.txt";
  EXPECT_THROW(ConvertMedstat(*run_), OrderlyStop);
}

}  // namespace
}  // namespace korval::test
