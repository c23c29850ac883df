/*
 * Adapts the checker's number, text, date and pattern routines to SQLite's calling convention, so
 * that a translated rule can use them as SQL functions. RegisterRuleFunctions ties the callbacks
 * to one connection, and SQLite then calls them with raw sqlite3_value arguments. A typical
 * callback answers NULL for a NULL argument, turns the others into an OracleNumber or a text
 * through NumberOf or TextForm, calls the routine, and hands the answer back through Result,
 * ResultText or Error. The date and pattern callbacks also leave their parsed argument with SQLite
 * for later calls.
 */
#include "check/sql_functions.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <string>

#include "check/oracle_functions.h"
#include "check/oracle_regex.h"

namespace korval {

namespace {

// Kept in step with kFunctions in RegisterRuleFunctions by hand: a KV_ name added only there would
// be registered but not listed here. The letter case differs between the two tables, which SQLite
// ignores in function names.
constexpr std::string_view kFunctionNames[] = {
    "kv_number",      "kv_to_char", "kv_decimal",      "kv_add",    "kv_subtract", "kv_multiply",
    "kv_divide",      "kv_mod",     "kv_round_divide", "kv_substr", "kv_concat",   "kv_to_date",
    "kv_regexp_like", "kv_one_row", "count",           "min",       "max",         "sum",
    "round",          "length",     "ifnull",          "glob"};

std::string_view TextOf(sqlite3_value* v) {
  // sqlite3_value_text comes before sqlite3_value_bytes because it may convert the value, and the
  // length must be that of the converted text. The view points into SQLite's own value, so it must
  // not outlive the callback.
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return text == nullptr ? std::string_view()
                         : std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(v)));
}

// A value as shown in an error: quoted, cut after 40 bytes.
std::string Shown(std::string_view text) {
  std::string s("'");
  s.append(text.substr(0, 40));
  // A text of exactly 40 bytes is shown whole; one of 41 shows its first 40 and the dots.
  if (text.size() > 40) s.append("...");
  return s.append("'");
}

void Error(sqlite3_context* context, const std::string& message) {
  sqlite3_result_error(context, message.data(), static_cast<int>(message.size()));
}

void Result(sqlite3_context* context, const OracleNumber& n) {
  // An integer goes back as an SQLite integer, not as a real, so that a value above 2^53 keeps its
  // last digits.
  if (const auto* i = std::get_if<std::int64_t>(&n)) {
    sqlite3_result_int64(context, *i);
  } else {
    sqlite3_result_double(context, std::get<double>(n));
  }
}

void ResultText(sqlite3_context* context, std::string_view text) {
  if (text.empty()) {
    sqlite3_result_null(context);  // the other database keeps no empty text
  } else {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, which is needed because
    // callers pass views of their own local strings.
    sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
}

// The number a value holds: an integer or a real as it stands, a text converted as the other
// database converts it. False (with the error set) for a text that is no number.
bool NumberOf(sqlite3_context* context, sqlite3_value* v, OracleNumber& n) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      n = static_cast<std::int64_t>(sqlite3_value_int64(v));
      return true;
    case SQLITE_FLOAT:
      n = sqlite3_value_double(v);
      return true;
    // NULL would land here too, as an empty text, so callers turn it away with AnyNull first.
    default: {
      const std::string_view text = TextOf(v);
      if (const auto parsed = ParseOracleNumber(text)) {
        n = *parsed;
        return true;
      }
      Error(context, "ORA-01722: invalid number: " + Shown(text));
      return false;
    }
  }
}

bool AnyNull(int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
  return false;
}

double AsDouble(const OracleNumber& n) {
  if (const auto* i = std::get_if<std::int64_t>(&n)) return static_cast<double>(*i);
  return std::get<double>(n);
}

// The text of a value as TO_CHAR writes it.
std::string TextForm(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    // Numbers bypass TextOf because SQLite would apply its own format, such as '1.0' for the real
    // 1; OracleNumberText decides the form instead.
    case SQLITE_INTEGER:
      return OracleNumberText(static_cast<std::int64_t>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
      return OracleNumberText(sqlite3_value_double(v));
    case SQLITE_NULL:
      return {};
    default:
      return std::string(TextOf(v));
  }
}

void KvNumber(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  OracleNumber n;
  // When NumberOf returns false the error is already set on the context, so the callback leaves
  // without setting a result.
  if (NumberOf(c, argv[0], n)) Result(c, n);
}

void KvToChar(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  ResultText(c, TextForm(argv[0]));
}

void KvDecimal(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  OracleNumber n;
  if (NumberOf(c, argv[0], n)) Result(c, n);
}

// The operation is a template argument, so each instantiation is a plain function with the
// signature SQLite expects and needs no user data to find its operation.
template <OracleNumber (*kOperation)(const OracleNumber&, const OracleNumber&)>
void KvArithmetic(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  OracleNumber a, b;
  // The || stops at the first argument that fails, so the error names that one and the second is
  // not converted.
  if (!NumberOf(c, argv[0], a) || !NumberOf(c, argv[1], b)) return;
  Result(c, kOperation(a, b));
}

void KvDivide(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  OracleNumber a, b;
  if (!NumberOf(c, argv[0], a) || !NumberOf(c, argv[1], b)) return;
  // Both sides become doubles, so 7 by 2 gives 3.5 instead of an integer quotient, and 6 by 2
  // gives the real 3.0. The zero test must come before the division; it also holds for -0.0.
  const double divisor = AsDouble(b);
  if (divisor == 0) return Error(c, "ORA-01476: divisor is equal to zero");
  sqlite3_result_double(c, AsDouble(a) / divisor);
}

void KvRoundDivide(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  // Read directly as integers, not through NumberOf: a real argument would lose its fraction here.
  const std::int64_t a = sqlite3_value_int64(argv[0]);
  const std::int64_t d = sqlite3_value_int64(argv[1]);
  if (d <= 0) return Error(c, "KV_ROUND_DIVIDE: a denominator that is not positive");
  // C++ division cuts towards zero and the remainder takes the sign of a. For -7 and 2, q is -3
  // and r is -1; twice 1 reaches 2, so q becomes -4. For 4 and 3, r is 1 and twice 1 stays below
  // 3, so q remains 1. The step takes its sign from a because q may be 0, as for -1 and 2, which
  // gives -1.
  std::int64_t q = a / d;
  const std::int64_t r = a % d;
  // Half away from zero, as the other database rounds.
  if (2 * (r < 0 ? -r : r) >= d) q += a < 0 ? -1 : 1;
  sqlite3_result_int64(c, q);
}

void KvSubstr(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  OracleNumber position, length;
  if (!NumberOf(c, argv[1], position)) return;
  if (argc == 3 && !NumberOf(c, argv[2], length)) return;
  // Declared outside the branch because the view in text may point into it until OracleSubstr has
  // run.
  std::string converted;
  std::string_view text;
  if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
    text = TextOf(argv[0]);
  } else {
    converted = TextForm(argv[0]);
    text = converted;
  }
  const auto part = OracleSubstr(
      text, AsDouble(position), argc == 3 ? std::optional<double>(AsDouble(length)) : std::nullopt);
  if (!part) return sqlite3_result_null(c);
  ResultText(c, *part);
}

void KvConcat(sqlite3_context* c, int argc, sqlite3_value** argv) {
  // No AnyNull check here: 'a' joined with NULL gives 'a'. Two NULLs give an empty text, which
  // ResultText turns back into NULL.
  std::string text;
  for (int i = 0; i < argc; ++i) text.append(TextForm(argv[i]));  // NULL counts as ''
  ResultText(c, text);
}

void KvToDate(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  // The parsed mask is kept as auxiliary data of argument 1, so a mask that stays constant in the
  // statement need not be parsed again for each row.
  auto* mask = static_cast<OracleDateMask*>(sqlite3_get_auxdata(c, 1));
  if (mask == nullptr) {
    std::string reason;
    auto parsed = OracleDateMask::Parse(TextOf(argv[1]), &reason);
    if (!parsed) return Error(c, reason);
    mask = new OracleDateMask(*parsed);
    sqlite3_set_auxdata(c, 1, mask, [](void* p) { delete static_cast<OracleDateMask*>(p); });
    // SQLite owns the mask from sqlite3_set_auxdata on and may delete it at once when memory runs
    // out. The pointer is therefore fetched again; the old one could dangle.
    mask = static_cast<OracleDateMask*>(sqlite3_get_auxdata(c, 1));
    if (mask == nullptr) return sqlite3_result_error_nomem(c);
  }
  const std::string text = TextForm(argv[0]);
  const auto date = mask->Read(text);
  // Read answers with either the seconds or a text saying why it failed; that text ends the error
  // message below.
  if (const auto* seconds = std::get_if<std::int64_t>(&date))
    return sqlite3_result_int64(c, *seconds);
  Error(c, "TO_DATE(" + Shown(text) + ", " + Shown(TextOf(argv[1])) +
               "): " + std::get<std::string>(date));
}

void KvRegexpLike(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  auto* regex = static_cast<OracleRegex*>(sqlite3_get_auxdata(c, 1));
  if (regex == nullptr) {
    std::string reason;
    std::unique_ptr<OracleRegex> compiled =
        OracleRegex::Compile(TextOf(argv[1]), TextOf(argv[2]), &reason);
    if (!compiled) return Error(c, reason);
    // release() passes ownership to SQLite, which frees the expression through the lambda. As in
    // KvToDate, the pointer must be read back before use.
    sqlite3_set_auxdata(c, 1, compiled.release(),
                        [](void* p) { delete static_cast<OracleRegex*>(p); });
    regex = static_cast<OracleRegex*>(sqlite3_get_auxdata(c, 1));
    if (regex == nullptr) return sqlite3_result_error_nomem(c);
  }
  std::string error;
  const std::string subject = TextForm(argv[0]);
  const auto matches = regex->Matches(subject, &error);
  // An empty result means that matching itself failed, which is an error and not the same as "no
  // match", reported as 0.
  if (!matches) return Error(c, error);
  sqlite3_result_int(c, *matches ? 1 : 0);
}

void KvOneRow(sqlite3_context* c, int, sqlite3_value** argv) {
  // Argument 0 is a row count and argument 1 the value to pass on. Counts of 0 and 1 both let the
  // value through unchanged, NULL included.
  if (sqlite3_value_int64(argv[0]) > 1) {
    return Error(c, "ORA-01427: single-row subquery returns more than one row");
  }
  sqlite3_result_value(c, argv[1]);
}

}  // namespace

std::span<const std::string_view> RuleFunctionNames() { return kFunctionNames; }

bool RegisterRuleFunctions(sqlite3* db) {
  struct Function {
    const char* name;
    int arguments;
    void (*call)(sqlite3_context*, int, sqlite3_value**);
  };
  // KV_SUBSTR is entered twice because SQLite registers a function per argument count; KvSubstr
  // tells the two apart by argc.
  static constexpr Function kFunctions[] = {
      {"KV_NUMBER", 1, KvNumber},
      {"KV_TO_CHAR", 1, KvToChar},
      {"KV_DECIMAL", 1, KvDecimal},
      {"KV_ADD", 2, KvArithmetic<DecimalAdd>},
      {"KV_SUBTRACT", 2, KvArithmetic<DecimalSubtract>},
      {"KV_MULTIPLY", 2, KvArithmetic<DecimalMultiply>},
      {"KV_DIVIDE", 2, KvDivide},
      {"KV_MOD", 2, KvArithmetic<DecimalMod>},
      {"KV_ROUND_DIVIDE", 2, KvRoundDivide},
      {"KV_SUBSTR", 2, KvSubstr},
      {"KV_SUBSTR", 3, KvSubstr},
      {"KV_CONCAT", 2, KvConcat},
      {"KV_TO_DATE", 2, KvToDate},
      {"KV_REGEXP_LIKE", 3, KvRegexpLike},
      {"KV_ONE_ROW", 2, KvOneRow},
  };
  for (const Function& f : kFunctions) {
    // SQLITE_DIRECTONLY keeps the functions out of views, triggers and other schema parts.
    // SQLITE_DETERMINISTIC promises equal results for equal arguments, so a new callback must not
    // depend on time or changing state. On a failure, the functions registered before it stay
    // registered.
    if (sqlite3_create_function_v2(db, f.name, f.arguments,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                                   f.call, nullptr, nullptr, nullptr) != SQLITE_OK) {
      return false;
    }
  }
  return true;
}

}  // namespace korval
