#include "check/sql_translate.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <numeric>
#include <optional>

#include "check/oracle_functions.h"
#include "check/oracle_regex.h"
#include "check/sql_lexer.h"
#include "check/sql_parser.h"

namespace korval {

namespace {

constexpr auto kNotSupported = SqlRefusal::Kind::kNotSupported;
constexpr auto kNoMeaning = SqlRefusal::Kind::kNoMeaning;
constexpr auto kForbidden = SqlRefusal::Kind::kForbidden;

// The largest denominator a fraction is carried with (a date difference in days has 86400).
constexpr std::int64_t kMaxDenominator = 1000000000000000;
constexpr std::int64_t kSecondsPerDay = 86400;

// What a value is, as the other database types it.
enum class Kind {
  kNull,      // the literal NULL (or '')
  kInteger,   // whole numbers in SQLite; the value is sql / denominator
  kDecimal,   // a decimal number of the file or a literal, exactly
  kQuotient,  // a division rounded once: compared only
  kText,
  kDate,  // whole seconds from 1970-01-01
  kBool,  // a condition
};

struct Value {
  std::string sql;
  Kind kind = Kind::kNull;
  std::int64_t denominator = 1;
  bool literal = false;      // a number or text as written in the rule
  std::string literal_text;  // its text (a number as written, a text without quotes)
  bool star = false;         // * in a select list
};

Value NullValue() {
  Value v;
  v.sql = "NULL";
  return v;
}

bool IsNumber(Kind k) { return k == Kind::kInteger || k == Kind::kDecimal || k == Kind::kQuotient; }

std::string Quote(std::string_view text) {
  std::string q("'");
  for (char c : text) {
    if (c == '\'') q.push_back('\'');
    q.push_back(c);
  }
  return q.append("'");
}

std::string Scaled(const std::string& sql, std::int64_t factor) {
  if (factor == 1) return sql;
  return "(" + sql + " * " + std::to_string(factor) + ")";
}

// True when `d` divides a power of ten: a/d is then a decimal with few digits.
bool DividesPowerOfTen(std::int64_t d) {
  while (d % 2 == 0) d /= 2;
  while (d % 5 == 0) d /= 5;
  return d == 1;
}

bool MultiplyFits(std::int64_t a, std::int64_t b, std::int64_t& out) {
  return !__builtin_mul_overflow(a, b, &out) && out <= kMaxDenominator && out >= -kMaxDenominator;
}

// The aggregates the dialect has.
bool IsAggregateName(const std::string& upper) {
  return upper == "COUNT" || upper == "SUM" || upper == "MIN" || upper == "MAX" || upper == "AVG";
}

// True when `n` holds an aggregate of its own select (not one inside a subquery).
bool HasAggregate(const SqlNode* n) {
  if (n == nullptr) return false;
  if (n->kind == SqlNodeKind::kFunction && IsAggregateName(UpperAscii(n->text))) return true;
  for (const SqlNode* k : n->kids)
    if (HasAggregate(k)) return true;
  return false;
}

// SQLite functions that reach outside the loaded data or the rule's own values.
bool IsDatabaseFunction(const std::string& upper) {
  static constexpr std::string_view kNames[] = {"LOAD_EXTENSION",
                                                "READFILE",
                                                "WRITEFILE",
                                                "EDIT",
                                                "FTS3_TOKENIZER",
                                                "SQLITE_VERSION",
                                                "SQLITE_SOURCE_ID",
                                                "SQLITE_COMPILEOPTION_USED",
                                                "SQLITE_COMPILEOPTION_GET",
                                                "SQLITE_OFFSET",
                                                "RANDOMBLOB",
                                                "ZEROBLOB",
                                                "RANDOM",
                                                "CHANGES",
                                                "TOTAL_CHANGES",
                                                "LAST_INSERT_ROWID",
                                                "SQLITE_DBPAGE",
                                                "FSDIR",
                                                "PRINTF",
                                                "UNLIKELY",
                                                "LIKELIHOOD",
                                                "SHELL_EXEC"};
  return std::find(std::begin(kNames), std::end(kNames), upper) != std::end(kNames);
}

struct Binding {
  std::string alias;  // in capitals
  SchemaTable* table = nullptr;
  std::string sql_alias;
};

struct Scope {
  Scope* outer = nullptr;
  std::vector<Binding> bindings;
  std::size_t visible = 0;  // the bindings an expression may name (an ON sees those before it)
  bool aggregates_allowed = false;
  int aggregate_depth = 0;
  bool check_grouping = false;  // a grouped select's items and HAVING
  std::vector<std::string> group_keys;
};

struct SelectSql {
  bool distinct = false;
  std::vector<Value> items;
  std::string tail;  // " FROM ... [WHERE ...] [GROUP BY ...] [HAVING ...]"
  bool grouped = false;

  std::string WithItems(const std::vector<std::string>& written) const {
    std::string sql = distinct ? "SELECT DISTINCT " : "SELECT ";
    for (std::size_t i = 0; i < written.size(); ++i) {
      if (i > 0) sql.append(", ");
      sql.append(written[i]);
    }
    return sql + tail;
  }
  std::string Whole() const {
    std::vector<std::string> written;
    for (const Value& v : items) written.push_back(v.sql);
    return WithItems(written);
  }
};

class Translator {
 public:
  explicit Translator(RuleSchema& schema) : schema_(schema) {}

  RuleQuery Translate(const Rule& rule) {
    SqlTree tree;
    SqlSelect* select =
        ParseRuleQuery(tree, rule.table, rule.alias, rule.join_clause, rule.where_clause);
    Scope scope;
    clause_ = "join clause";
    std::string from = From(*select, scope);
    clause_ = "where clause";
    const Value where = Expr(select->where, scope);
    RequireCondition(where, select->where, "the where clause");

    RuleQuery q;
    q.validated_table = scope.bindings[0].table->name;
    std::string items = Column(scope.bindings[0], "KEY");
    int column = 1;
    for (const std::string& message : rule.message) {
      for (const std::string& text : PlaceholdersOf(message)) {
        const auto same = [&](const Placeholder& p) {
          return UpperAscii(p.text) == UpperAscii(text);
        };
        if (std::any_of(q.placeholders.begin(), q.placeholders.end(), same)) continue;
        Placeholder p;
        p.text = text;
        const std::size_t dot = text.find('.');
        const std::string alias = UpperAscii(text.substr(1, dot - 1));
        const std::string name = text.substr(dot + 1, text.size() - dot - 2);
        for (const Binding& b : scope.bindings) {
          if (b.alias != alias) continue;
          if (const SchemaColumn* c = b.table->Find(name)) {
            p.table = b.table->name;
            p.attribute = c->attribute;
            p.result_column = column++;
            items.append(", ").append(Column(b, c->name));
          }
          break;
        }
        q.placeholders.push_back(std::move(p));
      }
    }
    q.sql = "SELECT " + items + from + " WHERE " + where.sql;
    return q;
  }

 private:
  [[noreturn]] void Refuse(SqlRefusal::Kind kind, const std::string& reason,
                           const SqlNode* at) const {
    std::string where = clause_;
    if (at != nullptr) where.append(", character ").append(std::to_string(at->offset + 1));
    throw SqlRefusal(kind, reason, where);
  }

  std::string NewAlias() { return "\"t" + std::to_string(++aliases_) + "\""; }

  static std::string Column(const Binding& b, const std::string& name) {
    return b.sql_alias + ".\"" + name + "\"";
  }

  void RequireCondition(const Value& v, const SqlNode* at, const std::string& what) const {
    if (v.kind != Kind::kBool) Refuse(kNoMeaning, what + " is no condition", at);
  }
  void RequireValue(const Value& v, const SqlNode* at) const {
    if (v.kind == Kind::kBool) Refuse(kNoMeaning, "a condition where a value belongs", at);
  }

  // Binds the tables of `select` in `scope` and writes its FROM part with the ON conditions.
  std::string From(const SqlSelect& select, Scope& scope) {
    std::string sql;
    for (const SqlFromItem& item : select.from) {
      Binding b;
      b.alias = UpperAscii(item.alias);
      SchemaTable* table = schema_.Find(item.table);
      if (table == nullptr || !table->present) {
        const std::string name = UpperAscii(item.table);
        throw RuleNotRun({NotRunKind::kAbsentTable,
                          "table " + name + ": " + RuleSchema::AbsentReason(name),
                          "reads the table " + name + ", " + RuleSchema::AbsentReason(name)});
      }
      for (const Binding& other : scope.bindings) {
        if (other.alias == b.alias) {
          Refuse(kNoMeaning, "the alias " + item.alias + " names two tables", nullptr);
        }
      }
      b.table = table;
      b.sql_alias = NewAlias();
      const std::string name = "\"" + table->name + "\" AS " + b.sql_alias;
      scope.bindings.push_back(b);
      scope.visible = scope.bindings.size();
      switch (item.join) {
        case SqlJoin::kFirst:
          sql.append(" FROM ").append(name);
          break;
        case SqlJoin::kComma:
          sql.append(" JOIN ").append(name).append(" ON 1");
          break;
        case SqlJoin::kInner:
        case SqlJoin::kLeft: {
          const Value on = Expr(item.on, scope);
          RequireCondition(on, item.on, "an ON");
          sql.append(item.join == SqlJoin::kLeft ? " LEFT JOIN " : " JOIN ")
              .append(name)
              .append(" ON ")
              .append(on.sql);
          break;
        }
      }
    }
    return sql;
  }

  SelectSql Select(const SqlSelect& select, Scope* outer) {
    Scope scope;
    scope.outer = outer;
    SelectSql out;
    out.distinct = select.distinct;
    out.tail = From(select, scope);
    if (select.where != nullptr) {
      const Value where = Expr(select.where, scope);
      RequireCondition(where, select.where, "a WHERE");
      out.tail.append(" WHERE ").append(where.sql);
    }
    for (std::size_t i = 0; i < select.group_by.size(); ++i) {
      const Value key = Expr(select.group_by[i], scope);
      RequireValue(key, select.group_by[i]);
      scope.group_keys.push_back(key.sql);
      out.tail.append(i == 0 ? " GROUP BY " : ", ").append(key.sql);
    }
    out.grouped = !select.group_by.empty() || HasAggregate(select.having);
    for (const SqlSelectItem& item : select.items)
      out.grouped = out.grouped || HasAggregate(item.expr);
    scope.aggregates_allowed = true;
    scope.check_grouping = out.grouped;
    for (const SqlSelectItem& item : select.items) {
      if (item.expr == nullptr) {
        if (out.grouped) Refuse(kNoMeaning, "* in a grouped select", nullptr);
        Value star;
        star.star = true;
        if (item.star_qualifier.empty()) {
          star.sql = "*";
        } else {
          const Binding* b = nullptr;
          for (const Binding& c : scope.bindings)
            if (c.alias == UpperAscii(item.star_qualifier)) b = &c;
          if (b == nullptr) {
            Refuse(kNoMeaning, "the alias " + item.star_qualifier + " names no table of its select",
                   nullptr);
          }
          star.sql = b->sql_alias + ".*";
        }
        out.items.push_back(star);
        continue;
      }
      Value v = Expr(item.expr, scope);
      RequireValue(v, item.expr);
      out.items.push_back(std::move(v));
    }
    if (select.having != nullptr) {
      const Value having = Expr(select.having, scope);
      RequireCondition(having, select.having, "a HAVING");
      out.tail.append(" HAVING ").append(having.sql);
    }
    return out;
  }

  // The column `node` names: the alias's table, or the innermost table that has it.
  Value ColumnValue(const SqlNode* node, Scope& scope) {
    const std::string qualifier = UpperAscii(node->qualifier);
    for (Scope* s = &scope; s != nullptr; s = s->outer) {
      const Binding* found = nullptr;
      SchemaColumn* column = nullptr;
      for (std::size_t i = 0; i < s->visible; ++i) {
        const Binding& b = s->bindings[i];
        if (!qualifier.empty()) {
          if (b.alias != qualifier) continue;
          column = b.table->Find(node->text);
          if (column == nullptr) {
            const std::string name = b.table->name + "." + UpperAscii(node->text);
            throw RuleNotRun({NotRunKind::kUnknownColumn, "column " + name + ": no such column",
                              "names the column " + name + ", which the table does not have"});
          }
          found = &b;
          break;
        }
        if (SchemaColumn* c = b.table->Find(node->text)) {
          if (found != nullptr) {
            Refuse(kNoMeaning, "the column " + node->text + " is in more than one table", node);
          }
          found = &b;
          column = c;
        }
      }
      if (found == nullptr) continue;
      if (!column->not_a_number.empty()) {
        const std::string name = found->table->name + "." + column->name;
        throw RuleNotRun({NotRunKind::kNotANumber,
                          "column " + name + " holds a value that is no number",
                          "reads the column " + name +
                              ", which holds a value that is no number: " + column->not_a_number});
      }
      if (s->check_grouping && s->aggregate_depth == 0) {
        Refuse(kNoMeaning,
               "the column " + node->text + " is neither grouped by nor inside an aggregate", node);
      }
      Value v;
      v.sql = Column(*found, column->name);
      v.kind = column->type == ColumnType::kInteger   ? Kind::kInteger
               : column->type == ColumnType::kDecimal ? Kind::kDecimal
                                                      : Kind::kText;
      return v;
    }
    if (!qualifier.empty()) {
      Refuse(kNoMeaning, "the alias " + node->qualifier + " names no table of the rule", node);
    }
    throw RuleNotRun(
        {NotRunKind::kUnknownColumn, "column " + UpperAscii(node->text) + ": no such column",
         "names the column " + UpperAscii(node->text) + ", which none of its tables has"});
  }

  // A number as written: a whole number over a power of ten, reduced.
  Value NumberLiteral(std::string_view text, const SqlNode* at) const {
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
      if (digits > 0 || text[i] != '0') ++digits;
      if (digits > 18) Refuse(kNotSupported, "a number of more than 18 digits", at);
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
        if (exponent > 100) Refuse(kNotSupported, "a number with an exponent beyond 100", at);
      }
      scale += negative ? -exponent : exponent;
    }
    Value v;
    v.kind = Kind::kInteger;
    v.literal = true;
    v.literal_text = std::string(text);
    for (; scale > 0; --scale) {
      if (mantissa != 0 && !MultiplyFits(mantissa, 10, mantissa)) {
        Refuse(kNotSupported, "a number beyond 10^15", at);
      }
    }
    std::int64_t denominator = 1;
    for (; scale < 0; ++scale) {
      if (!MultiplyFits(denominator, 10, denominator)) {
        Refuse(kNotSupported, "a number with more than 15 decimals", at);
      }
    }
    const std::int64_t g = std::gcd(mantissa == 0 ? denominator : mantissa, denominator);
    v.sql = std::to_string(mantissa / g);
    v.denominator = denominator / g;
    return v;
  }

  // A text converted to a number, as the other database converts it.
  Value AsNumber(const Value& v, const SqlNode* at) const {
    switch (v.kind) {
      case Kind::kNull:
      case Kind::kInteger:
      case Kind::kDecimal:
      case Kind::kQuotient:
        return v;
      case Kind::kText: {
        if (!v.literal) {
          Value n;
          n.sql = "KV_NUMBER(" + v.sql + ")";
          n.kind = Kind::kDecimal;
          return n;
        }
        std::string_view text = v.literal_text;
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
        bool negative = false;
        if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
          negative = text[0] == '-';
          text.remove_prefix(1);
        }
        if (!ParseOracleNumber(text) || text.empty() || text[0] == '+' || text[0] == '-' ||
            text[0] == ' ') {
          Refuse(kNoMeaning,
                 "the text '" + v.literal_text +
                     "' meets a number and is none: the other database stops there (ORA-01722)",
                 at);
        }
        Value n = NumberLiteral(text, at);
        if (negative) return Negate(n, at);
        return n;
      }
      case Kind::kDate:
        Refuse(kNoMeaning, "a date where a number belongs (ORA-00932)", at);
      case Kind::kBool:
        break;
    }
    Refuse(kNoMeaning, "a condition where a number belongs", at);
  }

  // The value written as TO_CHAR writes it.
  Value AsText(const Value& v, const SqlNode* at) const {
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
          if (v.denominator == 1) {
            t.literal_text = v.sql;
          } else {
            double value = 0;
            std::from_chars(v.literal_text.data(), v.literal_text.data() + v.literal_text.size(),
                            value);
            t.literal_text = OracleNumberText(value);
          }
          t.sql = Quote(t.literal_text);
          return t;
        }
        if (v.denominator == 1) {
          t.sql = "KV_TO_CHAR(" + v.sql + ")";
          return t;
        }
        if (!DividesPowerOfTen(v.denominator)) {
          Refuse(kNotSupported, "a fraction written as text", at);
        }
        t.sql = "KV_TO_CHAR(KV_DIVIDE(" + v.sql + ", " + std::to_string(v.denominator) + "))";
        return t;
      case Kind::kDecimal:
        t.sql = "KV_TO_CHAR(" + v.sql + ")";
        return t;
      case Kind::kQuotient:
        Refuse(kNotSupported,
               "a quotient written as text (the other database writes it with 40 digits)", at);
      case Kind::kDate:
        Refuse(kNotSupported, "a date written as text (its form depends on the database session)",
               at);
      case Kind::kBool:
        break;
    }
    Refuse(kNoMeaning, "a condition where a text belongs", at);
  }

  // A number as SQLite compares it with a decimal: exact for a whole number, the nearest double
  // for a literal or a fraction.
  static std::string DecimalSql(const Value& v) {
    if (v.kind != Kind::kInteger || v.denominator == 1) return v.sql;
    if (v.literal) return "KV_DECIMAL(" + Quote(v.literal_text) + ")";
    return "KV_DIVIDE(" + v.sql + ", " + std::to_string(v.denominator) + ")";
  }

  // A number as a decimal for decimal arithmetic; a fraction that is no decimal is refused.
  std::string ExactDecimalSql(const Value& v, const SqlNode* at) const {
    if (v.kind == Kind::kQuotient) {
      Refuse(kNotSupported, "arithmetic on a quotient (the other database carries 40 digits)", at);
    }
    if (v.kind == Kind::kInteger && v.denominator != 1 && !v.literal &&
        !DividesPowerOfTen(v.denominator)) {
      Refuse(kNotSupported, "arithmetic of a fraction with a decimal", at);
    }
    return DecimalSql(v);
  }

  // The two sides of a comparison as SQLite must compare them.
  std::pair<std::string, std::string> Comparable(Value a, Value b, const SqlNode* at) const {
    RequireValue(a, at);
    RequireValue(b, at);
    if (a.kind == Kind::kNull || b.kind == Kind::kNull) {
      return {a.kind == Kind::kNull ? "NULL" : a.sql, b.kind == Kind::kNull ? "NULL" : b.sql};
    }
    if (a.kind == Kind::kDate || b.kind == Kind::kDate) {
      if (a.kind != b.kind) {
        Refuse(a.kind == Kind::kText || b.kind == Kind::kText ? kNotSupported : kNoMeaning,
               a.kind == Kind::kText || b.kind == Kind::kText
                   ? "a date compared with a text (its date form depends on the database session)"
                   : "a date compared with a number (ORA-00932)",
               at);
      }
      return {a.sql, b.sql};
    }
    if (a.kind == Kind::kText && b.kind == Kind::kText) return {a.sql, b.sql};
    a = AsNumber(a, at);
    b = AsNumber(b, at);
    if (a.kind == Kind::kInteger && b.kind == Kind::kInteger) {
      const std::int64_t g = std::gcd(a.denominator, b.denominator);
      return {Scaled(a.sql, b.denominator / g), Scaled(b.sql, a.denominator / g)};
    }
    return {DecimalSql(a), DecimalSql(b)};
  }

  Value Condition(std::string sql) const {
    Value v;
    v.sql = std::move(sql);
    v.kind = Kind::kBool;
    return v;
  }

  Value Negate(const Value& operand, const SqlNode* at) const {
    Value v = AsNumber(operand, at);
    if (v.kind == Kind::kNull) return v;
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
  std::string Seconds(const Value& days, const SqlNode* at) const {
    if (days.kind != Kind::kInteger || kSecondsPerDay % days.denominator != 0) {
      Refuse(kNotSupported, "a date plus days that are no whole seconds", at);
    }
    return Scaled(days.sql, kSecondsPerDay / days.denominator);
  }

  Value Arithmetic(const SqlNode* n, Scope& scope) {
    Value a = Expr(n->kids[0], scope);
    Value b = Expr(n->kids[1], scope);
    RequireValue(a, n);
    RequireValue(b, n);
    const std::string& op = n->text;
    Value v;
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
        v.denominator = kSecondsPerDay;
        return v;
      }
      if (op == "+" && a.kind == Kind::kDate && b.kind != Kind::kDate) {
        v.sql = "(" + a.sql + " + " + Seconds(AsNumber(b, n), n) + ")";
      } else if (op == "+" && b.kind == Kind::kDate && a.kind != Kind::kDate) {
        v.sql = "(" + b.sql + " + " + Seconds(AsNumber(a, n), n) + ")";
      } else if (op == "-" && a.kind == Kind::kDate && b.kind != Kind::kDate) {
        v.sql = "(" + a.sql + " - " + Seconds(AsNumber(b, n), n) + ")";
      } else {
        Refuse(kNoMeaning, "date arithmetic of this kind has no meaning (ORA-00975)", n);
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
          Refuse(kNotSupported, "a product of fractions too fine to carry", n);
        }
        v.sql = "(" + a.sql + " * " + b.sql + ")";
        return v;
      }
      const std::int64_t g = std::gcd(a.denominator, b.denominator);
      if (!MultiplyFits(a.denominator / g, b.denominator, v.denominator)) {
        Refuse(kNotSupported, "a sum of fractions too fine to carry", n);
      }
      v.sql = "(" + Scaled(a.sql, v.denominator / a.denominator) + " " + op + " " +
              Scaled(b.sql, v.denominator / b.denominator) + ")";
      return v;
    }
    const std::string x = ExactDecimalSql(a, n);
    const std::string y = ExactDecimalSql(b, n);
    v.kind = Kind::kDecimal;
    v.sql = (op == "+"   ? "KV_ADD("
             : op == "-" ? "KV_SUBTRACT("
                         : "KV_MULTIPLY(") +
            x + ", " + y + ")";
    return v;
  }

  Value Divide(const Value& a, const Value& b, const SqlNode* n) const {
    Value v;
    if (b.kind == Kind::kInteger && b.literal) {
      if (b.sql == "0") Refuse(kNoMeaning, "a division by zero (ORA-01476)", n);
      if (a.kind == Kind::kInteger) {
        const std::int64_t divisor = std::stoll(b.sql);
        v.kind = Kind::kInteger;
        if (!MultiplyFits(a.denominator, divisor < 0 ? -divisor : divisor, v.denominator)) {
          Refuse(kNotSupported, "a quotient too fine to carry", n);
        }
        v.sql = Scaled(a.sql, b.denominator);
        if (divisor < 0) v.sql = "(-" + v.sql + ")";
        return v;
      }
    }
    if ((a.kind == Kind::kInteger && a.denominator != 1 && !a.literal) ||
        (b.kind == Kind::kInteger && b.denominator != 1 && !b.literal)) {
      Refuse(kNotSupported, "a division of fractions", n);
    }
    if (a.kind == Kind::kQuotient || b.kind == Kind::kQuotient) {
      Refuse(kNotSupported, "a division of a quotient (the other database carries 40 digits)", n);
    }
    v.kind = Kind::kQuotient;
    v.sql = "KV_DIVIDE(" + DecimalSql(a) + ", " + DecimalSql(b) + ")";
    return v;
  }

  Value Like(const SqlNode* n, Scope& scope) {
    const Value subject = AsText(Expr(n->kids[0], scope), n);
    const Value pattern = Expr(n->kids[1], scope);
    if (pattern.kind == Kind::kNull || subject.kind == Kind::kNull) return Condition("NULL");
    if (pattern.kind != Kind::kText || !pattern.literal) {
      Refuse(kNotSupported, "LIKE with a pattern that is not a quoted text", n);
    }
    std::string escape;
    if (n->kids.size() > 2) {
      const Value e = Expr(n->kids[2], scope);
      if (e.kind != Kind::kText || !e.literal || Utf8Length(e.literal_text) != 1) {
        Refuse(kNoMeaning, "an ESCAPE that is not one character (ORA-01425)", n);
      }
      escape = e.literal_text;
    }
    // The pattern as GLOB reads it: case-sensitive, as the other database's LIKE.
    std::string glob;
    const std::string& p = pattern.literal_text;
    for (std::size_t i = 0; i < p.size();) {
      std::size_t length = 1;
      while (i + length < p.size() && (static_cast<unsigned char>(p[i + length]) & 0xC0) == 0x80)
        ++length;
      std::string c = p.substr(i, length);
      i += length;
      if (!escape.empty() && c == escape) {
        std::size_t next = 1;
        while (i + next < p.size() && (static_cast<unsigned char>(p[i + next]) & 0xC0) == 0x80)
          ++next;
        if (i >= p.size()) Refuse(kNoMeaning, "a LIKE pattern ends with its escape (ORA-01424)", n);
        c = p.substr(i, next);
        i += next;
        if (c != "%" && c != "_" && c != escape) {
          Refuse(kNoMeaning, "an escape before another character than % or _ (ORA-01424)", n);
        }
      } else if (c == "%") {
        glob.push_back('*');
        continue;
      } else if (c == "_") {
        glob.push_back('?');
        continue;
      }
      if (c == "*" || c == "?" || c == "[") {
        glob.append("[").append(c).append("]");
      } else {
        glob.append(c);
      }
    }
    std::string sql = "(" + subject.sql + " GLOB " + Quote(glob) + ")";
    return Condition(n->negated ? "(NOT " + sql + ")" : sql);
  }

  Value InList(const SqlNode* n, Scope& scope) {
    const Value left = Expr(n->kids[0], scope);
    std::vector<Value> items;
    bool texts = false, numbers = false;
    for (std::size_t i = 1; i < n->kids.size(); ++i) {
      items.push_back(Expr(n->kids[i], scope));
      texts = texts || items.back().kind == Kind::kText;
      numbers = numbers || IsNumber(items.back().kind);
    }
    if (left.kind == Kind::kText && texts && numbers) {
      Refuse(kNotSupported,
             "an IN list of texts and numbers on a text (the other database may stop on the "
             "numbers)",
             n);
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    bool same_left = true;
    for (const Value& item : items) {
      pairs.push_back(Comparable(left, item, n));
      same_left = same_left && pairs.back().first == pairs.front().first;
    }
    std::string sql;
    if (same_left) {
      sql = "(" + pairs.front().first + (n->negated ? " NOT IN (" : " IN (");
      for (std::size_t i = 0; i < pairs.size(); ++i)
        sql.append(i ? ", " : "").append(pairs[i].second);
      return Condition(sql + "))");
    }
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      sql.append(i ? " OR " : "(").append("(" + pairs[i].first + " = " + pairs[i].second + ")");
    }
    sql.append(")");
    return Condition(n->negated ? "(NOT " + sql + ")" : sql);
  }

  Value InSelect(const SqlNode* n, Scope& scope) {
    const Value left = Expr(n->kids[0], scope);
    const SelectSql sub = Select(*n->select, &scope);
    if (sub.items.size() != 1 || sub.items[0].star) {
      Refuse(kNoMeaning, "a subquery in IN must give one column", n);
    }
    const auto [l, r] = Comparable(left, sub.items[0], n);
    return Condition("(" + l + (n->negated ? " NOT IN (" : " IN (") + sub.WithItems({r}) + "))");
  }

  Value Between(const SqlNode* n, Scope& scope) {
    const Value x = Expr(n->kids[0], scope);
    const Value low = Expr(n->kids[1], scope);
    const Value high = Expr(n->kids[2], scope);
    const auto [x1, lo] = Comparable(x, low, n);
    const auto [x2, hi] = Comparable(x, high, n);
    std::string sql = x1 == x2 ? "(" + x1 + " BETWEEN " + lo + " AND " + hi + ")"
                               : "((" + x1 + " >= " + lo + ") AND (" + x2 + " <= " + hi + "))";
    return Condition(n->negated ? "(NOT " + sql + ")" : sql);
  }

  Value ScalarSelect(const SqlNode* n, Scope& scope) {
    const SelectSql sub = Select(*n->select, &scope);
    if (sub.items.size() != 1 || sub.items[0].star) {
      Refuse(kNoMeaning, "a value subquery must give one column", n);
    }
    Value v = sub.items[0];
    v.literal = false;
    if (sub.grouped && n->select->group_by.empty()) {
      v.sql = "(" + sub.Whole() + ")";  // one row, always
      return v;
    }
    if (sub.distinct || !n->select->group_by.empty()) {
      Refuse(kNotSupported, "a value subquery with DISTINCT or GROUP BY", n);
    }
    // More than one row stops the query, as in the other database (ORA-01427).
    v.sql = "(" + sub.WithItems({"KV_ONE_ROW(count(*), min(" + sub.items[0].sql + "))"}) + ")";
    return v;
  }

  Value Function(const SqlNode* n, Scope& scope) {
    const std::string name = UpperAscii(n->text);
    const std::size_t args = n->kids.size();
    auto arity = [&](std::size_t low, std::size_t high) {
      if (n->star && name != "COUNT") Refuse(kNoMeaning, name + "(*) has no meaning", n);
      if (args < low || args > high) {
        Refuse(kNoMeaning, name + " with " + std::to_string(args) + " arguments", n);
      }
    };
    auto arg = [&](std::size_t i) {
      Value v = Expr(n->kids[i], scope);
      RequireValue(v, n);
      return v;
    };
    Value v;
    if (IsAggregateName(name)) {
      if (!scope.aggregates_allowed) {
        Refuse(kNoMeaning, "the aggregate " + name + " where no group is (ORA-00934)", n);
      }
      if (scope.aggregate_depth > 0) Refuse(kNotSupported, "an aggregate inside an aggregate", n);
      ++scope.aggregate_depth;
      struct Leave {
        int& depth;
        ~Leave() { --depth; }
      } leave{scope.aggregate_depth};
      const std::string distinct = n->distinct ? "DISTINCT " : "";
      if (name == "COUNT") {
        if (n->star) {
          v.sql = "count(*)";
        } else {
          arity(1, 1);
          v.sql = "count(" + distinct + arg(0).sql + ")";
        }
        v.kind = Kind::kInteger;
        return v;
      }
      arity(1, 1);
      Value x = arg(0);
      if (name == "MIN" || name == "MAX") {
        x.sql = (name == "MIN" ? "min(" : "max(") + x.sql + ")";
        x.literal = false;
        return x;
      }
      x = AsNumber(x, n);
      if (name == "SUM" && x.kind == Kind::kInteger) {
        x.sql = "sum(" + distinct + x.sql + ")";
        x.literal = false;
        return x;
      }
      Refuse(kNotSupported, name + " of decimals", n);
    }
    if (name == "SUBSTR") {
      arity(2, 3);
      v.sql = "KV_SUBSTR(" + AsText(arg(0), n).sql;
      for (std::size_t i = 1; i < args; ++i) v.sql.append(", ").append(WholeArgument(arg(i), n));
      v.sql.append(")");
      v.kind = Kind::kText;
      return v;
    }
    if (name == "LENGTH") {
      arity(1, 1);
      v.sql = "length(" + AsText(arg(0), n).sql + ")";
      v.kind = Kind::kInteger;
      return v;
    }
    if (name == "TO_CHAR") {
      if (args > 1) Refuse(kNotSupported, "TO_CHAR with a format", n);
      arity(1, 1);
      Value t = AsText(arg(0), n);
      return t;
    }
    if (name == "TO_NUMBER") {
      if (args > 1) Refuse(kNotSupported, "TO_NUMBER with a format", n);
      arity(1, 1);
      return AsNumber(arg(0), n);
    }
    if (name == "TO_DATE") {
      if (args == 1) Refuse(kNotSupported, "TO_DATE without a mask (the session's date format)", n);
      if (args > 2) Refuse(kNotSupported, "TO_DATE with a language", n);
      arity(2, 2);
      const Value mask = arg(1);
      if (mask.kind != Kind::kText || !mask.literal) {
        Refuse(kNotSupported, "TO_DATE with a mask that is not a quoted text", n);
      }
      std::string reason;
      if (!OracleDateMask::Parse(mask.literal_text, &reason)) Refuse(kNotSupported, reason, n);
      const Value text = arg(0);
      if (text.kind == Kind::kDate) Refuse(kNotSupported, "TO_DATE of a date", n);
      v.sql = "KV_TO_DATE(" + (text.kind == Kind::kNull ? "NULL" : AsText(text, n).sql) + ", " +
              mask.sql + ")";
      v.kind = Kind::kDate;
      return v;
    }
    if (name == "NVL") {
      arity(2, 2);
      const Value a = arg(0);
      const Value b = arg(1);
      if (a.kind == Kind::kNull) return b;
      if (b.kind == Kind::kNull) return a;
      if (a.kind == Kind::kText) {
        v.sql = "ifnull(" + a.sql + ", " + AsText(b, n).sql + ")";
        v.kind = Kind::kText;
        return v;
      }
      if (a.kind == Kind::kDate) {
        if (b.kind != Kind::kDate) Refuse(kNoMeaning, "NVL of a date and another type", n);
        v.sql = "ifnull(" + a.sql + ", " + b.sql + ")";
        v.kind = Kind::kDate;
        return v;
      }
      const Value y = AsNumber(b, n);
      if (a.kind == Kind::kInteger && y.kind == Kind::kInteger) {
        const std::int64_t g = std::gcd(a.denominator, y.denominator);
        v.denominator = a.denominator / g * y.denominator;
        v.sql = "ifnull(" + Scaled(a.sql, v.denominator / a.denominator) + ", " +
                Scaled(y.sql, v.denominator / y.denominator) + ")";
        v.kind = Kind::kInteger;
        return v;
      }
      v.kind =
          a.kind == Kind::kQuotient || y.kind == Kind::kQuotient ? Kind::kQuotient : Kind::kDecimal;
      v.sql = "ifnull(" + DecimalSql(a) + ", " + DecimalSql(y) + ")";
      return v;
    }
    if (name == "MOD") {
      arity(2, 2);
      const Value m = AsNumber(arg(0), n);
      const Value d = AsNumber(arg(1), n);
      if (m.kind == Kind::kNull || d.kind == Kind::kNull) return NullValue();
      if ((m.kind == Kind::kInteger && m.denominator != 1) ||
          (d.kind == Kind::kInteger && d.denominator != 1) || m.kind == Kind::kQuotient ||
          d.kind == Kind::kQuotient) {
        Refuse(kNotSupported, "MOD of fractions", n);
      }
      v.sql = "KV_MOD(" + m.sql + ", " + d.sql + ")";
      v.kind =
          m.kind == Kind::kInteger && d.kind == Kind::kInteger ? Kind::kInteger : Kind::kDecimal;
      return v;
    }
    if (name == "ROUND") {
      arity(1, 2);
      if (args == 2) {
        const Value places = arg(1);
        if (!(places.literal && places.kind == Kind::kInteger && places.sql == "0")) {
          Refuse(kNotSupported, "ROUND to decimals", n);
        }
      }
      const Value x = AsNumber(arg(0), n);
      if (x.kind == Kind::kNull) return x;
      v.kind = Kind::kInteger;
      if (x.kind == Kind::kInteger && x.denominator == 1) {
        v.sql = x.sql;
      } else if (x.kind == Kind::kInteger) {
        v.sql = "KV_ROUND_DIVIDE(" + x.sql + ", " + std::to_string(x.denominator) + ")";
      } else {
        v.sql = "round(" + x.sql + ")";
      }
      return v;
    }
    if (name == "REGEXP_LIKE") {
      arity(2, 3);
      const Value text = arg(0);
      const Value pattern = arg(1);
      if (text.kind == Kind::kNull || pattern.kind == Kind::kNull) return Condition("NULL");
      std::string params;
      if (args == 3) {
        const Value p = arg(2);
        if (p.kind != Kind::kText || !p.literal) {
          Refuse(kNotSupported, "REGEXP_LIKE with match parameters that are not a quoted text", n);
        }
        params = p.literal_text;
      }
      if (pattern.kind != Kind::kText || !pattern.literal) {
        Refuse(kNotSupported, "REGEXP_LIKE with a pattern that is not a quoted text", n);
      }
      std::string reason;
      if (!OracleRegex::Compile(pattern.literal_text, params, &reason)) {
        Refuse(kNotSupported, reason, n);
      }
      v = Condition("KV_REGEXP_LIKE(" + AsText(text, n).sql + ", " + pattern.sql + ", " +
                    Quote(params) + ")");
      return v;
    }
    if (IsDatabaseFunction(name)) {
      Refuse(kForbidden,
             "the function " + n->text + " reaches beyond the data: a rule may only read", n);
    }
    Refuse(kNotSupported, "the function " + name + " is not supported", n);
  }

  // A position or length: a number, whole or cut toward zero by the function.
  std::string WholeArgument(const Value& value, const SqlNode* at) const {
    const Value v = AsNumber(value, at);
    if (v.kind == Kind::kNull) return "NULL";
    return DecimalSql(v);
  }

  Value Expr(const SqlNode* n, Scope& scope) {
    if (scope.check_grouping && scope.aggregate_depth == 0 && !scope.group_keys.empty() &&
        n->kind != SqlNodeKind::kColumn) {
      // An expression that is one of the GROUP BY expressions as a whole stands for its group.
      scope.check_grouping = false;
      std::optional<Value> whole;
      try {
        whole = Node(n, scope);
      } catch (const SqlRefusal&) {
      } catch (const RuleNotRun&) {
      }
      scope.check_grouping = true;
      if (whole && std::find(scope.group_keys.begin(), scope.group_keys.end(), whole->sql) !=
                       scope.group_keys.end()) {
        return *whole;
      }
    }
    if (scope.check_grouping && scope.aggregate_depth == 0 && n->kind == SqlNodeKind::kColumn) {
      scope.check_grouping = false;
      Value whole = Node(n, scope);
      scope.check_grouping = true;
      if (std::find(scope.group_keys.begin(), scope.group_keys.end(), whole.sql) !=
          scope.group_keys.end()) {
        return whole;
      }
    }
    return Node(n, scope);
  }

  Value Node(const SqlNode* n, Scope& scope) {
    switch (n->kind) {
      case SqlNodeKind::kColumn:
        return ColumnValue(n, scope);
      case SqlNodeKind::kNumber:
        return NumberLiteral(n->text, n);
      case SqlNodeKind::kText: {
        Value v;
        if (n->text.empty()) {
          v.sql = "NULL";  // '' is NULL in the other database
          return v;
        }
        v.kind = Kind::kText;
        v.literal = true;
        v.literal_text = n->text;
        v.sql = Quote(n->text);
        return v;
      }
      case SqlNodeKind::kNull:
        return NullValue();
      case SqlNodeKind::kNegate:
        return Negate(Expr(n->kids[0], scope), n);
      case SqlNodeKind::kArithmetic:
        return Arithmetic(n, scope);
      case SqlNodeKind::kCompare: {
        const auto [a, b] = Comparable(Expr(n->kids[0], scope), Expr(n->kids[1], scope), n);
        return Condition("(" + a + " " + n->text + " " + b + ")");
      }
      case SqlNodeKind::kAnd:
      case SqlNodeKind::kOr: {
        const Value a = Expr(n->kids[0], scope);
        const Value b = Expr(n->kids[1], scope);
        RequireCondition(a, n->kids[0], "an operand of " + n->text);
        RequireCondition(b, n->kids[1], "an operand of " + n->text);
        return Condition("(" + a.sql + " " + n->text + " " + b.sql + ")");
      }
      case SqlNodeKind::kNot: {
        const Value a = Expr(n->kids[0], scope);
        RequireCondition(a, n->kids[0], "the operand of NOT");
        return Condition("(NOT " + a.sql + ")");
      }
      case SqlNodeKind::kIsNull: {
        const Value a = Expr(n->kids[0], scope);
        RequireValue(a, n);
        return Condition("(" + (a.kind == Kind::kNull ? std::string("NULL") : a.sql) +
                         (n->negated ? " IS NOT NULL)" : " IS NULL)"));
      }
      case SqlNodeKind::kBetween:
        return Between(n, scope);
      case SqlNodeKind::kInList:
        return InList(n, scope);
      case SqlNodeKind::kInSelect:
        return InSelect(n, scope);
      case SqlNodeKind::kLike:
        return Like(n, scope);
      case SqlNodeKind::kExists:
        return Condition("EXISTS (" + Select(*n->select, &scope).Whole() + ")");
      case SqlNodeKind::kFunction:
        return Function(n, scope);
      case SqlNodeKind::kScalarSelect:
        return ScalarSelect(n, scope);
    }
    Refuse(kNotSupported, "an unknown construct", n);
  }

  RuleSchema& schema_;
  std::string clause_;
  int aliases_ = 0;
};

NotRunKind KindOf(SqlRefusal::Kind kind) {
  switch (kind) {
    case SqlRefusal::Kind::kForbidden:
      return NotRunKind::kForbidden;
    case SqlRefusal::Kind::kNoMeaning:
      return NotRunKind::kNoMeaning;
    case SqlRefusal::Kind::kNotSupported:
      break;
  }
  return NotRunKind::kNotSupported;
}

bool IsPlaceholderChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || c == '#';
}

}  // namespace

std::vector<std::string> PlaceholdersOf(const std::string& message) {
  std::vector<std::string> found;
  std::size_t i = 0;
  while ((i = message.find('[', i)) != std::string::npos) {
    std::size_t j = i + 1;
    std::size_t alias = 0, column = 0;
    while (j < message.size() && IsPlaceholderChar(message[j])) ++j, ++alias;
    if (alias > 0 && j < message.size() && message[j] == '.') {
      ++j;
      while (j < message.size() && IsPlaceholderChar(message[j])) ++j, ++column;
      if (column > 0 && j < message.size() && message[j] == ']') {
        found.push_back(message.substr(i, j + 1 - i));
        i = j + 1;
        continue;
      }
    }
    ++i;
  }
  return found;
}

RuleQuery TranslateRule(const Rule& rule, RuleSchema& schema) {
  try {
    return Translator(schema).Translate(rule);
  } catch (const SqlRefusal& e) {
    throw RuleNotRun({KindOf(e.kind()), e.reason(), e.what()});
  }
}

}  // namespace korval
