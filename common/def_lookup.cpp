#include "common/def_lookup.h"

#include <cstring>

namespace korval {

namespace {
// Key and result buffers shared by every lookup of the process.
char g_key[kIndexKeyMax + 1];
char g_result[kIndexResultMax + 1];
}  // namespace

std::string_view LookupColumn(IndexHandle handle, std::string_view key, std::int32_t column,
                              char language) {
  std::memset(g_result, 0, sizeof g_result);
  if (key.size() > static_cast<std::size_t>(kIndexKeyMax)) return {};
  std::memcpy(g_key, key.data(), key.size());
  g_key[key.size()] = '\0';
  if (language != 'D' && language != 'd') ++column;
  ReadMPIndex_GetIndexCol(g_result, handle, g_key, column);
  return std::string_view(g_result, std::strlen(g_result));
}

}  // namespace korval
