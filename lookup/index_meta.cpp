/*
 * Answers questions about an index file from its SQLite meta table. ReadIndexMeta opens its own
 * read-only connection on each call; the other two functions build on it, CostWeightVersionsLine
 * after listing key prefixes through a separate ReadMPIndex handle.
 */
#include "lookup/index_meta.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "lookup/index_schema.h"
#include "lookup/read_mp_index.h"

namespace korval {

bool ReadIndexMeta(const std::string& path, const std::string& name, std::string& value) {
  value.clear();
  std::error_code ec;
  // SQLite would create a missing file; a folder is no index either.
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    // A failed open can still leave a handle to release; closing null does nothing.
    sqlite3_close(db);
    return false;
  }
  sqlite3_stmt* st = nullptr;
  bool found = false;
  if (sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE name = ?", -1, &st, nullptr) ==
      SQLITE_OK) {
    // SQLITE_STATIC makes no copy, so `name` must stay unchanged until the statement is finalized.
    sqlite3_bind_text(st, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    if (sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(st, 0);
      // Copied now because finalizing frees `text`. A NULL value still counts as found, with
      // `value` left empty.
      if (text != nullptr) value.assign(reinterpret_cast<const char*>(text));
      found = true;
    }
  }
  // `st` is null when prepare failed, for instance without a meta table; finalizing null is
  // harmless.
  sqlite3_finalize(st);
  sqlite3_close(db);
  return found;
}

bool IsDemonstrationCatalogue(const std::string& path) {
  std::string value;
  return ReadIndexMeta(path, kCatalogueMeta, value) && value == kDemonstrationCatalogue;
}

std::string CostWeightVersionsLine(const std::string& path) {
  std::string line = "drg.inx (" + path + "): ";
  std::string why;
  const IndexHandle handle = ReadMPIndex_Open(path.c_str(), &why);
  if (!ReadMPIndex_IsOpen(handle)) return line + "cannot be opened: " + why;
  // A DRG row is keyed "version#group".
  const std::vector<std::string> versions = ReadMPIndex_KeyPrefixes(handle, '#');
  ReadMPIndex_Close(handle);
  if (versions.empty()) {
    line.append("no cost-weight versions");
  } else {
    line.append("cost-weight versions ");
    for (std::size_t i = 0; i < versions.size(); ++i) {
      if (i > 0) line.append(", ");
      line.append(versions[i]);
    }
  }
  std::string catalogue;
  // Without a catalogue row the line simply ends after the versions.
  if (ReadIndexMeta(path, kCatalogueMeta, catalogue)) line.append("; catalogue ").append(catalogue);
  return line;
}

}  // namespace korval
