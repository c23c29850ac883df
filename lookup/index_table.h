// The rows of one index file, held in memory for fast lookups. All rows are loaded at once: the
// keys, column counts and column texts go into one block of bytes (no allocation per row or
// cell), and an open-addressing hash table maps each key to its row in that block.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace korval {

class IndexTable {
 public:
  // One row as stored in the block; valid while the table lives.
  class RowView {
   public:
    std::string_view key() const { return key_; }
    std::uint32_t column_count() const { return column_count_; }
    // The text of column `column` (from 1); empty when the row has no such column.
    std::string_view Column(std::int64_t column) const {
      if (column < 1 || column > column_count_) return std::string_view(data_, 0);
      std::uint32_t start = column == 1 ? 0 : EndOf(column - 1);
      return std::string_view(data_ + start, EndOf(column) - start);
    }

   private:
    friend class IndexTable;
    std::uint32_t EndOf(std::int64_t column) const {
      std::uint32_t end;
      std::memcpy(&end, ends_ + 4 * (column - 1), 4);
      return end;
    }
    std::string_view key_;
    std::uint32_t column_count_ = 0;
    const char* ends_ = nullptr;  // column_count_ end offsets (4 bytes each) into data_
    const char* data_ = nullptr;
  };

  // Loads every row of the index file `path`. Returns false, with the reason in `error` (without
  // the file name), when the file is missing, is no index file, has another format version or is
  // damaged; the table is then empty.
  bool Load(const char* path, std::string& error);

  // Finds the row keyed by `key`; false when there is none.
  bool Find(std::string_view key, RowView& row) const;

  std::size_t row_count() const { return row_count_; }

  // Calls `fn(RowView)` for every row, in the order of the file.
  template <typename Fn>
  void ForEachRow(Fn&& fn) const {
    std::size_t offset = 0;
    for (std::size_t i = 0; i < row_count_; ++i) {
      RowView row = RowAt(offset);
      fn(row);
      offset = static_cast<std::size_t>(row.data_ - block_.data()) +
               (row.column_count_ == 0 ? 0 : row.EndOf(row.column_count_));
    }
  }

 private:
  // A hash table slot: the key's hash and 1 + the row's offset in block_ (0: free slot).
  struct Slot {
    std::uint32_t hash;
    std::uint32_t row_plus_one;
  };

  bool LoadRows(sqlite3* db, std::size_t expected_rows, std::string& error);
  bool AddRow(std::string_view key, std::uint32_t column_count, std::string_view columns,
              std::string& error);
  RowView RowAt(std::size_t offset) const;

  // Per row: key length (1 byte), key, column count (4 bytes), end offset of each column
  // (4 bytes each, relative to the first column's text), the column texts one after the other.
  std::vector<char> block_;
  std::vector<Slot> slots_;
  std::uint32_t mask_ = 0;
  std::size_t row_count_ = 0;
};

}  // namespace korval
