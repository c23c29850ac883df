// One index file in memory for fast lookups: its lookup image (lookup/index_image.h), read from
// the file when inxtool put one there, or built from the file's rows when not. After the load
// nothing is read from the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lookup/index_image.h"

struct sqlite3;

namespace korval {

class IndexTable {
 public:
  using RowView = korval::RowView;

  // Loads the index file `path`. Returns false, with the reason in `error` (without the file
  // name), when the file is missing, is no index file, has another format version or is
  // damaged; the table is then empty. When the file's stored image cannot be used (an older file
  // without one, or a damaged one) the rows are read instead and `note` says why (else it is
  // left empty).
  bool Load(const char* path, std::string& error, std::string& note);

  bool Find(std::string_view key, RowView& row) const { return image_.Find(key, row); }
  std::size_t row_count() const { return image_.row_count(); }
  template <typename Fn>
  void ForEachRow(Fn&& fn) const {
    image_.ForEachRow(fn);
  }
  const IndexImage& image() const { return image_; }

 private:
  bool LoadRows(sqlite3* db, std::size_t expected_rows, std::string& error);

  IndexImage image_;
};

}  // namespace korval
