/*
 * Turns the operands of a rule into SQLite expressions, held as strings beside a kind, a
 * denominator and a literal flag. NumberLiteral starts the numbers, AsNumber and AsText convert
 * where kinds meet, and ArithmeticValue and Comparable choose the SQL from the two kinds. A
 * kInteger stands for sql / denominator, so its sql means nothing alone while the denominator is
 * not 1; Comparable, Scaled and DecimalSql bring the two together. Whatever cannot be kept leaves
 * by exception through RefuseSql.
 */
#include "check/sql_values.h"

#include <charconv>
#include <numeric>

#include "check/oracle_functions.h"

namespace korval {

namespace {

using Value = SqlValue;
using Kind = SqlKind;

constexpr auto kNotSupported = SqlRefusal::Kind::kNotSupported;
constexpr auto kNoMeaning = SqlRefusal::Kind::kNoMeaning;

// The largest denominator a fraction is carried with (a date difference in days has 86400).
constexpr std::int64_t kMaxDenominator = 1000000000000000;

}  // namespace

// The offset counts from 0 and is shown from 1. This never returns, so a case that ends in a call
// to it needs no break or return.
void RefuseSql(SqlRefusal::Kind kind, const std::string& reason, const SqlNode* at) {
  std::string where;
  if (at != nullptr) {
    where.assign(at->clause).append(", character ").append(std::to_string(at->offset + 1));
  }
  throw SqlRefusal(kind, reason, where);
}

void RequireCondition(const Value& v, const SqlNode* at, const std::string& what) {
  if (v.kind != Kind::kBool) RefuseSql(kNoMeaning, what + " is no condition", at);
}

// NULL passes: only a condition is turned away, so callers still have to handle kNull themselves.
void RequireValue(const Value& v, const SqlNode* at) {
  if (v.kind == Kind::kBool) RefuseSql(kNoMeaning, "a condition where a value belongs", at);
}

Value NullValue() {
  Value v;
  v.sql = "NULL";
  return v;
}

// kNull is no number here, although AsNumber hands it back unchanged; code that converts first
// must test for kNull separately.
bool IsNumber(Kind k) { return k == Kind::kInteger || k == Kind::kDecimal || k == Kind::kQuotient; }

// A quote inside the text is doubled, so that it cannot end the literal: it's becomes 'it''s'.
std::string QuoteSql(std::string_view text) {
  std::string q("'");
  for (char c : text) {
    if (c == '\'') q.push_back('\'');
    q.push_back(c);
  }
  return q.append("'");
}

// The sql is pasted in as it is, so a compound expression must bring its own parentheses; a + b
// times 2 would otherwise double only b.
std::string Scaled(const std::string& sql, std::int64_t factor) {
  if (factor == 1) return sql;
  return "(" + sql + " * " + std::to_string(factor) + ")";
}

// True when `d` divides a power of ten: a/d is then a decimal with few digits.
static bool DividesPowerOfTen(std::int64_t d) {
  while (d % 2 == 0) d /= 2;
  while (d % 5 == 0) d /= 5;
  // Only factors 2 and 5 have been taken out: 40 leaves 1, while 86400 leaves 27, so a date
  // difference in days is no short decimal. A d of 0 would never leave the first loop.
  return d == 1;
}

// The bound holds for both signs. After a false result `out` may hold a wrapped or too large
// product and must not be used.
bool MultiplyFits(std::int64_t a, std::int64_t b, std::int64_t& out) {
  return !__builtin_mul_overflow(a, b, &out) && out <= kMaxDenominator && out >= -kMaxDenominator;
}

// A number as written: a whole number over a power of ten, reduced.
Value NumberLiteral(std::string_view text, const SqlNode* at) {
  std::int64_t mantissa = 0;
  int digits = 0;
  int scale = 0;  // the value is mantissa * 10^scale
  bool fraction = false;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      fraction = true;
      continue;
    }
    // Leading zeros do not count, so 0.05 has one digit, mantissa 5 and scale -2. The limit of 18
    // is tested before the multiplication, which keeps the mantissa within 64 bits.
    if (digits > 0 || text[i] != '0') ++digits;
    if (digits > 18) RefuseSql(kNotSupported, "a number of more than 18 digits", at);
    mantissa = mantissa * 10 + (text[i] - '0');
    if (fraction) --scale;
  }
  if (i < text.size()) {
    int exponent = 0;
    std::size_t k = i + 1;
    const bool negative = k < text.size() && text[k] == '-';
    if (k < text.size() && (text[k] == '-' || text[k] == '+')) ++k;
    for (; k < text.size(); ++k) {
      exponent = exponent * 10 + (text[k] - '0');
      // Tested at every digit, so that a long exponent is refused before the int can overflow.
      if (exponent > 100) RefuseSql(kNotSupported, "a number with an exponent beyond 100", at);
    }
    // The exponent adds to the decimals already counted: 1.5e3 has mantissa 15 and scale -1 + 3 =
    // 2, which gives 1500.
    scale += negative ? -exponent : exponent;
  }
  Value v;
  v.kind = Kind::kInteger;
  v.literal = true;
  v.literal_text = std::string(text);
  for (; scale > 0; --scale) {
    // Zero skips the bound, as it stays zero under any exponent.
    if (mantissa != 0 && !MultiplyFits(mantissa, 10, mantissa)) {
      RefuseSql(kNotSupported, "a number beyond 10^15", at);
    }
  }
  std::int64_t denominator = 1;
  // Decimals count as written, before reduction, so 1 followed by 16 zero decimals is refused
  // although it is whole.
  for (; scale < 0; ++scale) {
    if (!MultiplyFits(denominator, 10, denominator)) {
      RefuseSql(kNotSupported, "a number with more than 15 decimals", at);
    }
  }
  // 1.50 is 150/100 and becomes 3/2. For zero the divisor is the denominator itself, so 0.00
  // becomes 0 over 1, the form that Divide looks for.
  const std::int64_t g = std::gcd(mantissa == 0 ? denominator : mantissa, denominator);
  v.sql = std::to_string(mantissa / g);
  v.denominator = denominator / g;
  return v;
}

// A text converted to a number, as the other database converts it.
Value AsNumber(const Value& v, const SqlNode* at) {
  switch (v.kind) {
    case Kind::kNull:
    case Kind::kInteger:
    case Kind::kDecimal:
    case Kind::kQuotient:
      return v;
    case Kind::kText: {
      // A text known only at run time is converted row by row. Its result is kDecimal, which sends
      // later comparisons and sums down the decimal path.
      if (!v.literal) {
        Value n;
        n.sql = "KV_NUMBER(" + v.sql + ")";
        n.kind = Kind::kDecimal;
        return n;
      }
      std::string_view text = v.literal_text;
      while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
      while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
      // The sign is taken off first because NumberLiteral reads only digits, a point and an
      // exponent. A second sign or a space after it is refused below. ' -12.50 ' arrives as 12.50,
      // becomes 25/2 and is then negated.
      bool negative = false;
      if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
      }
      if (!ParseOracleNumber(text) || text.empty() || text[0] == '+' || text[0] == '-' ||
          text[0] == ' ') {
        RefuseSql(kNoMeaning,
                  "the text '" + v.literal_text +
                      "' meets a number and is none: the other database stops there (ORA-01722)",
                  at);
      }
      Value n = NumberLiteral(text, at);
      if (negative) return Negate(n, at);
      return n;
    }
    case Kind::kDate:
      RefuseSql(kNoMeaning, "a date where a number belongs (ORA-00932)", at);
    case Kind::kBool:
      break;
  }
  RefuseSql(kNoMeaning, "a condition where a number belongs", at);
}

// The value written as TO_CHAR writes it.
Value AsText(const Value& v, const SqlNode* at) {
  Value t;
  t.kind = Kind::kText;
  switch (v.kind) {
    case Kind::kNull:
    case Kind::kText:
      return v;
    case Kind::kInteger:
      if (v.literal) {
        // TO_CHAR of a literal, at once.
        t.literal = true;
        // The reduced whole number is written, not the rule's spelling: 007 gives 7 and 1e3 gives
        // 1000.
        if (v.denominator == 1) {
          t.literal_text = v.sql;
        } else {
          double value = 0;
          std::from_chars(v.literal_text.data(), v.literal_text.data() + v.literal_text.size(),
                          value);
          t.literal_text = OracleNumberText(value);
        }
        t.sql = QuoteSql(t.literal_text);
        return t;
      }
      if (v.denominator == 1) {
        t.sql = "KV_TO_CHAR(" + v.sql + ")";
        return t;
      }
      // Dividing by 4 ends after two decimals and can be written out; dividing by 3 does not end,
      // and its digits would depend on the precision carried.
      if (!DividesPowerOfTen(v.denominator)) {
        RefuseSql(kNotSupported, "a fraction written as text", at);
      }
      t.sql = "KV_TO_CHAR(KV_DIVIDE(" + v.sql + ", " + std::to_string(v.denominator) + "))";
      return t;
    case Kind::kDecimal:
      t.sql = "KV_TO_CHAR(" + v.sql + ")";
      return t;
    case Kind::kQuotient:
      RefuseSql(kNotSupported,
                "a quotient written as text (the other database writes it with 40 digits)", at);
    case Kind::kDate:
      RefuseSql(kNotSupported, "a date written as text (its form depends on the database session)",
                at);
    case Kind::kBool:
      break;
  }
  RefuseSql(kNoMeaning, "a condition where a text belongs", at);
}

// A number as SQLite compares it with a decimal: exact for a whole number, the nearest double
// for a literal or a fraction.
std::string DecimalSql(const Value& v) {
  // The denominator has to be worked in here: the literal 0.5 has sql 1 over 2, and its sql alone
  // would be compared as 1.
  if (v.kind != Kind::kInteger || v.denominator == 1) return v.sql;
  if (v.literal) return "KV_DECIMAL(" + QuoteSql(v.literal_text) + ")";
  return "KV_DIVIDE(" + v.sql + ", " + std::to_string(v.denominator) + ")";
}

// A number as a decimal for decimal arithmetic; a fraction that is no decimal is refused.
static std::string ExactDecimalSql(const Value& v, const SqlNode* at) {
  if (v.kind == Kind::kQuotient) {
    RefuseSql(kNotSupported, "arithmetic on a quotient (the other database carries 40 digits)", at);
  }
  // Literals need no test, since their denominators come from powers of ten.
  if (v.kind == Kind::kInteger && v.denominator != 1 && !v.literal &&
      !DividesPowerOfTen(v.denominator)) {
    RefuseSql(kNotSupported, "arithmetic of a fraction with a decimal", at);
  }
  return DecimalSql(v);
}

// The two sides of a comparison as SQLite must compare them.
std::pair<std::string, std::string> Comparable(Value a, Value b, const SqlNode* at) {
  RequireValue(a, at);
  RequireValue(b, at);
  if (a.kind == Kind::kNull || b.kind == Kind::kNull) {
    // The untyped NULL is written out on its side, so the comparison yields NULL whatever the kind
    // of the other side.
    return {a.kind == Kind::kNull ? "NULL" : a.sql, b.kind == Kind::kNull ? "NULL" : b.sql};
  }
  if (a.kind == Kind::kDate || b.kind == Kind::kDate) {
    if (a.kind != b.kind) {
      RefuseSql(a.kind == Kind::kText || b.kind == Kind::kText ? kNotSupported : kNoMeaning,
                a.kind == Kind::kText || b.kind == Kind::kText
                    ? "a date compared with a text (its date form depends on the database session)"
                    : "a date compared with a number (ORA-00932)",
                at);
    }
    return {a.sql, b.sql};
  }
  // Two texts are compared as texts, with no conversion even when both look like numbers: '10'
  // sorts before '9'.
  if (a.kind == Kind::kText && b.kind == Kind::kText) return {a.sql, b.sql};
  a = AsNumber(a, at);
  b = AsNumber(b, at);
  if (a.kind == Kind::kInteger && b.kind == Kind::kInteger) {
    // Both sides are brought to the least common denominator. For a date difference against 1.5
    // the denominators are 86400 and 2, so the seconds stay as they are and 3 is multiplied by
    // 43200, giving 129600.
    const std::int64_t g = std::gcd(a.denominator, b.denominator);
    return {Scaled(a.sql, b.denominator / g), Scaled(b.sql, a.denominator / g)};
  }
  return {DecimalSql(a), DecimalSql(b)};
}

Value ConditionValue(std::string sql) {
  Value v;
  v.sql = std::move(sql);
  v.kind = Kind::kBool;
  return v;
}

Value Negate(const Value& operand, const SqlNode* at) {
  Value v = AsNumber(operand, at);
  if (v.kind == Kind::kNull) return v;
  // Text and sql change sign together, because DecimalSql reads the one and Comparable the other.
  // An existing minus is dropped, not doubled, as -- begins a comment in SQL.
  if (v.literal) {
    v.literal_text =
        v.literal_text.starts_with("-") ? v.literal_text.substr(1) : "-" + v.literal_text;
    v.sql = v.sql.starts_with("-") ? v.sql.substr(1) : "-" + v.sql;
    return v;
  }
  v.sql = "(-" + v.sql + ")";
  return v;
}

// date ± days: the days as whole seconds.
static std::string Seconds(const Value& days, const SqlNode* at) {
  // The denominator must divide 86400: 0.5 gives 1 * 43200 and 1/24 gives 1 * 3600, but 1/7 is
  // refused. A decimal from the file is refused too, as its fraction is not known until the query
  // runs.
  if (days.kind != Kind::kInteger || kSecondsPerDay % days.denominator != 0) {
    RefuseSql(kNotSupported, "a date plus days that are no whole seconds", at);
  }
  return Scaled(days.sql, kSecondsPerDay / days.denominator);
}

static Value Divide(const Value& a, const Value& b, const SqlNode* n) {
  Value v;
  if (b.kind == Kind::kInteger && b.literal) {
    if (b.sql == "0") RefuseSql(kNoMeaning, "a division by zero (ORA-01476)", n);
    // Dividing a whole-number value by a literal stays exact by moving the divisor into the
    // denominator: x / 4 is x over 4, and x / 0.5, with the literal held as 1 over 2, is x * 2
    // over 1.
    if (a.kind == Kind::kInteger) {
      const std::int64_t divisor = std::stoll(b.sql);
      v.kind = Kind::kInteger;
      // The denominator takes only the size of the divisor; a negative one would turn < into >
      // when Comparable multiplies by it.
      if (!MultiplyFits(a.denominator, divisor < 0 ? -divisor : divisor, v.denominator)) {
        RefuseSql(kNotSupported, "a quotient too fine to carry", n);
      }
      v.sql = Scaled(a.sql, b.denominator);
      if (divisor < 0) v.sql = "(-" + v.sql + ")";
      return v;
    }
  }
  if ((a.kind == Kind::kInteger && a.denominator != 1 && !a.literal) ||
      (b.kind == Kind::kInteger && b.denominator != 1 && !b.literal)) {
    RefuseSql(kNotSupported, "a division of fractions", n);
  }
  if (a.kind == Kind::kQuotient || b.kind == Kind::kQuotient) {
    RefuseSql(kNotSupported, "a division of a quotient (the other database carries 40 digits)", n);
  }
  // What is left is rounded at run time. The kind records that, and makes AsText and further
  // arithmetic refuse the result.
  v.kind = Kind::kQuotient;
  v.sql = "KV_DIVIDE(" + DecimalSql(a) + ", " + DecimalSql(b) + ")";
  return v;
}

// A position or length: a number, whole or cut toward zero by the function.
std::string WholeArgument(const Value& value, const SqlNode* at) {
  const Value v = AsNumber(value, at);
  if (v.kind == Kind::kNull) return "NULL";
  return DecimalSql(v);
}

Value ArithmeticValue(const SqlNode* n, Value a, Value b) {
  RequireValue(a, n);
  RequireValue(b, n);
  const std::string& op = n->text;
  Value v;
  // Concatenation comes before the NULL shortcut below, because NULL joined to a text leaves the
  // text in the other database.
  if (op == "||") {
    v.sql = "KV_CONCAT(" + (a.kind == Kind::kNull ? "NULL" : AsText(a, n).sql) + ", " +
            (b.kind == Kind::kNull ? "NULL" : AsText(b, n).sql) + ")";
    v.kind = Kind::kText;
    return v;
  }
  if (a.kind == Kind::kNull || b.kind == Kind::kNull) {
    v.sql = "NULL";
    return v;
  }
  if (a.kind == Kind::kDate || b.kind == Kind::kDate) {
    if (a.kind == Kind::kDate && b.kind == Kind::kDate && op == "-") {
      v.sql = "(" + a.sql + " - " + b.sql + ")";
      v.kind = Kind::kInteger;
      // The seconds are kept and the denominator makes them days: 129600 is 1.5 days, with nothing
      // rounded.
      v.denominator = kSecondsPerDay;
      return v;
    }
    if (op == "+" && a.kind == Kind::kDate && b.kind != Kind::kDate) {
      v.sql = "(" + a.sql + " + " + Seconds(AsNumber(b, n), n) + ")";
    } else if (op == "+" && b.kind == Kind::kDate && a.kind != Kind::kDate) {
      v.sql = "(" + b.sql + " + " + Seconds(AsNumber(a, n), n) + ")";
    } else if (op == "-" && a.kind == Kind::kDate && b.kind != Kind::kDate) {
      // Only the date may stand on the left of a minus, while a plus takes it on either side.
      v.sql = "(" + a.sql + " - " + Seconds(AsNumber(b, n), n) + ")";
    } else {
      RefuseSql(kNoMeaning, "date arithmetic of this kind has no meaning (ORA-00975)", n);
    }
    v.kind = Kind::kDate;
    return v;
  }
  a = AsNumber(a, n);
  b = AsNumber(b, n);
  if (op == "/") return Divide(a, b, n);
  if (a.kind == Kind::kInteger && b.kind == Kind::kInteger) {
    v.kind = Kind::kInteger;
    if (op == "*") {
      if (!MultiplyFits(a.denominator, b.denominator, v.denominator)) {
        RefuseSql(kNotSupported, "a product of fractions too fine to carry", n);
      }
      v.sql = "(" + a.sql + " * " + b.sql + ")";
      return v;
    }
    // The least common denominator keeps numbers small: x/4 + y/6 becomes (x * 3) + (y * 2) over
    // 12, and two date differences stay over 86400 instead of its square.
    const std::int64_t g = std::gcd(a.denominator, b.denominator);
    if (!MultiplyFits(a.denominator / g, b.denominator, v.denominator)) {
      RefuseSql(kNotSupported, "a sum of fractions too fine to carry", n);
    }
    v.sql = "(" + Scaled(a.sql, v.denominator / a.denominator) + " " + op + " " +
            Scaled(b.sql, v.denominator / b.denominator) + ")";
    return v;
  }
  // At least one side is a decimal or a quotient here, and ExactDecimalSql refuses the quotient.
  const std::string x = ExactDecimalSql(a, n);
  const std::string y = ExactDecimalSql(b, n);
  v.kind = Kind::kDecimal;
  v.sql = (op == "+"   ? "KV_ADD("
           : op == "-" ? "KV_SUBTRACT("
                       : "KV_MULTIPLY(") +
          x + ", " + y + ")";
  return v;
}

}  // namespace korval
