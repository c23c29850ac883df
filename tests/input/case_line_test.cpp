// The SPG input text: both reader layouts field by field, the two-digit conversions, the
// language switch, and the writer's 196 fields.
#include "engine/case_line.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/korval_global.h"
#include "tests/input/input_fixture.h"

namespace korval::test {
namespace {

using Getter = std::function<std::string_view(const TSPGRec&)>;

// Links a position in the line to the member it must end up in. Tests fill the line by number and
// read the record through get, so a wrong place in the reader shows up with the member's name.
struct FieldPlace {
  int field;  // 1-based position in the line
  const char* name;
  Getter get;
};

// Fields 1 to 29, the same in both layouts.
std::vector<FieldPlace> HeadFields() {
  // The getters return views that do not own their characters, so a result has to be used before
  // the record is filled again or destroyed.
  return {
      {1, "LayoutTag", [](const TSPGRec& r) { return r.LayoutTag.view(); }},
      {2, "CaseId", [](const TSPGRec& r) { return r.CaseId.view(); }},
      {3, "InputKind", [](const TSPGRec& r) { return r.InputKind.view(); }},
      {4, "AuxField4", [](const TSPGRec& r) { return r.AuxField4.view(); }},
      {5, "WriterTag", [](const TSPGRec& r) { return r.WriterTag.view(); }},
      {6, "MbField2", [](const TSPGRec& r) { return r.MbField2.view(); }},
      {7, "MbField3", [](const TSPGRec& r) { return r.MbField3.view(); }},
      {8, "MbField4", [](const TSPGRec& r) { return r.MbField4.view(); }},
      {9, "CaseIdCopy", [](const TSPGRec& r) { return r.CaseIdCopy.view(); }},
      {10, "MbField6", [](const TSPGRec& r) { return r.MbField6.view(); }},
      {11, "Sex", [](const TSPGRec& r) { return r.Sex.view(); }},
      {12, "BirthDate", [](const TSPGRec& r) { return r.BirthDate.view(); }},
      {13, "Age", [](const TSPGRec& r) { return r.Age.view(); }},
      {14, "MbField14", [](const TSPGRec& r) { return r.MbField14.view(); }},
      {15, "MbField15", [](const TSPGRec& r) { return r.MbField15.view(); }},
      {16, "AdmissionDate", [](const TSPGRec& r) { return r.AdmissionDate.view(); }},
      {17, "MbField17", [](const TSPGRec& r) { return r.MbField17.view(); }},
      {18, "AdmissionType", [](const TSPGRec& r) { return r.AdmissionType.view(); }},
      {19, "MbField19", [](const TSPGRec& r) { return r.MbField19.view(); }},
      {20, "MbField20", [](const TSPGRec& r) { return r.MbField20.view(); }},
      {21, "MbField21", [](const TSPGRec& r) { return r.MbField21.view(); }},
      {22, "MbField22", [](const TSPGRec& r) { return r.MbField22.view(); }},
      {23, "LeaveHours", [](const TSPGRec& r) { return r.LeaveHours.view(); }},
      {24, "MbField24", [](const TSPGRec& r) { return r.MbField24.view(); }},
      {25, "MbField25", [](const TSPGRec& r) { return r.MbField25.view(); }},
      {26, "DischargeDate", [](const TSPGRec& r) { return r.DischargeDate.view(); }},
      {27, "DischargeDecision", [](const TSPGRec& r) { return r.DischargeDecision.view(); }},
      {28, "DischargeDestination", [](const TSPGRec& r) { return r.DischargeDestination.view(); }},
      {29, "DischargeTreatment", [](const TSPGRec& r) { return r.DischargeTreatment.view(); }},
  };
}

// Makes a getter for one diagnosis entry, counted from 0. The index is captured by value, so the
// getter stays valid after this function has returned.
Getter Dx(int i) {
  return [i](const TSPGRec& r) { return r.Diagnoses[i].view(); };
}
// In the full layout entry 0 stands in field 82, and ProcedureExtra in field 83 separates it from
// the rest. Entry i from 1 on therefore stands in field 83 + i: entry 99 in field 182.
Getter Px(int i) {
  return [i](const TSPGRec& r) { return r.Procedures[i].view(); };
}
Getter Extra(int i) {
  return [i](const TSPGRec& r) { return r.ExtraFields[i].view(); };
}

// The fields after the head: the full layout and the short one.
std::vector<FieldPlace> FullTail() {
  // Samples the ends of the lists and both sides of the step from entry 29 to 30, where the short
  // layout's lists stop. Diagnosis entry i stands in field 30 + i, so entry 50 is field 80.
  return {
      {30, "Diagnoses[0]", Dx(0)},
      {31, "Diagnoses[1]", Dx(1)},
      {59, "Diagnoses[29]", Dx(29)},
      {60, "Diagnoses[30]", Dx(30)},
      {80, "Diagnoses[50]", Dx(50)},
      {81, "DiagnosisSystem", [](const TSPGRec& r) { return r.DiagnosisSystem.view(); }},
      {82, "Procedures[0]", Px(0)},
      {83, "ProcedureExtra", [](const TSPGRec& r) { return r.ProcedureExtra.view(); }},
      {84, "Procedures[1]", Px(1)},
      {112, "Procedures[29]", Px(29)},
      {113, "Procedures[30]", Px(30)},
      {182, "Procedures[99]", Px(99)},
      {183, "ProcedureSystem", [](const TSPGRec& r) { return r.ProcedureSystem.view(); }},
      {184, "BirthWeight", [](const TSPGRec& r) { return r.BirthWeight.view(); }},
      {185, "MfField2", [](const TSPGRec& r) { return r.MfField2.view(); }},
      {186, "AuxFlag", [](const TSPGRec& r) { return r.AuxFlag.view(); }},
      {187, "ExtraFields[0]", Extra(0)},
      {196, "ExtraFields[9]", Extra(9)},
  };
}

// The short layout has 30 entries in each list. Diagnoses end at field 59, and procedure entry i
// from 1 on stands in field 62 + i, so entry 29 is field 91; the fields after the lists move
// forward accordingly.
std::vector<FieldPlace> ShortTail() {
  return {
      {30, "Diagnoses[0]", Dx(0)},
      {59, "Diagnoses[29]", Dx(29)},
      {60, "DiagnosisSystem", [](const TSPGRec& r) { return r.DiagnosisSystem.view(); }},
      {61, "Procedures[0]", Px(0)},
      {62, "ProcedureExtra", [](const TSPGRec& r) { return r.ProcedureExtra.view(); }},
      {63, "Procedures[1]", Px(1)},
      {91, "Procedures[29]", Px(29)},
      {92, "ProcedureSystem", [](const TSPGRec& r) { return r.ProcedureSystem.view(); }},
      {93, "BirthWeight", [](const TSPGRec& r) { return r.BirthWeight.view(); }},
      {94, "MfField2", [](const TSPGRec& r) { return r.MfField2.view(); }},
      {95, "AuxFlag", [](const TSPGRec& r) { return r.AuxFlag.view(); }},
      {96, "ExtraFields[0]", Extra(0)},
      {105, "ExtraFields[9]", Extra(9)},
  };
}

// A value for field n that fits every field: one character for the one-character fields.
std::string ValueFor(int n) {
  static const int kOneCharacter[] = {10, 186};  // MbField6, AuxFlag (full layout)
  for (int f : kOneCharacter) {
    // Field 10 gets 'k' and field 186 gets 'e', since 186 % 26 is 4.
    if (f == n) return std::string(1, static_cast<char>('a' + n % 26));
  }
  // The tag has to be this one, or the line would be read in the short layout.
  if (n == 1) return "DRG09";
  // Kind B neither converts the two-digit codes nor switches the language, so the values of the
  // other fields come back unchanged.
  if (n == 3) return "B";
  return std::to_string(n % 100);  // at most two characters: fits Sex, MbField4, ...
}

// Holds a run of version 1.8, whose case record takes the line and is written back by Written. The
// record stays in place between calls, so reading several lines in one test also checks that no
// value of an earlier line is left.
class CaseLineTest : public ::testing::Test {
 protected:
  void SetUp() override { run_ = MakeRun(dir_, "1.8"); }

  // Writes the case record with WriteCaseFields and returns what reached the file.
  std::string Written() {
    std::string path = dir_ / "written.txt";
    TextWriter out;
    // A fatal ASSERT is not possible here, because Google Test allows it just in functions that
    // return void.
    EXPECT_TRUE(out.Create(path));
    WriteCaseFields(run_->Case.CaseRecord, out);
    // The writer is closed before the file is read back, so that the text is complete on disk.
    out.Close();
    return ReadFile(path);
  }

  TempDir dir_;
  std::unique_ptr<TKorvalener> run_;
};

// The readers' inline splitter takes the same fields as SplitField.
TEST(TakeFieldTest, SameFieldsAsSplitField) {
  // The lines cover what a splitter can get wrong: no text, a single blank, which counts as empty,
  // two blanks, which do not, a bar at the end and bars in a row.
  const char* const lines[] = {"",        "|",     "a",        "a|",   "a|| |b",
                               " | |  |", "x|y|z", "  a |b |", "||||", " "};
  for (const char* text : lines) {
    // Both functions cut the field they take off the front of the view they are given, so each
    // needs its own view of the text.
    std::string_view a = text, b = text;
    // Eight rounds are more than the fields of the longest line here, so the calls on text already
    // used up are compared as well.
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(TakeField(a), SplitField(b)) << "line '" << text << "' field " << i + 1;
      // Equal fields are not enough: a different rest would make the next field go wrong.
      EXPECT_EQ(a, b) << "line '" << text << "' rest after field " << i + 1;
    }
  }
}

// The table of places checks samples by name, and the comparison of the written line with the read
// one covers all the fields, including list entries that the table leaves out.
TEST_F(CaseLineTest, FullLayoutFieldByField) {
  std::map<int, std::string> values;
  for (int n = 1; n <= kFullLayoutFields; ++n) values[n] = ValueFor(n);
  std::string line = BarLine(kFullLayoutFields, values);
  ReadCaseLine(run_->Settings, line, run_->Case);
  std::vector<FieldPlace> places = HeadFields();
  for (const FieldPlace& p : FullTail()) places.push_back(p);
  for (const FieldPlace& p : places) {
    EXPECT_EQ(p.get(run_->Case.CaseRecord), values[p.field]) << p.name << " from field " << p.field;
  }
  // Every field goes back to its place: the written line is the line read.
  EXPECT_EQ(Written(), line);
}

TEST_F(CaseLineTest, ShortLayoutFieldByField) {
  std::map<int, std::string> values;
  // Values run up to 99 and start again at 0, so they have at most two characters and fit the
  // narrow fields. The tag and the two one-character fields are replaced below.
  for (int n = 1; n <= 105; ++n) values[n] = std::to_string(n % 100);
  values[1] = "DRG07";
  values[10] = "x";
  values[95] = "y";
  // A short line ends at field 105. The text after it must be ignored and must not run into the
  // last extra field.
  ReadCaseLine(run_->Settings, BarLine(105, values) + "beyond|the|layout", run_->Case);
  std::vector<FieldPlace> places = HeadFields();
  for (const FieldPlace& p : ShortTail()) places.push_back(p);
  for (const FieldPlace& p : places) {
    EXPECT_EQ(p.get(run_->Case.CaseRecord), values[p.field]) << p.name << " from field " << p.field;
  }
  // Written in the full layout under the old tag: entries 30 to 50 and 30 to 99 stay empty.
  std::vector<std::string> out = SplitBars(Written());
  // The size is checked first, because the lines below index up to field 196.
  ASSERT_EQ(out.size(), 196u);
  EXPECT_EQ(out[0], "DRG07");
  // The index is counted from 0: diagnosis entry 0 is field 30, index 29, so entry 29 is index 58,
  // the same field 59 as in the short layout.
  EXPECT_EQ(out[29 + 29], values[59]);  // Diagnoses[29]
  for (int f = 60; f <= 80; ++f) EXPECT_EQ(out[f - 1], "") << "field " << f;
  // From here on written fields move. The short layout lacks 21 diagnosis entries, so field 60
  // goes to 81 and procedure fields shift by 21 too.
  EXPECT_EQ(out[80], values[60]);   // DiagnosisSystem
  EXPECT_EQ(out[81], values[61]);   // Procedures[0]
  EXPECT_EQ(out[82], values[62]);   // ProcedureExtra
  EXPECT_EQ(out[111], values[91]);  // Procedures[29]
  for (int f = 113; f <= 182; ++f) EXPECT_EQ(out[f - 1], "") << "field " << f;
  // Past the procedures another 70 missing entries are added to the shift: 21 + 70 = 91, so field
  // 92 goes to 183 and field 105 to 196.
  EXPECT_EQ(out[182], values[92]);  // ProcedureSystem
  EXPECT_EQ(out[195], values[105]);
}

// Runs of empty code entries are passed and written whole: one value anywhere among mostly
// empty fields, and the line cut right after it, come back in their place.
TEST_F(CaseLineTest, OneValueAmongEmptyFieldsKeepsItsPlace) {
  // The loop starts at 2 because field 1 holds the tag that selects the layout.
  for (int n = 2; n <= kFullLayoutFields; ++n) {
    const std::string value = n == 3 ? "B" : "v";
    const std::string line = BarLine(kFullLayoutFields, {{1, "DRG09"}, {n, value}});
    const std::string cut = BarLine(n, {{1, "DRG09"}, {n, value}});
    // The value is read from the complete line, from a line that ends with the bar after it, and
    // from one without that bar. The written result must be the same complete line, with the
    // missing fields added as empty ones.
    for (const std::string& read : {line, cut, cut.substr(0, cut.size() - 1)}) {
      ReadCaseLine(run_->Settings, read, run_->Case);
      EXPECT_EQ(Written(), line) << "line '" << read << "'";
    }
  }
  // The short layout: its 30 entries of each list, then the fields after them.
  for (int n : {59, 60, 61, 62, 63, 91, 92, 96, 105}) {
    ReadCaseLine(run_->Settings, BarLine(105, {{1, "DRG07"}, {n, "v"}}), run_->Case);
    const std::vector<std::string> out = SplitBars(Written());
    ASSERT_EQ(out.size(), 196u);
    // Maps a short field to its written place: up to 59 it stays, 60 becomes 81, 61 to 91 move by
    // 21 and later ones by 91. For example 63 becomes 84 and 96 becomes 187.
    const int at = n <= 59 ? n : n <= 60 ? 81 : n <= 91 ? n + 21 : n + 91;
    // Checks the empty fields as well as the filled one, so a value that turns up twice is
    // noticed.
    for (int f = 2; f <= 196; ++f) {
      EXPECT_EQ(out[f - 1], f == at ? "v" : "") << "short field " << n << ", written field " << f;
    }
  }
}

// The first five characters decide, and they must be exactly DRG09. Text after them does no harm,
// but lower case or a leading blank leads to the short layout. The tag is stored cut to five
// characters, so " DRG09" is kept as " DRG0".
TEST_F(CaseLineTest, TagChoosesLayout) {
  struct Row {
    std::string tag;
    std::string stored;
    bool full;
  };
  const Row rows[] = {
      {"DRG09", "DRG09", true},   {"DRG09X", "DRG09", true}, {"DRG09 ", "DRG09", true},
      {"drg09", "drg09", false},  {"DRG0", "DRG0", false},   {"", "", false},
      {" DRG09", " DRG0", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("tag '" + row.tag + "'");
    // Field 60 is diagnosis entry 30 in the full layout and the diagnosis system in the short.
    ReadCaseLine(run_->Settings, BarLine(196, {{1, row.tag}, {60, "X60"}, {81, "S81"}}),
                 run_->Case);
    EXPECT_EQ(run_->Case.CaseRecord.LayoutTag.view(), row.stored);
    EXPECT_EQ(run_->Case.CaseRecord.Diagnoses[30].view(), row.full ? "X60" : "");
    // In the short layout field 60 lands here and field 81, a procedure entry there, does not,
    // which tells the two layouts apart from a single line.
    EXPECT_EQ(run_->Case.CaseRecord.DiagnosisSystem.view(), row.full ? "S81" : "X60");
  }
}

TEST_F(CaseLineTest, EmptyAndSparseLines) {
  // A value from an earlier case has to disappear even when the new line is empty.
  run_->Case.CaseRecord.CaseId = "old case";
  ReadCaseLine(run_->Settings, "", run_->Case);
  std::vector<std::string> out = SplitBars(Written());
  ASSERT_EQ(out.size(), 196u);
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], "") << "field " << i + 1;
  // The program name and version do not come from the line; the reader sets them even for an empty
  // one, with the version taken from the run.
  EXPECT_EQ(run_->Case.CaseRecord.ProgramName.view(), "Korvalen");
  EXPECT_EQ(run_->Case.CaseRecord.GrouperVersionStamp.view(), "1.8");

  // The line stops in the second field without a bar. That field is still taken whole, and the
  // ones after it are empty.
  ReadCaseLine(run_->Settings, "DRG09|case 7", run_->Case);
  EXPECT_EQ(run_->Case.CaseRecord.LayoutTag.view(), "DRG09");
  EXPECT_EQ(run_->Case.CaseRecord.CaseId.view(), "case 7");
  EXPECT_EQ(run_->Case.CaseRecord.InputKind.view(), "");
  EXPECT_EQ(run_->Case.CaseRecord.ExtraFields[9].view(), "");
}

TEST_F(CaseLineTest, BlanksAndCapacities) {
  // Longer than an extra field can hold, which is 255 characters.
  const std::string long_extra(300, 'e');
  ReadCaseLine(run_->Settings,
               BarLine(196, {{1, "DRG09"},
                             {2, " "},
                             {4, "  "},
                             {11, "123"},
                             {30, "ABCDEFGHIJKLMNO"},
                             {82, "P123456789ABCDEF"},
                             {187, long_extra},
                             {196, " "}}),
               run_->Case);
  const TSPGRec& r = run_->Case.CaseRecord;
  EXPECT_EQ(r.CaseId.view(), "");       // a single blank is empty
  EXPECT_EQ(r.AuxField4.view(), "  ");  // two blanks stay
  // Values that are too long are cut at the end and not refused: Sex keeps two characters, and the
  // codes below keep twelve of their fifteen and sixteen.
  EXPECT_EQ(r.Sex.view(), "12");
  EXPECT_EQ(r.Diagnoses[0].view(), "ABCDEFGHIJKL");
  EXPECT_EQ(r.Procedures[0].view(), "P123456789AB");
  EXPECT_EQ(r.ExtraFields[0].view(), long_extra.substr(0, 255));
  EXPECT_EQ(r.ExtraFields[9].view(), "");
}

TEST_F(CaseLineTest, CodesAreNormalisedAndZRuleApplied) {
  BuildIndex(dir_ / "dom.inx", kFixtureDomTsv);
  // This run has its own version, 1.11, and reads with the code index built above. It is separate
  // from the fixture's 1.8 run, which the other tests of the reader use.
  auto run = MakeRun(dir_, "1.11");
  ReadCaseLine(run->Settings,
               BarLine(196, {{1, "DRG09"},
                             {30, "N39.0"},
                             {31, "I25.1"},
                             {32, "Z51.1"},
                             {80, "J96.0"},
                             {82, "88.72.10"},
                             {83, "88.72.10"},
                             {84, "00.51"},
                             {182, "123456"}}),
               run->Case);
  const TSPGRec& r = run->Case.CaseRecord;
  // Z51.1 arrives as the third diagnosis and ends up as the principal one, while N39.0 takes its
  // old place. Both also lose their dot.
  EXPECT_EQ(r.Diagnoses[0].view(), "Z511");
  EXPECT_EQ(r.Diagnoses[1].view(), "I259");
  EXPECT_EQ(r.Diagnoses[2].view(), "N390");
  // Entry 50 is the last diagnosis and entry 99 the last procedure; both are converted like the
  // first ones, so the conversion must run to the end of the lists.
  EXPECT_EQ(r.Diagnoses[50].view(), "J9600");
  EXPECT_EQ(r.Procedures[0].view(), "9904");
  EXPECT_EQ(r.ProcedureExtra.view(), "88.72.10");  // carried unchanged
  EXPECT_EQ(r.Procedures[1].view(), "3606");
  EXPECT_EQ(r.Procedures[99].view(), "1234");
}

// One keyed-in line reduced to its kind and the five fields that conversion touches, followed by
// the five values that the record must then hold.
struct ConversionCase {
  const char* kind;
  const char* sex;
  const char* admission;
  const char* decision;
  const char* destination;
  const char* treatment;
  // Expected values.
  const char* x_sex;
  const char* x_admission;
  const char* x_decision;
  const char* x_destination;
  const char* x_treatment;
};

// Lets SCOPED_TRACE print the row, so a failure shows the input that led to it.
std::ostream& operator<<(std::ostream& os, const ConversionCase& c) {
  return os << "kind '" << c.kind << "' sex '" << c.sex << "' admission '" << c.admission
            << "' decision '" << c.decision << "' destination '" << c.destination << "' treatment '"
            << c.treatment << "'";
}

// For kind P a known two-digit code loses its leading zero, and a code outside the known ones
// stays as it is, such as admission 04 or decision 07. Sex is stricter: whatever is not 01 or 02
// becomes 9, even a plain 1. Some codes are merged: decision 11 gives 1, and destinations 10 and
// 16 give 6.
TEST_F(CaseLineTest, TwoDigitConversionOfKeyedInCases) {
  // An admission type may have two parts around a "^". A 03 in either part gives 3, so 04^03 and
  // ^03 both do. Otherwise the first part counts, 02^05 giving 2, but when that is 04 the text
  // stays whole, as in 04^05.
  const ConversionCase cases[] = {
      {"P", "01", "01", "01", "01", "01", "1", "1", "1", "1", "1"},
      {"P", "02", "02", "02", "02", "02", "2", "2", "2", "2", "2"},
      {"P", "1", "03", "03", "09", "09", "9", "3", "3", "9", "9"},
      {"P", "", "08", "08", "10", "08", "9", "8", "8", "6", "8"},
      {"P", "03", "09", "09", "16", "05", "9", "9", "9", "6", "5"},
      {"P", "2", "04", "11", "11", "06", "9", "04", "1", "11", "06"},
      {"P", "01", "04^03", "04", "00", "07", "1", "3", "04", "00", "07"},
      {"P", "01", "02^05", "1", "1", "1", "1", "2", "1", "1", "1"},
      {"P", "01", "04^05", "07", "4", "3", "1", "04^05", "07", "4", "3"},
      {"P", "01", "^03", "10", "03", "03", "1", "3", "10", "3", "3"},
      {"P", "01", "03^", "01", "05", "04", "1", "3", "1", "5", "4"},
      // Died: destination and treatment become "0" whatever they held.
      {"P", "02", "01", "06", "04", "02", "2", "1", "5", "0", "0"},
      {"P", "02", "01", "05", "", "", "2", "1", "5", "0", "0"},
      // Only "P" itself converts.
      {"p", "01", "01", "06", "04", "02", "01", "01", "06", "04", "02"},
      {"PP", "01", "01", "06", "04", "02", "01", "01", "06", "04", "02"},
      {"B", "01", "04^03", "05", "10", "01", "01", "04^03", "05", "10", "01"},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c);
    // The line ends with field 29, the last one converted, so the lists and the fields after them
    // are empty in these cases.
    ReadCaseLine(run_->Settings,
                 BarLine(29, {{3, c.kind},
                              {11, c.sex},
                              {18, c.admission},
                              {27, c.decision},
                              {28, c.destination},
                              {29, c.treatment}}),
                 run_->Case);
    const TSPGRec& r = run_->Case.CaseRecord;
    EXPECT_EQ(r.Sex.view(), c.x_sex);
    EXPECT_EQ(r.AdmissionType.view(), c.x_admission);
    EXPECT_EQ(r.DischargeDecision.view(), c.x_decision);
    EXPECT_EQ(r.DischargeDestination.view(), c.x_destination);
    EXPECT_EQ(r.DischargeTreatment.view(), c.x_treatment);
    // None of these kinds may touch the language, which starts as D.
    EXPECT_EQ(run_->Case.Language, 'D');
  }
}

// Kind F or f switches, while "F " and "FR" do not. The rows build on one another: once the fourth
// has switched, the later lines of kind B and of no kind keep F. Changing their order would change
// the expected letters.
TEST_F(CaseLineTest, FrenchCaseSwitchesLanguageForTheRestOfTheRun) {
  const struct {
    const char* kind;
    char language;
  } rows[] = {{"B", 'D'}, {"F ", 'D'}, {"FR", 'D'}, {"f", 'F'}, {"B", 'F'}, {"", 'F'}};
  // The language is kept in the run's case, so one run has to read the rows one after the other.
  auto run = MakeRun(dir_, "1.8");
  for (const auto& row : rows) {
    ReadCaseLine(run->Settings, BarLine(5, {{3, row.kind}}), run->Case);
    EXPECT_EQ(run->Case.Language, row.language) << "after a line of kind '" << row.kind << "'";
  }
  // The first run is on F by now and could not show whether a capital F switches. A new run starts
  // on D again, so the change can be seen.
  auto other = MakeRun(dir_, "1.8");
  ReadCaseLine(other->Settings, BarLine(5, {{3, "F"}}), other->Case);
  EXPECT_EQ(other->Case.Language, 'F');
}

}  // namespace
}  // namespace korval::test
