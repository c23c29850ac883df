// The other database's functions as its documentation describes them, row by row.
#include "check/oracle_functions.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>

namespace korval {
namespace {

// Reads the decimal text into the double nearest to it. The result of from_chars is not looked at,
// and text that is no number leaves d at 0, so expected values must be well formed.
double Parsed(std::string_view text) {
  double d = 0;
  std::from_chars(text.data(), text.data() + text.size(), d);
  return d;
}

TEST(OracleNumberText, WritesNumbersAsToCharDoes) {
  // Zero loses its sign, and a fraction is written without the 0 before its point: 0.5 gives ".5"
  // and -0.25 gives "-.25". A large whole number stays in full at 1e20 but takes an exponent at
  // 1e100.
  struct Row {
    double value;
    const char* text;
  } rows[] = {
      {0, "0"},
      {-0.0, "0"},
      {12, "12"},
      {-7, "-7"},
      {1.5, "1.5"},
      {0.5, ".5"},
      {-0.25, "-.25"},
      {1.50, "1.5"},
      {0.1, ".1"},
      {1e20, "100000000000000000000"},
      {123.456, "123.456"},
      {1e-5, ".00001"},
      {2.0, "2"},
      {1e100, "1.0E+100"},
  };
  // The column is of doubles, so even 12 and 1e20 arrive here as doubles; the integer form is
  // tested by the line after the loop.
  for (const Row& r : rows) EXPECT_EQ(OracleNumberText(r.value), r.text) << r.value;
  // The smallest 64-bit integer is spelled as a subtraction because 9223372036854775808 alone fits
  // no signed 64-bit literal. It has no positive counterpart, so writing it by negating first
  // would overflow.
  EXPECT_EQ(OracleNumberText(std::int64_t{-9223372036854775807 - 1}), "-9223372036854775808");
}

TEST(ParseOracleNumber, ReadsWhatToNumberReads) {
  // The spelling decides the type, not the value: "5." and "1e3" are whole numbers but come back
  // as doubles, since they have a point or an exponent. Blanks around a number are accepted, a tab
  // is not.
  struct Row {
    const char* text;
    bool number;
    bool integer;
    double value;
  } rows[] = {
      {"12", true, true, 12},      {" 12 ", true, true, 12}, {"+5", true, true, 5},
      {"-5", true, true, -5},      {"007", true, true, 7},   {"1.5", true, false, 1.5},
      {".5", true, false, 0.5},    {"5.", true, false, 5},   {"1e3", true, false, 1000},
      {"2E-2", true, false, 0.02}, {"", false, false, 0},    {" ", false, false, 0},
      {"abc", false, false, 0},    {"1,5", false, false, 0}, {"1.2.3", false, false, 0},
      {"5-", false, false, 0},     {"1e", false, false, 0},  {"--1", false, false, 0},
      {"12a", false, false, 0},    {".", false, false, 0},   {"\t1", false, false, 0},
  };
  for (const Row& r : rows) {
    const auto n = ParseOracleNumber(r.text);
    ASSERT_EQ(n.has_value(), r.number) << "'" << r.text << "'";
    // The assertion above has settled that this text was meant to be refused; going on would read
    // an empty optional.
    if (!n) continue;
    EXPECT_EQ(std::holds_alternative<std::int64_t>(*n), r.integer) << r.text;
    // Brings both alternatives to double, so that one column can hold the expected value of
    // either.
    const double value = std::holds_alternative<std::int64_t>(*n)
                             ? static_cast<double>(std::get<std::int64_t>(*n))
                             : std::get<double>(*n);
    EXPECT_EQ(value, r.value) << r.text;
  }
  // Beyond 64 bits an integer is a double.
  EXPECT_TRUE(std::holds_alternative<double>(*ParseOracleNumber("123456789012345678901")));
}

// Decimal arithmetic gives the double nearest to the exact decimal result, so that it compares
// equal to the same decimal read from a file.
TEST(DecimalArithmetic, IsExactInDecimal) {
  // The exact result is kept as text, so that no binary arithmetic touches it. In binary 0.1 + 0.2
  // gives 0.30000000000000004, which is not the double read from "0.3". The exact sum of 1e20 and
  // 1e-20 has 41 digits, and its nearest double is 1e20 again.
  struct Row {
    char op;
    double a, b;
    const char* exact;
  } rows[] = {
      {'+', 0.1, 0.2, "0.3"},     {'-', 0.3, 0.1, "0.2"},
      {'*', 1.1, 1.1, "1.21"},    {'+', 1234567.89, 0.01, "1234567.9"},
      {'-', 100.05, 100, "0.05"}, {'*', 0.1, 3, "0.3"},
      {'+', 1e20, 1e-20, "1e20"},
  };
  for (const Row& r : rows) {
    // Both operands hold the double alternative, also for whole values such as 100 and 3. That is
    // why the result is taken as a double below; std::get throws if it holds an integer.
    const OracleNumber a = r.a, b = r.b;
    // An op other than '+' and '-' multiplies, so a new operation in the rows needs its own branch
    // here.
    const OracleNumber result = r.op == '+'   ? DecimalAdd(a, b)
                                : r.op == '-' ? DecimalSubtract(a, b)
                                              : DecimalMultiply(a, b);
    EXPECT_EQ(std::get<double>(result), Parsed(r.exact)) << r.a << r.op << r.b;
  }
  // Two integers must give an integer, not a double of the same value: std::get would throw on the
  // wrong alternative.
  EXPECT_EQ(std::get<std::int64_t>(DecimalAdd(std::int64_t{2}, std::int64_t{3})), 5);
  EXPECT_EQ(std::get<std::int64_t>(DecimalMultiply(std::int64_t{-4}, std::int64_t{6})), -24);
  // An integer result beyond 64 bits is a double.
  EXPECT_TRUE(std::holds_alternative<double>(
      DecimalMultiply(std::int64_t{9000000000000000000}, std::int64_t{10})));
}

TEST(DecimalMod, HasTheSignOfTheDividendAndKeepsMForZero) {
  // The quotient is cut toward zero: -11 / 4 is cut to -2, and -11 + 8 leaves -3. With 11 and -4
  // it is -2 again, and 11 - 8 leaves 3. The row of 0.3 and 0.1 needs decimal arithmetic, as the
  // binary remainder would be nearly 0.1 instead of 0.
  struct Row {
    OracleNumber m, n;
    double expected;
  } rows[] = {
      {std::int64_t{11}, std::int64_t{4}, 3},
      {std::int64_t{-11}, std::int64_t{4}, -3},
      {std::int64_t{11}, std::int64_t{-4}, 3},
      {std::int64_t{-11}, std::int64_t{-4}, -3},
      {std::int64_t{11}, std::int64_t{0}, 11},
      {std::int64_t{2024}, std::int64_t{4}, 0},
      {5.5, std::int64_t{2}, 1.5},
      {0.3, 0.1, 0},
      {-7.5, 2.0, -1.5},
  };
  for (const Row& r : rows) {
    // Either alternative is accepted here; the rows fix only the value, not the type of the
    // result.
    const OracleNumber got = DecimalMod(r.m, r.n);
    const double value = std::holds_alternative<std::int64_t>(got)
                             ? static_cast<double>(std::get<std::int64_t>(got))
                             : std::get<double>(got);
    EXPECT_EQ(value, r.expected);
  }
}

TEST(OracleSubstr, CountsCharactersAndKnowsNoEmptyText) {
  // Position 0 counts as 1, and a negative one counts from the end: -2 in "ABCDE" starts at D,
  // while -6 lies before the text and gives NULL. Fractions are cut toward zero, so 2.9 and 1.9
  // act as 2 and 1 and give "B". A length below 1 gives NULL, one beyond the end stops at the end.
  struct Row {
    const char* text;
    double position;
    double length;         // NAN: none
    const char* expected;  // nullptr: NULL
  } rows[] = {
      {"2024030408", 1, 4, "2024"}, {"2024030408", 5, 2, "03"}, {"2024030408", 9, NAN, "08"},
      {"ABCDE", 0, 2, "AB"},        {"ABCDE", -2, NAN, "DE"},   {"ABCDE", -5, 1, "A"},
      {"ABCDE", -6, 1, nullptr},    {"ABCDE", 6, 1, nullptr},   {"ABCDE", 2, 0, nullptr},
      {"ABCDE", 2, -1, nullptr},    {"ABCDE", 2.9, 1.9, "B"},   {"ABCDE", -2.5, 1, "D"},
      {"ABCDE", 4, 10, "DE"},       {"Zürich", 2, 2, "ür"},     {"", 1, 1, nullptr},
      {"ABC", NAN, 1, nullptr},
  };
  for (const Row& r : rows) {
    // A NAN length becomes an absent argument, whereas a NAN position is passed on as it is and
    // must give NULL.
    const auto got = OracleSubstr(r.text, r.position,
                                  std::isnan(r.length) ? std::nullopt : std::optional(r.length));
    if (r.expected == nullptr) {
      EXPECT_FALSE(got.has_value()) << r.text << " " << r.position << " " << r.length;
    } else {
      ASSERT_TRUE(got.has_value()) << r.text << " " << r.position << " " << r.length;
      EXPECT_EQ(*got, r.expected) << r.text << " " << r.position << " " << r.length;
    }
  }
  // The ü takes two bytes, so the text has seven bytes but six characters.
  EXPECT_EQ(Utf8Length("Zürich"), 6);
}

TEST(SecondsOfDate, CountsFrom1970) {
  EXPECT_EQ(SecondsOfDate(1970, 1, 1, 0, 0, 0), 0);
  // One hour before the start of 1970: times before it are negative, not refused.
  EXPECT_EQ(SecondsOfDate(1969, 12, 31, 23, 0, 0), -3600);
  // 2000 is divisible by 400 and so a leap year; February 29 lies between the two dates and makes
  // the difference two days.
  EXPECT_EQ(SecondsOfDate(2000, 3, 1, 0, 0, 0) - SecondsOfDate(2000, 2, 28, 0, 0, 0), 2 * 86400);
  EXPECT_EQ(SecondsOfDate(2024, 3, 4, 8, 30, 15), 1709541015);
}

TEST(OracleDateMask, ReadsAsTheOtherDatabaseReads) {
  const std::int64_t day = SecondsOfDate(2024, 3, 4, 0, 0, 0);
  // Only the last field may be short: "2024034" ends in day 4, "2024030" in day 0, which is
  // refused. Leap years follow the century rule, so February 29 is refused in 1900.
  struct Row {
    const char* mask;
    const char* text;
    std::int64_t seconds;  // when `error` is null
    const char* error;     // the start of the error
  } rows[] = {
      {"YYYYMMDD", "20240304", day, nullptr},
      {"YYYYMMDDHH24", "2024030408", day + 8 * 3600, nullptr},
      {"YYYYMMDDHH24", "20240304", day, nullptr},  // the hour left out is midnight
      {"yyyymmddhh24", "2024030423", day + 23 * 3600, nullptr},
      {"YYYYMMDDHH24MI", "202403040815", day + 8 * 3600 + 15 * 60, nullptr},
      {"YYYY-MM-DD HH24:MI:SS", "2024-03-04 08:15:30", day + 8 * 3600 + 15 * 60 + 30, nullptr},
      {"YYYYMMDD", "2024034", SecondsOfDate(2024, 3, 4, 0, 0, 0), nullptr},  // fewer digits last
      {"YYYYMMDD", "20240229", SecondsOfDate(2024, 2, 29, 0, 0, 0), nullptr},
      {"YYYYMMDD", "2024030", 0, "ORA-01847"},  // day 0
      {"YYYYMMDD", "202403", 0, "ORA-01840"},
      {"YYYYMMDD", "", 0, "ORA-01840"},
      {"YYYYMMDD", "2024030408", 0, "ORA-01830"},
      {"YYYYMMDDHH24", "202403040815", 0, "ORA-01830"},
      {"YYYYMMDD", "20241304", 0, "ORA-01843"},
      {"YYYYMMDD", "20230229", 0, "ORA-01847"},
      {"YYYYMMDD", "19000229", 0, "ORA-01847"},
      {"YYYYMMDD", "20240431", 0, "ORA-01847"},
      {"YYYYMMDDHH24", "2024030424", 0, "ORA-01850"},
      {"YYYYMMDDHH24MI", "202403040860", 0, "ORA-01851"},
      {"YYYYMMDD", "00000101", 0, "ORA-01841"},
      {"YYYYMMDD", "2024AB04", 0, "ORA-01858"},
  };
  for (const Row& r : rows) {
    std::string reason;
    // All masks in these rows must parse, so that an expected error can come only from reading the
    // text.
    const auto mask = OracleDateMask::Parse(r.mask, &reason);
    ASSERT_TRUE(mask.has_value()) << r.mask << ": " << reason;
    const auto got = mask->Read(r.text);
    if (r.error == nullptr) {
      ASSERT_TRUE(std::holds_alternative<std::int64_t>(got)) << r.mask << " " << r.text;
      EXPECT_EQ(std::get<std::int64_t>(got), r.seconds) << r.mask << " " << r.text;
    } else {
      ASSERT_TRUE(std::holds_alternative<std::string>(got)) << r.mask << " " << r.text;
      // Compares only the start, which leaves the wording after the error number free.
      EXPECT_TRUE(std::get<std::string>(got).starts_with(r.error))
          << r.mask << " " << r.text << ": " << std::get<std::string>(got);
    }
  }
}

TEST(OracleDateMask, RefusesMasksItCannotReadAsTheOtherDatabase) {
  // "YYYYMMDDHH" is refused although "YYYYMMDDHH24" is read above, and "YYYYMMYYYY" has the year
  // twice.
  for (const char* mask : {"DD.MM", "HH24MI", "YYYYMMDDHH", "YYYYMONDD", "YYYYMMDD\"T\"",
                           "YYYYMMYYYY", "RRMMDD", ""}) {
    // Made anew for each mask, so that a reason left by an earlier one cannot satisfy the check
    // below.
    std::string reason;
    EXPECT_FALSE(OracleDateMask::Parse(mask, &reason).has_value()) << mask;
    EXPECT_FALSE(reason.empty()) << mask;
  }
}

}  // namespace
}  // namespace korval
