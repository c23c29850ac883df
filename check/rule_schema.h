// The tables and columns that the office's rules read, named and typed as the office's database
// has them: one table per SpiGes element in capitals (ADMINISTRATIVES, DIAGNOSE, ...), each
// attribute a column "UV_" + its name in capitals (alter_U1 -> UV_ALTER_U1), the case key
// UV_FALL_ID in every table of a case, the row key KEY in every table, and in OPERIERENDE the
// BEHANDLUNG_ID of its treatment. An attribute is a number column where the data format makes it a
// number (a code or a count: integer; an amount: decimal), a text otherwise, so that a comparison
// means what it means there. The cost-unit tables take every ktr_ attribute but their type, text
// and method as a decimal amount. Code lists (CL_...) join as the user gives them (--codes).
//
// Tables the rules name that a SpiGes file does not hold are known with the reason: the
// platform's own tables, the accounts of the KS platform, the identifier file, code lists not
// given. Every other name is no table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "spiges/spiges_reader.h"

namespace korval {

enum class ColumnType { kInteger, kDecimal, kText };

struct SchemaColumn {
  std::string name;  // as in the database: "UV_ABC_FALL", "KEY", "VALUE"
  ColumnType type = ColumnType::kText;
  std::string attribute;     // the XML attribute it holds ("abc_fall"); else the column's name
  bool in_database = false;  // created in the database (set by its loader)
  // Set by the loader: the first value of a number column that is no number, and where it
  // stands ("'12a' (case K-1001, line 14)"). Rules that read the column are not run.
  std::string not_a_number;
};

struct SchemaTable {
  std::string name;  // in capitals: "ADMINISTRATIVES", "CL_CL_KTR_TYP"
  SpigesTable element =
      SpigesTable::kOther;  // the SpiGes element of its rows (kOther: a code list)
  bool in_case = false;     // its rows belong to a case (UV_FALL_ID)
  bool amounts = false;     // a cost-unit table: every UV_KTR_ column is a decimal amount
  bool present = false;     // loaded: rules may read it
  std::vector<SchemaColumn> columns;

  // The column named `name` (any letter case), or null. A cost-unit table makes an amount column
  // of any UV_KTR_ name it does not have yet.
  SchemaColumn* Find(std::string_view name);
  // The column holding attribute `attribute` (any letter case), or null (made as Find makes it).
  SchemaColumn* ForAttribute(std::string_view attribute);
};

class RuleSchema {
 public:
  // The tables of a SpiGes file, empty and not yet present.
  RuleSchema();
  RuleSchema(const RuleSchema& other);
  RuleSchema& operator=(const RuleSchema&) = delete;

  // The table named `name` (any letter case), or null.
  SchemaTable* Find(std::string_view name);
  // The table whose rows are `element` (kOther: none).
  SchemaTable* ForElement(SpigesTable element);
  // A code list of the columns `columns` (names as given), present.
  SchemaTable& AddCodeList(std::string_view name, const std::vector<std::string>& columns);

  // Why the table `name` (in capitals) is not there to read: a platform table, the KS accounts,
  // the identifier file, a code list not given, or no table at all.
  static std::string AbsentReason(std::string_view name);

  std::vector<std::unique_ptr<SchemaTable>>& tables() { return tables_; }

 private:
  std::vector<std::unique_ptr<SchemaTable>> tables_;
};

// "UV_" + the attribute in capitals; empty when the attribute's name is no plain name (letters,
// digits, "_").
std::string ColumnOfAttribute(std::string_view attribute);

}  // namespace korval
