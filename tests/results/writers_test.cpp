// The result writers: fields 197 to 217 of the full result line and the three short layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/text_file.h"
#include "engine/options.h"
#include "engine/result_writers.h"
#include "engine/run_object.h"
#include "tests/support/test_support.h"

namespace korval {
namespace {

// Compares the text the writers produce with literal expected lines, byte for byte. The fixture
// prepares a run object with fixed versions and an empty case. A test may fill the case record by
// hand, change the values it is about, and pass a writer call to Written, which sends it through a
// real file and hands the bytes back. No grouper output is involved, so the expected texts depend
// on the values set here and on the writers.
class Writers : public ::testing::Test {
 protected:
  Writers() : run(dir.path()) {
    run.Case.Versions.CostWeightVersion = "6.0";
    run.Case.Versions.GrouperVersion = GrouperVersionValue("1.11");
    // The rules follow from the two versions, so both are assigned first. WriteResultFields
    // receives only the record and the language, yet even an empty case must print 6.0/1.11/2011.
    SetVersionRules(run.Case.Versions);
    ResetCase(run.Case);
  }

  // Runs `write` on a fresh result file and returns what reached the file.
  template <typename F>
  std::string Written(F write) {
    TextWriter out;
    // Each call reuses the same name, so Create has to start from an empty file; otherwise the
    // loops over languages and layouts would read earlier text too.
    EXPECT_TRUE(out.Create(dir / "out.txt"));
    write(out);
    // Closed before reading back, so that text still held by the writer is in the file.
    out.Close();
    return test::ReadFile(dir / "out.txt");
  }

  // Gives every printed field of the record a value of its own.
  void FillAll() {
    TSPGRec& r = run.Case.CaseRecord;
    r.CaseId = "C1";
    r.GrouperDrg = "470";
    r.DrgAttribute3 = "06";
    r.FshFlag = "0";
    r.FinalDrg = "912";
    r.CostWeight = "1.234";
    r.EffectiveCostWeight = "1.500";
    r.OutlierFlag = "3";
    r.StayDaysText = "12";
    r.StayHoursText = "280";
    r.DrgAttribute15 = "Y";
    r.DrgAttribute1 = "P";
    r.DrgText = "Text";
    r.DrgText2 = "Text2";
    const char* params[] = {"4.5", "2", "10", "20", "2.5", "0.8"};
    // All six go into the first table group, while the long short-layout line takes just the first
    // four: 4.5, 2, 10, 20.
    for (int i = 0; i < 6; ++i) r.CostWeightParams[static_cast<std::size_t>(i)] = params[i];
    r.DrgAttribute2 = "MDC05";
    r.DrgAttribute14Text = "Att14";
    const char* codes[][2] = {{"K1", "T1"}, {"K2", "T2"}, {"K3", "T3"}};
    for (int i = 0; i < 3; ++i) {
      r.DrgCodeTexts[static_cast<std::size_t>(i)].Code = codes[i][0];
      r.DrgCodeTexts[static_cast<std::size_t>(i)].Text = codes[i][1];
    }
    // Differs from StayDaysText (12), so mixing up the two stay fields shows in the expected line.
    r.StayDaysText2 = "13";
    r.DiagLevels = "0213";
    r.MaxDiagLevel = "3";
    r.ProcLevels = "10";
    r.MaxProcLevel = "1";
    r.ProcLevelCount = "1";
    r.SpgTrace = "3M:470^spg:912^";
    r.DiagUsed = "1000";
    r.ProcUsed = "01";
  }

  // Built anew for each call, so an ExtraVersion that a test sets after the constructor is picked
  // up.
  ShortLineVersions Versions() const {
    return {run.Case.Versions.CostWeightVersion, run.Case.Versions.GrouperVersion.text(),
            run.Case.Versions.ExtraVersion};
  }

  // Must stay declared before run: members are constructed in declaration order, and run takes its
  // path.
  test::TempDir dir;
  TKorvalener run;
};

TEST_F(Writers, ResultFieldsInTheirOrder) {
  FillAll();
  std::string text = Written(
      [&](TextWriter& out) { WriteResultFields(run.Case.CaseRecord, run.Case.Language, out); });
  EXPECT_EQ(text,
            "Korvalen|6.0/1.11/2011|470|1.11|06|0|6.0|912|1.234|6.0|1.500|3|12|280|1.0|Y|"
            "P^06^Text^912^Text2^1.234^4.5^2^10^20^2.5^0.8|"
            "MDC05^Att14^K1^T1^K2^T2^K3^T3|"
            "13|"
            "0213^3^10^1^1^^^|"
            "3M:470^spg:912^;1000^01|\r\n");
}

TEST_F(Writers, TableGroupsOnlyForGermanAndFrench) {
  FillAll();
  for (char language : {'D', 'F', 'I', 'E'}) {
    run.Case.Language = language;
    std::string text = Written(
        [&](TextWriter& out) { WriteResultFields(run.Case.CaseRecord, run.Case.Language, out); });
    EXPECT_EQ(std::count(text.begin(), text.end(), '|'), 21) << language;
    bool groups = language == 'D' || language == 'F';
    // With both groups empty, field 16 (Y) is followed by two bare separators and then 13. The
    // separator count stays 21 either way, so later fields keep their positions.
    EXPECT_EQ(text.find("|Y|||13|") != std::string::npos, !groups) << language << ": " << text;
  }
}

// An empty value keeps its place: the first group has 12 values and so 11 carets, the second 8
// values and 7 carets.
TEST_F(Writers, EmptyCaseKeepsEveryGroupSeparator) {
  run.Case.Language = 'D';
  std::string text = Written(
      [&](TextWriter& out) { WriteResultFields(run.Case.CaseRecord, run.Case.Language, out); });
  EXPECT_EQ(text,
            "Korvalen|6.0/1.11/2011||1.11|||6.0|||6.0|||||1.0||"
            "^^^^^^^^^^^|^^^^^^^||^^^^^^^|;^|\r\n");
}

struct LayoutCase {
  const char* out_format;
  std::int32_t record;
  const char* expected;  // for record 0: what follows the 16 positions of the long line
};

std::ostream& operator<<(std::ostream& os, const LayoutCase& c) {
  return os << "OutFormat '" << c.out_format << "' record " << c.record;
}

TEST_F(Writers, ShortLayouts) {
  FillAll();
  run.Case.Versions.ExtraVersion = "";
  const char* long16 = "C1|6.0|1.11||06|912|Text2|12|280|H|4.5|2|10|20|1.234|1.500|";
  const std::string l16 = long16;
  // Format names are case-sensitive: "ORDI" and "medstatdrg" fall back to the default layout.
  // Record 0 gives the long line; any other number tried, -1 included, gives the short one.
  const LayoutCase cases[] = {
      {"", 0, "\r\n"},
      {"ordi", 0, "\r\n470|\r\n"},
      {"ORDI", 0, "\r\n"},
      {"", 1, "912|H|1.500|\r\n"},
      {"ordi", 2, "912|H|1.500|\r\n"},  // the extra line follows the long line only
      {"", -1, "912|H|1.500|\r\n"},
      {"MEDSTATDRG", 0, "470|\r\n"},
      {"MEDSTATDRG17", 0, "470|\r\n"},
      {"medstatdrg", 0, "\r\n"},
      {"MEDSTATDRG", 3, "912|H|1.500|470|\r\n"},
      {"DRGPRF", 0, "470|0213|3|10|1|1|\r\n"},
      {"DRGPRF", 1, "912|H|1.500|470|\r\n"},
  };
  for (const LayoutCase& c : cases) {
    std::string text = Written([&](TextWriter& out) {
      WriteShortLayout(ChooseShortLayout(c.out_format), run.Case.CaseRecord, Versions(), c.record,
                       out);
    });
    std::string expected = c.record == 0 ? l16 + c.expected : c.expected;
    EXPECT_EQ(text, expected) << c;
  }
}

// An empty or unlisted flag gives no letter instead of an error.
TEST(OutlierLetter, FromTheFlag) {
  EXPECT_EQ(OutlierLetter("1"), "I");
  EXPECT_EQ(OutlierLetter("2"), "L");
  EXPECT_EQ(OutlierLetter("3"), "H");
  EXPECT_EQ(OutlierLetter("4"), "HH");
  EXPECT_EQ(OutlierLetter(""), "");
  EXPECT_EQ(OutlierLetter("5"), "");
}

TEST_F(Writers, LongLineNamesTheVersionsAndExtraVersion) {
  FillAll();
  // Fills the fourth position, which ShortLayouts expects to be empty.
  run.Case.Versions.ExtraVersion = "X9";
  run.Case.CaseRecord.OutlierFlag = "4";
  std::string text = Written([&](TextWriter& out) {
    WriteShortLayout(ShortLayout::kDefault, run.Case.CaseRecord, Versions(), 0, out);
  });
  EXPECT_EQ(text, "C1|6.0|1.11|X9|06|912|Text2|12|280|HH|4.5|2|10|20|1.234|1.500|\r\n");
}

}  // namespace
}  // namespace korval
