// The behaviour of the other database's functions that the office's rules call, in plain C++ so
// that each is tested by itself (check/sql_functions.h hands them to SQLite):
// - numbers as text (TO_CHAR of a number: "12", "1.5", ".5", "-.25") and text as numbers
//   (TO_NUMBER, and the conversion the other database makes where a text meets a number: an error
//   for a text that is no number);
// - exact decimal arithmetic on values that were decimal numbers in the file (its NUMBER type
//   counts in decimal digits: 0.1 + 0.2 is 0.3 there);
// - MOD with the sign of the dividend, MOD(m, 0) = m;
// - SUBSTR counted in characters, position 0 as 1, negative positions from the end, a length
//   below 1 and an empty result as NULL (the other database keeps no empty text: '' is NULL);
// - TO_DATE with the masks of YYYY, MM, DD, HH24, MI, SS and separators, read as the other
//   database reads them: digits up to each element's width, time elements that the text leaves
//   out taken as 0, and its errors for a text too short, too long or naming no day.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korval {

// TO_CHAR(x) of a number: integral values without a decimal point, others with the shortest
// digits that give the value back, no leading zero before the point (".5"), no exponent up to 64
// characters.
std::string OracleNumberText(double value);
std::string OracleNumberText(std::int64_t value);

// A number read from text: an integer where the text is one and fits, else a double.
using OracleNumber = std::variant<std::int64_t, double>;

// TO_NUMBER(text) without a format: blanks before and after, a sign, digits with one decimal
// point, an exponent. Empty when the text is no number (the other database's ORA-01722).
std::optional<OracleNumber> ParseOracleNumber(std::string_view text);

// The decimal value of `value` (the shortest digits that give it back) added, subtracted,
// multiplied exactly and rounded once to the nearest double. Integers stay integers while they
// fit.
OracleNumber DecimalAdd(const OracleNumber& a, const OracleNumber& b);
OracleNumber DecimalSubtract(const OracleNumber& a, const OracleNumber& b);
OracleNumber DecimalMultiply(const OracleNumber& a, const OracleNumber& b);
// MOD(m, n): m - n * TRUNC(m / n), exact in decimal; m when n is 0.
OracleNumber DecimalMod(const OracleNumber& m, const OracleNumber& n);

// SUBSTR(text, position, length) on UTF-8 text, counted in characters; positions and lengths
// that are not whole are cut toward zero. Empty when the result is NULL; else a part of `text`.
std::optional<std::string_view> OracleSubstr(std::string_view text, double position,
                                             std::optional<double> length);

// The number of characters of UTF-8 text.
std::int64_t Utf8Length(std::string_view text);

// A TO_DATE mask of the elements YYYY, MM, DD, HH24, MI, SS (any letter case) and the separators
// - / , . ; : and blank. Dates are counted in seconds from 1970-01-01 00:00 (the Gregorian
// calendar carried back), so that date arithmetic stays exact.
class OracleDateMask {
 public:
  // The mask, or empty with `reason` set when it holds another element or leaves out the year or
  // the month (the other database would take today's).
  static std::optional<OracleDateMask> Parse(std::string_view mask, std::string* reason);

  // The date that `text` gives: seconds from 1970-01-01, or the other database's error
  // ("ORA-01843: not a valid month").
  std::variant<std::int64_t, std::string> Read(std::string_view text) const;

 private:
  enum class Element { kYear, kMonth, kDay, kHour, kMinute, kSecond, kSeparator };
  std::vector<Element> elements_;
};

// Seconds from 1970-01-01 00:00 of a date of the Gregorian calendar.
std::int64_t SecondsOfDate(int year, int month, int day, int hour, int minute, int second);

}  // namespace korval
