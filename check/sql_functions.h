// The functions that translated rules call (check/sql_translate.h), registered on a connection:
// the other database's functions and conversions (check/oracle_functions.h, check/oracle_regex.h)
// under names of their own (KV_...). Each is deterministic; an error is the other database's
// error, which stops the rule.
#pragma once

#include <span>
#include <string_view>

struct sqlite3;

namespace korval {

// Registers every KV_ function on `db`. Returns false when SQLite refused one.
bool RegisterRuleFunctions(sqlite3* db);

// The functions a translated rule may call: the KV_ ones and SQLite's own that the translation
// writes (count, min, max, sum, round, length, ifnull, glob), in lower case.
std::span<const std::string_view> RuleFunctionNames();

}  // namespace korval
