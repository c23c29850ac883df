/*
 * Checks how command line arguments become run settings, and how the versions used for a case are
 * then chosen. Most tests hand ReadOptions an argument list for a run object on a temporary
 * folder, then compare the Settings it filled, the exception it threw or the reason it stopped
 * with. In the SelectVersionRow tests auto.txt is written first, ReadOptions with -auto loads its
 * rows into Settings, and SelectVersionRow then copies one row's versions into Case.Versions. The
 * remaining tests call the helpers for spelling, grouper versions, format names and resetting a
 * case directly.
 */
#include "engine/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "engine/option_spelling.h"
#include "engine/run_object.h"
#include "tests/support/test_support.h"

namespace korval {
namespace {

// The rows fix which argument the derived names are built on. With only -infile it is that name
// without its ending, so "a.dat" gives "a_drg.txt" and "a.gri"; a dot in a folder name is no
// ending, so "a.dir/cases" stays whole. With -indata the input file is the result's base name plus
// ".in", even when -infile is given too, and empty data without -outfile leaves an empty base,
// hence ".in". The case text file is the input itself only in the DRG row.
TEST(ReadOptions, DerivesEveryFileName) {
  struct Row {
    std::vector<std::string> args;
    std::string in, out, gri, gro, text;
  } rows[] = {
      {{"-infile=a.dat", "-informat=MS", "-grouper=1.11"},
       "a.dat",
       "a_drg.txt",
       "a.gri",
       "a.gro",
       "a.txt"},
      {{"-infile=a.dat", "-informat=DRG", "-grouper=1.11"},
       "a.dat",
       "a_drg.txt",
       "a.gri",
       "a.gro",
       "a.dat"},
      {{"-indata=x|y", "-outfile=r.txt", "-informat=DRG2009", "-grouper=1.11"},
       "r.in",
       "r.txt",
       "r.gri",
       "r.gro",
       "r.txt"},
      {{"-infile=z.dat", "-indata=x", "-outfile=r.txt", "-informat=DRG2009", "-grouper=1.11"},
       "r.in",
       "r.txt",
       "r.gri",
       "r.gro",
       "r.txt"},
      {{"-indata=", "-informat=DRG2009", "-grouper=1.11"},
       ".in",
       "_drg.txt",
       ".gri",
       ".gro",
       ".txt"},
      {{"-infile=a.dir/cases", "-informat=MS", "-grouper=1.11"},
       "a.dir/cases",
       "a.dir/cases_drg.txt",
       "a.dir/cases.gri",
       "a.dir/cases.gro",
       "a.dir/cases.txt"},
  };
  test::TempDir dir;
  for (const Row& r : rows) {
    // A new run object for each row keeps settings of one row from showing up in the next.
    TKorvalener run(dir.path());
    ReadOptions(run, r.args);
    std::string where = r.args[0];
    EXPECT_EQ(run.Settings.InFile, r.in) << where;
    EXPECT_EQ(run.Settings.OutFileName, r.out) << where;
    EXPECT_EQ(run.Settings.GrouperInputFileName, r.gri) << where;
    EXPECT_EQ(run.Settings.GrouperOutputFileName, r.gro) << where;
    EXPECT_EQ(run.Settings.CaseTextFileName, r.text) << where;
  }
}

TEST(ReadOptions, ReadsValuesAndSwitches) {
  test::TempDir dir;
  // The extra arguments go after the three basic ones. The returned pointer lives until the end of
  // the statement that reads a setting from it, so each check works on its own run.
  auto read = [&](std::vector<std::string> extra) {
    auto run = std::make_unique<TKorvalener>(dir.path());
    std::vector<std::string> args{"-infile=a.dat", "-informat=DRG", "-grouper=1.11"};
    args.insert(args.end(), extra.begin(), extra.end());
    ReadOptions(*run, args);
    return run;
  };
  // "3_1" is the value without -cw. A leading "CH" is dropped in capitals only, so "CH6.0" gives
  // "6.0" while "ch3_1" stays as typed; "CH" alone leaves nothing and ends at "3_1" again.
  EXPECT_EQ(read({})->Settings.Versions.CostWeightVersion, "3_1");
  EXPECT_EQ(read({"-cw=CH3_1"})->Settings.Versions.CostWeightVersion, "3_1");
  EXPECT_EQ(read({"-cw=ch3_1"})->Settings.Versions.CostWeightVersion, "ch3_1");
  EXPECT_EQ(read({"-cw=CH6.0"})->Settings.Versions.CostWeightVersion, "6.0");
  EXPECT_EQ(read({"-cw=CH"})->Settings.Versions.CostWeightVersion, "3_1");
  // The language is kept as one character, the first of the value in upper case; a digit passes
  // unchanged.
  EXPECT_EQ(read({"-language=french"})->Settings.Language, 'F');
  EXPECT_EQ(read({"-language=d"})->Settings.Language, 'D');
  EXPECT_EQ(read({"-language=1"})->Settings.Language, '1');
  // Verbose is the reverse of -hide: "1" turns it off, while "0" and an empty value leave it on.
  // When the option comes twice, the last one counts.
  EXPECT_FALSE(read({"-hide=1"})->Settings.Verbose);
  EXPECT_TRUE(read({"-hide=0"})->Settings.Verbose);
  EXPECT_TRUE(read({"-hide="})->Settings.Verbose);
  EXPECT_FALSE(read({"-hide=0", "-hide=1"})->Settings.Verbose);
  // The equals sign makes the difference here: the bare name changes nothing, while "-no3m="
  // switches the grouper run off even with an empty value.
  EXPECT_FALSE(read({"-no3m"})->Settings.NoGrouperRun);
  EXPECT_TRUE(read({"-no3m="})->Settings.NoGrouperRun);
  // Only the first equals sign separates name and value, so a file name may contain others.
  EXPECT_EQ(read({"-outfile=x=y.txt"})->Settings.OutFileName, "x=y.txt");
  // The whole value must be a number, so trailing letters are refused; a negative number is
  // accepted.
  EXPECT_THROW(read({"-timeout=12x"}), ConvertError);
  EXPECT_NO_THROW(read({"-timeout=-12"}));
  EXPECT_THROW(read({"-language="}), ConvertError);
  // Grouping threads: one per core unless given; a whole number from 1, more than 64 read as 64.
  EXPECT_EQ(read({})->Settings.Threads, 0);
  EXPECT_EQ(read({"-threads=1"})->Settings.Threads, 1);
  EXPECT_EQ(read({"-threads=8"})->Settings.Threads, 8);
  EXPECT_EQ(read({"-threads=1000"})->Settings.Threads, 64);
  // Values below the range are refused with an exception, unlike values above it, which are
  // lowered to the limit.
  for (const char* bad : {"-threads=0", "-threads=-2", "-threads=", "-threads=two"}) {
    EXPECT_THROW(read({bad}), ConvertError) << bad;
  }
}

// The reason ReadOptions stops with for a DRG run's arguments and `extra`; empty when the run
// goes on.
std::string StopReason(const test::TempDir& dir, const std::vector<std::string>& extra) {
  // Only OrderlyStop is turned into text. An exception of another type leaves this function and
  // fails the calling test.
  TKorvalener run(dir.path());
  std::vector<std::string> args{"-infile=a.dat", "-informat=DRG", "-grouper=1.11"};
  args.insert(args.end(), extra.begin(), extra.end());
  try {
    ReadOptions(run, args);
  } catch (const OrderlyStop& stop) {
    return stop.reason();
  }
  return {};
}

// Before, a misspelt option was ignored with a warning and the run went on without it ("-cw6.0"
// ran version 3_1). Now such an argument stops the run and says what was meant; an option name
// alone and other stray arguments are still ignored.
TEST(ReadOptions, StopsOnAMisspeltOption) {
  // The rows show two ways to be recognised. A known name with its value stuck on is split after
  // the name, even if the value holds an equals sign, as in "-indataA|B=C". Otherwise the text
  // before the equals sign may be one spelling step from a known name: "-cv" is one change from
  // "-cw", but "-xy" is two and is ignored. Since -auto takes no value, the suggestion for
  // "-auto=1" is the bare name, and "-autox" goes on.
  struct Row {
    const char* arg;
    const char* meant;  // empty: ignored, the run goes on
  } rows[] = {
      {"-cw6.0", "-cw=6.0"},
      {"-informatMS", "-informat=MS"},
      {"-outfilex.txt", "-outfile=x.txt"},
      {"-outformatMEDSTATDRG", "-outformat=MEDSTATDRG"},
      {"-no3mx", "-no3m=x"},
      {"-hide0", "-hide=0"},
      {"-langauge=F", "-language=F"},
      {"-outfiel=r.txt", "-outfile=r.txt"},
      {"-timout=5", "-timeout=5"},
      {"-Informat=MS", "-informat=MS"},
      {"-CW=6.0", "-cw=6.0"},
      {"-cv=6.0", "-cw=6.0"},
      {"-cwx=6.0", "-cw=6.0"},
      {"-auto=1", "-auto"},
      {"-indataA|B=C", "-indata=A|B=C"},
      {"-informat", ""},
      {"-no3m", ""},
      {"-hide", ""},
      {"-autox", ""},
      {"-x=1", ""},
      {"-xy=6.0", ""},
      {"-df", ""},
      {"-v", ""},
      {"-v=1", ""},
      {"--help", ""},
      {"cases.dat", ""},
      {"=5", ""},
  };
  test::TempDir dir;
  for (const Row& r : rows) {
    // An empty `meant` expects the empty reason, which is how StopReason reports that no stop
    // happened.
    const std::string reason = *r.meant == '\0' ? std::string()
                                                : "argument \"" + std::string(r.arg) +
                                                      "\" is no option: did you mean " + r.meant +
                                                      "? Nothing was deleted or written.";
    EXPECT_EQ(StopReason(dir, {r.arg}), reason) << r.arg;
  }
}

// Before, "-cw 6.0" (the name and its value as two arguments, as most programs take them) gave
// two warnings and a run with version 3_1 that replaced the result. A known name followed by its
// value stops; a name at the end or before another option is still ignored.
TEST(ReadOptions, StopsOnANameWrittenApartFromItsValue) {
  // What follows the name decides. "-5", "-" and "-C1|B|1|" count as values despite their dash,
  // whereas "-auto", "-x=1" and "-df" do not, so the run goes on. An equals sign standing alone or
  // at the front of the next argument is joined in, not doubled: "-cw", "=", "6.0" suggests
  // "-cw=6.0". An empty next argument is no value, and -auto expects none, so "2011" after it is
  // ignored.
  struct Row {
    std::vector<std::string> args;
    const char* meant;  // empty: ignored, the run goes on
  } rows[] = {
      {{"-cw", "6.0"}, "-cw=6.0"},
      {{"-informat", "MS"}, "-informat=MS"},
      {{"-outfile", "r.txt"}, "-outfile=r.txt"},
      {{"-outfile", "x=y.txt"}, "-outfile=x=y.txt"},
      {{"-outfile", "-"}, "-outfile=-"},
      {{"-timeout", "-5"}, "-timeout=-5"},
      {{"-indata", "-C1|B|1|"}, "-indata=-C1|B|1|"},
      {{"-cw", "=", "6.0"}, "-cw=6.0"},
      {{"-cw", "=6.0"}, "-cw=6.0"},
      {{"-hide", "0"}, "-hide=0"},
      {{"-no3m", "1"}, "-no3m=1"},
      {{"-report", "r.html"}, "-report=r.html"},
      {{"-langauge", "F"}, "-language=F"},
      {{"-CW", "6.0"}, "-cw=6.0"},
      {{"-cw"}, ""},
      {{"-cw", "-informat=DRG"}, ""},
      {{"-cw", "-auto"}, ""},
      {{"-no3m", "-hide=0"}, ""},
      {{"-hide", "-no3m"}, ""},
      {{"-cw", "-x=1"}, ""},
      {{"-cw", "-df"}, ""},
      {{"-cw", ""}, ""},
      {{"-auto", "2011"}, ""},
      {{"-df", "x"}, ""},
      {{"-v", "1"}, ""},
  };
  test::TempDir dir;
  test::WriteFile(dir / "auto.txt", "heading\r\n");  // for the rows with -auto
  for (const Row& r : rows) {
    std::string where;
    // The brackets keep the arguments apart in a failure message and make an empty one visible as
    // "[]".
    for (const std::string& a : r.args) where += "[" + a + "]";
    // The message quotes the name as typed, while the suggestion carries the corrected name joined
    // to its value.
    const std::string reason = *r.meant == '\0' ? std::string()
                                                : "argument \"" + r.args[0] +
                                                      "\" has no value: did you mean " + r.meant +
                                                      "? Nothing was deleted or written.";
    EXPECT_EQ(StopReason(dir, r.args), reason) << where;
  }
}

// Letter case costs nothing and two swapped neighbours cost one step, not two. From "-x" to "-cw"
// takes one change and one insertion, which is why "-x=1" is ignored above while "-cv=6.0" stops
// the run.
TEST(SpellingDistance, CountsChangesInsertionsDeletionsAndSwaps) {
  EXPECT_EQ(SpellingDistance("-language", "-language"), 0);
  EXPECT_EQ(SpellingDistance("-langauge", "-language"), 1);
  EXPECT_EQ(SpellingDistance("-LANGUAGE", "-language"), 0);
  EXPECT_EQ(SpellingDistance("-infil", "-infile"), 1);
  EXPECT_EQ(SpellingDistance("-infilee", "-infile"), 1);
  EXPECT_EQ(SpellingDistance("-inflie", "-infile"), 1);
  EXPECT_EQ(SpellingDistance("-x", "-cw"), 2);
  EXPECT_EQ(SpellingDistance("", "-cw"), 3);
}

// The part after the dot is compared as a whole number, not as a decimal fraction: "1.10" is above
// 8 but not above 10, and "1.1" is above neither. "1.2b" and the empty text set no flag because
// both read as minor 8.
TEST(SetGrouperFlags, TakesTheMinorNumber) {
  struct Row {
    const char* version;
    bool above8, above10;
  } rows[] = {{"1.8", false, false}, {"1.2b", false, false}, {"", false, false},
              {"1.9", true, false},  {"1.10", true, false},  {"1.11", true, true},
              {"1.1", false, false}, {"1.12", true, true}};
  test::TempDir dir;
  for (const Row& r : rows) {
    TKorvalener run(dir.path());
    // The version must be in place before SetGrouperFlags runs, because the flags are worked out
    // from it.
    run.Case.Versions.GrouperVersion = GrouperVersionValue(r.version);
    SetGrouperFlags(run.Case.Versions);
    EXPECT_EQ(run.Case.Versions.GrouperMinorAbove8, r.above8) << r.version;
    EXPECT_EQ(run.Case.Versions.GrouperMinorAbove10, r.above10) << r.version;
  }
}

// The one reading of a grouper version answers the grouper's command line, the code mappings and
// the rule sets alike: its place among the known versions, not its text order, picks the code
// and rule set 5.1; the text order, in which "1.10" comes before "1.7", is the oldest rule set's.
TEST(GrouperVersionValue, AnswersEveryQuestionFromOneReading) {
  // A place of -1 and an empty code go together: the text is not one of the known versions, even
  // if its minor number can be read, as with "1.11abc". The text order compares character by
  // character, so "1.10" falls before "1.7" because '1' is less than '7', while "2.0" sorts after
  // it.
  struct Row {
    const char* text;
    int minor, place;
    const char* code;
    bool sorts_from_1_7;
  } rows[] = {
      {"1.2", 2, 0, "-g 03012 ", false},   {"1.2b", 8, 1, "-g 03012 ", false},
      {"1.7", 7, 6, "-g 03017 ", true},    {"1.9", 9, 8, "-g 03019 ", true},
      {"1.10", 10, 9, "-g 03110 ", false}, {"1.11", 11, 10, "-g 03111 ", false},
      {"1.12", 12, -1, "", false},         {"", 8, -1, "", false},
      {"2.0", 0, -1, "", true},            {"1.11abc", 11, -1, "", false},
  };
  for (const Row& r : rows) {
    const GrouperVersionValue v(r.text);
    EXPECT_EQ(v.text(), r.text);
    EXPECT_EQ(v.minor(), r.minor) << r.text;
    EXPECT_EQ(v.place(), r.place) << r.text;
    EXPECT_EQ(v.code(), r.code) << r.text;
    EXPECT_EQ(v.SortsFrom1_7(), r.sorts_from_1_7) << r.text;
  }
}

TEST(InputFormat, NamedExactlyAsTheOptionTakesIt) {
  for (const char* name : {"MS", "DRG", "DRG2007", "DRG2009", "MEDSTATFAC"}) {
    const std::optional<InputFormat> f = InputFormatNamed(name);
    // ASSERT ends the test here, because the next check reads through the optional and needs a
    // value in it.
    ASSERT_TRUE(f.has_value()) << name;
    EXPECT_EQ(NameOf(*f), name);
  }
  // Neither letter case nor blanks at the ends are forgiven.
  for (const char* other : {"ms", "Drg", "MS ", " MS", "DRG09", ""}) {
    EXPECT_FALSE(InputFormatNamed(other).has_value()) << other;
  }
}

TEST(SelectVersionRow, TakesTheFirstRowWhoseLastYearReachesTheYear) {
  test::TempDir dir;
  // Three rows count: the heading, the "#" line, the empty line and the line starting with a blank
  // are passed over. The fields are first year, last year, cost weight version, grouper version
  // and extra version; the last row has no fifth field, which must come out as an empty text.
  test::WriteFile(dir / "auto.txt",
                  "heading\r\n2007|2008|5.1|1.7|A\r\n#comment\r\n\r\n 2000|2000|x|x|x\r\n"
                  "2009|2010|6.0|1.10|X\r\n2011|9999|6.0|1.11\r\n");
  TKorvalener run(dir.path());
  ReadOptions(run, {"-infile=a.dat", "-informat=MS", "-auto"});
  ASSERT_EQ(run.Settings.VersionCount, 3);
  struct Row {
    const char* date;
    const char* cw;
    const char* grouper;
    const char* extra;
  } rows[] = {{"20070101", "5.1", "1.7", "A"},  {"2008", "5.1", "1.7", "A"},
              {"20100315", "6.0", "1.10", "X"}, {"2009", "6.0", "1.10", "X"},
              {"20110101", "6.0", "1.11", ""},  {"xx", "6.0", "1.11", ""},
              {"", "6.0", "1.11", ""}};
  for (const Row& r : rows) {
    // The same Versions object is filled again for each date, so the step from "2009" to
    // "20110101" also shows that a row without an extra version clears the earlier "X".
    SelectVersionRow(run.Settings, r.date, run.Case.Versions);
    EXPECT_EQ(run.Case.Versions.CostWeightVersion, r.cw) << r.date;
    EXPECT_EQ(run.Case.Versions.GrouperVersion.text(), r.grouper) << r.date;
    EXPECT_EQ(run.Case.Versions.ExtraVersion, r.extra) << r.date;
    EXPECT_EQ(run.Case.Versions.RunModeVersion, "1.1") << r.date;
  }
  // The loop left the last row's versions behind, so the 2010 row is selected again. Its grouper
  // "1.10" must set the flags without a separate call of SetGrouperFlags.
  SelectVersionRow(run.Settings, "20100315", run.Case.Versions);
  EXPECT_TRUE(run.Case.Versions.GrouperMinorAbove8);
  EXPECT_FALSE(run.Case.Versions.GrouperMinorAbove10);
}

TEST(SelectVersionRow, NoRowGivesEmptyVersions) {
  test::TempDir dir;
  test::WriteFile(dir / "auto.txt", "only the heading\r\n");
  TKorvalener run(dir.path());
  // The -cw value is no fallback: with -auto and no rows the cost weight version comes out empty,
  // not "6.0".
  ReadOptions(run, {"-infile=a.dat", "-informat=MS", "-auto", "-cw=6.0"});
  EXPECT_EQ(run.Settings.VersionCount, 0);
  SelectVersionRow(run.Settings, "20100101", run.Case.Versions);
  EXPECT_EQ(run.Case.Versions.CostWeightVersion, "");
  EXPECT_EQ(run.Case.Versions.GrouperVersion.text(), "");
  EXPECT_EQ(run.Case.Versions.RunModeVersion, "1.1");
}

TEST(ResetCase, EmptiesTheRecordAndStampsTheRunSettings) {
  test::TempDir dir;
  TKorvalener run(dir.path());
  // Versions longer than the stamps are set on purpose, to show where each is cut: five characters
  // turn "1.11abc" into "1.11a" and "CH6.01" into "CH6.0", while the six character stamp keeps
  // "CH6.01" whole. The record fields below are filled so that emptying them can be seen.
  run.Case.Versions.GrouperVersion = GrouperVersionValue("1.11abc");
  run.Case.Versions.CostWeightVersion = "CH6.01";
  run.Case.CaseRecord.Diagnoses[7] = "A01";
  run.Case.CaseRecord.SpgNote1 = "x";
  run.Case.StayDays = 4;
  ResetCase(run.Case);
  const TSPGRec& rec = run.Case.CaseRecord;
  EXPECT_TRUE(rec.Diagnoses[7].empty());
  EXPECT_TRUE(rec.SpgNote1.empty());
  EXPECT_EQ(run.Case.StayDays, 0);
  EXPECT_EQ(rec.ProgramName, "Korvalen");
  EXPECT_EQ(rec.ProgramVersion, "6.0/1.11/2011");
  EXPECT_EQ(rec.GrouperVersionStamp, "1.11a");
  EXPECT_EQ(rec.CostWeightVersionStamp, "CH6.0");
  EXPECT_EQ(rec.CostWeightVersionStamp6, "CH6.01");
  EXPECT_EQ(rec.LogicVersionStamp, "1.0");
}

}  // namespace
}  // namespace korval
