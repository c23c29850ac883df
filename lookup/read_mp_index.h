// The index library: read-only access to an index file (`.inx`), a table of rows keyed by a key
// text of at most 31 bytes, with text columns numbered from 1. The file is an SQLite 3 database
// (layout in doc/index-format.md); at open its rows are loaded into memory, so every lookup is
// served without touching the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lookup/index_image.h"
#include "lookup/index_schema.h"

namespace korval {

using IndexHandle = std::int32_t;

// Opens the index file at `path` (NUL-terminated) and returns its handle. A file that cannot be
// opened or is no index file gives a handle on which every lookup reads as empty, and, when
// `why` is given, the file name and the reason there. A file whose stored lookup image cannot be
// used is opened from its rows; `note`, when given, then names the file and says why.
IndexHandle ReadMPIndex_Open(const char* path, std::string* why = nullptr,
                             std::string* note = nullptr);

// Writes the text of column `column` of the row keyed by `key` into `result`, NUL-terminated and
// cut to kIndexResultMax bytes. An absent key or column, or a bad handle, writes nothing.
// REQUIRES: `result` holds kIndexResultMax + 1 bytes; `key` is NUL-terminated.
void ReadMPIndex_GetIndexCol(char* result, IndexHandle handle, const char* key,
                             std::int32_t column);

// As ReadMPIndex_GetIndexCol for a key of `key_size` bytes (no NUL needed); returns the number
// of bytes written before the NUL, 0 when nothing was found. Spares the batch hot path the two
// string-length scans of the NUL-terminated call.
std::size_t ReadMPIndex_GetIndexColN(char* result, IndexHandle handle, const char* key,
                                     std::size_t key_size, std::int32_t column);

// The row keyed by `key` (at most 31 bytes), for reading several of its columns after one
// lookup; false for an absent key or a bad handle. The row stays valid until the handle closes.
bool ReadMPIndex_GetRow(IndexHandle handle, std::string_view key, RowView& row);

// All list memberships of one code at once. A list named N holds code C under prefix P when the
// row keyed P + "_" + N + "_" + C has column 1 exactly "KEY" (what a lookup of that key's column
// 1 would say). ReadMPIndex_ListId gives N's bit in the mask that ReadMPIndex_ListBits returns for
// (P, C); or kListNever when no row holds a code under N, or kListLookUp when the index does not
// answer for N (then, and for a name or code holding "_", look the rows up one by one).
inline constexpr int kListNever = -1;
inline constexpr int kListLookUp = -2;
int ReadMPIndex_ListId(IndexHandle handle, std::string_view name);
std::uint64_t ReadMPIndex_ListBits(IndexHandle handle, std::string_view prefix,
                                   std::string_view code);

// Releases the handle and its rows. A bad handle is ignored.
void ReadMPIndex_Close(IndexHandle handle);

// True when `handle` came from a successful open and is not closed.
bool ReadMPIndex_IsOpen(IndexHandle handle);

// The distinct texts before `separator` in the keys of the index (keys without it left out), in
// the order of their first row: the cost-weight versions of drg.inx ("6.0#123" gives "6.0").
// Empty for a bad handle.
std::vector<std::string> ReadMPIndex_KeyPrefixes(IndexHandle handle, char separator);

// True when a key of the index is `prefix`, `separator` and more ("6.0", '#': drg.inx holds rows
// of cost-weight version 6.0). One lookup answers when the prefix holds the group of the index's
// first key (the versions of a catalogue share their groups); else the rows are walked up to
// the first match. False for a bad handle and for a prefix that holds `separator`.
bool ReadMPIndex_HasKeyPrefix(IndexHandle handle, std::string_view prefix, char separator);

}  // namespace korval
