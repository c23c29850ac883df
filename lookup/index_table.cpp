#include "lookup/index_table.h"

#include <sqlite3.h>

#include <bit>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <system_error>

#include "lookup/cp1252.h"
#include "lookup/index_schema.h"
#include "lookup/random_access_file.h"

namespace korval {

namespace {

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

// Reads the lookup image that inxtool put behind the database's pages into memory of its own
// and checks it: false, with the reason in `problem`, when the file holds none or it does not
// check. The trailer's claims are held against the file's size, and the image's header against
// the trailer, before the image itself is read, so that a few bytes at the end of a file cannot
// make the reader take in more than the file holds. Once read, the image no longer depends on the
// file: a file cut short or replaced while a run goes on changes nothing the run reads.
bool ReadImage(const RandomAccessFile& file, IndexImage& image, std::string& problem) {
  char trailer[kImageTrailerSize];
  std::uint64_t offset = 0, size = 0;
  if (file.size() < kImageTrailerSize ||
      !file.ReadAt(file.size() - kImageTrailerSize, kImageTrailerSize, trailer) ||
      !ReadImageTrailer(trailer, offset, size)) {
    problem = "it holds no lookup image (made by an older inxtool)";
    return false;
  }
  // inxtool puts the image at a multiple of kImageAlignment, right before the trailer.
  const std::uint64_t room = file.size() - kImageTrailerSize;
  if (offset % kImageAlignment != 0 || offset > room || size != room - offset ||
      size < kImageHeaderSize || size > std::numeric_limits<std::uint32_t>::max()) {
    problem = "its lookup image does not fit the file";
    return false;
  }
  char header[kImageHeaderSize];
  std::uint32_t claimed = 0;
  if (!file.ReadAt(offset, kImageHeaderSize, header)) {
    problem = "its lookup image cannot be read";
    return false;
  }
  // An image of another layout (an older inxtool's) is not damaged: it is said as such, and its
  // bytes are not read.
  std::uint32_t version = 0;
  std::memcpy(&version, header + kImageVersionField, 4);
  if (IsImageHeader(header) && version != kImageVersion) {
    const bool older = version < kImageVersion;
    problem = std::string("its lookup image is of ") + (older ? "an older" : "another") +
              " layout (lookup image version " + std::to_string(version) +
              "; this program reads version " + std::to_string(kImageVersion) +
              (older ? ": rebuild the file with this program's inxtool to open it fast)" : ")");
    return false;
  }
  std::memcpy(&claimed, header + kImageSizeField, 4);
  if (claimed != size) {
    problem = "its lookup image is damaged (its header gives " + std::to_string(claimed) +
              " bytes, its trailer " + std::to_string(size) + ")";
    return false;
  }
  std::unique_ptr<std::uint64_t[]> storage;
  const char* data = nullptr;
  if (!file.ReadIntoMemory(offset, static_cast<std::size_t>(size), storage, data)) {
    problem = "its lookup image cannot be read";
    return false;
  }
  std::string why;
  if (!image.Adopt(std::move(storage), data, static_cast<std::size_t>(size), why)) {
    problem = "its lookup image is damaged (" + why + ")";
    return false;
  }
  return true;
}

}  // namespace

bool IndexTable::Load(const char* path, std::string& error, std::string& note) {
  *this = IndexTable();
  note.clear();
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
  // The image, when the file holds one and it checks, is the table as it stands: the rows need
  // not be read. A file that is no regular file (a pipe, a device) is refused here, before
  // SQLite could wait on it.
  std::string image_problem;
  {
    RandomAccessFile file;
    if (!file.Open(path, error)) return false;
    if (ReadImage(file, image_, image_problem)) return true;
    image_ = IndexImage();
  }
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path, &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  std::unique_ptr<sqlite3, CloseDb> db(raw);
  if (rc != SQLITE_OK) {
    error = std::string("cannot open: ") + (raw ? sqlite3_errmsg(raw) : "out of memory");
    return false;
  }

  // The pages are read with plain reads, not through a memory map: a file cut short while it is
  // read then gives a read error, never a fault.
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
  note = image_problem;
  return true;
}

bool IndexTable::LoadRows(sqlite3* db, std::size_t expected_rows, std::string& error) {
  Statement rows = Prepare(db, "SELECT key, column_count, columns FROM rows ORDER BY seq");
  if (rows == nullptr) {
    error = std::string("damaged index (") + sqlite3_errmsg(db) + ")";
    return false;
  }
  if (expected_rows > (std::numeric_limits<std::uint32_t>::max() >> 2)) {
    error = "damaged index (row count " + std::to_string(expected_rows) + ")";
    return false;
  }
  IndexImageBuilder builder(expected_rows);
  std::size_t count = 0;
  std::string key_scratch, columns_scratch;
  int rc;
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    std::string_view key, columns;
    sqlite3_int64 column_count = sqlite3_column_int64(rows.get(), 1);
    if (!ToCp1252(ColumnText(rows.get(), 0), key_scratch, key) ||
        !ToCp1252(ColumnText(rows.get(), 2), columns_scratch, columns)) {
      error = "damaged index (row " + std::to_string(count + 1) +
              " holds a character outside code page 1252)";
      return false;
    }
    if (column_count < 0 || column_count > std::numeric_limits<std::int32_t>::max()) {
      error = "damaged index (row " + std::to_string(count + 1) + ": column count " +
              std::to_string(column_count) + ")";
      return false;
    }
    if (!builder.AddRow(key, static_cast<std::uint32_t>(column_count), columns, error)) {
      return false;
    }
    ++count;
  }
  if (rc != SQLITE_DONE) {
    error = std::string("damaged index (") + sqlite3_errmsg(db) + ")";
    return false;
  }
  if (count != expected_rows) {
    error = "damaged index (" + std::to_string(count) + " rows, its row count says " +
            std::to_string(expected_rows) + ")";
    return false;
  }
  std::size_t size = 0;
  auto storage = builder.Finish(&size);
  if (!image_.Adopt(std::move(storage), size, error)) {
    error = "damaged index (" + error + ")";
    return false;
  }
  return true;
}

}  // namespace korval
