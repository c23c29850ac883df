/*
 * Table-driven checks of the small text helpers: taking fields off a bar-separated line, reading
 * integers and decimals strictly, writing fixed decimals, turning date stamps into day numbers,
 * changing file extensions and cutting text to a fixed capacity. The tests share no fixture, and
 * the loops stream the input text so that a failure names its row. The one state that outlives a
 * statement elsewhere is the process-wide locale, which the decimal test changes and sets back.
 */
#include "common/korval_global.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/fixed_text.h"

namespace korval {
namespace {

// Each call shortens the view it is given. Here "a", "", "" and "b" come off in turn, the single
// blank reading as empty; the last two calls find nothing left and still give "".
TEST(SplitField, TakesFieldsOffTheFront) {
  std::string_view line = "a|| |b";
  std::vector<std::string> got;
  for (int i = 0; i < 6; ++i) got.emplace_back(SplitField(line));
  EXPECT_EQ(got, (std::vector<std::string>{"a", "", "", "b", "", ""}));
}

TEST(SplitField, KeepsTwoBlanksAndTakesTheRestWithoutBar) {
  std::string_view line = "  |x";
  EXPECT_EQ(SplitField(line), "  ");
  EXPECT_EQ(SplitField(line), "x");
  EXPECT_TRUE(line.empty());
}

// A leading blank or sign is accepted, a trailing blank is not.
TEST(StrToInt, ReadsWholeNumbersOnly) {
  struct Row {
    const char* text;
    bool ok;
    // Compared only where ok is true. The lowest value is written as -2147483647 - 1 because
    // 2147483648 does not fit an int. "/" and ":" are the ASCII neighbours of "0" and "9", so "/1"
    // and "1:" catch a digit range that is one too wide.
    int value;
  } rows[] = {{"12", true, 12},         {" 12", true, 12},
              {"-5", true, -5},         {"+7", true, 7},
              {"12 ", false, 0},        {"", false, 0},
              {"1.5", false, 0},        {"2147483647", true, 2147483647},
              {"2147483648", false, 0}, {"-2147483648", true, -2147483647 - 1},
              {"x1", false, 0},         {"-", false, 0},
              // the short all-digit form read inline, and the texts beside it
              {"0", true, 0},           {"0007", true, 7},
              {"999999999", true, 999999999}, {"1999999999", true, 1999999999},
              {"00000000012", true, 12}, {"12a4", false, 0},
              {"1:", false, 0},         {"/1", false, 0}};
  for (const Row& r : rows) {
    std::int32_t v = 0;
    EXPECT_EQ(TryStrToInt(r.text, v), r.ok) << "'" << r.text << "'";
    if (r.ok) {
      EXPECT_EQ(v, r.value) << r.text;
    }
  }
  EXPECT_THROW(StrToInt("abc", "Age"), ConvertError);
}

// Unlike the integer reader, this one accepts blanks on both sides.
TEST(TryStrToFloat, ReadsPointDecimalsWhateverTheLocale) {
  std::setlocale(LC_ALL, "de_CH.UTF-8");  // a comma locale where installed; harmless otherwise
  struct Row {
    const char* text;
    bool ok;
    double value;
  } rows[] = {{"1.234", true, 1.234}, {" 2.5 ", true, 2.5}, {"-0.7", true, -0.7},
              {"3", true, 3.0},       {"1,5", false, 0},    {"", false, 0},
              {"abc", false, 0},      {"1e2", true, 100.0}, {"+1.5", true, 1.5}};
  for (const Row& r : rows) {
    double v = 0;
    EXPECT_EQ(TryStrToFloat(r.text, v), r.ok) << "'" << r.text << "'";
    if (r.ok) {
      EXPECT_DOUBLE_EQ(v, r.value) << r.text;
    }
  }
  // Still under the locale set above, so these also require a point in written numbers.
  EXPECT_EQ(FormatFixed(1.234, 4), "1.2340");
  EXPECT_EQ(FormatFixed(0.875, 3), "0.875");
  EXPECT_EQ(FormatFixed(-2.5, 1), "-2.5");
  EXPECT_EQ(FormatFixed(0, 4), "0.0000");
  // Later tests in the same process would otherwise inherit the locale.
  std::setlocale(LC_ALL, "C");
}

// Before, "nan" and "inf" read as figures: a cost weight "nan" reached the result file.
TEST(TryStrToFloat, OnlyFiniteNumbersRead) {
  // 1e999 exceeds the largest double, about 1.8e308, and must be refused, while 1e308 still fits.
  double v = 0;
  for (const char* text : {"nan", "inf", "-inf", " INF ", "infinity", "+nan", "1e999", "-1e999"}) {
    EXPECT_FALSE(TryStrToFloat(text, v)) << "'" << text << "'";
  }
  EXPECT_TRUE(TryStrToFloat("1e308", v));
  EXPECT_EQ(v, 1e308);
}

TEST(DayNumber, CountsDaysFromTheEndOf1899) {
  struct Row {
    const char* text;
    // -1 means not readable, and each part is judged alone: "20100301235" has its day and hour 23,
    // but one digit makes no minute.
    std::int32_t day, hour, minute;
  } rows[] = {
      {"18991230", 0, -1, -1},
      {"19000101", 2, -1, -1},
      {"201003010800", 40238, 8, 0},
      {"201003021030", 40239, 10, 30},
      {"20100229", -1, -1, -1},     // no leap day in 2010
      {"20000229", 36585, -1, -1},  // leap day of a 400-year
      {"2010030", -1, -1, -1},      // too short
      {"2010ab01", -1, -1, -1},
      {"201003012460", 40238, -1, -1},  // hour 24 and minute 60 are no times
      {"20100301235", 40238, 23, -1},
      {"", -1, -1, -1},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(DayNumber(r.text), r.day) << r.text;
    EXPECT_EQ(HourOf(r.text), r.hour) << r.text;
    EXPECT_EQ(MinuteOf(r.text), r.minute) << r.text;
  }
}

// A dot in a folder name is no extension, so "a.dir/cases" gets ".gro" appended.
TEST(ChangeFileExt, ReplacesTheLastExtensionAfterTheLastSeparator) {
  struct Row {
    const char* name;
    const char* ext;
    const char* want;
  } rows[] = {{"a.dat", "_drg.txt", "a_drg.txt"},
              {"C:\\data\\a.dat", ".gri", "C:\\data\\a.gri"},
              {"a.dir/cases", ".gro", "a.dir/cases.gro"},
              {"a.dir\\cases", ".gro", "a.dir\\cases.gro"},
              {"c:cases", ".txt", "c:cases.txt"},
              {"x.tar.gz", ".in", "x.tar.in"},
              {"", "_drg.txt", "_drg.txt"},
              {"r.txt", ".in", "r.in"}};
  for (const Row& r : rows) EXPECT_EQ(ChangeFileExt(r.name, r.ext), r.want) << r.name;
}

TEST(FixedText, CutsToCapacityWithoutMessage) {
  FixedText<12> code;
  code = "ABCDEFGHIJKLMNO";
  EXPECT_EQ(code.view(), "ABCDEFGHIJKL");
  FixedText<5> stamp("1.11");
  // Four of five places are taken, so only the "X" fits.
  stamp.append("XY");
  EXPECT_EQ(stamp, "1.11X");
  stamp.set(0, '2');
  stamp.set(9, '9');  // beyond the text: no effect
  EXPECT_EQ(stamp, "2.11X");
}

}  // namespace
}  // namespace korval
