// The office's code lists, as the user gives them (--codes=FOLDER): one file per code-list table,
// named after the table ("CL_CL_ktr_typ.csv", "CL_DV_ICD10_Annotation.csv"), in the dialect of
// the rule file (check/semicolon_csv.h), its header naming the columns. Every value is text, as
// the office's code lists hold it; an empty field is NULL. The tables the rules name must have
// the columns the rules read (doc/korvalcheck.md lists them); other CL_ tables take the columns
// their header names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "check/check_database.h"
#include "check/rule_schema.h"

namespace korval {

struct CodeListFile {
  std::string path;
  std::string table;  // in capitals
  std::int64_t bytes = 0;
  std::int64_t rows = 0;
};

// The files of `folder` that are code lists: CL_*.csv (any letter case), in name order. Empty
// when the folder is not there.
std::vector<CodeListFile> FindCodeLists(const std::string& folder);

// Loads each of `files` into `database` and `schema` (rows counted into `files`). Throws
// CsvFileError naming the file, line and reason for a file that is not a code list: not UTF-8,
// a header without the columns its table needs or with a name twice, a row of another number of
// fields, a table given twice. Throws CheckDatabaseError.
void LoadCodeLists(std::vector<CodeListFile>& files, CheckDatabase& database, RuleSchema& schema);

}  // namespace korval
