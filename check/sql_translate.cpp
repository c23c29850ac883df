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
#include "check/sql_values.h"

namespace korval {

namespace {

constexpr auto kNotSupported = SqlRefusal::Kind::kNotSupported;
constexpr auto kNoMeaning = SqlRefusal::Kind::kNoMeaning;
constexpr auto kForbidden = SqlRefusal::Kind::kForbidden;

using Value = SqlValue;
using Kind = SqlKind;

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
    std::string from = From(*select, scope);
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
  std::string NewAlias() { return "\"t" + std::to_string(++aliases_) + "\""; }

  static std::string Column(const Binding& b, const std::string& name) {
    return b.sql_alias + ".\"" + name + "\"";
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
          RefuseSql(kNoMeaning, "the alias " + item.alias + " names two tables", nullptr);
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
        if (out.grouped) RefuseSql(kNoMeaning, "* in a grouped select", nullptr);
        Value star;
        star.star = true;
        if (item.star_qualifier.empty()) {
          star.sql = "*";
        } else {
          const Binding* b = nullptr;
          for (const Binding& c : scope.bindings)
            if (c.alias == UpperAscii(item.star_qualifier)) b = &c;
          if (b == nullptr) {
            RefuseSql(kNoMeaning,
                      "the alias " + item.star_qualifier + " names no table of its select",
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
            RefuseSql(kNoMeaning, "the column " + node->text + " is in more than one table", node);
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
        RefuseSql(kNoMeaning,
                  "the column " + node->text + " is neither grouped by nor inside an aggregate",
                  node);
      }
      Value v;
      v.sql = Column(*found, column->name);
      v.kind = column->type == ColumnType::kInteger   ? Kind::kInteger
               : column->type == ColumnType::kDecimal ? Kind::kDecimal
                                                      : Kind::kText;
      return v;
    }
    if (!qualifier.empty()) {
      RefuseSql(kNoMeaning, "the alias " + node->qualifier + " names no table of the rule", node);
    }
    throw RuleNotRun(
        {NotRunKind::kUnknownColumn, "column " + UpperAscii(node->text) + ": no such column",
         "names the column " + UpperAscii(node->text) + ", which none of its tables has"});
  }

  Value Arithmetic(const SqlNode* n, Scope& scope) {
    return ArithmeticValue(n, Expr(n->kids[0], scope), Expr(n->kids[1], scope));
  }

  Value Like(const SqlNode* n, Scope& scope) {
    const Value subject = AsText(Expr(n->kids[0], scope), n);
    const Value pattern = Expr(n->kids[1], scope);
    if (pattern.kind == Kind::kNull || subject.kind == Kind::kNull) return ConditionValue("NULL");
    if (pattern.kind != Kind::kText || !pattern.literal) {
      RefuseSql(kNotSupported, "LIKE with a pattern that is not a quoted text", n);
    }
    std::string escape;
    if (n->kids.size() > 2) {
      const Value e = Expr(n->kids[2], scope);
      if (e.kind != Kind::kText || !e.literal || Utf8Length(e.literal_text) != 1) {
        RefuseSql(kNoMeaning, "an ESCAPE that is not one character (ORA-01425)", n);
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
        if (i >= p.size())
          RefuseSql(kNoMeaning, "a LIKE pattern ends with its escape (ORA-01424)", n);
        c = p.substr(i, next);
        i += next;
        if (c != "%" && c != "_" && c != escape) {
          RefuseSql(kNoMeaning, "an escape before another character than % or _ (ORA-01424)", n);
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
    std::string sql = "(" + subject.sql + " GLOB " + QuoteSql(glob) + ")";
    return ConditionValue(n->negated ? "(NOT " + sql + ")" : sql);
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
      RefuseSql(kNotSupported,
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
      return ConditionValue(sql + "))");
    }
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      sql.append(i ? " OR " : "(").append("(" + pairs[i].first + " = " + pairs[i].second + ")");
    }
    sql.append(")");
    return ConditionValue(n->negated ? "(NOT " + sql + ")" : sql);
  }

  Value InSelect(const SqlNode* n, Scope& scope) {
    const Value left = Expr(n->kids[0], scope);
    const SelectSql sub = Select(*n->select, &scope);
    if (sub.items.size() != 1 || sub.items[0].star) {
      RefuseSql(kNoMeaning, "a subquery in IN must give one column", n);
    }
    const auto [l, r] = Comparable(left, sub.items[0], n);
    return ConditionValue("(" + l + (n->negated ? " NOT IN (" : " IN (") + sub.WithItems({r}) +
                          "))");
  }

  Value Between(const SqlNode* n, Scope& scope) {
    const Value x = Expr(n->kids[0], scope);
    const Value low = Expr(n->kids[1], scope);
    const Value high = Expr(n->kids[2], scope);
    const auto [x1, lo] = Comparable(x, low, n);
    const auto [x2, hi] = Comparable(x, high, n);
    std::string sql = x1 == x2 ? "(" + x1 + " BETWEEN " + lo + " AND " + hi + ")"
                               : "((" + x1 + " >= " + lo + ") AND (" + x2 + " <= " + hi + "))";
    return ConditionValue(n->negated ? "(NOT " + sql + ")" : sql);
  }

  Value ScalarSelect(const SqlNode* n, Scope& scope) {
    const SelectSql sub = Select(*n->select, &scope);
    if (sub.items.size() != 1 || sub.items[0].star) {
      RefuseSql(kNoMeaning, "a value subquery must give one column", n);
    }
    Value v = sub.items[0];
    v.literal = false;
    if (sub.grouped && n->select->group_by.empty()) {
      v.sql = "(" + sub.Whole() + ")";  // one row, always
      return v;
    }
    if (sub.distinct || !n->select->group_by.empty()) {
      RefuseSql(kNotSupported, "a value subquery with DISTINCT or GROUP BY", n);
    }
    // More than one row stops the query, as in the other database (ORA-01427).
    v.sql = "(" + sub.WithItems({"KV_ONE_ROW(count(*), min(" + sub.items[0].sql + "))"}) + ")";
    return v;
  }

  Value Function(const SqlNode* n, Scope& scope) {
    const std::string name = UpperAscii(n->text);
    const std::size_t args = n->kids.size();
    auto arity = [&](std::size_t low, std::size_t high) {
      if (n->star && name != "COUNT") RefuseSql(kNoMeaning, name + "(*) has no meaning", n);
      if (args < low || args > high) {
        RefuseSql(kNoMeaning, name + " with " + std::to_string(args) + " arguments", n);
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
        RefuseSql(kNoMeaning, "the aggregate " + name + " where no group is (ORA-00934)", n);
      }
      if (scope.aggregate_depth > 0)
        RefuseSql(kNotSupported, "an aggregate inside an aggregate", n);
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
      RefuseSql(kNotSupported, name + " of decimals", n);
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
      if (args > 1) RefuseSql(kNotSupported, "TO_CHAR with a format", n);
      arity(1, 1);
      Value t = AsText(arg(0), n);
      return t;
    }
    if (name == "TO_NUMBER") {
      if (args > 1) RefuseSql(kNotSupported, "TO_NUMBER with a format", n);
      arity(1, 1);
      return AsNumber(arg(0), n);
    }
    if (name == "TO_DATE") {
      if (args == 1)
        RefuseSql(kNotSupported, "TO_DATE without a mask (the session's date format)", n);
      if (args > 2) RefuseSql(kNotSupported, "TO_DATE with a language", n);
      arity(2, 2);
      const Value mask = arg(1);
      if (mask.kind != Kind::kText || !mask.literal) {
        RefuseSql(kNotSupported, "TO_DATE with a mask that is not a quoted text", n);
      }
      std::string reason;
      if (!OracleDateMask::Parse(mask.literal_text, &reason)) RefuseSql(kNotSupported, reason, n);
      const Value text = arg(0);
      if (text.kind == Kind::kDate) RefuseSql(kNotSupported, "TO_DATE of a date", n);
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
        if (b.kind != Kind::kDate) RefuseSql(kNoMeaning, "NVL of a date and another type", n);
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
        RefuseSql(kNotSupported, "MOD of fractions", n);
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
          RefuseSql(kNotSupported, "ROUND to decimals", n);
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
      if (text.kind == Kind::kNull || pattern.kind == Kind::kNull) return ConditionValue("NULL");
      std::string params;
      if (args == 3) {
        const Value p = arg(2);
        if (p.kind != Kind::kText || !p.literal) {
          RefuseSql(kNotSupported, "REGEXP_LIKE with match parameters that are not a quoted text",
                    n);
        }
        params = p.literal_text;
      }
      if (pattern.kind != Kind::kText || !pattern.literal) {
        RefuseSql(kNotSupported, "REGEXP_LIKE with a pattern that is not a quoted text", n);
      }
      std::string reason;
      if (!OracleRegex::Compile(pattern.literal_text, params, &reason)) {
        RefuseSql(kNotSupported, reason, n);
      }
      v = ConditionValue("KV_REGEXP_LIKE(" + AsText(text, n).sql + ", " + pattern.sql + ", " +
                         QuoteSql(params) + ")");
      return v;
    }
    if (IsDatabaseFunction(name)) {
      RefuseSql(kForbidden,
                "the function " + n->text + " reaches beyond the data: a rule may only read", n);
    }
    RefuseSql(kNotSupported, "the function " + name + " is not supported", n);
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
        v.sql = QuoteSql(n->text);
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
        return ConditionValue("(" + a + " " + n->text + " " + b + ")");
      }
      case SqlNodeKind::kAnd:
      case SqlNodeKind::kOr: {
        const Value a = Expr(n->kids[0], scope);
        const Value b = Expr(n->kids[1], scope);
        RequireCondition(a, n->kids[0], "an operand of " + n->text);
        RequireCondition(b, n->kids[1], "an operand of " + n->text);
        return ConditionValue("(" + a.sql + " " + n->text + " " + b.sql + ")");
      }
      case SqlNodeKind::kNot: {
        const Value a = Expr(n->kids[0], scope);
        RequireCondition(a, n->kids[0], "the operand of NOT");
        return ConditionValue("(NOT " + a.sql + ")");
      }
      case SqlNodeKind::kIsNull: {
        const Value a = Expr(n->kids[0], scope);
        RequireValue(a, n);
        return ConditionValue("(" + (a.kind == Kind::kNull ? std::string("NULL") : a.sql) +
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
        return ConditionValue("EXISTS (" + Select(*n->select, &scope).Whole() + ")");
      case SqlNodeKind::kFunction:
        return Function(n, scope);
      case SqlNodeKind::kScalarSelect:
        return ScalarSelect(n, scope);
    }
    RefuseSql(kNotSupported, "an unknown construct", n);
  }

  RuleSchema& schema_;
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
