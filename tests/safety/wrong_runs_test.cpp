// End-to-end: runs that are evidently wrong - an input of another format, a misspelt option - stop
// with their reason before anything is deleted or written. Before, they ran with exit code 0 and
// plainly wrong results (the long MEDSTAT sample read as SPG input text gave 68 "cases").
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace korval {
namespace {

namespace fs = std::filesystem;
using test::Lines;
using test::ProcessResult;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class WrongRuns : public ::testing::Test {
 protected:
  void SetUp() override { korval_ = test::InstallBundledEngine(dir_); }

  ProcessResult Run(std::vector<std::string> args) const {
    args.insert(args.begin(), korval_);
    return test::RunProgram(args, dir_.path());
  }
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(dir_.path()))
      files[e.path().filename().string()] = ReadFile(e.path().string());
    return files;
  }
  // Runs `args` with an old result and an old findings file in place; the run must stop with
  // exactly one reason line that holds `reason`, and leave every file as it was.
  void ExpectRefused(const std::vector<std::string>& args, const std::string& reason,
                     const std::string& where) {
    WriteFile(dir_ / "input_drg.txt", "old result\r\n");
    WriteFile(dir_ / "input_drg_findings.csv", "old findings\r\n");
    const std::map<std::string, std::string> before = Snapshot();
    ProcessResult p = Run(args);
    EXPECT_EQ(p.exit_code, 1) << where;
    std::vector<std::string> err = Lines(p.err);
    ASSERT_EQ(err.size(), 1u) << where << "\n" << p.err;
    EXPECT_EQ(err[0].rfind("korval: ", 0), 0u) << where;
    EXPECT_NE(err[0].find(reason), std::string::npos) << where << "\n" << err[0];
    EXPECT_NE(err[0].find("Nothing was deleted or written."), std::string::npos) << where;
    EXPECT_EQ(Snapshot(), before) << where;
  }

  TempDir dir_;
  std::string korval_;
};

struct Sample {
  const char* file;  // in data/samples/
  const char* format;
  const char* looks_like;
};
constexpr Sample kSamples[] = {
    {"medstat_long.dat", "MS", "looks like MEDSTAT records (MB|...)"},
    {"medstat_short.dat", "MS", "looks like MEDSTAT records (MB|...)"},
    {"cases.spi", "DRG", "looks like an SPG input text (196 fields)"},
    {"drg2007.txt", "DRG2007", "looks like a DRG2007 case line (75 fields)"},
    {"drg2009.txt", "DRG2009", "looks like a DRG2009 case line (166 fields)"},
    {"medstatfac.txt", "MEDSTATFAC", "looks like a MEDSTATFAC line (DRG|stay|date)"},
    {"spiges_long.xml", "SPIGES",
     "looks like a SpiGes XML file (namespace http://www.bfs.admin.ch/xmlns/gvs/spiges-data/...)"},
};
constexpr const char* kFormats[] = {"MS", "DRG", "DRG2007", "DRG2009", "MEDSTATFAC", "SPIGES"};
const std::map<std::string, std::string> kWhat = {{"MS", "MEDSTAT records"},
                                                  {"DRG", "an SPG input text"},
                                                  {"DRG2007", "a DRG2007 case line"},
                                                  {"DRG2009", "a DRG2009 case line"},
                                                  {"MEDSTATFAC", "a MEDSTATFAC line"},
                                                  {"SPIGES", "a SpiGes XML file"}};

TEST_F(WrongRuns, EverySampleReadAsAnotherFormatIsRefused) {
  for (const Sample& s : kSamples) {
    WriteFile(dir_ / "input.dat", ReadFile(test::SourceDir() + "data/samples/" + s.file));
    for (const char* format : kFormats) {
      if (std::string(format) == s.format) continue;
      ExpectRefused({"-infile=input.dat", std::string("-informat=") + format, "-cw=6.0",
                     "-grouper=1.11", "-hide=0"},
                    "the input file \"input.dat\", line 1, " + std::string(s.looks_like) +
                        ", not like " + kWhat.at(format) + ": use -informat=" + s.format + ".",
                    std::string(s.file) + " as " + format);
    }
  }
  // The case line given with -indata is looked at the same way.
  ExpectRefused({"-indata=121|9|20110315", "-informat=DRG2009", "-outfile=input_drg.txt", "-cw=6.0",
                 "-grouper=1.11"},
                "the -indata value looks like a MEDSTATFAC line (DRG|stay|date), not like a "
                "DRG2009 case line: use -informat=MEDSTATFAC.",
                "-indata");
}

// Only evident signatures stop a run: a file that looks like no format, or whose first lines
// include a record of the chosen format, runs as it always did.
TEST_F(WrongRuns, InputWithoutAnotherSignatureRunsAsBefore) {
  struct Row {
    const char* what;
    std::string bytes;
    const char* format;
  } rows[] = {
      {"plain text as SPG input text", "hello\r\n", "DRG"},
      {"plain text as MEDSTAT", "hello\r\n", "MS"},
      {"an empty file", "", "DRG2009"},
      {"a stray line, then MEDSTAT records",
       "x|y|\r\n" + ReadFile(test::SourceDir() + "data/samples/medstat_short.dat"), "MS"},
  };
  for (const Row& r : rows) {
    WriteFile(dir_ / "input.dat", r.bytes);
    ProcessResult p = Run(
        {"-infile=input.dat", std::string("-informat=") + r.format, "-cw=6.0", "-grouper=1.11"});
    EXPECT_EQ(p.exit_code, 0) << r.what << "\n" << p.err;
    EXPECT_TRUE(test::Exists(dir_ / "input_drg.txt")) << r.what;
  }
}

// A line of a format may be shorter (its trailing empty fields left off) or longer (extra fields
// ignored) than the format's layout. Before, such right runs were refused as another format by
// their field count alone, by -infile and by -indata ("looks like a DRG2007 case line (75
// fields) ... use -informat=DRG2007", whose advice read the procedures as other fields).
TEST_F(WrongRuns, RightLinesOfAnotherLengthRunAsBefore) {
  const std::string head = "C1|B|1|19500101|201104020800|1|1||0|0|201104040900|1|1|1|";
  // A DRG2009 line with `diagnoses` and `procedures` codes, written up to its last procedure.
  auto drg2009 = [&](int diagnoses, int procedures, bool last_bar) {
    std::string line = head;
    for (int i = 0; i < 51; ++i) line += (i < diagnoses ? "K8" + std::to_string(10 + i) : "") + "|";
    for (int i = 0; i < procedures; ++i) line += std::to_string(5100 + i) + "|";
    if (!last_bar) line.pop_back();
    return line;
  };
  std::string drg2007_padded = Lines(ReadFile(test::SourceDir() + "data/samples/drg2007.txt"))[0];
  drg2007_padded += std::string(166 - 75, '|');
  // A case text of the short layout from another writer, without writer tag and sex, cut after
  // field 75: a DRG2007 line by its field count.
  const std::vector<std::string> spi = Lines(ReadFile(test::SourceDir() + "data/samples/cases.spi"));
  std::vector<std::string> spg = {""};
  for (char c : spi[1]) {
    if (c == '|') spg.emplace_back();
    else spg.back().push_back(c);
  }
  spg[4].clear();
  spg[10].clear();
  std::string spg_cut;
  for (std::size_t i = 0; i < 75; ++i) spg_cut += spg[i] + "|";
  struct Row {
    const char* what;
    const char* format;
    std::string line;
  } rows[] = {
      {"DRG2009, 9 procedures, 74 fields", "DRG2009", drg2009(3, 9, true)},
      {"DRG2009, 10 procedures, 75 fields", "DRG2009", drg2009(3, 10, true)},
      {"DRG2009, 11 procedures, 76 fields without the last bar", "DRG2009",
       drg2009(3, 11, false)},
      {"DRG2009, 1 diagnosis and 40 procedures, 105 fields", "DRG2009", drg2009(1, 40, true)},
      {"DRG2007 padded with empty fields to 166", "DRG2007", drg2007_padded},
      {"SPG input text, short layout cut after field 75", "DRG", spg_cut},
  };
  for (const Row& r : rows) {
    const std::string format = std::string("-informat=") + r.format;
    WriteFile(dir_ / "input.dat", r.line + "\r\n");
    ProcessResult p = Run({"-infile=input.dat", format, "-cw=6.0", "-grouper=1.11"});
    EXPECT_EQ(p.exit_code, 0) << r.what << " by -infile\n" << p.err;
    EXPECT_TRUE(test::Exists(dir_ / "input_drg.txt")) << r.what;
    if (std::string(r.format) == "DRG") continue;
    p = Run({"-indata=" + r.line, format, "-outfile=given.txt", "-cw=6.0", "-grouper=1.11"});
    EXPECT_EQ(p.exit_code, 0) << r.what << " by -indata\n" << p.err;
    EXPECT_TRUE(test::Exists(dir_ / "given.txt")) << r.what;
  }
}

TEST_F(WrongRuns, MisspeltOptionsAreRefused) {
  WriteFile(dir_ / "input.dat", ReadFile(test::SourceDir() + "data/samples/medstat_short.dat"));
  const std::vector<std::string> base = {"-infile=input.dat", "-informat=MS", "-grouper=1.11"};
  struct Row {
    std::vector<std::string> args;
    const char* meant;
  } rows[] = {
      {{"-cw6.0"}, "-cw=6.0"},
      {{"-informatMS"}, "-informat=MS"},
      {{"-outfilex.txt"}, "-outfile=x.txt"},
      {{"-langauge=F"}, "-language=F"},
      {{"-outfiel=r.txt"}, "-outfile=r.txt"},
      {{"-auto=1"}, "-auto"},
  };
  for (const Row& r : rows) {
    std::vector<std::string> args = base;
    args.insert(args.end(), r.args.begin(), r.args.end());
    ExpectRefused(args,
                  "argument \"" + r.args[0] + "\" is no option: did you mean " + r.meant + "?",
                  r.args[0]);
  }
}

// Before, "-cw 6.0" ran with version 3_1 and replaced the result (a case mix index of 1.445 for
// 1.189); now a known name followed by its value stops as the glued form does.
TEST_F(WrongRuns, ANameWrittenApartFromItsValueIsRefused) {
  WriteFile(dir_ / "input.dat", ReadFile(test::SourceDir() + "data/samples/medstat_short.dat"));
  struct Row {
    std::vector<std::string> args;
    const char* meant;
  } rows[] = {
      {{"-infile=input.dat", "-informat=MS", "-grouper=1.11", "-cw", "6.0"}, "-cw=6.0"},
      {{"-infile=input.dat", "-informat", "MS", "-cw=6.0", "-grouper=1.11"}, "-informat=MS"},
      {{"-infile=input.dat", "-informat=MS", "-outfile", "r.txt", "-cw=6.0", "-grouper=1.11"},
       "-outfile=r.txt"},
  };
  for (const Row& r : rows) {
    const auto name = std::find_if(r.args.begin(), r.args.end(),
                                   [](const std::string& a) { return a.find('=') == a.npos; });
    ExpectRefused(r.args,
                  "argument \"" + *name + "\" has no value: did you mean " + r.meant + "?",
                  r.meant);
  }
  // A name alone at the end, or before another option, is ignored with its warning, as before.
  ProcessResult p = Run({"-infile=input.dat", "-informat=MS", "-cw=6.0", "-grouper=1.11", "-no3m",
                         "-hide=1", "-outformat"});
  EXPECT_EQ(p.exit_code, 0) << p.err;
  EXPECT_NE(p.err.find("argument \"-no3m\" matches no option and is ignored"), std::string::npos)
      << p.err;
  EXPECT_NE(p.err.find("argument \"-outformat\" matches no option and is ignored"),
            std::string::npos)
      << p.err;
}

}  // namespace
}  // namespace korval
