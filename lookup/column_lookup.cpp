#include "lookup/column_lookup.h"

#include <cstring>
#include <limits>

namespace korval {

std::string_view ColumnOf(const RowView& row, std::int32_t column, char language) {
  if (language != 'D' && language != 'd') {
    if (column == std::numeric_limits<std::int32_t>::max()) return {};
    ++column;
  }
  std::string_view text = row.Column(column);
  return text.size() > static_cast<std::size_t>(kIndexResultMax) ? text.substr(0, kIndexResultMax)
                                                                 : text;
}

std::string_view ColumnLookup::Get(IndexHandle handle, std::string_view key, std::int32_t column,
                                   char language) {
  // An empty text before every call: a library that writes nothing for an absent key leaves it
  // empty, and it writes a NUL-terminated text otherwise, so the first byte is all that needs
  // clearing.
  result_[0] = '\0';
  // A key the buffer cannot hold whole could only match another key: it reads as absent. The
  // key travels with its length, so a NUL inside it cannot cut it short either.
  if (key.size() > static_cast<std::size_t>(kIndexKeyMax)) return {};
  if (!key.empty()) std::memcpy(key_, key.data(), key.size());  // an empty view may hold no bytes
  key_[key.size()] = '\0';
  if (language != 'D' && language != 'd') {
    if (column == std::numeric_limits<std::int32_t>::max()) return {};
    ++column;
  }
  std::size_t n = ReadMPIndex_GetIndexColN(result_, handle, key_, key.size(), column);
  return std::string_view(result_, n);
}

}  // namespace korval
