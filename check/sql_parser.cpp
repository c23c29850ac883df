/*
 * Turns a rule's join clause and where clause into one SqlSelect tree. ParseRuleQuery runs a
 * separate Parser over each clause. A Parser first cuts the clause into tokens and screens them
 * for forbidden words, then descends from Or through And, Not, Predicate, Value, Term and Unary to
 * Primary, each level binding tighter than the one before. Parentheses and subqueries lead from
 * Primary and Predicate back to the top. Nodes are made by the caller's SqlTree, and whatever
 * cannot be read leaves as an SqlRefusal naming clause and character.
 */
#include "check/sql_parser.h"

#include <algorithm>

#include "check/sql_lexer.h"

namespace korval {

namespace {

// Words that begin a statement which writes, administers or leaves the database: a rule that
// holds one is refused before anything else is read.
constexpr std::string_view kStatementWords[] = {
    "INSERT",   "UPDATE", "DELETE", "DROP",    "CREATE",   "ALTER",     "ATTACH",
    "DETACH",   "PRAGMA", "VACUUM", "REINDEX", "ANALYZE",  "GRANT",     "REVOKE",
    "EXECUTE",  "EXEC",   "BEGIN",  "COMMIT",  "ROLLBACK", "SAVEPOINT", "RELEASE",
    "TRUNCATE", "MERGE",  "CALL",   "UPSERT",  "DECLARE"};

// Words that end a table reference or an expression: never an alias.
constexpr std::string_view kReserved[] = {
    "SELECT",  "FROM",   "WHERE", "GROUP", "HAVING",   "ORDER", "JOIN",    "INNER",
    "LEFT",    "RIGHT",  "FULL",  "CROSS", "OUTER",    "ON",    "UNION",   "INTERSECT",
    "MINUS",   "EXCEPT", "AND",   "OR",    "NOT",      "IN",    "IS",      "LIKE",
    "BETWEEN", "EXISTS", "NULL",  "AS",    "DISTINCT", "ALL",   "BY",      "ESCAPE",
    "CASE",    "WHEN",   "THEN",  "ELSE",  "END",      "USING", "NATURAL", "WITH",
    "CONNECT", "START",  "PRIOR", "ANY",   "SOME",     "FETCH", "OFFSET",  "LIMIT"};

constexpr auto kForbidden = SqlRefusal::Kind::kForbidden;

// Only unquoted names can be reserved, so a quoted "ORDER" still serves as an alias or a column.
bool IsReserved(const SqlToken& t) {
  if (t.kind != SqlTokenKind::kName) return false;
  const std::string upper = UpperAscii(t.text);
  return std::find(std::begin(kReserved), std::end(kReserved), upper) != std::end(kReserved);
}

// Reads one clause and keeps its place in pos_. The reading methods leave pos_ just behind what
// they have consumed and stop at the first token they cannot use, so the caller must check what
// comes next. After a refusal the object is not used further.
class Parser {
 public:
  Parser(SqlTree& tree, std::string_view clause, std::string_view clause_name)
      : tree_(tree), clause_name_(clause_name) {
    try {
      tokens_ = LexSql(clause);
    } catch (const SqlRefusal& e) {
      // LexSql knows only the character, so the clause name is put in front here: "where clause,
      // character 12".
      throw SqlRefusal(e.kind(), e.reason(), std::string(clause_name_) + ", " + e.where());
    }
    // The screening covers the clause's whole token list before parsing, so a forbidden word is
    // reported even if a syntax error stands before it. Even a ';' at the very end is refused.
    // Only unquoted names are compared: the text 'DELETE' passes, but a column written as RELEASE
    // does not unless it is quoted.
    for (const SqlToken& t : tokens_) {
      if (t.kind == SqlTokenKind::kSemicolon) {
        Fail(t, "a ';' ends the statement: one statement per rule", kForbidden);
      }
      if (t.kind != SqlTokenKind::kName) continue;
      const std::string upper = UpperAscii(t.text);
      if (std::find(std::begin(kStatementWords), std::end(kStatementWords), upper) !=
          std::end(kStatementWords)) {
        Fail(t, "the word " + upper + " writes or administers a database: a rule may only read",
             kForbidden);
      }
    }
  }

  bool AtEnd() const { return Peek().kind == SqlTokenKind::kEnd; }
  // Without this check, the tokens after a complete condition, such as the b in "a = 1 b", would
  // be dropped silently.
  void ExpectEnd() {
    if (!AtEnd()) Fail(Peek(), "'" + Peek().text + "' where the clause should end");
  }

  // JOIN [T a] ON cond ... into `select`.
  void JoinClause(SqlSelect& select) {
    // An empty join clause adds nothing. The condition after ON stops at the next join word,
    // because no expression level consumes it, and the loop goes on from there.
    while (!AtEnd()) {
      SqlFromItem item;
      if (!JoinWord(item.join)) Fail(Peek(), "a join clause holds JOIN [TABLE alias] ON ...");
      FromItem(item);
      if (!Keyword("ON")) Fail(Peek(), "a JOIN without ON");
      item.on = Condition();
      select.from.push_back(std::move(item));
    }
  }

  SqlNode* Condition() { return Or(); }

 private:
  // Being [[noreturn]], it can stand at the end of a method that must return a node, and cases of
  // a switch that end in it do not fall through.
  [[noreturn]] void Fail(const SqlToken& at, const std::string& reason,
                         SqlRefusal::Kind kind = SqlRefusal::Kind::kNotSupported) const {
    throw SqlRefusal(kind, reason,
                     std::string(clause_name_) + ", character " + std::to_string(at.offset + 1));
  }

  const SqlToken& Peek(std::size_t ahead = 0) const {
    // Looking beyond the end yields the last token, which LexSql guarantees to be kEnd, so looking
    // ahead needs no bounds check.
    return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)];
  }
  const SqlToken& Take() {
    const SqlToken& t = tokens_[pos_];
    // The end token is returned but never passed, so pos_ stays a valid index. The reference
    // remains good after further calls because tokens_ does not change once the constructor is
    // done.
    if (pos_ + 1 < tokens_.size()) ++pos_;
    return t;
  }
  // Consumes the word only on a match. Callers ignore the result where a word is optional, as with
  // OUTER or AS.
  bool Keyword(std::string_view word) {
    if (!IsKeyword(Peek(), word)) return false;
    Take();
    return true;
  }
  bool Operator(std::string_view op) {
    if (Peek().kind != SqlTokenKind::kOperator || Peek().text != op) return false;
    Take();
    return true;
  }
  void Expect(std::string_view op) {
    if (!Operator(op))
      Fail(Peek(), "'" + std::string(op) + "' expected, not '" + Peek().text + "'");
  }

  // One level deeper in the tree; refused beyond kMaxSqlDepth.
  struct Deeper {
    // Bounds the recursion, so that deeply nested input ends in a refusal and not in an exhausted
    // stack. Select, Or, Not, Value and Unary each hold one, which covers each way the methods
    // call themselves again. A pair of parentheses in a condition costs four levels: Or, Not,
    // Value and Unary. New recursive methods need one too.
    explicit Deeper(Parser& p) : p(p) {
      if (++p.depth_ > kMaxSqlDepth) {
        p.Fail(p.Peek(), "nested more than " + std::to_string(kMaxSqlDepth) + " deep");
      }
    }
    ~Deeper() { --p.depth_; }
    Parser& p;
  };

  SqlNode* Node(SqlNodeKind kind, std::size_t offset) {
    SqlNode* n = tree_.NewNode(kind, offset);
    // Offsets start from 0 in each clause, so a node needs the clause name as well for its place
    // to be clear.
    n->clause = clause_name_;
    return n;
  }
  SqlNode* Binary(SqlNodeKind kind, std::string text, SqlNode* a, SqlNode* b) {
    // The node takes the place of its left operand, so a message about it points to where the
    // whole expression begins.
    SqlNode* n = Node(kind, a->offset);
    n->text = std::move(text);
    n->kids = {a, b};
    return n;
  }

  // Returns false with nothing consumed when no join begins here, which is how Select finds the
  // end of its FROM list. Join kinds that are known but not supported are refused here, so that
  // the message can name them.
  bool JoinWord(SqlJoin& join) {
    if (Keyword("JOIN")) {
      join = SqlJoin::kInner;
      return true;
    }
    // Both words are checked before either is taken.
    if (IsKeyword(Peek(), "INNER") && IsKeyword(Peek(1), "JOIN")) {
      Take();
      Take();
      join = SqlJoin::kInner;
      return true;
    }
    if (IsKeyword(Peek(), "LEFT")) {
      Take();
      Keyword("OUTER");
      if (!Keyword("JOIN")) Fail(Peek(), "LEFT without JOIN");
      join = SqlJoin::kLeft;
      return true;
    }
    if (IsKeyword(Peek(), "RIGHT") || IsKeyword(Peek(), "FULL") || IsKeyword(Peek(), "CROSS") ||
        IsKeyword(Peek(), "NATURAL")) {
      Fail(Peek(), UpperAscii(Peek().text) + " joins are not supported");
    }
    return false;
  }

  // [TABLE alias], [TABLE] alias, TABLE alias or TABLE.
  void FromItem(SqlFromItem& item) {
    const SqlToken& t = Take();
    item.offset = t.offset;
    if (t.kind == SqlTokenKind::kBracket) {
      std::vector<std::string> words;
      // The text between the brackets is lexed again: [DIAGNOSE dia] gives table DIAGNOSE and
      // alias dia. Numbers, operators and quoted texts inside are refused, as is a third name.
      for (const SqlToken& w : LexSql(t.text)) {
        if (w.kind == SqlTokenKind::kEnd) break;
        if (w.kind != SqlTokenKind::kName && w.kind != SqlTokenKind::kQuotedName) {
          Fail(t, "[" + t.text + "] holds more than a table and its alias");
        }
        words.push_back(w.text);
      }
      if (words.empty() || words.size() > 2) {
        Fail(t, "[" + t.text + "] holds no table, or more than a table and its alias");
      }
      item.table = words[0];
      if (words.size() == 2) item.alias = words[1];
    } else if (t.kind == SqlTokenKind::kName && !IsReserved(t)) {
      item.table = t.text;
    } else if (t.kind == SqlTokenKind::kOperator && t.text == "(") {
      Fail(t, "a subquery in FROM is not supported");
    } else {
      Fail(t, "a table expected, not '" + t.text + "'");
    }
    // An alias inside the brackets wins; a word after them is then left to the caller. The
    // reserved words keep ON or WHERE from being taken as an alias.
    if (item.alias.empty()) {
      Keyword("AS");
      if ((Peek().kind == SqlTokenKind::kName && !IsReserved(Peek())) ||
          Peek().kind == SqlTokenKind::kQuotedName) {
        item.alias = Take().text;
      }
    }
    // Without an alias the table name stands in, so alias is filled in each item this method
    // completes.
    if (item.alias.empty()) item.alias = item.table;
  }

  // Reads a subquery without its parentheses, which the callers in Predicate and Primary consume.
  SqlSelect* Select() {
    Deeper deeper(*this);
    SqlSelect* select = tree_.NewSelect();
    if (!Keyword("SELECT")) Fail(Peek(), "SELECT expected");
    if (Keyword("DISTINCT") || Keyword("UNIQUE")) {
      select->distinct = true;
    } else {
      Keyword("ALL");
    }
    do {
      SqlSelectItem item;
      // A bare * leaves the item at its defaults, with neither expression nor qualifier; that is
      // its mark in the tree.
      if (Operator("*")) {
      } else if (Peek().kind == SqlTokenKind::kName && Peek(1).kind == SqlTokenKind::kOperator &&
                 Peek(1).text == "." && Peek(2).kind == SqlTokenKind::kOperator &&
                 Peek(2).text == "*") {
        // For "dia.*" the qualifier is kept, and the dot and the star are taken after it.
        item.star_qualifier = Take().text;
        Take();
        Take();
      } else {
        item.expr = Value();
        // Keyword has already consumed an AS, so the one Take below drops the alias in both forms.
        if (Keyword("AS") || (Peek().kind == SqlTokenKind::kName && !IsReserved(Peek()))) {
          Take();  // a column alias: of no use to a condition
        }
      }
      select->items.push_back(item);
    } while (Operator(","));
    if (!Keyword("FROM")) Fail(Peek(), "FROM expected");
    SqlFromItem first;
    first.join = SqlJoin::kFirst;
    FromItem(first);
    select->from.push_back(std::move(first));
    // Commas and joins may be mixed in any order; only the joins carry a condition.
    for (;;) {
      SqlFromItem item;
      if (Operator(",")) {
        item.join = SqlJoin::kComma;
        FromItem(item);
      } else if (JoinWord(item.join)) {
        FromItem(item);
        if (!Keyword("ON")) Fail(Peek(), "a JOIN without ON");
        item.on = Condition();
      } else {
        break;
      }
      select->from.push_back(std::move(item));
    }
    if (Keyword("WHERE")) select->where = Condition();
    if (IsKeyword(Peek(), "GROUP")) {
      Take();
      if (!Keyword("BY")) Fail(Peek(), "GROUP without BY");
      do select->group_by.push_back(Value());
      while (Operator(","));
    }
    if (Keyword("HAVING")) select->having = Condition();
    // Refused by name here; otherwise the caller would only complain that a ')' is missing.
    for (std::string_view word : {"UNION", "INTERSECT", "MINUS", "EXCEPT", "ORDER", "CONNECT",
                                  "START", "FETCH", "OFFSET", "LIMIT", "FOR"}) {
      if (IsKeyword(Peek(), word)) Fail(Peek(), std::string(word) + " is not supported");
    }
    return select;
  }

  SqlNode* Or() {
    Deeper deeper(*this);
    SqlNode* left = And();
    // The loop groups from the left: a OR b OR c becomes (a OR b) OR c. And is read on both sides,
    // so a OR b AND c becomes a OR (b AND c).
    while (IsKeyword(Peek(), "OR")) {
      Take();
      left = Binary(SqlNodeKind::kOr, "OR", left, And());
    }
    return left;
  }

  SqlNode* And() {
    SqlNode* left = Not();
    while (IsKeyword(Peek(), "AND")) {
      Take();
      left = Binary(SqlNodeKind::kAnd, "AND", left, Not());
    }
    return left;
  }

  SqlNode* Not() {
    Deeper deeper(*this);
    if (IsKeyword(Peek(), "NOT")) {
      SqlNode* n = Node(SqlNodeKind::kNot, Take().offset);
      // Calling itself allows NOT NOT a. Since a whole predicate lies below, NOT a = 1 means NOT
      // (a = 1), while in NOT a AND b it covers only a.
      n->kids = {Not()};
      return n;
    }
    return Predicate();
  }

  SqlNode* Predicate() {
    if (IsKeyword(Peek(), "EXISTS")) {
      SqlNode* n = Node(SqlNodeKind::kExists, Take().offset);
      Expect("(");
      n->select = Select();
      Expect(")");
      return n;
    }
    SqlNode* left = Value();
    // Decides by the token after the first value. If none of the forms below fits, the value
    // itself is returned; that is what lets Primary read "(a + 1) * 2" through Condition.
    const SqlToken& t = Peek();
    if (t.kind == SqlTokenKind::kOperator) {
      static constexpr std::string_view kComparisons[] = {
          "=", "<>", "!=", "^=", "<", ">", "<=", ">="};
      if (std::find(std::begin(kComparisons), std::end(kComparisons), t.text) !=
          std::end(kComparisons)) {
        std::string op = Take().text;
        // The three spellings of "not equal" become one, so users of the tree have a single form
        // to handle.
        if (op == "!=" || op == "^=") op = "<>";
        if (IsKeyword(Peek(), "ANY") || IsKeyword(Peek(), "SOME") || IsKeyword(Peek(), "ALL")) {
          Fail(Peek(), "comparisons with " + UpperAscii(Peek().text) + " are not supported");
        }
        // Comparisons do not chain: in a = b = c the second '=' is left over and the caller
        // refuses it.
        return Binary(SqlNodeKind::kCompare, op, left, Value());
      }
      // Other operators, such as ')' or ',', belong to the caller.
      return left;
    }
    if (IsKeyword(t, "IS")) {
      SqlNode* n = Node(SqlNodeKind::kIsNull, left->offset);
      Take();
      n->negated = Keyword("NOT");
      if (!Keyword("NULL")) Fail(Peek(), "IS without NULL");
      n->kids = {left};
      return n;
    }
    bool negated = false;
    if (IsKeyword(t, "NOT")) {
      // The word after NOT is checked before NOT is taken, so the message points at the word that
      // does not fit.
      if (!IsKeyword(Peek(1), "BETWEEN") && !IsKeyword(Peek(1), "IN") &&
          !IsKeyword(Peek(1), "LIKE")) {
        Fail(Peek(1), "NOT BETWEEN, NOT IN or NOT LIKE expected");
      }
      Take();
      negated = true;
    }
    if (Keyword("BETWEEN")) {
      SqlNode* n = Node(SqlNodeKind::kBetween, left->offset);
      n->negated = negated;
      // Value stops before AND, so in "a BETWEEN 1 AND 5 AND b = 2" the first AND separates the
      // bounds and the second is left for And. The children are value, lower bound, upper bound.
      SqlNode* low = Value();
      if (!Keyword("AND")) Fail(Peek(), "BETWEEN without AND");
      n->kids = {left, low, Value()};
      return n;
    }
    if (Keyword("IN")) {
      Expect("(");
      SqlNode* n;
      if (IsKeyword(Peek(), "SELECT")) {
        n = Node(SqlNodeKind::kInSelect, left->offset);
        n->select = Select();
        n->kids = {left};
      } else {
        n = Node(SqlNodeKind::kInList, left->offset);
        // The first child is the value tested and the others are the list. The list needs at least
        // one entry: for "IN ()" Primary refuses the ')'. With a subquery the value is the only
        // child.
        n->kids = {left};
        do n->kids.push_back(Value());
        while (Operator(","));
      }
      Expect(")");
      n->negated = negated;
      return n;
    }
    if (Keyword("LIKE")) {
      SqlNode* n = Node(SqlNodeKind::kLike, left->offset);
      n->negated = negated;
      n->kids = {left, Value()};
      // A third child is present only when ESCAPE was written.
      if (Keyword("ESCAPE")) n->kids.push_back(Value());
      return n;
    }
    if (IsKeyword(t, "LIKEC") || IsKeyword(t, "LIKE2") || IsKeyword(t, "LIKE4")) {
      Fail(t, UpperAscii(t.text) + " is not supported");
    }
    return left;
  }

  SqlNode* Value() {
    Deeper deeper(*this);
    SqlNode* left = Term();
    // "+", "-" and "||" share one level and group from the left, so a || b + 1 is read as (a || b)
    // + 1.
    while (Peek().kind == SqlTokenKind::kOperator &&
           (Peek().text == "+" || Peek().text == "-" || Peek().text == "||")) {
      std::string op = Take().text;
      left = Binary(SqlNodeKind::kArithmetic, std::move(op), left, Term());
    }
    return left;
  }

  SqlNode* Term() {
    SqlNode* left = Unary();
    while (Peek().kind == SqlTokenKind::kOperator && (Peek().text == "*" || Peek().text == "/")) {
      std::string op = Take().text;
      left = Binary(SqlNodeKind::kArithmetic, std::move(op), left, Unary());
    }
    return left;
  }

  SqlNode* Unary() {
    Deeper deeper(*this);
    if (Peek().kind == SqlTokenKind::kOperator && (Peek().text == "-" || Peek().text == "+")) {
      const SqlToken& sign = Take();
      SqlNode* operand = Unary();
      // A plus sign leaves no node. A minus wraps its operand, so -5 is a kNegate over the number
      // 5, and -a * b is read as (-a) * b.
      if (sign.text == "+") return operand;
      SqlNode* n = Node(SqlNodeKind::kNegate, sign.offset);
      n->kids = {operand};
      return n;
    }
    return Primary();
  }

  SqlNode* Primary() {
    // The token is taken before its kind is known; t still gives its place for the refusals below.
    const SqlToken& t = Take();
    switch (t.kind) {
      case SqlTokenKind::kNumber: {
        SqlNode* n = Node(SqlNodeKind::kNumber, t.offset);
        // The number stays as written, so no digit is lost by converting it here.
        n->text = t.text;
        return n;
      }
      case SqlTokenKind::kText: {
        SqlNode* n = Node(SqlNodeKind::kText, t.offset);
        n->text = t.text;
        return n;
      }
      case SqlTokenKind::kOperator:
        if (t.text == "(") {
          if (IsKeyword(Peek(), "SELECT")) {
            SqlNode* n = Node(SqlNodeKind::kScalarSelect, t.offset);
            n->select = Select();
            Expect(")");
            return n;
          }
          // Parentheses get no node of their own, since the shape of the tree already holds the
          // grouping. Condition is used because a condition or a plain value may stand inside.
          SqlNode* inner = Condition();
          if (Operator(",")) Fail(Peek(), "lists of values in parentheses are not supported");
          Expect(")");
          return inner;
        }
        Fail(t, "'" + t.text + "' where a value belongs");
      case SqlTokenKind::kName:
      case SqlTokenKind::kQuotedName:
        return Name(t);
      case SqlTokenKind::kBracket:
        Fail(t, "a [table] where a value belongs");
      case SqlTokenKind::kSemicolon:
      // In practice only the end arrives here, because the constructor has refused each ';'.
      case SqlTokenKind::kEnd:
        break;
    }
    Fail(t, "the clause ends where a value belongs");
  }

  SqlNode* Name(const SqlToken& t) {
    if (t.kind == SqlTokenKind::kName) {
      // NULL and CASE are themselves reserved words, so they must be tested before IsReserved. A
      // quoted name skips this block and is read as a column.
      if (IsKeyword(t, "NULL")) return Node(SqlNodeKind::kNull, t.offset);
      if (IsKeyword(t, "CASE")) Fail(t, "CASE is not supported");
      if (IsReserved(t)) Fail(t, "the word " + UpperAscii(t.text) + " where a value belongs");
      if (Peek().kind == SqlTokenKind::kOperator && Peek().text == "(") {
        Take();
        // Function names are not checked against a list here. f() has no children, COUNT(*) sets
        // star instead of adding one, and COUNT(DISTINCT x) sets distinct and has x as its child.
        SqlNode* n = Node(SqlNodeKind::kFunction, t.offset);
        n->text = t.text;
        if (Operator(")")) return n;
        if (Keyword("DISTINCT")) {
          n->distinct = true;
        } else {
          Keyword("ALL");
        }
        if (Operator("*")) {
          n->star = true;
        } else {
          do n->kids.push_back(Value());
          while (Operator(","));
        }
        Expect(")");
        return n;
      }
    }
    SqlNode* n = Node(SqlNodeKind::kColumn, t.offset);
    n->text = t.text;
    // Only a dot shows that the first name was a qualifier: for "dia.CODE" text begins as dia and
    // ends as CODE, with dia moved to qualifier. A reserved word is accepted after the dot.
    if (Operator(".")) {
      const SqlToken& column = Take();
      if (column.kind != SqlTokenKind::kName && column.kind != SqlTokenKind::kQuotedName) {
        Fail(column, "a column name expected after '" + t.text + ".'");
      }
      if (Peek().kind == SqlTokenKind::kOperator && Peek().text == ".") {
        Fail(Peek(), "names of three parts (schema.table.column) are not supported");
      }
      if (Peek().kind == SqlTokenKind::kOperator && Peek().text == "(") {
        Fail(Peek(),
             "functions of a package (" + t.text + "." + column.text + ") are not supported");
      }
      n->qualifier = t.text;
      n->text = column.text;
    }
    return n;
  }

  SqlTree& tree_;
  std::string_view clause_name_;
  // Filled by the constructor and not changed after it, since methods hold references into it
  // while they read on.
  std::vector<SqlToken> tokens_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

// Builds the query as if it were written out: the given table comes first in FROM, the joins
// follow in their order, and the where clause becomes the condition. The join clause is read
// completely before the where clause is even lexed, so when both have errors, the one in the join
// clause is reported.
SqlSelect* ParseRuleQuery(SqlTree& tree, std::string_view table, std::string_view alias,
                          std::string_view join_clause, std::string_view where_clause) {
  SqlSelect* select = tree.NewSelect();
  SqlFromItem validated;
  validated.table = table;
  validated.alias = alias;
  validated.join = SqlJoin::kFirst;
  select->from.push_back(std::move(validated));
  Parser join(tree, join_clause, "join clause");
  join.JoinClause(*select);
  Parser where(tree, where_clause, "where clause");
  // An empty join clause is fine, but an empty condition is refused. A where clause holding only
  // blanks or comments counts as empty too, since LexSql drops both.
  if (where.AtEnd()) {
    throw SqlRefusal(SqlRefusal::Kind::kNotSupported, "the where clause is empty", "where clause");
  }
  select->where = where.Condition();
  where.ExpectEnd();
  return select;
}

}  // namespace korval
