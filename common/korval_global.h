// Program-wide helpers shared by the engine and the window program: the version table rows,
// number reading and writing with "." as decimal point whatever the locale, the date readers
// and the "|" field splitter used by every line reader.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace korval {

// The engine's identity, written by the version request, the banner and the case stamps.
inline constexpr std::string_view kProgramName = "Korvalen";
inline constexpr std::string_view kProgramVersion = "6.0/1.11/2011";
inline constexpr std::string_view kProgramDate = "31.12.2010";
inline constexpr std::string_view kLineEnd = "\r\n";

// One row of `auto.txt`: the versions to use for cases up to `LastYear`.
struct TVerList {
  std::int32_t FirstYear = 0;
  std::int32_t LastYear = 0;
  std::string CostWeightVersion;
  std::string GrouperVersion;
  std::string ExtraVersion;
};

inline constexpr int kVersionTableRows = 101;
using TVersionTable = std::array<TVerList, kVersionTableRows>;

// Takes the next "|"-separated field off the front of `line` and returns it. A field that is
// exactly one blank comes back empty; reading past the end gives empty fields.
std::string_view SplitField(std::string_view& line);

// Whole numbers as the engine reads them: leading blanks and a sign allowed, nothing after the
// digits, within 32 bits. Inline for the usual text of a few digits and nothing else (the parts
// of a date, an age, leave hours), which the cases' checks, stays and rules read dozens of
// times a case; every other text goes to TryStrToIntAnyForm.
bool TryStrToIntAnyForm(std::string_view text, std::int32_t& value);
inline bool TryStrToInt(std::string_view text, std::int32_t& value) {
  // Nine digits stay below 2^31 - 1: no overflow to look for.
  constexpr std::size_t kSafeDigits = 9;
  if (text.empty() || text.size() > kSafeDigits) return TryStrToIntAnyForm(text, value);
  std::int32_t v = 0;
  for (char c : text) {
    const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
    if (digit > 9) return TryStrToIntAnyForm(text, value);
    v = v * 10 + static_cast<std::int32_t>(digit);
  }
  value = v;
  return true;
}
// As TryStrToInt; throws ConvertError naming `what` when `text` does not convert.
std::int32_t StrToInt(std::string_view text, std::string_view what);

// Decimal numbers with "." as decimal point (`DecimalPointFormat`): leading and trailing blanks
// allowed, an optional sign and exponent. Only finite numbers read: "nan", "inf", "infinity" and
// numbers beyond the range of a double ("1e999") do not.
bool TryStrToFloat(std::string_view text, double& value);

// Fixed-point text of `value` with `decimals` decimals, "." as decimal point, rounded to the
// nearest, a leading "-" for negative values.
std::string FormatFixed(double value, int decimals);

// The date in characters 1 to 8 (YYYYMMDD) of `text`, read as DayNumber reads it, as days from
// 1 January 1970 (negative before); false when it is no valid date. Any year 1 to 9999.
bool CivilDay(std::string_view text, std::int64_t& day);
// The date YYYYMMDD of `day`, counted as CivilDay counts (days from 1 January 1970); empty outside
// the years 1 to 9999.
std::string CivilDate(std::int64_t day);
// Day count of the date in characters 1 to 8 (YYYYMMDD) of `text`: days since 30 December 1899,
// or -1 when the text is too short, not numeric or no valid calendar date.
std::int32_t DayNumber(std::string_view text);
// Characters 9 and 10 as an hour 0 to 23, else -1.
std::int32_t HourOf(std::string_view text);
// Characters 11 and 12 as a minute 0 to 59, else -1.
std::int32_t MinuteOf(std::string_view text);
// True when year, month and day form a valid date of the proleptic Gregorian calendar.
bool IsValidDate(std::int32_t year, std::int32_t month, std::int32_t day);

// Replaces the extension of a file name with `ext`: the text from the last "." that stands after
// the last folder separator ("\", "/") or drive colon is replaced; without such a "." `ext` is
// appended.
std::string ChangeFileExt(std::string_view name, std::string_view ext);

}  // namespace korval
