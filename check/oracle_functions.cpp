/*
 * Computes with numbers, substrings and dates by Oracle's rules. Arithmetic goes through Decimal:
 * DecimalOf turns each operand into exact decimal digits, Align brings both to one exponent where
 * needed, the 128-bit mantissas are combined, and Result turns that into an integer or a double.
 * Where the digits do not fit, plain double arithmetic takes over. Dates take two steps:
 * OracleDateMask::Parse checks a mask, and Read applies it to a text and hands the parts to
 * SecondsOfDate.
 */
#include "check/oracle_functions.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace korval {

namespace {

using Int128 = __int128;

// m * 10^e, exactly.
struct Decimal {
  Int128 mantissa = 0;
  int exponent = 0;
};

// 10^36. An Int128 holds about 1.7 * 10^38, so a mantissa within this limit can be multiplied by
// 10 once more, and two such results can be added, without overflow.
constexpr Int128 kMantissaLimit =
    static_cast<Int128>(1000000000000000000LL) * 1000000000000000000LL;

// The shortest digits of `value` and the power of ten of the last one.
Decimal DecimalOf(double value) {
  // The shortest scientific text of 12.5 is 1.25e+01: the mantissa becomes 125, two digits stand
  // after the point, and the exponent is 1 - 2 = -1. The value must be finite, as inf and nan have
  // no digits; the arithmetic functions test IsFinite first.
  char buf[64];
  const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const std::string_view s(buf, static_cast<std::size_t>(result.ptr - buf));
  Decimal d;
  bool negative = false;
  int fraction_digits = 0;
  bool in_fraction = false;
  std::size_t i = 0;
  if (i < s.size() && s[i] == '-') {
    negative = true;
    ++i;
  }
  for (; i < s.size() && s[i] != 'e'; ++i) {
    if (s[i] == '.') {
      in_fraction = true;
      continue;
    }
    d.mantissa = d.mantissa * 10 + (s[i] - '0');
    if (in_fraction) ++fraction_digits;
  }
  int exponent = 0;
  if (i < s.size())
    std::from_chars(s.data() + i + 1 + (s[i + 1] == '+'), s.data() + s.size(), exponent);
  d.exponent = exponent - fraction_digits;
  if (negative) d.mantissa = -d.mantissa;
  return d;
}

Decimal DecimalOf(const OracleNumber& n) {
  if (const auto* i = std::get_if<std::int64_t>(&n)) return {*i, 0};
  return DecimalOf(std::get<double>(n));
}

bool IsFinite(const OracleNumber& n) {
  const auto* d = std::get_if<double>(&n);
  return d == nullptr || std::isfinite(*d);
}

double AsDouble(const OracleNumber& n) {
  if (const auto* i = std::get_if<std::int64_t>(&n)) return static_cast<double>(*i);
  return std::get<double>(n);
}

bool BothIntegers(const OracleNumber& a, const OracleNumber& b) {
  return std::holds_alternative<std::int64_t>(a) && std::holds_alternative<std::int64_t>(b);
}

// Multiplies by 10^k; false when the result would leave the room of the mantissa.
bool ScaleUp(Int128& m, int k) {
  // The limit is tested before each step, so m may end up to ten times beyond it without
  // overflowing. When false is returned, m may be partly scaled and must not be used.
  for (; k > 0; --k) {
    if (m > kMantissaLimit || m < -kMantissaLimit) return false;
    m *= 10;
  }
  return true;
}

// Brings both to the smaller exponent; false when that does not fit.
bool Align(Decimal& a, Decimal& b) {
  // Only the operand with the larger exponent is changed, since multiplying keeps it exact: for 2
  // and 0.25, 2 becomes 200 with exponent -2 beside 25. Values as far apart as 1e40 and 1 do not
  // fit, and the caller computes in doubles.
  if (a.exponent > b.exponent) {
    if (!ScaleUp(a.mantissa, a.exponent - b.exponent)) return false;
    a.exponent = b.exponent;
  } else if (b.exponent > a.exponent) {
    if (!ScaleUp(b.mantissa, b.exponent - a.exponent)) return false;
    b.exponent = a.exponent;
  }
  return true;
}

// Takes the digits from remainders of m as it is, negative ones for a negative m, since negating m
// first would overflow for the lowest value. The do loop gives 0 its one digit.
std::string DigitsOf(Int128 m) {
  const bool negative = m < 0;
  std::string digits;
  do {
    const int digit = static_cast<int>(m % 10);
    digits.insert(digits.begin(), static_cast<char>('0' + (digit < 0 ? -digit : digit)));
    m /= 10;
  } while (m != 0);
  if (negative) digits.insert(digits.begin(), '-');
  return digits;
}

// The decimal as an integer where both operands were integers and it fits, else the double
// nearest to it.
OracleNumber Result(const Decimal& d, bool integers) {
  // The sum of the largest int64 and 1 passes this test but not the range test below, and becomes
  // a double.
  if (integers && d.exponent >= 0) {
    Int128 m = d.mantissa;
    if (ScaleUp(m, d.exponent) && m >= std::numeric_limits<std::int64_t>::min() &&
        m <= std::numeric_limits<std::int64_t>::max()) {
      return static_cast<std::int64_t>(m);
    }
  }
  // Reading the digits back as text rounds once, to the nearest double: 0.1 + 0.2 arrives as 3e-1
  // and gives 0.3, where adding the doubles gives 0.30000000000000004.
  const std::string text = DigitsOf(d.mantissa) + "e" + std::to_string(d.exponent);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string OracleNumberText(std::int64_t value) { return std::to_string(value); }

// Writes the shortest digits that read back as the same double, without a zero before the point:
// 0.05 gives .05 and 1500 gives 1500. Negative zero is written 0.
std::string OracleNumberText(double value) {
  if (std::isnan(value)) return "Nan";
  if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
  if (value == 0) return "0";
  char buf[64];
  const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const std::string_view s(buf, static_cast<std::size_t>(result.ptr - buf));
  const std::size_t e = s.find('e');
  std::string digits;
  for (char c : s.substr(0, e))
    if (IsDigit(c)) digits.push_back(c);
  int exponent = 0;
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+'), s.data() + s.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const std::string sign = value < 0 ? "-" : "";
  // 1500 has the digits 15 and exponent 3, so 4 digits stand before the point and two zeros are
  // added. 0.05 has exponent -2, which gives -1 here and one zero after the point.
  const int before_point = exponent + 1;  // digits before the decimal point
  std::string plain;
  if (before_point <= 0) {
    plain.assign(1, '.').append(static_cast<std::size_t>(-before_point), '0').append(digits);
  } else if (static_cast<std::size_t>(before_point) >= digits.size()) {
    plain = digits + std::string(static_cast<std::size_t>(before_point) - digits.size(), '0');
  } else {
    plain = digits.substr(0, static_cast<std::size_t>(before_point)) + "." +
            digits.substr(static_cast<std::size_t>(before_point));
  }
  // Up to 64 characters, sign included, stay plain: 1e63 is written out, 1e64 becomes 1.0E+64.
  if (plain.size() + sign.size() <= 64) return sign + plain;
  std::string scientific = sign + digits.substr(0, 1) + "." +
                           (digits.size() > 1 ? digits.substr(1) : std::string("0")) + "E" +
                           (exponent < 0 ? "-" : "+");
  const std::string power = std::to_string(exponent < 0 ? -exponent : exponent);
  return scientific + (power.size() < 2 ? "0" : "") + power;
}

// Reads a whole text as a number, spaces at either end aside; other characters give nullopt.
// Digits may be missing on one side of the point but not on both: 5. and .5 are numbers, a lone
// point is not. Only digits without point and exponent can give an integer, so 12 is an int64 and
// 12.0 a double.
std::optional<OracleNumber> ParseOracleNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t digits_start = i;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  bool plain_integer = true;
  if (i < text.size() && text[i] == '.') {
    plain_integer = false;
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    plain_integer = false;
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t exponent_start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == exponent_start) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  // The sign is left off because from_chars refuses a leading '+'; it is applied at the return.
  const std::string_view body = text.substr(digits_start);
  if (plain_integer) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (ec == std::errc() && end == body.data() + body.size()) return negative ? -value : value;
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (ec != std::errc() && ec != std::errc::result_out_of_range) return std::nullopt;
  (void)end;
  return negative ? -value : value;
}

OracleNumber DecimalAdd(const OracleNumber& a, const OracleNumber& b) {
  if (!IsFinite(a) || !IsFinite(b)) return AsDouble(a) + AsDouble(b);
  Decimal x = DecimalOf(a);
  Decimal y = DecimalOf(b);
  if (!Align(x, y)) return AsDouble(a) + AsDouble(b);
  return Result({x.mantissa + y.mantissa, x.exponent}, BothIntegers(a, b));
}

OracleNumber DecimalSubtract(const OracleNumber& a, const OracleNumber& b) {
  if (!IsFinite(a) || !IsFinite(b)) return AsDouble(a) - AsDouble(b);
  Decimal x = DecimalOf(a);
  Decimal y = DecimalOf(b);
  if (!Align(x, y)) return AsDouble(a) - AsDouble(b);
  return Result({x.mantissa - y.mantissa, x.exponent}, BothIntegers(a, b));
}

OracleNumber DecimalMultiply(const OracleNumber& a, const OracleNumber& b) {
  if (!IsFinite(a) || !IsFinite(b)) return AsDouble(a) * AsDouble(b);
  const Decimal x = DecimalOf(a);
  const Decimal y = DecimalOf(b);
  // Up to 17 digits each: the product fits in the mantissa's room.
  const auto magnitude = [](Int128 m) { return m < 0 ? -m : m; };
  // Each mantissa has to be below 10^18, which keeps the product below 10^36. The shortest digits
  // of a double stay under that, so only an int64 of 10^18 or more in size takes the double path.
  if (magnitude(x.mantissa) >= kMantissaLimit / 1000000000000000000LL ||
      magnitude(y.mantissa) >= kMantissaLimit / 1000000000000000000LL) {
    return AsDouble(a) * AsDouble(b);
  }
  return Result({x.mantissa * y.mantissa, x.exponent + y.exponent}, BothIntegers(a, b));
}

// The result has the sign of m, as with the C++ % operator: -7 and 3 give -1. For 5.5 and 2 the
// aligned mantissas are 55 and 20, which leave 15, that is 1.5.
OracleNumber DecimalMod(const OracleNumber& m, const OracleNumber& n) {
  if (!IsFinite(m) || !IsFinite(n)) return std::fmod(AsDouble(m), AsDouble(n));
  Decimal x = DecimalOf(m);
  Decimal y = DecimalOf(n);
  // A zero divisor returns m itself; the test also keeps the integer % below from dividing by
  // zero.
  if (y.mantissa == 0) return m;
  if (!Align(x, y)) return std::fmod(AsDouble(m), AsDouble(n));
  return Result({x.mantissa % y.mantissa, x.exponent}, BothIntegers(m, n));
}

// Counts the bytes that begin a character: in UTF-8 a continuation byte has 10 as its top two
// bits.
std::int64_t Utf8Length(std::string_view text) {
  std::int64_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Positions count characters from 1, 0 counts as 1, and a negative one counts from the end: of
// ABCDE, position -3 and length 2 give CD. A start outside the text, a length below 1 or a nan
// gives nullopt, not an empty string.
std::optional<std::string_view> OracleSubstr(std::string_view text, double position,
                                             std::optional<double> length) {
  if (std::isnan(position) || (length && std::isnan(*length))) return std::nullopt;
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  const auto n =
      static_cast<double>(ascii ? static_cast<std::int64_t>(text.size()) : Utf8Length(text));
  double p = std::trunc(position);
  if (p == 0) p = 1;
  // Kept as doubles until both ends are known to lie within the text; a huge position could not be
  // converted to an integer.
  const double first = p > 0 ? p - 1 : n + p;  // 0-based
  if (first < 0 || first >= n) return std::nullopt;
  double last = n;  // one past
  if (length) {
    const double l = std::trunc(*length);
    if (l < 1) return std::nullopt;
    if (first + l < last) last = first + l;
  }
  // Where the characters `first` and `last` begin.
  auto byte_of = [&](double character) {
    const auto k = static_cast<std::size_t>(character);
    if (ascii) return k;
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
      if (seen++ == k) return i;
    }
    return text.size();
  };
  const std::size_t from = byte_of(first);
  const std::size_t to = byte_of(last);
  return text.substr(from, to - from);
}

std::int64_t SecondsOfDate(int year, int month, int day, int hour, int minute, int second) {
  // Days from 1970-01-01 of a Gregorian date (the civil-from-days algorithm run backwards).
  const int y = year - (month <= 2);
  // Years are counted from March, so that a leap day comes last in its year, and grouped in eras
  // of 400 years, each 146097 days long. 1970-01-01 falls in era 4, year 369, day 306: 584388 +
  // 135080 - 719468 = 0.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int year_of_era = y - era * 400;
  const int day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + day_of_era - 719468;
  return days * 86400 + hour * 3600 + minute * 60 + second;
}

// Splits the mask into elements, letter case ignored. No known word begins another, so their order
// in kKnown does not matter. Fails with a sentence in `reason`, which must not be null, for an
// unknown part, an element named twice, or a missing year or month. A missing day is allowed, as
// Read then takes the 1st.
std::optional<OracleDateMask> OracleDateMask::Parse(std::string_view mask, std::string* reason) {
  OracleDateMask m;
  bool seen[6] = {};
  std::size_t i = 0;
  auto upper_at = [&](std::size_t k) {
    const char c = k < mask.size() ? mask[k] : '\0';
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  };
  auto starts_with = [&](std::string_view word) {
    for (std::size_t k = 0; k < word.size(); ++k)
      if (upper_at(i + k) != word[k]) return false;
    return true;
  };
  while (i < mask.size()) {
    struct Known {
      std::string_view word;
      Element element;
    };
    static constexpr Known kKnown[] = {{"YYYY", Element::kYear}, {"HH24", Element::kHour},
                                       {"MM", Element::kMonth},  {"DD", Element::kDay},
                                       {"MI", Element::kMinute}, {"SS", Element::kSecond}};
    bool found = false;
    for (const Known& k : kKnown) {
      if (!starts_with(k.word)) continue;
      auto& once = seen[static_cast<int>(k.element)];
      if (once) {
        *reason =
            "the TO_DATE mask '" + std::string(mask) + "' names " + std::string(k.word) + " twice";
        return std::nullopt;
      }
      once = true;
      m.elements_.push_back(k.element);
      i += k.word.size();
      found = true;
      break;
    }
    if (found) continue;
    if (std::string_view("-/,.;: ").find(mask[i]) != std::string_view::npos) {
      m.elements_.push_back(Element::kSeparator);
      ++i;
      continue;
    }
    *reason = "the TO_DATE mask '" + std::string(mask) + "' holds '" + std::string(mask.substr(i)) +
              "', which is not supported (YYYY MM DD HH24 MI SS)";
    return std::nullopt;
  }
  if (!seen[static_cast<int>(Element::kYear)] || !seen[static_cast<int>(Element::kMonth)]) {
    *reason = "the TO_DATE mask '" + std::string(mask) +
              "' leaves out the year or the month, which the other database takes from today";
    return std::nullopt;
  }
  return m;
}

// Returns the seconds since 1970-01-01, or the text of the Oracle error. `pos` moves through the
// text as the elements are walked, and the ranges are checked only after the whole text has been
// read. With YYYY-MM-DD, 20240131 and 2024-1-31 give the same date.
std::variant<std::int64_t, std::string> OracleDateMask::Read(std::string_view text) const {
  int value[6] = {0, 0, 1, 0, 0, 0};  // year, month, day, hour, minute, second
  std::size_t pos = 0;
  for (std::size_t k = 0; k < elements_.size(); ++k) {
    const Element e = elements_[k];
    if (e == Element::kSeparator) {
      // A separator takes any one character that is neither letter nor digit, so 2024/01/31
      // matches YYYY-MM-DD. Where there is none it takes nothing, and the next element goes on
      // from the same place.
      if (pos < text.size() && !IsDigit(text[pos]) &&
          !((text[pos] >= 'A' && text[pos] <= 'Z') || (text[pos] >= 'a' && text[pos] <= 'z'))) {
        ++pos;
      }
      continue;
    }
    if (pos >= text.size()) {
      // Time elements the text leaves out are midnight; a date element left out is an error.
      for (std::size_t rest = k; rest < elements_.size(); ++rest) {
        const Element r = elements_[rest];
        if (r == Element::kYear || r == Element::kMonth || r == Element::kDay) {
          return std::string("ORA-01840: input value not long enough for date format");
        }
      }
      break;
    }
    const std::size_t width = e == Element::kYear ? 4 : 2;
    int number = 0;
    std::size_t digits = 0;
    while (digits < width && pos < text.size() && IsDigit(text[pos])) {
      number = number * 10 + (text[pos++] - '0');
      ++digits;
    }
    if (digits == 0) {
      return std::string(
          "ORA-01858: a non-numeric character was found where a numeric was expected");
    }
    value[static_cast<int>(e)] = number;
  }
  // Text left over is an error, even a single trailing space.
  if (pos < text.size()) {
    return std::string("ORA-01830: date format picture ends before converting entire input string");
  }
  const int year = value[0], month = value[1], day = value[2];
  if (year == 0)
    return std::string("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
  if (month < 1 || month > 12) return std::string("ORA-01843: not a valid month");
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int last = kDays[month - 1] + (month == 2 && leap);
  if (day < 1 || day > last) {
    return std::string("ORA-01847: day of month must be between 1 and last day of month");
  }
  if (value[3] > 23) return std::string("ORA-01850: hour must be between 0 and 23");
  if (value[4] > 59) return std::string("ORA-01851: minutes must be between 0 and 59");
  if (value[5] > 59) return std::string("ORA-01852: seconds must be between 0 and 59");
  return SecondsOfDate(year, month, day, value[3], value[4], value[5]);
}

}  // namespace korval
