#include "engine/input_signature.h"

#include <gtest/gtest.h>

#include <string>

namespace korval {
namespace {

constexpr unsigned kMs = 1, kDrg = 2, kDrg2007 = 4, kDrg2009 = 8, kFac = 16;

// A "|"-separated line of `fields` fields with "|" behind each, the given fields filled in.
std::string Line(int fields, std::initializer_list<std::pair<int, const char*>> values,
                 bool last_bar = true) {
  std::string line;
  for (int i = 1; i <= fields; ++i) {
    for (const auto& [at, text] : values)
      if (at == i) line += text;
    if (i < fields || last_bar) line += '|';
  }
  return line;
}

TEST(FormatsMatching, TellsEachFormatByItsFirstRecords) {
  struct Row {
    const char* what;
    std::string line;
    unsigned formats;
  } rows[] = {
      {"MB record, long", Line(90, {{1, "MB"}, {5, "C1"}}), kMs},
      {"MB record, short", Line(50, {{1, "MB"}}), kMs},
      {"MD record", Line(654, {{1, "MD"}}), kMs},
      {"MN record", "MN|61234567|L00001||||620|", kMs},
      {"MF record", "MF|BE|", kMs},
      // The reader takes "MBX" as "MB"; as evidence against another format it is too weak.
      {"MBX record", Line(90, {{1, "MBX"}}), 0},
      {"SPG text, full", Line(196, {{1, "DRG09"}, {16, "201103010800"}}), kDrg},
      {"SPG text, full, no last bar", Line(196, {{1, "DRG09"}}, false), kDrg},
      {"SPG text, short", Line(105, {{1, "DRG07"}, {16, "201103010800"}, {26, "20110304"}}), kDrg},
      {"SPG text, short, no date", Line(105, {{1, "DRG07"}, {16, "I219"}}), 0},
      {"SPG text of 196 fields without its tag", Line(196, {{1, "X"}}), 0},
      {"DRG2007", Line(75, {{1, "C1"}, {5, "201104010800"}, {11, "201104090900"}}), kDrg2007},
      {"DRG2007, no last bar", Line(75, {{1, "C1"}}, false), kDrg2007},
      {"DRG2007, no date", Line(75, {{1, "C1"}, {5, "J189"}}), 0},
      {"DRG2009", Line(166, {{1, "C1"}, {5, "201104010800"}}), kDrg2009},
      {"MEDSTATFAC", "121|9|20110315", kFac},
      {"MEDSTATFAC, last bar", "121|9|", kFac},
      {"MEDSTATFAC without a stay", "121||", 0},
      {"MEDSTATFAC, a word", "121|nine|", 0},
      {"a line of text", "hello", 0},
      {"empty", "", 0},
      // Evidence of two formats at once is no evidence.
      {"an MB record of 75 fields", Line(75, {{1, "MB"}}), kMs | kDrg2007},
  };
  for (const Row& r : rows) EXPECT_EQ(FormatsMatching(r.line), r.formats) << r.what;
}

// A DRG2009 case line written up to its last procedure (65 + `procedures` fields): the trailing
// empty fields left off, as a writer that leaves them off writes it.
std::string ShortDrg2009Line(int diagnoses, int procedures, bool last_bar = true) {
  std::string line = "C1|B|1|19500101|201104020800|1|1||0|0|201104040900|1|1|1|";
  for (int i = 0; i < 51; ++i) line += (i < diagnoses ? "K8" + std::to_string(10 + i) : "") + "|";
  for (int i = 0; i < procedures; ++i) line += std::to_string(5100 + i) + "|";
  if (!last_bar) line.pop_back();
  return line;
}

// The DRG2007 sample line: three diagnoses, one procedure, no birth weight.
std::string Drg2007Line(int fields) {
  return Line(fields, {{1, "D1"}, {5, "201104010800"}, {11, "201104090900"}, {15, "J189"},
                       {16, "I500"}, {45, "8741"}});
}

// Before, a line was read by its format only when its field count was the format's own: a
// DRG2009 line with 9 to 11 procedures and its trailing empty fields left off was refused as a
// DRG2007 line, one of 105 fields as an SPG input text, a DRG2007 line padded with empty fields
// to 166 as a DRG2009 line. A format refuses a line only on evidence that it writes none such.
TEST(FormatReads, LinesShorterOrLongerThanTheLayoutAreTheFormatsOwn) {
  struct Row {
    const char* what;
    const char* format;
    std::string line;
    bool reads;
  } rows[] = {
      {"DRG2009, 9 procedures (74 fields)", "DRG2009", ShortDrg2009Line(3, 9), true},
      {"DRG2009, 10 procedures (75 fields)", "DRG2009", ShortDrg2009Line(3, 10), true},
      {"DRG2009, 10 procedures, no last bar", "DRG2009", ShortDrg2009Line(3, 10, false), true},
      {"DRG2009, 11 procedures, no last bar", "DRG2009", ShortDrg2009Line(3, 11, false), true},
      {"DRG2009, 1 diagnosis, 40 procedures (105 fields)", "DRG2009", ShortDrg2009Line(1, 40),
       true},
      {"DRG2009, no procedure", "DRG2009", ShortDrg2009Line(2, 0), true},
      {"DRG2009 of 166 fields", "DRG2009", Line(166, {{1, "C1"}, {5, "201104010800"}}), true},
      {"DRG2007 padded with empty fields to 166", "DRG2007", Drg2007Line(166), true},
      {"DRG2007 cut after its procedure", "DRG2007", Drg2007Line(45), true},
      {"SPG text, short, cut after its procedures", "DRG",
       Line(64, {{1, "DRG07"}, {16, "201103010800"}, {26, "201103050900"}, {30, "I219"},
                 {61, "3722"}, {63, "3606"}}),
       true},
      {"SPG text, short, padded to 166", "DRG",
       Line(166, {{1, "DRG07"}, {5, "Korvalen"}, {16, "201103010800"}, {30, "I219"}}), true},
      {"SPG text, full, cut after field 80", "DRG",
       Line(80, {{1, "DRG09"}, {16, "201103010800"}, {80, "E86"}}), true},
      // The evidence that the format writes no such line.
      {"DRG2007 as DRG2009: procedure where a diagnosis stands", "DRG2009", Drg2007Line(75),
       false},
      {"DRG2009 as DRG2007: its principal procedure beyond DRG2007's", "DRG2007",
       Line(166, {{1, "C1"}, {5, "201104020800"}, {15, "K802"}, {66, "5123"}}), false},
      {"DRG2009 as DRG2007: procedures beyond DRG2007's last field", "DRG2007",
       Line(166, {{1, "C1"}, {15, "K802"}, {45, "5123"}, {80, "5124"}}), false},
      {"MEDSTATFAC as DRG2009", "DRG2009", "121|9|20110315", false},
      {"MEDSTATFAC as DRG", "DRG", "121|9|20110315", false},
      {"MB record as DRG", "DRG", Line(90, {{1, "MB"}}), false},
      {"MB record as DRG2009", "DRG2009", Line(90, {{1, "MB"}}), false},
      {"SPG text as DRG2009: no date where the admission stands", "DRG2009",
       Line(196, {{1, "DRG09"}, {5, "Korvalen_6.0/1.11/2011"}, {16, "201103010800"}}), false},
      {"DRG2009 as DRG: a diagnosis where the admission stands", "DRG", ShortDrg2009Line(3, 10),
       false},
      {"SPG text, short, values beyond field 105", "DRG",
       Line(196, {{1, "DRG07"}, {16, "201103010800"}, {183, "CHOP"}}), false},
      {"SPG text, short, a date among the diagnoses", "DRG",
       Line(90, {{1, "X"}, {16, "201103010800"}, {35, "20110301"}}), false},
      {"MEDSTATFAC of four fields", "MEDSTATFAC", "121|9|20110315|x", false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(FormatReads(*InputFormatNamed(r.format), r.line), r.reads) << r.what;
  }
}

}  // namespace
}  // namespace korval
