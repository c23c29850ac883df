/*
 * Streams a SpiGes file into SQLite tables built from the schema, inside one transaction.
 * LoadSpiges lets a Loader create the tables and then pulls cases from the reader; cases go to
 * Case, elements outside a case come through the visitor callback, and both end in Insert. Insert
 * asks Ready for a statement that matches the table's current columns, and Bind turns each value
 * into an integer, a real, a text or NULL. The tables share one key counter, the length of
 * result.rows. CreateMissingColumns is for afterwards, when the schema has gained further columns.
 */
#include "check/spiges_loader.h"

#include <sqlite3.h>

#include <charconv>
#include <memory>
#include <unordered_map>

#include "spiges/spiges_reader.h"

namespace korval {

namespace {

struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() &&
         (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An integer of the data format: a sign and digits.
bool IsIntegerText(std::string_view s) {
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  if (s.empty()) return false;
  for (char c : s)
    if (!IsDigit(c)) return false;
  return true;
}

// A decimal of the data format: a sign, digits and one decimal point.
bool IsDecimalText(std::string_view s) {
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  bool digits = false, point = false;
  for (char c : s) {
    if (IsDigit(c)) {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // "5." and ".5" pass, while "." and "-" do not, since at least one digit is needed.
  return digits;
}

// One table's insert statement over its columns as they stand.
struct TableLoader {
  SchemaTable* table = nullptr;
  Statement insert;
  std::size_t columns = 0;                         // columns the statement binds
  std::unordered_map<std::string, int> column_of;  // attribute as written -> parameter, -1 unknown
};

class Loader : public SpigesVisitor {
 public:
  Loader(CheckDatabase& database, RuleSchema& schema, LoadResult& result)
      : database_(database), result_(result) {
    for (auto& table : schema.tables()) {
      // Code lists have no element in the file, so they get neither a table nor a loader here.
      if (table->element == SpigesTable::kOther) continue;
      std::string sql = "CREATE TABLE \"" + table->name + "\" (";
      for (std::size_t i = 0; i < table->columns.size(); ++i) {
        const SchemaColumn& c = table->columns[i];
        sql.append(i ? ", \"" : "\"").append(c.name).append("\" ").append(SqlTypeOf(c.type));
      }
      database.Execute(sql + ")");
      for (SchemaColumn& c : table->columns) c.in_database = true;
      table->present = true;
      result.rows_by_table[table->name] = 0;
      // The schema holds its tables through unique_ptr, so this pointer stays valid even if the
      // list of tables grows.
      loaders_[static_cast<int>(table->element)].table = table.get();
    }
  }

  bool WantsOuterElements() const override { return true; }
  void OnSite(const SpigesSite&) override { ++result_.sites; }

  void OnOuterElement(const SpigesOuterElement& outer) override {
    const SpigesElement& e = outer.elements[0];
    // Of the elements outside a case only these two kinds become rows. They get case index -1 and
    // no case key.
    if (e.table != SpigesTable::kKostentraegerStandort &&
        e.table != SpigesTable::kKostentraegerUnternehmen) {
      ++result_.other_elements;
      return;
    }
    Insert(e, -1, {}, nullptr);
  }

  void Case(const SpigesCase& c) {
    // Taken before the id is appended, so it is the id's own position: 0 for the first case. A
    // case without an id still takes a place, which keeps indexes and list in step.
    const auto index = static_cast<std::int32_t>(result_.case_ids.size());
    result_.case_ids.emplace_back(c.fall_id);
    ++result_.cases;
    for (const SpigesElement& e : c.elements) {
      if (e.table == SpigesTable::kOther || loaders_[static_cast<int>(e.table)].table == nullptr) {
        ++result_.other_elements;
        continue;
      }
      const SpigesElement* parent =
          e.parent >= 0 ? &c.elements[static_cast<std::size_t>(e.parent)] : nullptr;
      Insert(e, index, c.has_fall_id ? c.fall_id : std::string_view(), parent);
    }
  }

 private:
  // Returns the element's loader with an insert statement over all current columns. The statement
  // is made at first use and again when the column count has changed, so columns may be appended
  // between rows but not swapped or renamed.
  TableLoader& Ready(SpigesTable element) {
    TableLoader& l = loaders_[static_cast<int>(element)];
    if (l.insert && l.columns == l.table->columns.size()) return l;
    // New amount columns since the statement was made: add them, then make it anew.
    for (SchemaColumn& c : l.table->columns) {
      if (c.in_database) continue;
      database_.Execute("ALTER TABLE \"" + l.table->name + "\" ADD COLUMN \"" + c.name + "\" " +
                        SqlTypeOf(c.type));
      c.in_database = true;
    }
    std::string names, values;
    for (std::size_t i = 0; i < l.table->columns.size(); ++i) {
      names.append(i ? ", \"" : "\"").append(l.table->columns[i].name).append("\"");
      values.append(i ? ", ?" : "?");
    }
    l.insert.reset(database_.Prepare("INSERT INTO \"" + l.table->name + "\" (" + names +
                                     ") VALUES (" + values + ")"));
    l.columns = l.table->columns.size();
    // Positions belong to one statement, so names are resolved again, including those noted as
    // unknown.
    l.column_of.clear();
    return l;
  }

  // The order matters: columns first, then the statement, then the row's place, then the values.
  // Bind finds the place through the key when it reports a bad number.
  void Insert(const SpigesElement& e, std::int32_t case_index, std::string_view fall_id,
              const SpigesElement* parent) {
    TableLoader* l = &Ready(e.table);
    // Make every column this element needs before binding.
    for (const SpigesAttribute& a : e.attributes) {
      // Called only for its side effect of adding a missing amount column. Names already in
      // column_of were settled by an earlier row.
      if (l->column_of.count(std::string(a.name)) == 0) l->table->ForAttribute(a.name);
    }
    if (l->columns != l->table->columns.size()) l = &Ready(e.table);
    sqlite3_stmt* s = l->insert.get();
    sqlite3_reset(s);
    // sqlite3_reset keeps the old bindings; without this call, a column this element lacks would
    // repeat the previous row's value instead of being NULL.
    sqlite3_clear_bindings(s);
    // Counted across all tables: after 7 rows the next key is 8, and its place is rows[7].
    const std::int64_t key = static_cast<std::int64_t>(result_.rows.size()) + 1;
    result_.rows.push_back({e.place.line, case_index});
    ++result_.rows_by_table[l->table->name];
    SchemaTable& table = *l->table;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      const SchemaColumn& c = table.columns[i];
      const int parameter = static_cast<int>(i) + 1;
      if (c.name == "KEY") {
        sqlite3_bind_int64(s, parameter, key);
      } else if (c.name == "UV_FALL_ID") {
        if (!fall_id.empty()) Bind(s, parameter, fall_id, ColumnType::kText, nullptr, 0, table);
      } else if (c.name == "BEHANDLUNG_ID" && parent != nullptr) {
        if (const SpigesAttribute* id = parent->Find("behandlung_id")) {
          Bind(s, parameter, id->value, ColumnType::kInteger, nullptr, 0, table);
        }
      }
    }
    for (const SpigesAttribute& a : e.attributes) {
      // Each name is resolved once per statement and kept as an index, because a pointer into the
      // column vector would dangle when it grows. -1 saves a second lookup of an unknown name,
      // though each of its values is still counted.
      auto [at, fresh] = l->column_of.try_emplace(std::string(a.name), -1);
      if (fresh) {
        const SchemaColumn* c = table.ForAttribute(a.name);
        if (c != nullptr) at->second = static_cast<int>(c - table.columns.data());
      }
      if (at->second < 0) {
        ++result_.unknown_attributes[table.name + "." + std::string(a.name)];
        continue;
      }
      SchemaColumn& c = table.columns[static_cast<std::size_t>(at->second)];
      Bind(s, at->second + 1, a.value, c.type, &c, key, table);
    }
    if (sqlite3_step(s) != SQLITE_DONE) {
      throw CheckDatabaseError("the temporary database: " +
                               std::string(sqlite3_errmsg(database_.handle())));
    }
  }

  // `column` and `key` serve only to report a value that is no number. For the case key and the
  // treatment id, Insert passes null and 0, so no finding is recorded.
  void Bind(sqlite3_stmt* s, int parameter, std::string_view value, ColumnType type,
            SchemaColumn* column, std::int64_t key, const SchemaTable& table) {
    if (type != ColumnType::kText) {
      const std::string_view number = Trimmed(value);
      if (number.empty()) return;  // NULL
      const bool integer = IsIntegerText(number);
      if (integer || (type == ColumnType::kDecimal && IsDecimalText(number))) {
        std::string_view digits = number;
        // std::from_chars accepts a leading minus but no plus.
        if (digits[0] == '+') digits.remove_prefix(1);
        if (integer) {
          std::int64_t i = 0;
          const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), i);
          if (ec == std::errc() && end == digits.data() + digits.size()) {
            sqlite3_bind_int64(s, parameter, i);
            return;
          }
        }
        // Reached by decimals such as 12.50 and by integers beyond 64 bits: 9223372036854775808 is
        // one above the maximum and is stored as a real.
        double d = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), d);
        sqlite3_bind_double(s, parameter, d);
        return;
      }
      if (column != nullptr) {
        // Only the first bad value becomes the column's sample, while each one is added to the
        // findings. Control then falls through to the text binding, so "12a" is kept as text.
        if (column->not_a_number.empty()) {
          const RowPlace& place = result_.rows[static_cast<std::size_t>(key - 1)];
          std::string& shown = column->not_a_number;
          shown.assign(1, '\'').append(value.substr(0, 40)).append("' (");
          if (place.case_index >= 0) {
            shown.append("case ")
                .append(result_.case_ids[static_cast<std::size_t>(place.case_index)])
                .append(", ");
          }
          shown.append("line ").append(std::to_string(place.line)).append(")");
        }
        result_.findings.push_back({key, table.name, column->attribute, std::string(value)});
      }
    }
    if (value.empty()) return;  // '' is NULL
    sqlite3_bind_text(s, parameter, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  }

  CheckDatabase& database_;
  LoadResult& result_;
  // Indexed by the element's enum value, which works only while kOther is the highest one.
  TableLoader loaders_[static_cast<int>(SpigesTable::kOther) + 1];
};

}  // namespace

const char* SqlTypeOf(ColumnType type) {
  switch (type) {
    case ColumnType::kInteger:
      return "INTEGER";
    case ColumnType::kDecimal:
      return "REAL";
    case ColumnType::kText:
      break;
  }
  return "TEXT";
}

LoadResult LoadSpiges(const std::string& path, CheckDatabase& database, RuleSchema& schema) {
  LoadResult result;
  result.file = path;
  database.Execute("BEGIN");
  {
    // The enclosing block ends the Loader's life, and so finalizes its insert statements, before
    // the indexes are made and the transaction is committed.
    Loader loader(database, schema, result);
    SpigesReader reader;
    reader.Open(path);
    while (const SpigesCase* c = reader.Next(&loader)) loader.Case(*c);
  }
  for (auto& table : schema.tables()) {
    // Indexes come after the rows, so each is built once instead of being updated at every insert.
    if (table->in_case && table->present) {
      database.Execute("CREATE INDEX \"" + table->name + "_CASE\" ON \"" + table->name +
                       "\" (\"UV_FALL_ID\")");
    }
  }
  database.Execute("COMMIT");
  return result;
}

// Rows already loaded read NULL in a column added here. Setting in_database makes a second call
// harmless, since a column is added only once.
void CreateMissingColumns(CheckDatabase& database, RuleSchema& schema) {
  for (auto& table : schema.tables()) {
    if (!table->present) continue;
    for (SchemaColumn& c : table->columns) {
      if (c.in_database) continue;
      database.Execute("ALTER TABLE \"" + table->name + "\" ADD COLUMN \"" + c.name + "\" " +
                       SqlTypeOf(c.type));
      c.in_database = true;
    }
  }
}

}  // namespace korval
