/*
 * Finds the CSV files of a folder that hold code lists and loads each into a table of its own,
 * with text columns. FindCodeLists only looks at names and sizes; LoadCodeLists reads the contents
 * and fills the row counts into the same vector. The file name decides the table, and
 * NeededColumns the columns that table must have. The schema learns of each table as it is loaded,
 * which is also how a second file for the same table is noticed.
 */
#include "check/code_lists.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "check/semicolon_csv.h"
#include "check/sql_lexer.h"

namespace korval {

namespace {

// The columns that the rules read in the code lists they name.
std::vector<std::string_view> NeededColumns(const std::string& table) {
  // The full names are tested before the prefix: CL_CL_ST_2021_1_ANNOTATION also starts with
  // CL_CL_ and would otherwise be asked for VALUE. `table` must be in capitals; a table not
  // matched here needs no particular column.
  if (table == "CL_CL_ST_2021_1_ANNOTATION") return {"TYPE", "TEXT_EN"};
  if (table == "CL_DV_ICD10") return {"KEY", "VALUE", "PARENT_CODE"};
  if (table == "CL_DV_ICD10_ANNOTATION") return {"CODE_LIST_ENTRY_KEY", "TYPE", "TITLE", "TEXT_EN"};
  if (table == "CL_DV_CHOP_ANNOTATION") return {"CODE_LIST_ENTRY_KEY", "TYPE", "TITLE"};
  if (table.starts_with("CL_CL_")) return {"VALUE"};
  return {};
}

// Names that pass are put into SQL statements between double quotes without escaping, so only
// ASCII letters, digits and '_' may pass. Table names are held to the same rule.
bool IsColumnName(std::string_view s) {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9') || s.size() > 64) return false;
  for (char c : s) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  }
  return true;
}

}  // namespace

std::vector<CodeListFile> FindCodeLists(const std::string& folder) {
  std::vector<CodeListFile> files;
  // With an error code the iterator does not throw for a missing folder but yields no entries.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    const std::string upper = UpperAscii(name);
    if (!upper.starts_with("CL_") || !upper.ends_with(".CSV") || !entry.is_regular_file(error)) {
      continue;
    }
    CodeListFile f;
    f.path = entry.path().string();
    f.table = upper.substr(0, upper.size() - 4);
    f.bytes = static_cast<std::int64_t>(entry.file_size(error));
    files.push_back(std::move(f));
  }
  // Directory order is unspecified; sorting gives the same load order on each run.
  std::sort(files.begin(), files.end(),
            [](const CodeListFile& a, const CodeListFile& b) { return a.path < b.path; });
  return files;
}

void LoadCodeLists(std::vector<CodeListFile>& files, CheckDatabase& database, RuleSchema& schema) {
  // One transaction around the whole load: SQLite would otherwise commit each inserted row by
  // itself, which is far slower.
  database.Execute("BEGIN");
  for (CodeListFile& f : files) {
    if (!IsColumnName(f.table)) {
      throw CsvFileError(f.path, 0,
                         "the name of a code list is a table name: letters, digits, '_'");
    }
    // Two files whose names differ only in letter case, CL_A.csv and cl_a.csv, lead to the same
    // table.
    if (schema.Find(f.table) != nullptr) {
      throw CsvFileError(f.path, 0, "the table " + f.table + " is given twice");
    }
    const std::string bytes = ReadWholeFile(f.path);
    SemicolonCsvReader reader(bytes, f.path);
    std::vector<std::string> header;
    if (!reader.Next(header))
      throw CsvFileError(f.path, 1, "empty: a code list begins with its header");
    std::vector<std::string> upper;
    for (const std::string& name : header) {
      if (!IsColumnName(name)) {
        throw CsvFileError(f.path, 1, "the column name '" + name.substr(0, 40) + "' is no name");
      }
      if (std::find(upper.begin(), upper.end(), UpperAscii(name)) != upper.end()) {
        throw CsvFileError(f.path, 1, "the column " + name + " is named twice");
      }
      upper.push_back(UpperAscii(name));
    }
    for (std::string_view needed : NeededColumns(f.table)) {
      if (std::find(upper.begin(), upper.end(), needed) == upper.end()) {
        throw CsvFileError(
            f.path, 1, "no column " + std::string(needed) + ", which the rules read in " + f.table);
      }
    }
    SchemaTable& table = schema.AddCodeList(f.table, upper);
    for (SchemaColumn& c : table.columns) c.in_database = true;
    std::string create = "CREATE TABLE \"" + f.table + "\" (", names, values;
    for (std::size_t i = 0; i < upper.size(); ++i) {
      create.append(i ? ", \"" : "\"").append(upper[i]).append("\" TEXT");
      values.append(i ? ", ?" : "?");
    }
    database.Execute(create + ")");
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> insert(
        database.Prepare("INSERT INTO \"" + f.table + "\" VALUES (" + values + ")"),
        &sqlite3_finalize);
    std::vector<std::string> fields;
    while (reader.Next(fields)) {
      if (fields.size() == 1 && fields[0].empty()) continue;  // an empty line
      if (fields.size() != upper.size()) {
        throw CsvFileError(f.path, reader.line(),
                           std::to_string(fields.size()) + " fields where the header names " +
                               std::to_string(upper.size()));
      }
      // A reset statement keeps its old bindings; without clearing them an empty field would take
      // the value of the row before instead of NULL.
      sqlite3_reset(insert.get());
      sqlite3_clear_bindings(insert.get());
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].empty()) continue;  // NULL
        // Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the text, as `fields` is
        // refilled with the next row.
        sqlite3_bind_text(insert.get(), static_cast<int>(i) + 1, fields[i].data(),
                          static_cast<int>(fields[i].size()), SQLITE_TRANSIENT);
      }
      if (sqlite3_step(insert.get()) != SQLITE_DONE) {
        throw CheckDatabaseError("the temporary database: " +
                                 std::string(sqlite3_errmsg(database.handle())));
      }
      ++f.rows;
    }
    // The indexes are built after the rows are in, which costs less than updating them at each
    // insert.
    for (const std::string& column : upper) {
      database.Execute("CREATE INDEX \"" + f.table + "_" + column + "\" ON \"" + f.table +
                       "\" (\"" + column + "\")");
    }
  }
  database.Execute("COMMIT");
}

}  // namespace korval
