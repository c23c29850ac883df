// def_lookup: the one way the engine reads drg.inx and dom.inx.
#pragma once

#include <cstdint>
#include <string_view>

#include "lookup/read_mp_index.h"

namespace korval {

// Looks up column `column` of the row keyed by `key`. When `language`, upper-cased, is not 'D'
// the column to the right is read (the other language's text). An absent key or column reads as
// the empty text. A key longer than 31 bytes is never passed on and reads as absent; a result
// longer than 1024 bytes is cut.
// The result is a view into the opened index, valid while the index stays open.
std::string_view LookupColumn(IndexHandle handle, std::string_view key, std::int32_t column,
                              char language);

}  // namespace korval
