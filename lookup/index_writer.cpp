/*
 * Writes an index file in two layers under a temporary name and renames it into place as the last
 * step. Writer fills the SQLite database and closes it; only then does AppendImage add the lookup
 * image and its trailer, because their place depends on the final size of the database. Both are
 * made from the same rows, so a reader gets the same table from either. When a step fails,
 * WriteIndexFile sets the error and removes the temporary file.
 */
#include "lookup/index_writer.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>

#include "lookup/cp1252.h"
#include "lookup/index_image.h"
#include "lookup/index_schema.h"

namespace korval {

namespace {

namespace fs = std::filesystem;

// A name beside `path` that no other file has, for the file being written.
std::string TemporaryNameBeside(const std::string& path) {
  std::random_device random;
  for (;;) {
    char suffix[32];
    // The suffix takes 21 characters (".tmp-" and 16 hex digits) and a NUL, which fits the buffer.
    std::snprintf(suffix, sizeof suffix, ".tmp-%08x%08x", random(), random());
    std::string name = path + suffix;
    std::error_code ec;
    if (!fs::exists(name, ec)) return name;
  }
}

// Owns the database connection and its statements while the file is written.
class Writer {
 public:
  explicit Writer(std::string temp) : temp_(std::move(temp)) {}
  // The statement goes first, because sqlite3_close refuses to close a connection that still has
  // one. Both calls accept null, so this also serves after a Write that has already closed
  // everything.
  ~Writer() {
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
  }

  bool Write(const std::vector<IndexRow>& rows, const std::vector<std::string>& sources,
             const std::string& catalogue) {
    if (sqlite3_open_v2(temp_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      return Fail();
    }
    // The file is new and private until the rename, so there is nothing for a journal to protect;
    // the commit still reaches the disk before the rename makes the file visible.
    if (!Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=NORMAL; BEGIN;") ||
        !Exec(kIndexSchemaSql)) {
      return false;
    }
    // A loader that falls back on the rows refuses the file when the format or version differs or
    // when row_count is not the number of rows it reads. These rows and the inserts below share
    // the one transaction begun above.
    if (!Meta("format", kIndexFormatName) ||
        !Meta("format_version", std::to_string(kIndexFormatVersion)) ||
        !Meta("row_count", std::to_string(rows.size()))) {
      return false;
    }
    if (!catalogue.empty() && !Meta(kCatalogueMeta, catalogue)) return false;
    for (std::size_t i = 0; i < sources.size(); ++i) {
      std::string name;
      AppendCp1252AsUtf8(sources[i], name);
      if (!Meta("source_" + std::to_string(i + 1), name)) return false;
    }
    if (sqlite3_prepare_v2(db_, "INSERT INTO rows(seq, key, column_count, columns) VALUES(?,?,?,?)",
                           -1, &insert_, nullptr) != SQLITE_OK) {
      return Fail();
    }
    // SQLITE_STATIC makes SQLite keep the pointers instead of copying the text, so both strings
    // must stay unchanged until the step is done.
    std::string key, columns;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const IndexRow& row = rows[i];
      key.clear();
      columns.clear();
      AppendCp1252AsUtf8(row.key, key);
      for (std::size_t c = 0; c < row.columns.size(); ++c) {
        // Columns "a", "" and "b" become "a", TAB, TAB, "b" with a count of 3. The count is stored
        // because no column and one empty column both give an empty text.
        if (c > 0) columns.push_back('\t');
        AppendCp1252AsUtf8(row.columns[c], columns);
      }
      // `seq` counts from 1 and keeps the order of the rows; the loader sorts by it.
      sqlite3_bind_int64(insert_, 1, static_cast<sqlite3_int64>(i + 1));
      sqlite3_bind_text(insert_, 2, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_bind_int64(insert_, 3, static_cast<sqlite3_int64>(row.columns.size()));
      sqlite3_bind_text(insert_, 4, columns.data(), static_cast<int>(columns.size()),
                        SQLITE_STATIC);
      if (sqlite3_step(insert_) != SQLITE_DONE) return Fail();
      sqlite3_reset(insert_);
    }
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    if (!Exec("COMMIT;")) return false;
    // On failure `db_` stays set, so that Fail can read the message and the destructor can try the
    // close again.
    if (sqlite3_close(db_) != SQLITE_OK) return Fail();
    db_ = nullptr;
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  bool Exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK || Fail();
  }

  bool Meta(const std::string& name, const std::string& value) {
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db_, "INSERT INTO meta(name, value) VALUES(?,?)", -1, &st,
                                 nullptr) == SQLITE_OK;
    if (ok) {
      sqlite3_bind_text(st, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
      sqlite3_bind_text(st, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
      ok = sqlite3_step(st) == SQLITE_DONE;
    }
    sqlite3_finalize(st);
    return ok || Fail();
  }

  // Copies the message at once, since SQLite may change it at the next call. Returns false so that
  // callers can return its result directly.
  bool Fail() {
    error_ = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    return false;
  }

  std::string temp_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  std::string error_;
};

// Puts the lookup image of `rows` behind the database's pages of the file `path`, at a multiple of
// kImageAlignment, and the trailer that finds it at the end.
bool AppendImage(const std::string& path, const std::vector<IndexRow>& rows, std::string& error) {
  IndexImageBuilder builder(rows.size());
  std::string columns;
  for (const IndexRow& row : rows) {
    columns.clear();
    for (std::size_t c = 0; c < row.columns.size(); ++c) {
      if (c > 0) columns.push_back('\t');
      columns.append(row.columns[c]);
    }
    if (!builder.AddRow(row.key, static_cast<std::uint32_t>(row.columns.size()), columns, error)) {
      return false;
    }
  }
  std::size_t size = 0;
  std::unique_ptr<std::uint64_t[]> image = builder.Finish(&size);
  std::error_code ec;
  const std::uintmax_t database = fs::file_size(path, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  // Rounds up to the next multiple: with an alignment of 8, a database of 20 bytes would give 27 /
  // 8 * 8 = 24 and 4 bytes of padding. A size that is already a multiple stays as it is.
  const std::uint64_t offset = (database + kImageAlignment - 1) / kImageAlignment * kImageAlignment;
  std::FILE* out = std::fopen(path.c_str(), "ab");
  if (out == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  const std::string padding(static_cast<std::size_t>(offset - database), '\0');
  const std::string trailer = ImageTrailer(offset, size);
  // The order is fixed: the reader takes the trailer from the last bytes and requires the image to
  // fill the space between its offset and the trailer exactly.
  bool ok = std::fwrite(padding.data(), 1, padding.size(), out) == padding.size() &&
            std::fwrite(image.get(), 1, size, out) == size &&
            std::fwrite(trailer.data(), 1, trailer.size(), out) == trailer.size();
  // Buffered bytes may be written only now, so a full disk can first show here, and the file must
  // not be renamed then.
  if (std::fclose(out) != 0) ok = false;
  if (!ok) error = "cannot write it";
  return ok;
}

}  // namespace

bool WriteIndexFile(const std::string& path, const std::vector<IndexRow>& rows,
                    const std::vector<std::string>& sources, std::string& error,
                    const std::string& catalogue) {
  std::string temp = TemporaryNameBeside(path);
  bool written;
  {
    // The block ends the Writer, and with it the connection, before the file is appended to,
    // renamed or removed.
    Writer writer(temp);
    written = writer.Write(rows, sources, catalogue);
    if (!written) error = path + ": cannot write the index: " + writer.error();
  }
  if (written) {
    std::string why;
    written = AppendImage(temp, rows, why);
    if (!written) error = path + ": cannot write the lookup image: " + why;
  }
  std::error_code ec;
  if (written) {
    fs::rename(temp, path, ec);
    if (ec) error = path + ": cannot replace it with the new index: " + ec.message();
  }
  if (!written || ec) {
    // `error` is already set, so `ec` can be reused here.
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace korval
