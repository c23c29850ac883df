#include "engine/def_lookup.h"

#include "lookup/column_lookup.h"

namespace korval {

namespace {
// The key and result buffers of every lookup of a thread (the cases are grouped on several).
thread_local ColumnLookup g_lookup;
}  // namespace

std::string_view LookupColumn(IndexHandle handle, std::string_view key, std::int32_t column,
                              char language) {
  return g_lookup.Get(handle, key, column, language);
}

}  // namespace korval
