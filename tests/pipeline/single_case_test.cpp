// The single-case pipelines: DRG2007 and DRG2009 lines grouped once per rotation of their
// diagnoses, and MEDSTATFAC, a given DRG completed with its stay.
#include <string>
#include <vector>

#include "tests/pipeline/pipeline_fixture.h"

namespace korval {
namespace {

// Bytes in one grouper input record, its closing "\r\n" at offset 1623 included. Records follow
// each other without a gap, so record r starts at r * kGriSize.
constexpr int kGriSize = 1625;

// A DRG2007 (30/30) or DRG2009 (51/100) case line: header fields, diagnoses, procedures, weight.
std::string CaseLine(int diagnoses, int procedures, const std::vector<std::string>& dx,
                     const std::vector<std::string>& px,
                     const std::string& head = "C7|B|1|19500101|201104020800|1|1||0|0|"
                                               "201104060900|1|1|1|",
                     const std::string& weight = "3000") {
  // `head` must end with its own "|", because the first diagnosis is appended directly to it.
  // Positions past the end of `dx` or `px` become empty fields, so the line keeps its full field
  // count; entries beyond `diagnoses` or `procedures` are dropped silently.
  std::string line = head;
  for (int i = 0; i < diagnoses; ++i) line += (i < static_cast<int>(dx.size()) ? dx[i] : "") + "|";
  for (int i = 0; i < procedures; ++i) line += (i < static_cast<int>(px.size()) ? px[i] : "") + "|";
  return line + weight + "|";
}

// The diagnosis columns of every record of a grouper input file, trailing blanks dropped.
std::vector<std::vector<std::string>> DiagnosisLists(const std::string& gri, int positions) {
  std::vector<std::vector<std::string>> lists;
  // A trailing piece shorter than a record is skipped here, so callers check the file size as
  // well.
  for (std::size_t at = 0; at + kGriSize <= gri.size(); at += kGriSize) {
    std::vector<std::string> list;
    for (int k = 0; k < positions; ++k) {
      // Position k takes ten columns from offset 123. Position 49 covers 613 to 622, directly
      // before the principal procedure at 623, so `positions` may be at most 50.
      std::string code = gri.substr(at + 123 + 10 * static_cast<std::size_t>(k), 10);
      // For an all-blank column find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
      // string is erased and the code reads as "".
      code.erase(code.find_last_not_of(' ') + 1);
      list.push_back(code);
    }
    lists.push_back(list);
  }
  return lists;
}

class SingleCaseTest : public test::PipelineTest {
 protected:
  // The base set-up has to come first: it installs tabgrouper, whose path UseGroupingScript then
  // writes into the script.
  void SetUp() override {
    PipelineTest::SetUp();
    UseGroupingScript();
  }
  // Uses fixed versions, so a discharge date in `line` does not choose them. `more` goes behind
  // the standard options. Each run overwrites r.txt, and the script overwrites seen.gri, so read
  // both before the next call.
  test::ProcessResult Run(const std::string& format, const std::string& line,
                          std::vector<std::string> more = {}) {
    std::vector<std::string> args{std::string("-informat=") + format, std::string("-indata=") + line, "-outfile=r.txt",
                                  "-cw=6.0", "-grouper=1.11"};
    args.insert(args.end(), more.begin(), more.end());
    return Korval(args);
  }
};

// Record r starts with the r-th code and wraps round. In these rows the number of records is the
// position of the last code that counts, and at least one: with "I210", "", "E119" that is
// position 3, so the gap gets a record of its own, while "123", "A" has no counting code and gives
// one record.
TEST_F(SingleCaseTest, RotationRecords) {
  using Lists = std::vector<std::vector<std::string>>;
  struct Row {
    std::string what;
    int diagnoses, procedures;
    std::vector<std::string> dx;
    Lists expected;  // first four diagnosis positions of every record
  } rows[] = {
      {"three codes, three rotations", 51, 100, {"I210", "J960", "E119"},
       {{"I210", "J960", "E119", ""}, {"J960", "E119", "I210", ""}, {"E119", "I210", "J960", ""}}},
      {"an empty code inside the range", 51, 100, {"I210", "", "E119"},
       {{"I210", "", "E119", ""}, {"", "E119", "I210", ""}, {"E119", "I210", "", ""}}},
      {"no codes, one record", 51, 100, {}, {{"", "", "", ""}}},
      {"codes cut to 5 characters, dots dropped", 30, 30, {"I21.0", "J9600XY"},
       {{"I210", "J9600", "", ""}, {"J9600", "I210", "", ""}}},
      {"digits and \"A\" do not count for the rotation", 30, 30, {"I210", "A", "123", "A0"},
       {{"I210", "A", "123", "A0"}, {"A", "123", "A0", "I210"}, {"123", "A0", "I210", "A"},
        {"A0", "I210", "A", "123"}}},
      {"only codes that do not count: one record", 30, 30, {"123", "A"}, {{"123", "A", "", ""}}},
  };
  for (const Row& r : rows) {
    // The number of diagnoses picks the format, so a row must use 30/30 or 51/100 to match the
    // fields that format expects.
    const std::string format = r.diagnoses == 30 ? "DRG2007" : "DRG2009";
    test::ProcessResult p = Run(format, CaseLine(r.diagnoses, r.procedures, r.dx, {"3606"}));
    EXPECT_EQ(p.exit_code, 0) << r.what << "\n" << p.err;
    // The copy the script took before grouping, hence exactly what the grouper was given.
    std::string gri = test::ReadFile(dir_ / "seen.gri");
    EXPECT_EQ(gri.size(), r.expected.size() * kGriSize) << r.what;
    EXPECT_EQ(DiagnosisLists(gri, 4), r.expected) << r.what;
    // Only the diagnoses rotate; the procedure stays in place in each record.
    for (std::size_t at = 0; at < gri.size(); at += kGriSize)
      EXPECT_EQ(gri.substr(at + 623, 10), "3606      ") << r.what << ": principal procedure";
    EXPECT_EQ(test::Lines(test::ReadFile(dir_ / "r.txt")).size(), r.expected.size()) << r.what;
  }
}

// The list has 51 codes but a record only 50 positions, so each rotation leaves one out: record 0
// lacks K150, record 1 starts at K101 and lacks K100.
TEST_F(SingleCaseTest, FiftyOneDiagnosesKeepThePrincipalProcedure) {
  // Before, the 51st entry of each rotation was written over the principal procedure.
  std::vector<std::string> dx;
  for (int i = 0; i < 51; ++i) dx.push_back(std::string("K") + std::to_string(100 + i));
  ASSERT_EQ(Run("DRG2009", CaseLine(51, 100, dx, {"3606"})).exit_code, 0);
  std::string gri = test::ReadFile(dir_ / "seen.gri");
  ASSERT_EQ(gri.size(), 51u * kGriSize);
  std::vector<std::vector<std::string>> lists = DiagnosisLists(gri, 50);
  for (int r = 0; r < 51; ++r) {
    // With r = 50 and k = 1 the index is 51 % 51 = 0, so the list wraps from K150 to K100.
    for (int k = 0; k < 50; ++k) ASSERT_EQ(lists[r][k], dx[(k + r) % 51]) << r << " " << k;
    EXPECT_EQ(gri.substr(r * kGriSize + 623, 10), "3606      ") << "record " << r;
  }
}

// The header values are chosen to need conversion: dates turn from yyyymmdd to dd/mm/yyyy with the
// time dropped, and two-digit codes shrink to one character.
TEST_F(SingleCaseTest, CaseFieldsReachTheRecord) {
  const std::string head = "C9|P|02|20100315|201104020800|1|03||0|0|201104060900|06|7|7|";
  ASSERT_EQ(Run("DRG2007", CaseLine(30, 30, {"I210"}, {"36.06"}, head, "850")).exit_code, 0);
  std::string gri = test::ReadFile(dir_ / "seen.gri");
  ASSERT_EQ(gri.size(), 1u * kGriSize);
  EXPECT_EQ(gri.substr(61, 10), "02/04/2011");
  EXPECT_EQ(gri.substr(71, 10), "06/04/2011");
  EXPECT_EQ(gri.substr(85, 10), "15/03/2010");
  EXPECT_EQ(gri.substr(101, 1), "2") << "two-digit sex converted";
  // Offsets 104 to 107 hold the weight 850 padded to "0850", and offset 108 the admission code
  // "03" as "3".
  EXPECT_EQ(gri.substr(104, 9), "08503500A") << "weight, admission type, discharge codes";
  EXPECT_EQ(gri.substr(623, 10), "3606      ");
  EXPECT_EQ(gri.substr(1623, 2), "\r\n");

  // A second admission code joins the first behind "^"; the record shows its first character.
  const std::string joined = "C9|B|1|19500101|201104020800|1|3|4|0|0|201104060900|1|1|1|";
  ASSERT_EQ(Run("DRG2007", CaseLine(30, 30, {"I210"}, {}, joined)).exit_code, 0);
  EXPECT_EQ(test::ReadFile(dir_ / "seen.gri").substr(108, 1), "3");
}

// Only the first line of the file is grouped: I210 and J960 give two rotations, and A09 on the
// second line would show as a third record. Without -outfile the output names come from the input
// file: case.gri and case_drg.txt.
TEST_F(SingleCaseTest, CaseLineFromTheInputFile) {
  test::WriteFile(dir_ / "case.txt",
                  CaseLine(51, 100, {"I210", "J960"}, {}) + std::string("\r\n") + CaseLine(51, 100, {"A09"}, {}) +
                      "\r\n");
  test::ProcessResult p = Korval({"-informat=DRG2009", "-infile=case.txt", "-cw=6.0",
                                  "-grouper=1.11"});
  EXPECT_EQ(p.exit_code, 0) << p.err;
  EXPECT_EQ(test::ReadFile(dir_ / "case.gri").size(), 2u * kGriSize);
  EXPECT_EQ(test::Lines(test::ReadFile(dir_ / "case_drg.txt")).size(), 2u);

  p = Korval({"-informat=DRG2009", "-infile=none.txt", "-cw=6.0", "-grouper=1.11", "-hide=0"});
  EXPECT_EQ(p.exit_code, 1);
  EXPECT_NE(p.out.find("Createing GrouperInputFile...\r\nCan not open inputfile: none.txt\r\n"),
            std::string::npos)
      << p.out;
  // The run stops before it creates a grouper input file.
  EXPECT_FALSE(test::Exists(dir_ / "none.gri"));
}

// The files are compared whole, so line ends and the order of the three rotation lines count too.
// MEDSTATDRG and MEDSTATDRG17 must give identical output.
TEST_F(SingleCaseTest, ShortResultLinesForEachOutFormat) {
  const std::string line = CaseLine(51, 100, {"I210", "J960", "E119"}, {"3606"});
  struct Row {
    std::string outformat;
    std::string expected_file;
  } rows[] = {
      {"", "drg2009_default.txt"},       {"ordi", "drg2009_ordi.txt"},
      {"MEDSTATDRG", "drg2009_medstatdrg.txt"}, {"MEDSTATDRG17", "drg2009_medstatdrg.txt"},
      {"DRGPRF", "drg2009_drgprf.txt"},
  };
  for (const Row& r : rows) {
    std::vector<std::string> more;
    // An empty name leaves the option out altogether, which tests the default format.
    if (!r.outformat.empty()) more.push_back(std::string("-outformat=") + r.outformat);
    test::ProcessResult p = Run("DRG2009", line, more);
    EXPECT_EQ(p.exit_code, 0) << r.outformat << "\n" << p.err;
    EXPECT_EQ(test::ReadFile(dir_ / "r.txt"), test::PipelineData(r.expected_file)) << r.outformat;
  }
}

TEST_F(SingleCaseTest, AutomaticVersionsFromTheDischargeDate) {
  // 2009 selects grouper 1.9 (code 03019) and the extra version X9; 2011 selects 1.11 and X11.
  struct Row {
    std::string discharge;
    std::string code;
    std::string versions;
  } rows[] = {
      {"200906060900", "03019", "C7|6.0|1.9|X9|"},
      {"201106060900", "03111", "C7|6.0|1.11|X11|"},
  };
  for (const Row& r : rows) {
    // The admission stays in 2009 for both rows, so only the discharge can account for the
    // different versions.
    const std::string head = std::string("C7|B|1|19500101|200906020800|1|1||0|0|") + r.discharge + "|1|1|1|";
    test::ProcessResult p =
        Korval({"-informat=DRG2009", std::string("-indata=") + CaseLine(51, 100, {"I210"}, {}, head),
                "-outfile=r.txt", "-auto"});
    EXPECT_EQ(p.exit_code, 0) << r.discharge << "\n" << p.err;
    std::vector<std::string> args = GrouperArgs();
    // Twelve entries, program included, with the version code last; the assertion also guards the
    // index 11 below.
    ASSERT_EQ(args.size(), 12u);
    EXPECT_EQ(args[11], r.code);
    // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
    // rest of the line open.
    EXPECT_EQ(test::ReadFile(dir_ / "r.txt").rfind(r.versions, 0), 0u) << test::ReadFile(dir_ / "r.txt");
  }
}

// The input fields are the DRG, the stay and a date, which selects the versions under -auto. A
// stay that is not a number is no failure: the run still ends with 0 and has its own expected
// result.
TEST_F(SingleCaseTest, MedstatFac) {
  struct Row {
    std::string what;
    std::vector<std::string> args;
    std::string expected_file;
  } rows[] = {
      {"given versions", {"-indata=121|9|20110315", "-cw=6.0", "-grouper=1.11"}, "fac_121.txt"},
      {"stay not a number", {"-indata=121|x9|20110315", "-cw=6.0", "-grouper=1.11"},
       "fac_121_nostay.txt"},
      {"automatic versions", {"-indata=121|9|20090315", "-auto"}, "fac_121_auto.txt"},
  };
  for (const Row& r : rows) {
    std::vector<std::string> args{"-informat=MEDSTATFAC", "-outfile=r.txt"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    test::ProcessResult p = Korval(args);
    EXPECT_EQ(p.exit_code, 0) << r.what << "\n" << p.err;
    EXPECT_EQ(test::ReadFile(dir_ / "r.txt"), test::PipelineData(r.expected_file)) << r.what;
  }
  // The script was set up but would have created args.txt on starting, so an empty list covers all
  // the runs above.
  EXPECT_TRUE(GrouperArgs().empty()) << "MEDSTATFAC runs no grouper";
}

// The first line alone is used: the result equals that of the same values given by -indata, and
// "ignored" leaves no trace.
TEST_F(SingleCaseTest, MedstatFacFromTheInputFile) {
  test::WriteFile(dir_ / "fac.txt", "121|9|20110315\r\nignored\r\n");
  test::ProcessResult p =
      Korval({"-informat=MEDSTATFAC", "-infile=fac.txt", "-cw=6.0", "-grouper=1.11"});
  EXPECT_EQ(p.exit_code, 0) << p.err;
  EXPECT_EQ(test::ReadFile(dir_ / "fac_drg.txt"), test::PipelineData("fac_121.txt"));

  // Before, a missing input file ended the run with exit code 0 and no word.
  p = Korval({"-informat=MEDSTATFAC", "-infile=none.txt", "-cw=6.0", "-grouper=1.11", "-hide=0"});
  EXPECT_EQ(p.exit_code, 1);
  EXPECT_NE(p.out.find("Can not open inputfile: none.txt\r\n"), std::string::npos) << p.out;
  EXPECT_FALSE(test::Exists(dir_ / "none_drg.txt"));
  // Without -hide=0 the same failure prints nothing to standard output, so the exit code has to
  // report it.
  p = Korval({"-informat=MEDSTATFAC", "-infile=none.txt", "-cw=6.0", "-grouper=1.11"});
  EXPECT_EQ(p.exit_code, 1);
  EXPECT_EQ(p.out, "");
}

}  // namespace
}  // namespace korval
