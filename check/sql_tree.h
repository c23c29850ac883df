// The office's SQL read into a tree: the clauses of a rule as one query over the validated table
// and its joins, every subquery with its own tables. The tree keeps the names as written (letter
// case included); check/sql_translate.h gives them their meaning.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace korval {

enum class SqlNodeKind {
  kColumn,  // qualifier.text, or text alone
  kNumber,  // text as written
  kText,    // text without its quotes
  kNull,
  kNegate,        // -kids[0]
  kArithmetic,    // kids[0] text kids[1]: + - * / ||
  kCompare,       // kids[0] text kids[1]: = <> < > <= >= (!= and ^= written <>)
  kAnd,           // kids[0] AND kids[1]
  kOr,            // kids[0] OR kids[1]
  kNot,           // NOT kids[0]
  kIsNull,        // kids[0] IS [NOT] NULL
  kBetween,       // kids[0] [NOT] BETWEEN kids[1] AND kids[2]
  kInList,        // kids[0] [NOT] IN (kids[1], ...)
  kInSelect,      // kids[0] [NOT] IN (select)
  kLike,          // kids[0] [NOT] LIKE kids[1] [ESCAPE kids[2]]
  kExists,        // EXISTS (select)
  kFunction,      // text(kids...), text as written; COUNT(*) has `star`
  kScalarSelect,  // (select) as a value
};

struct SqlSelect;

struct SqlNode {
  SqlNodeKind kind = SqlNodeKind::kNull;
  std::string text;
  std::string qualifier;
  bool negated = false;   // NOT BETWEEN, NOT IN, NOT LIKE, IS NOT NULL
  bool distinct = false;  // COUNT(DISTINCT x)
  bool star = false;      // COUNT(*)
  std::vector<SqlNode*> kids;
  SqlSelect* select = nullptr;
  std::size_t offset = 0;   // where it begins in its clause
  std::string_view clause;  // "join clause" or "where clause"
};

enum class SqlJoin { kFirst, kInner, kLeft, kComma };

struct SqlFromItem {
  std::string table;  // as written
  std::string alias;  // as written; the table's name when none is written
  SqlJoin join = SqlJoin::kFirst;
  SqlNode* on = nullptr;  // kInner and kLeft
  std::size_t offset = 0;
};

struct SqlSelectItem {
  SqlNode* expr = nullptr;     // null for * and alias.*
  std::string star_qualifier;  // alias.*: the alias; *: empty
};

struct SqlSelect {
  bool distinct = false;
  std::vector<SqlSelectItem> items;
  std::vector<SqlFromItem> from;
  SqlNode* where = nullptr;
  std::vector<SqlNode*> group_by;
  SqlNode* having = nullptr;
};

// Owns the nodes of one rule's tree.
class SqlTree {
 public:
  SqlNode* NewNode(SqlNodeKind kind, std::size_t offset) {
    SqlNode& n = nodes_.emplace_back();
    n.kind = kind;
    n.offset = offset;
    return &n;
  }
  SqlSelect* NewSelect() { return &selects_.emplace_back(); }

 private:
  std::deque<SqlNode> nodes_;
  std::deque<SqlSelect> selects_;
};

}  // namespace korval
