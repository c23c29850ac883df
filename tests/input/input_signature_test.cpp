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

}  // namespace
}  // namespace korval
