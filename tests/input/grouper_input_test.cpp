// The grouper input record column by column, the buffer operations, and the loop over the SPG
// input text.
#include "engine/grouper_input.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "tests/input/input_fixture.h"

namespace korval::test {
namespace {

// Each test fills run_->Case.CaseRecord, builds it into run_->RecordBuffer and reads the result
// back by column number. SetUp makes a new run for every test, so no case or buffer content passes
// from one test to the next.
class GrouperRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { run_ = MakeRun(dir_, "1.11"); }

  // Columns count from 1 while the buffer counts from 0, so Cols(62, 10) reads bytes 61 to 70.
  // Nothing is checked here: first must be at least 1 and the range must end inside the buffer.
  std::string Cols(int first, int width) {
    return std::string(run_->RecordBuffer.data() + first - 1, static_cast<std::size_t>(width));
  }
  std::string Record() { return Cols(1, kGrouperInputRecordSize); }

  // Members are destroyed in reverse order, so the run goes before the folder it was made with.
  TempDir dir_;
  std::unique_ptr<TKorvalener> run_;
};

TEST_F(GrouperRecordTest, ClearAndWriteColumns) {
  // The filler makes any byte that ClearRecordBuffer skips show up in the comparison below.
  run_->RecordBuffer.fill('x');
  ClearRecordBuffer(run_->RecordBuffer);
  std::string expected(kRecordBufferSize, ' ');
  // Bytes 1623 and 1624 are columns 1624 and 1625: the line end belongs to the cleared buffer, and
  // blanks follow it up to the buffer's end.
  expected[1623] = '\r';
  expected[1624] = '\n';
  EXPECT_EQ(std::string(run_->RecordBuffer.data(), kRecordBufferSize), expected);

  WriteColumns(run_->RecordBuffer, "abc", 10, 5);  // padded
  // Reads one column more on each side of 10 to 14, so a write outside the field would show.
  EXPECT_EQ(Cols(9, 7), " abc   ");
  WriteColumns(run_->RecordBuffer, "abcdefgh", 20, 3);  // cut
  EXPECT_EQ(Cols(19, 5), " abc ");
  run_->RecordBuffer[30] = '#';                 // column 31
  WriteColumns(run_->RecordBuffer, "", 30, 1);  // only its own columns
  EXPECT_EQ(Cols(29, 3), "  #");
  // Columns 2047 to 2051 are asked for, but only 2047 and 2048 exist, so the "d" is lost.
  WriteColumns(run_->RecordBuffer, "end", 2047, 5);  // never beyond the buffer
  EXPECT_EQ(Cols(2046, 3), " en");
}

TEST_F(GrouperRecordTest, FixtureCaseColumnByColumn) {
  TSPGRec& r = run_->Case.CaseRecord;
  r.AdmissionDate = "201101181319";
  r.DischargeDate = "201102031005";
  r.BirthDate = "19470913";
  r.Age = "63";
  r.Sex = "2";
  r.BirthWeight = "950";
  r.AdmissionType = "1";
  r.DischargeDecision = "5";
  r.DischargeDestination = "06";  // a field wider than its column gives its first character
  r.DischargeTreatment = "4";
  r.MbField6 = "A";
  // Diagnosis i starts at column 124 + 10 * i and procedure i at 624 + 10 * i. Index 49 therefore
  // lands on 614, and a diagnosis with index 50 would fall on 624, the place of the principal
  // procedure.
  r.Diagnoses[0] = "I259";
  r.Diagnoses[1] = "ABCDEFGHIJKL";
  r.Diagnoses[49] = "Z999";
  r.Diagnoses[50] = "R55";
  r.Procedures[0] = "9904";
  r.Procedures[1] = "3606";
  r.Procedures[99] = "8872";
  r.CaseId = "not in the record";
  BuildGrouperRecord(run_->Case.CaseRecord, run_->RecordBuffer);

  // The ranges join without a gap from column 1 to 1625, so a value written to a wrong place, or
  // the case id written at all, fails some row.
  const struct {
    Columns cols;
    std::string text;
  } expected[] = {
      {{1, 61}, std::string(61, ' ')},
      {{62, 10}, "18/01/2011"},
      {{72, 10}, "03/02/2011"},
      {{82, 4}, "    "},
      {{86, 10}, "13/09/1947"},
      {{96, 3}, "   "},  // the age only when just the birth year is known
      {{99, 3}, "   "},
      {{102, 1}, "2"},
      {{103, 2}, "  "},
      {{105, 4}, "0950"},
      {{109, 5}, "1504A"},
      {{109, 1}, "1"},
      {{110, 1}, "5"},
      {{111, 1}, "0"},
      {{112, 1}, "4"},
      {{113, 1}, "A"},
      {{114, 10}, std::string(10, ' ')},
      {{124, 10}, "I259      "},
      {{134, 10}, "ABCDEFGHIJ"},
      {{144, 470}, std::string(470, ' ')},  // diagnoses 2 to 48
      {{614, 10}, "Z999      "},
      {{624, 10}, "9904      "},  // the principal procedure, not the 51st diagnosis
      {{634, 10}, "3606      "},
      {{644, 970}, std::string(970, ' ')},  // procedures 2 to 98
      {{1614, 10}, "8872      "},
      {{1624, 2}, "\r\n"},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(Cols(e.cols.start, e.cols.width), e.text)
        << "columns " << e.cols.start << " to " << e.cols.start + e.cols.width - 1;
  }
  EXPECT_EQ(r.BirthWeight.view(), "0950");  // the case record keeps the padded weight

  // Without a principal procedure the 51st diagnosis still does not reach the grouper.
  r.Procedures[0].clear();
  // The same buffer is built again without being cleared here, so the build itself must remove the
  // earlier "9904".
  BuildGrouperRecord(run_->Case.CaseRecord, run_->RecordBuffer);
  EXPECT_EQ(Cols(624, 10), std::string(10, ' '));
  // The 50th diagnosis and the 100th procedure take the last columns of their lists.
  r.Diagnoses[49] = "D50";
  r.Procedures[99] = "P100";
  BuildGrouperRecord(run_->Case.CaseRecord, run_->RecordBuffer);
  EXPECT_EQ(Cols(614, 10), "D50       ");
  EXPECT_EQ(Cols(1614, 10), "P100      ");
}

TEST_F(GrouperRecordTest, BirthDateAndWeightForms) {
  struct Row {
    std::string birth;
    std::string age;
    std::string weight;
    std::string cols86_98;  // birth date (86-95) and age (96-98)
    std::string cols105_108;
  };
  // The date is cut by position into day, month and year, and the slashes stay when a part is
  // missing: "194709" has no day and gives "/09/1947". With "0000" for month and day the date
  // columns stay blank and the age goes to columns 96 to 98, left-aligned. The weight is filled
  // with zeros on the left to four digits, so "5" gives "0005" and an empty one "0000".
  const Row rows[] = {
      {"19470913", "63", "3450", "13/09/1947   ", "3450"},
      {"19470000", "63", "", "          63 ", "0000"},  // only the year: the age instead
      {"19470000123", "107", "5", "          107", "0005"},
      {"1947", "63", "12", "//1947       ", "0012"},  // too short for the "0000" test
      {"194709", "", "123", "/09/1947     ", "0123"},
      {"", "63", "0", "//           ", "0000"},
      {"20100601", "0", "1234", "01/06/2010   ", "1234"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("birth date '" + row.birth + "' weight '" + row.weight + "'");
    ResetCase(run_->Case);
    run_->Case.CaseRecord.BirthDate = row.birth;
    run_->Case.CaseRecord.Age = row.age;
    run_->Case.CaseRecord.BirthWeight = row.weight;
    BuildGrouperRecord(run_->Case.CaseRecord, run_->RecordBuffer);
    EXPECT_EQ(Cols(86, 13), row.cols86_98);
    EXPECT_EQ(Cols(105, 4), row.cols105_108);
    // The build changes the case it is given: the padded weight is stored back, even for an empty
    // one.
    EXPECT_EQ(run_->Case.CaseRecord.BirthWeight.view(), row.cols105_108);
  }
}

TEST_F(GrouperRecordTest, EmptyCase) {
  ResetCase(run_->Case);
  BuildGrouperRecord(run_->Case.CaseRecord, run_->RecordBuffer);
  std::string expected(1623, ' ');
  // Offsets 61, 71 and 85 are the starts of the admission, discharge and birth dates (columns 62,
  // 72 and 86). An empty date still leaves its two slashes.
  expected.replace(61, 2, "//");
  expected.replace(71, 2, "//");
  expected.replace(85, 2, "//");
  expected.replace(104, 4, "0000");
  expected += "\r\n";
  EXPECT_EQ(Record(), expected);
}

class GrouperInputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Grouper 1.8 neither maps nor cuts codes, so they reach the records as they stand in the text
    // and no dom.inx is needed in dir_.
    run_ = MakeRun(dir_, "1.8");
    run_->Settings.InFile = "cases.spi";
    run_->Settings.CaseTextFileName = dir_ / "cases.spi";
    run_->Settings.GrouperInputFileName = dir_ / "cases.gri";
  }

  TempDir dir_;
  std::unique_ptr<TKorvalener> run_;
};

TEST_F(GrouperInputFileTest, OneRecordPerLine) {
  // The number of ids is the number of records expected. A final line end starts no further
  // record, but an empty line is a case of its own, and an empty text still gives one record.
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> case_ids;  // of the records, in order
  } rows[] = {
      {"empty text", "", {""}},
      {"one line", "DRG09|a\r\n", {"a"}},
      {"no line end at the end", "DRG09|a\r\nDRG09|b", {"a", "b"}},
      {"LF only", "DRG09|a\nDRG09|b\n", {"a", "b"}},
      {"ends with an empty line", "DRG09|a\r\n\r\n", {"a", ""}},
      {"empty line inside", "DRG09|a\r\n\r\nDRG09|c\r\n", {"a", "", "c"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteFile(run_->Settings.CaseTextFileName, row.text);
    WriteGrouperInput(*run_);
    std::string gri = ReadFile(run_->Settings.GrouperInputFileName);
    // Records follow each other with nothing between them. This has to be an ASSERT because the
    // views below rely on the size.
    ASSERT_EQ(gri.size(), row.case_ids.size() * kGrouperInputRecordSize);
    for (std::size_t i = 0; i < row.case_ids.size(); ++i) {
      std::string_view record(gri.data() + i * kGrouperInputRecordSize, kGrouperInputRecordSize);
      EXPECT_EQ(record.substr(1623), "\r\n") << "record " << i;
      EXPECT_EQ(record.substr(61, 2), "//") << "record " << i;
    }
  }
}

TEST_F(GrouperInputFileTest, LinesBecomeTheirRecords) {
  // The first field selects the layout. Diagnoses start at field 30 in both, but procedures start
  // at field 82 in DRG09 and at 61 in DRG07, so field 80 is diagnosis 50 and field 59 is diagnosis
  // 29.
  std::string a = BarLine(196, {{1, "DRG09"}, {11, "1"}, {30, "A1"}, {80, "X50"}, {82, "P1"}});
  std::string b = BarLine(105, {{1, "DRG07"}, {11, "2"}, {30, "B1"}, {59, "B30"}, {61, "Q1"}});
  WriteFile(run_->Settings.CaseTextFileName, a + "\r\n" + b + "\r\n");
  WriteGrouperInput(*run_);
  std::string gri = ReadFile(run_->Settings.GrouperInputFileName);
  ASSERT_EQ(gri.size(), 2u * kGrouperInputRecordSize);
  std::string_view first(gri.data(), kGrouperInputRecordSize);
  std::string_view second(gri.data() + kGrouperInputRecordSize, kGrouperInputRecordSize);
  EXPECT_EQ(first.substr(101, 1), "1");
  EXPECT_EQ(first.substr(123, 10), "A1        ");
  EXPECT_EQ(first.substr(623, 10), "P1        ");  // diagnosis 50 gives way
  EXPECT_EQ(second.substr(101, 1), "2");
  EXPECT_EQ(second.substr(123, 10), "B1        ");
  // Diagnosis 29 lies 29 * 10 = 290 bytes after the principal diagnosis at offset 123.
  EXPECT_EQ(second.substr(123 + 290, 10), "B30       ");
  EXPECT_EQ(second.substr(623, 10), "Q1        ");
}

TEST_F(GrouperInputFileTest, FilesThatCannotBeUsedStopTheRun) {
  run_->Settings.CaseTextFileName = dir_ / "missing.spi";
  EXPECT_THROW(WriteGrouperInput(*run_), OrderlyStop);
  // A missing case text must stop the run without leaving a grouper input file behind.
  EXPECT_FALSE(Exists(run_->Settings.GrouperInputFileName));

  run_->Settings.CaseTextFileName = dir_ / "cases.spi";
  WriteFile(run_->Settings.CaseTextFileName, "DRG09|a\r\n");
  run_->Settings.GrouperInputFileName = dir_ / "no-such-folder/cases.gri";
  // Caught by hand because the exit code is checked as well as the type; ADD_FAILURE covers the
  // path where nothing is thrown.
  try {
    WriteGrouperInput(*run_);
    ADD_FAILURE() << "no stop";
  } catch (const OrderlyStop& stop) {
    EXPECT_EQ(stop.code(), 1);
  }
}

}  // namespace
}  // namespace korval::test
