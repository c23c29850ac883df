// The values of a rule's translation (check/sql_translate.h), typed as the other database types
// them, each with the SQLite SQL that computes it, and the rules that convert and compare them:
// a text converted where it meets a number, a number written as TO_CHAR writes it, fractions
// carried over a fixed denominator and compared by cross-multiplying, dates in whole seconds,
// decimals added in decimal. What has no meaning kept is refused (SqlRefusal) at the node that
// asked for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "check/sql_lexer.h"
#include "check/sql_tree.h"

namespace korval {

// What a value is, as the other database types it.
enum class SqlKind {
  kNull,      // the literal NULL (or '')
  kInteger,   // whole numbers in SQLite; the value is sql / denominator
  kDecimal,   // a decimal number of the file or a literal, exactly
  kQuotient,  // a division rounded once: compared only
  kText,
  kDate,  // whole seconds from 1970-01-01
  kBool,  // a condition
};

struct SqlValue {
  std::string sql;
  SqlKind kind = SqlKind::kNull;
  std::int64_t denominator = 1;
  bool literal = false;      // a number or text as written in the rule
  std::string literal_text;  // its text (a number as written, a text without quotes)
  bool star = false;         // * in a select list
};

inline constexpr std::int64_t kSecondsPerDay = 86400;

// Refuses the rule at `at` (its clause and character; none when null).
[[noreturn]] void RefuseSql(SqlRefusal::Kind kind, const std::string& reason, const SqlNode* at);
void RequireValue(const SqlValue& v, const SqlNode* at);
void RequireCondition(const SqlValue& v, const SqlNode* at, const std::string& what);

SqlValue NullValue();
SqlValue ConditionValue(std::string sql);
bool IsNumber(SqlKind k);
// `text` as an SQL text literal.
std::string QuoteSql(std::string_view text);
// `sql` times `factor`, as SQL.
std::string Scaled(const std::string& sql, std::int64_t factor);
// a * b, when it stays within the largest denominator carried.
bool MultiplyFits(std::int64_t a, std::int64_t b, std::int64_t& out);

// A number as written: a whole number over a power of ten, reduced.
SqlValue NumberLiteral(std::string_view text, const SqlNode* at);
// A value converted to a number, as the other database converts a text.
SqlValue AsNumber(const SqlValue& v, const SqlNode* at);
// A value written as TO_CHAR writes it.
SqlValue AsText(const SqlValue& v, const SqlNode* at);
// A number as SQLite compares it with a decimal.
std::string DecimalSql(const SqlValue& v);
// The two sides of a comparison as SQLite must compare them.
std::pair<std::string, std::string> Comparable(SqlValue a, SqlValue b, const SqlNode* at);
SqlValue Negate(const SqlValue& operand, const SqlNode* at);
// a op b for the arithmetic node `n` (+ - * / ||).
SqlValue ArithmeticValue(const SqlNode* n, SqlValue a, SqlValue b);
// A position or length: a number, whole or cut toward zero by the function.
std::string WholeArgument(const SqlValue& value, const SqlNode* at);

}  // namespace korval
