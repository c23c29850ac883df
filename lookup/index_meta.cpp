#include "lookup/index_meta.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "lookup/index_schema.h"

namespace korval {

bool ReadIndexMeta(const std::string& path, const std::string& name, std::string& value) {
  value.clear();
  std::error_code ec;
  // SQLite would create a missing file; a folder is no index either.
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  sqlite3_stmt* st = nullptr;
  bool found = false;
  if (sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE name = ?", -1, &st, nullptr) ==
      SQLITE_OK) {
    sqlite3_bind_text(st, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    if (sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(st, 0);
      if (text != nullptr) value.assign(reinterpret_cast<const char*>(text));
      found = true;
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return found;
}

bool IsDemonstrationCatalogue(const std::string& path) {
  std::string value;
  return ReadIndexMeta(path, kCatalogueMeta, value) && value == kDemonstrationCatalogue;
}

}  // namespace korval
