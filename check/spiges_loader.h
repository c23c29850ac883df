// Loads a SpiGes data file into the rules' tables (check/rule_schema.h), streaming case by case:
// one row per element, its attributes in the columns of their names, absent and empty attributes
// NULL (the other database keeps no empty text), numbers as integers or reals. The row keys count
// the elements in file order, so that findings sorted by key stand in the order of the file, the
// rows of one case together. A value of a number column that is no number is kept as it stands,
// named as a finding, and the rules that read the column are not run. Attributes the schema does
// not know are not loaded (rules cannot name them), only counted.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "check/check_database.h"
#include "check/rule_schema.h"

namespace korval {

// Where a loaded row came from.
struct RowPlace {
  std::int64_t line = 0;         // the line of its element in the file
  std::int32_t case_index = -1;  // the case it belongs to; -1 for a site or enterprise element
};

// A value that a number column cannot hold.
struct LoadFinding {
  std::int64_t key = 0;  // the row
  std::string table;
  std::string attribute;
  std::string value;
};

struct LoadResult {
  std::string file;
  std::int64_t cases = 0;
  std::int64_t sites = 0;
  std::vector<std::string> case_ids;  // by case index
  std::vector<RowPlace> rows;         // by key - 1
  std::map<std::string, std::int64_t> rows_by_table;
  std::map<std::string, std::int64_t> unknown_attributes;  // "TABLE.attribute" -> values
  std::int64_t other_elements = 0;  // elements of no table (site-level Kantonsdaten, others)
  std::vector<LoadFinding> findings;
};

// Reads `path` into `database`, creating the SpiGes tables of `schema` and their case-key
// indexes. Throws SpigesError for a file that is not a SpiGes data file, CheckDatabaseError.
LoadResult LoadSpiges(const std::string& path, CheckDatabase& database, RuleSchema& schema);

// Creates in the database every column of `schema`'s loaded tables that is not there yet (the
// cost-unit amounts that rules name and the file does not hold). Throws CheckDatabaseError.
void CreateMissingColumns(CheckDatabase& database, RuleSchema& schema);

// The SQLite type of a column.
const char* SqlTypeOf(ColumnType type);

}  // namespace korval
