// The office's rule file as korvalcheck reads it, and the translation of every rule in it: the
// reader either reads a rule file or stops with its reason; the translation either gives a query
// or names why the rule is not run; and every query it gives is one statement that SQLite reads
// (a query SQLite refuses as it stands would be a fault of the translation). The queries run on
// empty tables in the boxed-in connection, so that nothing they could do reaches beyond it.
// Input: the file's bytes; when they are no rule file, they are also taken as one where clause.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

#include "check/check_database.h"
#include "check/rule_file.h"
#include "check/semicolon_csv.h"
#include "check/spiges_loader.h"
#include "check/sql_translate.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace korval;

// The rules' tables, empty, in a boxed-in connection made once.
struct Tables {
  Tables() {
    const std::string path = fuzz::WriteScratchFile(
        "empty.xml",
        "<Unternehmen xmlns=\"http://www.bfs.admin.ch/xmlns/gvs/spiges-data/1.4\" "
        "version=\"1.4\" ent_id=\"1\"><Standort burnr=\"1\"/></Unternehmen>");
    LoadSpiges(path, database, schema);
    RuleBounds bounds;
    bounds.seconds = 1;
    bounds.memory_bytes = std::int64_t{64} << 20;
    // Amount columns that rules may name are made before the connection is boxed in; the rest
    // stay unknown to the schema for this process.
    database.BoxIn(bounds);
  }
  CheckDatabase database;
  RuleSchema schema;
};

void Translate(const Rule& rule, Tables& tables) {
  RuleQuery query;
  try {
    // A copy of the schema, so that amount columns a rule names (and the database lacks) do not
    // stay for the next rule.
    RuleSchema schema = tables.schema;
    query = TranslateRule(rule, schema);
    for (const auto& table : schema.tables()) {
      for (const SchemaColumn& c : table->columns) {
        if (!c.in_database) return;  // a column the boxed-in database cannot make now
      }
    }
  } catch (const RuleNotRun&) {
    return;
  }
  const std::optional<NotRun> stop = tables.database.Run(query.sql, [](sqlite3_stmt*) {});
  if (stop && (stop->kind == NotRunKind::kDatabase || stop->kind == NotRunKind::kForbidden)) {
    std::fprintf(stderr, "the translation gave a query that SQLite refuses: %s\n  %s\n",
                 stop->reason.c_str(), query.sql.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Tables* tables = new Tables;
  const std::string_view bytes = fuzz::AsText(data, size);
  try {
    for (const Rule& rule : ParseRuleFile(bytes, "rules.csv")) Translate(rule, *tables);
  } catch (const CsvFileError&) {
    Rule rule;
    rule.name = "KV_RULE1";
    rule.table = "ADMINISTRATIVES";
    rule.alias = "adm";
    rule.where_clause.assign(bytes);
    rule.message[0] = "[adm.UV_ALTER] [dia.UV_DIAGNOSE_KODE]";
    Translate(rule, *tables);
  }
  return 0;
}
