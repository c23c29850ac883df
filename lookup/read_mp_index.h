// The index library: read-only access to an index file (`.inx`), a table of rows keyed by a key
// text of at most 31 bytes, with text columns numbered from 1. The file is an SQLite 3 database
// (layout in doc/index-format.md); at open its rows are loaded into memory, so every lookup is
// served without touching the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korval {

using IndexHandle = std::int32_t;

inline constexpr int kIndexKeyMax = 31;       // bytes of a key, without the terminating NUL
inline constexpr int kIndexResultMax = 1024;  // bytes of a result, without the terminating NUL

// Opens the index file at `path` (NUL-terminated) and returns its handle. A file that cannot be
// opened or is no index file gives a handle on which every lookup reads as empty, and, when
// `why` is given, the file name and the reason there.
IndexHandle ReadMPIndex_Open(const char* path, std::string* why = nullptr);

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

// Releases the handle and its rows. A bad handle is ignored.
void ReadMPIndex_Close(IndexHandle handle);

// True when `handle` came from a successful open and is not closed.
bool ReadMPIndex_IsOpen(IndexHandle handle);

// The distinct texts before `separator` in the keys of the index (keys without it left out), in
// the order of their first row: the cost-weight versions of drg.inx ("6.0#123" gives "6.0").
// Empty for a bad handle.
std::vector<std::string> ReadMPIndex_KeyPrefixes(IndexHandle handle, char separator);

}  // namespace korval
