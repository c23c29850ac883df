// Gives a rule's SQL its meaning in SQLite: every table and column resolved against the schema
// (names without regard to letter case, the innermost table that has an unqualified column),
// every value typed as the other database types it, and the query written anew from the tree with
// names of its own, so that nothing of the rule's text but its literals reaches SQLite.
//
// The other database's meaning, kept where SQLite's differs:
// - '' is NULL;
// - a text that meets a number (a comparison, IN, BETWEEN, arithmetic, a number argument) is
//   converted to a number, and a text that is no number stops the query (KV_NUMBER); a literal is
//   converted at once, and a rule comparing a number with a literal that is no number is not run;
// - a number where a text belongs is written as TO_CHAR writes it (KV_TO_CHAR);
// - arithmetic is exact: integers stay integers, a literal with decimals and a difference of
//   dates (days, with their hours) are carried as a whole number over a fixed denominator and
//   compared by cross-multiplying, decimals from the file are added and multiplied in decimal
//   (KV_ADD, KV_SUBTRACT, KV_MULTIPLY); a division that is not by a literal is rounded once
//   (KV_DIVIDE, an error for a division by zero) and only compared;
// - dates are whole seconds (KV_TO_DATE): date ± days and date - date are exact;
// - LIKE is case-sensitive (written as GLOB), SUBSTR, MOD, NVL, REGEXP_LIKE as the other
//   database has them (check/oracle_functions.h, check/oracle_regex.h);
// - a value subquery that finds more than one row stops the query (KV_ONE_ROW);
// - a grouped query may show only what it groups by, or aggregates.
// Where the meaning cannot be kept, the rule is not run, with the reason: nothing is guessed.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "check/rule_file.h"
#include "check/rule_schema.h"

namespace korval {

// Why a rule is not run, for the list of rules not run.
enum class NotRunKind {
  kAbsentTable,    // it reads a table that is not there (a platform table, a code list not given)
  kUnknownColumn,  // it names a column its table does not have
  kNotANumber,     // it reads a number column that holds a value that is no number
  kNotSupported,   // its SQL holds what korvalcheck cannot give its meaning
  kForbidden,      // its SQL would write, administer, or hold a second statement
  kNoMeaning,      // its SQL has none in the other database either (an unknown alias, ...)
  kDatabase,       // SQLite refused the query
  kTimeBound,      // it ran longer than a rule may
  kMemoryBound,    // it needed more memory than a rule may
  kStopped,        // it stopped with an error, as it would in the other database
};

struct NotRun {
  NotRunKind kind = NotRunKind::kNotSupported;
  std::string subject;  // what rules not run for one cause share ("table CO_UNITS_STAGING")
  std::string reason;   // the whole reason, for this rule
};

class RuleNotRun : public std::runtime_error {
 public:
  explicit RuleNotRun(NotRun n) : std::runtime_error(n.reason), not_run(std::move(n)) {}
  NotRun not_run;
};

// A "[alias.COLUMN]" of a rule's messages.
struct Placeholder {
  std::string text;        // as written, brackets included
  std::string table;       // the table of the alias ("ADMINISTRATIVES"), empty when unknown
  std::string attribute;   // the column's attribute ("abc_fall")
  int result_column = -1;  // its column in the query's rows; -1: no column of the rule
};

struct RuleQuery {
  // SELECT <validated row's KEY>, <each placeholder's column> FROM ... WHERE ...
  std::string sql;
  std::string validated_table;            // in capitals
  std::vector<Placeholder> placeholders;  // every placeholder of every language, once each
};

// Throws RuleNotRun. Cost-unit amount columns that the rule names are added to the schema (the
// caller creates them in the database before the rules run).
RuleQuery TranslateRule(const Rule& rule, RuleSchema& schema);

// The placeholders "[alias.COLUMN]" of `message` in order, as written.
std::vector<std::string> PlaceholdersOf(const std::string& message);

}  // namespace korval
