// The real engine on SpiGes files: the samples' SpiGes file groups as the MEDSTAT sample does,
// the shared sample gives its case lines, generated cases give the same case text in either
// format, files that cannot be read stop with their reason and nothing lost, the findings of a
// file name element and line, and every thread count writes the same bytes.
#include <gtest/gtest.h>

#include <map>

#include "tests/input/input_fixture.h"
#include "tests/spiges/spiges_test_files.h"

namespace korval::test {
namespace {

// The lines of a file of "|" lines, each split into its fields.
std::vector<std::vector<std::string>> FieldLines(const std::string& path) {
  std::vector<std::vector<std::string>> lines;
  for (const std::string& line : Lines(ReadFile(path))) lines.push_back(SplitBars(line));
  return lines;
}

// The case lines of a file by case identifier (field 2).
std::map<std::string, std::vector<std::string>> ByCaseId(const std::string& path) {
  std::map<std::string, std::vector<std::string>> cases;
  // A later line with the same identifier replaces the earlier one, so the size of the map also
  // tells whether the identifiers are distinct. at(1) throws on a line with fewer than two fields.
  for (auto& fields : FieldLines(path)) cases[fields.at(1)] = fields;
  return cases;
}

// The fields of a case text or result line in which SpiGes and MEDSTAT differ for the same case,
// and why. The admission and discharge (fields 16, 26) are compared up to the hour.
const std::map<int, std::string> kNotInBothFormats = {
    {7, "MbField3, the MEDSTAT site: no SpiGes variable"},
    {8, "MbField4, the canton: no SpiGes variable"},
    {12, "BirthDate: SpiGes has the age only, the birth date is derived from it"},
    {15, "MbField15, the nationality: coded anew (8100 is CHE)"},
    {20, "MbField20: no SpiGes variable"},
    {22, "MbField22, hours in intensive care: SpiGes leaves them out without a stay there, "
         "MEDSTAT writes 0 (the SPG rules read both alike)"},
    {24, "MbField24, the main service unit: coded anew (0 is M000)"},
    {83, "ProcedureExtra: SpiGes carries the begin of the first treatment there"},
    {185, "MfField2: the MEDSTAT MF record has no SpiGes counterpart"},
    {187, "ExtraFields 0: the SpiGes site"},
    {188, "ExtraFields 1: the SpiGes enterprise"},
    {210, "StayHoursText: from the minutes, which SpiGes does not have"},
};

// Compares two lines of one case field by field; id serves the failure messages alone. A differing
// field count ends this helper through its ASSERT but not the calling test, which goes on with its
// next case.
void ExpectSameCase(const std::vector<std::string>& medstat, const std::vector<std::string>& spiges,
                    const std::string& id) {
  ASSERT_EQ(medstat.size(), spiges.size()) << id;
  for (std::size_t i = 0; i < medstat.size(); ++i) {
    // Field numbers count from 1, as the keys of kNotInBothFormats do: index 15 is field 16.
    const int field = static_cast<int>(i) + 1;
    if (kNotInBothFormats.count(field) != 0) continue;
    if (field == 16 || field == 26) {
      // The first ten characters are the date and the hour, so a MEDSTAT value of 202403040815 has
      // to stand as 202403040800 in the SpiGes line.
      EXPECT_EQ(spiges[i], medstat[i].substr(0, 10) + "00") << id << ": field " << field;
      continue;
    }
    EXPECT_EQ(spiges[i], medstat[i]) << id << ": field " << field;
  }
}

// Both runs can share one directory because the output names follow the input's: m.dat gives
// m_drg.txt and s.xml gives s_drg.txt. The lines are paired by position, so the order of the cases
// has to agree as well.
TEST(SpigesEndToEnd, TheSamplesSpigesFileGroupsAsTheMedstatSample) {
  TempDir dir;
  const std::string korval = InstallBundledEngine(dir);
  WriteFile(dir / "m.dat", ReadFile(SourceDir() + "data/samples/medstat_long.dat"));
  WriteFile(dir / "s.xml", ReadFile(SourceDir() + "data/samples/spiges_long.xml"));
  for (const auto& [file, format] : {std::pair{"m.dat", "MS"}, std::pair{"s.xml", "SPIGES"}}) {
    const ProcessResult r = RunProgram(
        {korval, "-infile=" + dir / file, "-informat=" + std::string(format), "-cw=6.0",
         "-grouper=1.11"});
    ASSERT_EQ(r.exit_code, 0) << format << ": " << r.err;
  }
  const auto medstat = FieldLines(dir / "m_drg.txt");
  const auto spiges = FieldLines(dir / "s_drg.txt");
  // The fixed count keeps two empty results from passing as equal. The ASSERT on both sizes also
  // keeps spiges[i] within its vector in the loop.
  ASSERT_EQ(medstat.size(), 63u);
  ASSERT_EQ(spiges.size(), medstat.size());
  for (std::size_t i = 0; i < medstat.size(); ++i) ExpectSameCase(medstat[i], spiges[i], medstat[i][1]);
  // The SpiGes file carries the age that MEDSTAT derives: no finding of a mismatch.
  EXPECT_FALSE(Exists(dir / "s_drg_findings.csv")) << ReadFile(dir / "s_drg_findings.csv");
}

TEST(SpigesEndToEnd, TheSharedSampleGivesItsCaseLines) {
  TempDir dir;
  const std::string korval = InstallBundledEngine(dir);
  WriteFile(dir / "s.xml", ReadFile(TestDataDir() + "spiges/sample.xml"));
  const ProcessResult r = RunProgram(
      {korval, "-infile=" + dir / "s.xml", "-informat=SPIGES", "-cw=6.0", "-grouper=1.11"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> text = Lines(ReadFile(dir / "s.txt"));
  ASSERT_EQ(text.size(), 4u);
  // These are fields 1 to 29 with their bars. The birth date comes from the age, so it has a year
  // but no month or day: admission in 2024 at the age of 67 gives 19570000. Field 22 is empty
  // because the case has no hours in intensive care.
  EXPECT_EQ(text[0].substr(0, 133),
            "DRG09|K-1001|B||Korvalen_6.0/1.11/2011|90000010|||K-1001|A|1|19570000|67|BE12|CHE|"
            "202403040800|1|1|2||1||0|M100|1|202403121400|1|1|2|");
  const auto cases = ByCaseId(dir / "s.txt");
  // at() counts from 0, so 11 is field 12, the birth date. Here it has a month and a day, unlike
  // the 19570000 of K-1001.
  EXPECT_EQ(cases.at("K-1002").at(11), "20240512");
  EXPECT_EQ(cases.at("K-1002").at(183), "3420");
  // Field 22, the hours in intensive care, which K-1001 leaves empty.
  EXPECT_EQ(cases.at("K-2001").at(21), "20");
  EXPECT_EQ(cases.at("K-2001").at(22), "48");
  // Field 187, the SpiGes site, one of the fields that the MEDSTAT comparison has to leave out.
  EXPECT_EQ(cases.at("K-2001").at(186), "90000012");
  // The additions of K-1003 are named, nothing else.
  const std::vector<std::string> findings = Lines(ReadFile(dir / "s_drg_findings.csv"));
  ASSERT_EQ(findings.size(), 4u) << ReadFile(dir / "s_drg_findings.csv");
  for (std::size_t i = 1; i < findings.size(); ++i) {
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // line begins with the identifier.
    EXPECT_EQ(findings[i].rfind("K-1003,", 0), 0u) << findings[i];
    EXPECT_NE(findings[i].find("Diagnose@diagnose_zusatz"), std::string::npos) << findings[i];
  }
}

TEST(SpigesEndToEnd, GeneratedCasesGiveTheSameCaseTextInEitherFormat) {
  TempDir dir;
  const std::string korval = InstallBundledEngine(dir);
  // The generator runs twice with the same arguments apart from the flag and the output file, so
  // both files describe the same 2000 cases.
  for (const auto& [flag, out] : {std::pair{"", "m.dat"}, std::pair{"--spiges", "x.xml"}}) {
    std::vector<std::string> argv{BinDir() + "medstat_gen", "2000", "7", "long", dir / out};
    // The flag goes right behind the program name, ahead of the other arguments. The MEDSTAT run
    // must not get an empty string in its place, as that would be an argument of its own.
    if (*flag != '\0') argv.insert(argv.begin() + 1, flag);
    ASSERT_EQ(RunProgram(argv).exit_code, 0) << flag;
  }
  ASSERT_EQ(RunProgram({korval, "-infile=" + dir / "m.dat", "-informat=MS", "-grouper=1.11"})
                .exit_code,
            0);
  const ProcessResult r =
      RunProgram({korval, "-infile=" + dir / "x.xml", "-informat=SPIGES", "-grouper=1.11"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Cases are matched by identifier here, not by position. A repeated identifier would leave the
  // map with fewer than 2000 entries and fail the size check.
  const auto medstat = ByCaseId(dir / "m.txt");
  const auto spiges = ByCaseId(dir / "x.txt");
  ASSERT_EQ(medstat.size(), 2000u);
  ASSERT_EQ(spiges.size(), medstat.size());
  for (const auto& [id, fields] : medstat) {
    // Checked first because at() on the next line would throw for a missing identifier instead of
    // naming it.
    ASSERT_EQ(spiges.count(id), 1u) << id;
    ExpectSameCase(fields, spiges.at(id), id);
  }
}

TEST(SpigesEndToEnd, FilesThatCannotBeReadStopWithTheirReason) {
  // 600 sound cases, one to a line, so that a fault behind them is met after many cases have been
  // read. They take at least 71 bytes each, over 42000 in all, so the row cut at 20000 bytes ends
  // in the midst of them.
  std::string many;
  for (int i = 0; i < 600; ++i) {
    many += "<Fall fall_id=\"F" + std::to_string(i) +
            "\"><Administratives geschlecht=\"1\" alter=\"40\"/></Fall>\n";
  }
  const struct {
    const char* name;
    std::string bytes;
    std::string reason;  // a part of the stop's reason on standard error
    bool kept;           // the run stops before the old result is deleted
  } rows[] = {
      {"MEDSTAT records", "MB|1|2|3|\r\n", "looks like MEDSTAT records (MB|...), not like a SpiGes "
                                           "XML file: use -informat=MS", true},
      {"no XML at all", "hello", "line 1, column 1: not well-formed XML", true},
      {"another root", "<?xml version=\"1.0\"?>\n<Hospital/>", "the root element is \"Hospital\"",
       true},
      {"an older version",
       "<Unternehmen xmlns=\"http://www.bfs.admin.ch/xmlns/gvs/spiges-data/1.2\" version=\"1.2\"/>",
       "SpiGes version \"1.2\" is not read", true},
      {"entities nested a billion times",
       "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
       "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><Unternehmen/>",
       "a document type declaration (<!DOCTYPE ...>) is not read", true},
      {"broken after many cases", OneSite(many + "<Fall><Diagnose></Fall>\n" + many),
       "line 604, column 19: not well-formed XML: mismatched tag; no SPG input text was written",
       false},
      {"cut off", OneSite(many).substr(0, 20000), "not well-formed XML", false},
      {"a huge attribute", OneSite("<Fall fall_id=\"" + std::string(3 << 20, 'x') + "\"/>"),
       "runs on for more than 1048576 bytes", false},
      {"text inside a case", OneSite(many + "<Fall>M100</Fall>\n"), "text \"M100\" inside", false},
  };
  for (const auto& row : rows) {
    TempDir dir;
    const std::string korval = InstallBundledEngine(dir);
    WriteFile(dir / "x.xml", row.bytes);
    WriteFile(dir / "x_drg.txt", "an earlier result\r\n");
    // Listed before the run and after both files are written, so the list holds the installed
    // engine, the input and the old result. A file that the run adds or removes shows up as a
    // difference.
    std::vector<std::string> expected_files = FilesIn(dir.path());
    if (!row.kept) std::erase(expected_files, "x_drg.txt");
    const ProcessResult r = RunProgram(
        {korval, "-infile=" + dir / "x.xml", "-informat=SPIGES", "-grouper=1.11", "-hide=0"});
    EXPECT_EQ(r.exit_code, 1) << row.name;
    const std::vector<std::string> reasons = StopReasons(r.err);
    // One stop gives one reason. This has to be an ASSERT because the lines below read reasons[0].
    ASSERT_EQ(reasons.size(), 1u) << row.name << ": " << r.err;
    EXPECT_NE(reasons[0].find(row.reason), std::string::npos) << row.name << ": " << reasons[0];
    EXPECT_NE(reasons[0].find(dir / "x.xml"), std::string::npos) << row.name << ": " << reasons[0];
    // Nothing written: no SPG input text, no grouper input, no findings; the old result only where
    // the run stopped before deleting it.
    EXPECT_EQ(FilesIn(dir.path()), expected_files) << row.name;
  }
}

TEST(SpigesEndToEnd, TheFindingsOfAFileNameCaseElementAndLine) {
  TempDir dir;
  const std::string korval = InstallBundledEngine(dir);
  std::string diagnoses;
  // The codes run from K101 to K153. The finding expected below names K152 and K153 as cut, so the
  // first 51 are kept.
  for (int i = 1; i <= 53; ++i) {
    diagnoses += "<Diagnose diagnose_id=\"" + std::to_string(i) + "\" diagnose_kode=\"K" +
                 std::to_string(100 + i) + "\"/>";
  }
  const std::string admin =
      "<Administratives geschlecht=\"1\" alter=\"40\" eintrittsdatum=\"2024010108\" "
      "eintrittsart=\"2\" austrittsdatum=\"2024010512\" austrittsentscheid=\"1\"/>";
  const std::string xml = std::string(kSpigesHead) + "<Standort burnr=\"1\">\n" +
                          "<Fall fall_id=\"A\">" + admin + "<Diagnose diagnose_id=\"1\" "
                          "diagnose_kode=\"K100\"/></Fall>\n" +
                          "<Fall fall_id=\"B\"><Diagnose diagnose_id=\"1\" diagnose_kode=\"K1\"/></Fall>\n"
                          "</Standort>\n<Standort burnr=\"2\">\n" +
                          "<Fall fall_id=\"A\">" + admin + diagnoses + "</Fall>\n</Standort>\n" +
                          kSpigesTail;
  WriteFile(dir / "f.xml", xml);
  const ProcessResult r = RunProgram(
      {korval, "-infile=" + dir / "f.xml", "-informat=SPIGES", "-cw=6.0", "-grouper=1.11"});
  // Findings do not fail the run, not even one of severity error.
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Lines(ReadFile(dir / "f_drg.txt")).size(), 2u);  // B cannot be grouped
  const std::string findings = ReadFile(dir / "f_drg_findings.csv");
  EXPECT_NE(findings.find("B,5,Fall,B,SPIGES_CASE_WITHOUT_ADMINISTRATIVES,error,"),
            std::string::npos)
      << findings;
  EXPECT_NE(findings.find("A,8,CaseId,A,CASE_ID_TWICE,warning,the case identifier is also that "
                          "of the case at line 4"),
            std::string::npos)
      << findings;
  EXPECT_NE(findings.find("A,8,Diagnose@diagnose_kode,K152 K153,SPIGES_CODES_CUT,warning,"),
            std::string::npos)
      << findings;
  // A case counts once here however many findings it has: the second A has at least two. B is
  // among these three but not among the two cases read.
  EXPECT_NE(r.err.find("korval: 3 cases with findings"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("korval: 2 cases read, 2 result lines written"), std::string::npos) << r.err;
}

TEST(SpigesEndToEnd, EveryThreadCountWritesTheSameFiles) {
  TempDir gen;
  // Generated once, outside the loop, so that the runs read the same bytes.
  ASSERT_EQ(RunProgram({BinDir() + "medstat_gen", "--spiges", "4000", "3", "long", gen / "c.xml"})
                .exit_code,
            0);
  // The bytes of each output from the run with one thread, which comes first; the runs with 2 and
  // 8 threads are held against them.
  std::map<std::string, std::string> first;
  for (const char* threads : {"1", "2", "8"}) {
    TempDir dir;
    const std::string korval = InstallBundledEngine(dir);
    WriteFile(dir / "c.xml", ReadFile(gen / "c.xml"));
    const ProcessResult r = RunProgram({korval, "-infile=" + dir / "c.xml", "-informat=SPIGES",
                                        "-cw=6.0", "-grouper=1.11", std::string("-threads=") + threads});
    ASSERT_EQ(r.exit_code, 0) << threads << ": " << r.err;
    for (const char* file : {"c.txt", "c.gri", "c_drg.txt", "c_drg_findings.csv"}) {
      // A missing file gets a text of its own, so a file that one thread count writes and another
      // does not is found as a difference too.
      const std::string bytes = Exists(dir / file) ? ReadFile(dir / file) : "(none)";
      if (first.count(file) == 0) {
        first[file] = bytes;
      } else {
        // Comparing inside EXPECT_TRUE keeps a failure from printing the whole contents of both
        // files.
        EXPECT_TRUE(bytes == first[file]) << file << " with -threads=" << threads;
      }
    }
  }
  // Shows that the runs agreed on real output: a missing c.txt would have left "(none)", a single
  // line.
  EXPECT_EQ(Lines(first["c.txt"]).size(), 4000u);
}

}  // namespace
}  // namespace korval::test
