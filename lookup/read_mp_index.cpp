#include "lookup/read_mp_index.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "lookup/index_table.h"

namespace korval {

namespace {

// Open indexes by handle - 1. A closed index leaves a null entry, and handles are never reused,
// so a handle kept after its close reads as empty instead of reading another file's rows.
// Handle 0 is the handle of every failed open. Opening and closing change the list and happen on
// one thread while no lookup runs (the engine opens its two files before it starts the threads
// that group cases and closes them after those have ended); lookups only read the list and the
// loaded tables, so any number of threads may look up at the same time.
std::vector<std::unique_ptr<IndexTable>>& Tables() {
  static std::vector<std::unique_ptr<IndexTable>> tables;
  return tables;
}

const IndexTable* TableOf(IndexHandle handle) {
  auto& tables = Tables();
  if (handle < 1 || static_cast<std::size_t>(handle) > tables.size()) return nullptr;
  return tables[static_cast<std::size_t>(handle) - 1].get();
}

}  // namespace

IndexHandle ReadMPIndex_Open(const char* path, std::string* why, std::string* note) {
  std::string name = path == nullptr ? std::string() : std::string(path);
  auto fail = [&](const std::string& reason) {
    if (why != nullptr) *why = reason;
    return IndexHandle{0};
  };
  if (name.empty()) return fail("(no file name): no index file named");
  auto& tables = Tables();
  if (tables.size() >= static_cast<std::size_t>(std::numeric_limits<IndexHandle>::max())) {
    return fail(name + ": too many index files opened");
  }
  auto table = std::make_unique<IndexTable>();
  std::string error, image_note;
  bool loaded = false;
  try {
    loaded = table->Load(path, error, image_note);
  } catch (const std::bad_alloc&) {
    error = "not enough memory to load the index";
  }
  if (!loaded) return fail(name + ": " + error);
  if (note != nullptr) {
    note->clear();
    if (!image_note.empty()) *note = name + ": " + image_note + "; its rows were read instead";
  }
  tables.push_back(std::move(table));
  return static_cast<IndexHandle>(tables.size());
}

void ReadMPIndex_GetIndexCol(char* result, IndexHandle handle, const char* key,
                             std::int32_t column) {
  if (key == nullptr) return;
  // A longer key cannot be in the index; it is never cut to fit, which could match another key.
  std::size_t key_size = ::strnlen(key, kIndexKeyMax + 1);
  ReadMPIndex_GetIndexColN(result, handle, key, key_size, column);
}

std::size_t ReadMPIndex_GetIndexColN(char* result, IndexHandle handle, const char* key,
                                     std::size_t key_size, std::int32_t column) {
  const IndexTable* table = TableOf(handle);
  if (table == nullptr || result == nullptr || key == nullptr) return 0;
  if (key_size > static_cast<std::size_t>(kIndexKeyMax)) return 0;
  IndexTable::RowView row;
  if (!table->Find(std::string_view(key, key_size), row)) return 0;
  std::string_view text = row.Column(column);
  if (text.size() > static_cast<std::size_t>(kIndexResultMax))
    text = text.substr(0, kIndexResultMax);
  if (!text.empty()) std::memcpy(result, text.data(), text.size());
  result[text.size()] = '\0';
  return text.size();
}

void ReadMPIndex_Close(IndexHandle handle) {
  auto& tables = Tables();
  if (handle < 1 || static_cast<std::size_t>(handle) > tables.size()) return;
  tables[static_cast<std::size_t>(handle) - 1].reset();
}

std::vector<std::string> ReadMPIndex_KeyPrefixes(IndexHandle handle, char separator) {
  std::vector<std::string> prefixes;
  const IndexTable* table = TableOf(handle);
  if (table == nullptr) return prefixes;
  table->ForEachRow([&](const IndexTable::RowView& row) {
    std::string_view key = row.key();
    std::size_t at = key.find(separator);
    if (at == std::string_view::npos) return;
    std::string_view prefix = key.substr(0, at);
    for (const std::string& known : prefixes)
      if (known == prefix) return;
    prefixes.emplace_back(prefix);
  });
  return prefixes;
}

bool ReadMPIndex_HasKeyPrefix(IndexHandle handle, std::string_view prefix, char separator) {
  const IndexTable* table = TableOf(handle);
  if (table == nullptr || prefix.find(separator) != std::string_view::npos) return false;
  auto under_prefix = [&](std::string_view key) {
    return key.size() > prefix.size() && key[prefix.size()] == separator && key.starts_with(prefix);
  };
  bool found = false;
  bool probed = false;
  table->ForEachRow([&](const IndexTable::RowView& row) {
    std::string_view key = row.key();
    if (under_prefix(key)) {
      found = true;
      return false;
    }
    if (!probed) {
      probed = true;
      const std::size_t at = key.find(separator);
      if (at != std::string_view::npos) {
        std::string probe(prefix);
        probe.append(key.substr(at));
        IndexTable::RowView hit;
        if (probe.size() <= static_cast<std::size_t>(kIndexKeyMax) && table->Find(probe, hit)) {
          found = true;
          return false;
        }
      }
    }
    return true;
  });
  return found;
}

bool ReadMPIndex_GetRow(IndexHandle handle, std::string_view key, RowView& row) {
  const IndexTable* table = TableOf(handle);
  if (table == nullptr || key.size() > static_cast<std::size_t>(kIndexKeyMax)) return false;
  return table->Find(key, row);
}

int ReadMPIndex_ListId(IndexHandle handle, std::string_view name) {
  const IndexTable* table = TableOf(handle);
  if (table == nullptr) return kListNever;
  int id = table->image().ListId(name);
  return id == IndexImage::kNotInImage ? kListLookUp : id < 0 ? kListNever : id;
}

std::uint64_t ReadMPIndex_ListBits(IndexHandle handle, std::string_view prefix,
                                   std::string_view code) {
  const IndexTable* table = TableOf(handle);
  return table == nullptr ? 0 : table->image().ListBits(prefix, code);
}

bool ReadMPIndex_IsOpen(IndexHandle handle) { return TableOf(handle) != nullptr; }

}  // namespace korval
