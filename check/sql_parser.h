// Reads the clauses of a rule into an SqlTree: the dialect the office's rules are written in
// (Oracle's SELECT with inner and left joins, WHERE, GROUP BY, HAVING, subqueries in EXISTS, IN
// and as values, the comparisons, BETWEEN, IN lists, LIKE, IS NULL, arithmetic, function calls).
// What the dialect does not hold, or a rule must not do, is refused with the reason: a second
// statement after ";", a word that writes or administers a database (INSERT, ATTACH, PRAGMA, ...),
// a construct not supported (CASE, UNION, a subquery in FROM), nesting deeper than kMaxSqlDepth.
#pragma once

#include <string_view>

#include "check/sql_tree.h"

namespace korval {

inline constexpr int kMaxSqlDepth = 200;

// The query of a rule: SELECT * FROM `table` `alias` `join_clause` WHERE `where_clause`.
// Throws SqlRefusal naming the clause, the place and the reason.
SqlSelect* ParseRuleQuery(SqlTree& tree, std::string_view table, std::string_view alias,
                          std::string_view join_clause, std::string_view where_clause);

}  // namespace korval
