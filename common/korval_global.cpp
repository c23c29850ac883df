/*
 * Turns the text of fields into numbers, dates and times, and back. The Try functions and CivilDay
 * report bad text by returning false and leave the output alone, the day, hour and minute readers
 * return -1, and StrToInt throws. Dates pass through a count of days from 1970-01-01, which
 * CivilDay and CivilDate convert in opposite directions.
 */
#include "common/korval_global.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "common/errors.h"

namespace korval {

// Cuts the text before the first bar off `line`: "a| |b" yields "a", an empty field, then "b".
// `line` ends up empty after "a" and after "a|" alike, so the caller cannot tell a trailing bar
// from none.
std::string_view SplitField(std::string_view& line) {
  std::string_view field;
  std::size_t bar = line.find('|');
  if (bar == std::string_view::npos) {
    field = line;
    line = {};
  } else {
    field = line.substr(0, bar);
    line.remove_prefix(bar + 1);
  }
  if (field == " ") field = {};
  return field;
}

// Leading blanks and one sign are accepted; a trailing blank, or a sign without digits, fails.
bool TryStrToIntAnyForm(std::string_view text, std::int32_t& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return false;
  std::int64_t v = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    // Stopping just past 2147483648 keeps `v` from overflowing however many digits follow, yet
    // lets -2147483648 through; the positive 2147483648 is refused below.
    if (v > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return false;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min())
    return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

std::int32_t StrToInt(std::string_view text, std::string_view what) {
  std::int32_t v = 0;
  if (!TryStrToInt(text, v)) throw ConvertError(text, what);
  return v;
}

bool TryStrToFloat(std::string_view text, double& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // from_chars takes no leading plus, so it is removed here; without the second test "+-5" would
  // then read as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty()) return false;
  double v = 0;
  auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  // "nan", "inf" and "infinity" read as numbers but are no figures: no sum or comparison with
  // them means anything.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

std::string FormatFixed(double value, int decimals) {
  // The largest double has 309 digits before the point, so with sign and point about 89 decimals
  // still fit; when the buffer is too short the result is empty.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return {};
  return std::string(buf, end);
}

namespace {

// Characters at..at+1 of `text` read as a whole number; false when they are missing.
bool TwoDigits(std::string_view text, std::size_t at, std::int32_t& v) {
  if (text.size() < at + 2) return false;
  return TryStrToInt(text.substr(at, 2), v);
}

bool Digits(std::string_view text, std::int32_t& v) { return TryStrToInt(text, v); }

// Days from 1970-01-01 of a Gregorian date (Howard Hinnant's days_from_civil).
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the year's end.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Days before the month, counted from March: April gives (153 * 1 + 2) / 5 = 31, May 308 / 5 =
  // 61.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

bool IsValidDate(std::int32_t year, std::int32_t month, std::int32_t day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int last = kDays[month - 1];
  // 1900 is no leap year, 2000 is one.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && leap) last = 29;
  return day <= last;
}

// Reads the first eight characters as YYYYMMDD and ignores what follows, so a text that also
// carries a time will do.
bool CivilDay(std::string_view text, std::int64_t& day) {
  if (text.size() < 8) return false;
  std::int32_t y = 0, m = 0, d = 0;
  if (!Digits(text.substr(0, 4), y) || !Digits(text.substr(4, 2), m) ||
      !Digits(text.substr(6, 2), d) || !IsValidDate(y, m, d))
    return false;
  day = DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
  return true;
}

std::string CivilDate(std::int64_t day) {
  // Howard Hinnant's civil_from_days.
  const std::int64_t z = day + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // The corrections take out the leap days; the last one keeps day 146096, the end of the 400-year
  // cycle, in year 399 instead of 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
  // Four digits hold no other year, and IsValidDate accepts the same range.
  if (y < 1 || y > 9999) return {};
  std::string text(8, '0');
  const auto put = [&text](std::size_t at, std::int64_t value, std::size_t digits) {
    // Fills from the last digit backwards, so short values keep leading zeros: month 3 becomes
    // "03".
    for (std::size_t i = at + digits; i-- > at; value /= 10) text[i] = static_cast<char>('0' + value % 10);
  };
  put(0, y, 4);
  put(4, m, 2);
  put(6, d, 2);
  return text;
}

// "19000101" gives 2, two days after the epoch.
std::int32_t DayNumber(std::string_view text) {
  std::int64_t day = 0;
  if (!CivilDay(text, day)) return -1;
  // 30 December 1899 is day 0.
  constexpr std::int64_t kEpoch = DaysFromCivil(1899, 12, 30);
  return static_cast<std::int32_t>(day - kEpoch);
}

// The hour stands right after the eight date characters and the minute after it: "202401151330"
// gives 13 here and 30 in MinuteOf.
std::int32_t HourOf(std::string_view text) {
  std::int32_t v = 0;
  if (!TwoDigits(text, 8, v) || v < 0 || v > 23) return -1;
  return v;
}

std::int32_t MinuteOf(std::string_view text) {
  std::int32_t v = 0;
  if (!TwoDigits(text, 10, v) || v < 0 || v > 59) return -1;
  return v;
}

// A dot counts only after the last separator, so "dir.d/file" with ".txt" becomes
// "dir.d/file.txt". `ext` brings its own dot.
std::string ChangeFileExt(std::string_view name, std::string_view ext) {
  std::size_t dot = name.find_last_of('.');
  std::size_t sep = name.find_last_of("\\/:");
  std::string out;
  if (dot != std::string_view::npos && (sep == std::string_view::npos || dot > sep)) {
    out.assign(name.substr(0, dot));
  } else {
    out.assign(name);
  }
  out.append(ext);
  return out;
}

}  // namespace korval
