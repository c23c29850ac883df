#include "lookup/index_table.h"

#include <sqlite3.h>

#include <bit>
#include <charconv>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <system_error>

#include "lookup/cp1252.h"
#include "lookup/index_schema.h"
#include "lookup/read_mp_index.h"

namespace korval {

namespace {

std::uint64_t Load64(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// A fast hash for keys of at most 31 bytes: eight bytes at a time, then a full avalanche so that
// the low bits (the slot number) depend on every byte.
std::uint32_t HashKey(std::string_view key) {
  const char* p = key.data();
  std::size_t n = key.size();
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  while (n >= 8) {
    h = (h ^ Load64(p)) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
    p += 8;
    n -= 8;
  }
  std::uint64_t tail = 0;
  if (n > 0) std::memcpy(&tail, p, n);  // an empty key may have no bytes at all
  h = (h ^ tail) * 0x94D049BB133111EBull;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return static_cast<std::uint32_t>(h);
}

void Append32(std::vector<char>& block, std::uint32_t v) {
  char bytes[4];
  std::memcpy(bytes, &v, 4);
  block.insert(block.end(), bytes, bytes + 4);
}

// Gives the code page 1252 form of a UTF-8 text from the file; plain ASCII needs no copy.
bool ToCp1252(std::string_view utf8, std::string& scratch, std::string_view& out) {
  if (AsciiPrefixLength(utf8) == utf8.size()) {
    out = utf8;
    return true;
  }
  scratch.clear();
  if (!AppendUtf8AsCp1252(utf8, scratch)) return false;
  out = scratch;
  return true;
}

std::string_view ColumnText(sqlite3_stmt* st, int i) {
  const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
  if (text == nullptr) return {};
  return std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
}

struct CloseDb {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

Statement Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  return Statement(st);
}

}  // namespace

bool IndexTable::Load(const char* path, std::string& error) {
  *this = IndexTable();
  std::error_code ec;
  std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) {
    error = ec && ec != std::errc::no_such_file_or_directory ? ec.message() : "no such file";
    return false;
  }
  if (std::filesystem::is_directory(status)) {
    error = "is a folder, not an index file";
    return false;
  }
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path, &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  std::unique_ptr<sqlite3, CloseDb> db(raw);
  if (rc != SQLITE_OK) {
    error = std::string("cannot open: ") + (raw ? sqlite3_errmsg(raw) : "out of memory");
    return false;
  }

  // Reading through a memory map spares a copy of every page; the file is read once, front to end.
  sqlite3_exec(db.get(), "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr);
  Statement meta = Prepare(db.get(), "SELECT name, value FROM meta");
  if (meta == nullptr) {
    error = std::string("not an index file (") + sqlite3_errmsg(db.get()) + ")";
    return false;
  }
  std::map<std::string, std::string, std::less<>> values;
  while ((rc = sqlite3_step(meta.get())) == SQLITE_ROW) {
    values.emplace(ColumnText(meta.get(), 0), ColumnText(meta.get(), 1));
  }
  if (rc != SQLITE_DONE) {
    error = std::string("not an index file (") + sqlite3_errmsg(db.get()) + ")";
    return false;
  }
  if (values["format"] != kIndexFormatName) {
    error = "not an index file (no format \"" + std::string(kIndexFormatName) + "\")";
    return false;
  }
  const std::string& version = values["format_version"];
  if (version != std::to_string(kIndexFormatVersion)) {
    error = "index format version " + (version.empty() ? std::string("unknown") : version) +
            "; this program reads version " + std::to_string(kIndexFormatVersion) +
            " (rebuild the file with this program's inxtool)";
    return false;
  }
  const std::string& count_text = values["row_count"];
  std::size_t expected = 0;
  auto [end, cerr] =
      std::from_chars(count_text.data(), count_text.data() + count_text.size(), expected);
  if (cerr != std::errc() || end != count_text.data() + count_text.size()) {
    error = "damaged index (row count \"" + count_text + "\")";
    return false;
  }
  // Every row takes bytes of the file, so a larger count is damage, not a reason to reserve
  // memory for it.
  if (expected > std::filesystem::file_size(path, ec) || ec) {
    error = "damaged index (row count " + count_text + " for a file of its size)";
    return false;
  }
  if (!LoadRows(db.get(), expected, error)) {
    *this = IndexTable();
    return false;
  }
  return true;
}

bool IndexTable::LoadRows(sqlite3* db, std::size_t expected_rows, std::string& error) {
  Statement rows = Prepare(db, "SELECT key, column_count, columns FROM rows ORDER BY seq");
  if (rows == nullptr) {
    error = std::string("damaged index (") + sqlite3_errmsg(db) + ")";
    return false;
  }
  // The table is at most half full, so that a miss ends after a probe or two.
  if (expected_rows > (std::numeric_limits<std::uint32_t>::max() >> 2)) {
    error = "damaged index (row count " + std::to_string(expected_rows) + ")";
    return false;
  }
  std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, expected_rows * 2));
  slots_.assign(capacity, Slot{0, 0});
  mask_ = static_cast<std::uint32_t>(capacity - 1);
  // The rows take about as many bytes as the file, plus the column ends: reserving that once
  // spares the copies of a growing block.
  std::size_t file_bytes = 0;
  {
    Statement pages =
        Prepare(db, "SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()");
    if (pages != nullptr && sqlite3_step(pages.get()) == SQLITE_ROW) {
      sqlite3_int64 n = sqlite3_column_int64(pages.get(), 0);
      if (n > 0 && n < (sqlite3_int64{1} << 32)) file_bytes = static_cast<std::size_t>(n);
    }
  }
  block_.reserve(std::max(expected_rows * 48, file_bytes + expected_rows * 128));

  std::string key_scratch, columns_scratch;
  int rc;
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    if (row_count_ == expected_rows) {
      error = "damaged index (more rows than its row count " + std::to_string(expected_rows) + ")";
      return false;
    }
    std::string_view key, columns;
    sqlite3_int64 column_count = sqlite3_column_int64(rows.get(), 1);
    if (!ToCp1252(ColumnText(rows.get(), 0), key_scratch, key) ||
        !ToCp1252(ColumnText(rows.get(), 2), columns_scratch, columns)) {
      error = "damaged index (row " + std::to_string(row_count_ + 1) +
              " holds a character outside code page 1252)";
      return false;
    }
    if (column_count < 0 || column_count > std::numeric_limits<std::int32_t>::max()) {
      error = "damaged index (row " + std::to_string(row_count_ + 1) + ": column count " +
              std::to_string(column_count) + ")";
      return false;
    }
    if (!AddRow(key, static_cast<std::uint32_t>(column_count), columns, error)) return false;
  }
  if (rc != SQLITE_DONE) {
    error = std::string("damaged index (") + sqlite3_errmsg(db) + ")";
    return false;
  }
  if (row_count_ != expected_rows) {
    error = "damaged index (" + std::to_string(row_count_) + " rows, its row count says " +
            std::to_string(expected_rows) + ")";
    return false;
  }
  return true;
}

bool IndexTable::AddRow(std::string_view key, std::uint32_t column_count, std::string_view columns,
                        std::string& error) {
  auto where = [this] { return "row " + std::to_string(row_count_ + 1); };
  // inxtool writes no row without a key: an empty or NULL key is damage.
  if (key.empty()) {
    error = "damaged index (" + where() + " has an empty key)";
    return false;
  }
  if (key.size() > static_cast<std::size_t>(kIndexKeyMax)) {
    error = "damaged index (" + where() + ": key over " + std::to_string(kIndexKeyMax) + " bytes)";
    return false;
  }
  std::size_t offset = block_.size();
  // Offsets are kept in 32 bits; an index of 4 GB is far beyond any code catalogue.
  if (offset + 1 + key.size() + 4 + 4ull * column_count + columns.size() >=
      std::numeric_limits<std::uint32_t>::max()) {
    error = "index too large to load";
    return false;
  }
  block_.push_back(static_cast<char>(key.size()));
  block_.insert(block_.end(), key.begin(), key.end());
  Append32(block_, column_count);
  // Column ends, relative to the first column's text without the TABs: each TAB ends a column,
  // the text's end ends the last one. A row of n columns holds n - 1 TABs.
  bool matches = column_count > 0 || columns.empty();
  std::uint32_t tabs = 0;
  for (std::size_t i = columns.find('\t'); matches && i != std::string_view::npos;
       i = columns.find('\t', i + 1)) {
    if (tabs + 1 >= column_count) {
      matches = false;
    } else {
      Append32(block_, static_cast<std::uint32_t>(i - tabs));
      ++tabs;
    }
  }
  if (matches && column_count > 0) {
    matches = tabs + 1 == column_count;
    Append32(block_, static_cast<std::uint32_t>(columns.size() - tabs));
  }
  if (!matches) {
    error = "damaged index (" + where() + ": columns do not match its column count)";
    return false;
  }
  // The column texts without their TABs, a piece between two TABs at a time.
  for (std::size_t start = 0; start <= columns.size();) {
    std::size_t tab = columns.find('\t', start);
    std::size_t end = tab == std::string_view::npos ? columns.size() : tab;
    block_.insert(block_.end(), columns.begin() + static_cast<std::ptrdiff_t>(start),
                  columns.begin() + static_cast<std::ptrdiff_t>(end));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }

  std::uint32_t hash = HashKey(key);
  for (std::uint32_t i = hash & mask_;; i = (i + 1) & mask_) {
    Slot& slot = slots_[i];
    if (slot.row_plus_one == 0) {
      slot = Slot{hash, static_cast<std::uint32_t>(offset + 1)};
      break;
    }
    if (slot.hash == hash && RowAt(slot.row_plus_one - 1).key() == key) {
      error = "damaged index (" + where() + ": duplicate key " + std::string(key) + ")";
      return false;
    }
  }
  ++row_count_;
  return true;
}

IndexTable::RowView IndexTable::RowAt(std::size_t offset) const {
  const char* p = block_.data() + offset;
  RowView row;
  std::size_t key_size = static_cast<unsigned char>(p[0]);
  row.key_ = std::string_view(p + 1, key_size);
  p += 1 + key_size;
  std::memcpy(&row.column_count_, p, 4);
  row.ends_ = p + 4;
  row.data_ = row.ends_ + 4 * static_cast<std::size_t>(row.column_count_);
  return row;
}

bool IndexTable::Find(std::string_view key, RowView& row) const {
  if (slots_.empty()) return false;
  std::uint32_t hash = HashKey(key);
  for (std::uint32_t i = hash & mask_;; i = (i + 1) & mask_) {
    const Slot& slot = slots_[i];
    if (slot.row_plus_one == 0) return false;
    if (slot.hash == hash) {
      const char* p = block_.data() + slot.row_plus_one - 1;
      if (static_cast<unsigned char>(p[0]) == key.size() &&
          std::memcmp(p + 1, key.data(), key.size()) == 0) {
        row = RowAt(slot.row_plus_one - 1);
        return true;
      }
    }
  }
}

}  // namespace korval
