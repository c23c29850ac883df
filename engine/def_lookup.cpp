#include "engine/def_lookup.h"

#include "lookup/column_lookup.h"

namespace korval {

std::string_view LookupColumn(IndexHandle handle, std::string_view key, std::int32_t column,
                              char language) {
  // The row's column as it stands in the lookup image, read in place: no copy of the key or the
  // text, and nothing shared between the threads that group cases.
  RowView row;
  ReadMPIndex_GetRow(handle, key, row);
  return ColumnOf(row, column, language);
}

}  // namespace korval
