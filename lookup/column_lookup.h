// The engine's rules for reading one column of an index row, in one place for the engine's
// `LookupColumn` and for `inxtool get`: a key longer than 31 bytes reads as absent (never cut,
// which could match another key), the result is cut to 1024 bytes, and a language other than
// 'D' reads the column to the right (the other language's text).
#pragma once

#include <cstdint>
#include <string_view>

#include "lookup/index_image.h"
#include "lookup/read_mp_index.h"

namespace korval {

// Column `column` of `row` by the same rules, `language` upper-cased or not: a view into the
// index, valid while it is open.
std::string_view ColumnOf(const RowView& row, std::int32_t column, char language);

// Holds the key and result buffers of the lookups it answers.
class ColumnLookup {
 public:
  // Column `column` of the row keyed by `key`, `language` upper-cased or not; empty for an
  // absent key or column. The text lives in this object's result buffer until the next call.
  std::string_view Get(IndexHandle handle, std::string_view key, std::int32_t column,
                       char language);

 private:
  char key_[kIndexKeyMax + 1] = {};
  char result_[kIndexResultMax + 1] = {};
};

}  // namespace korval
