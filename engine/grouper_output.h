// The grouper output file: consecutive records of 1965 bytes, one per grouper input record, and
// what the engine reads from a record: the grouper's DRG and the level of every diagnosis and
// procedure position (layout in doc/grouper-output.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/platform.h"
#include "engine/grouper_record.h"
#include "engine/spg_record.h"

namespace korval {

inline constexpr int kGrouperOutputRecordSize = static_cast<int>(kGrouperRecordBytes);
inline constexpr Columns kGrouperDrg{1629, 3};
inline constexpr Columns kGrouperDiagLevels{1654, 49};
inline constexpr Columns kGrouperProcLevels{1703, 100};

// Reads the grouper output file record by record.
class GrouperOutputFile {
 public:
  GrouperOutputFile() = default;
  ~GrouperOutputFile() { Close(); }
  GrouperOutputFile(const GrouperOutputFile&) = delete;
  GrouperOutputFile& operator=(const GrouperOutputFile&) = delete;

  // Throws FileError when the file cannot be opened. With `whole_blocks`, the records are read in
  // blocks by ReadBlock straight into the caller's buffer (no buffer of the file's own).
  void Open(const std::string& path, bool whole_blocks = false);
  // Reads up to one record into `into` and returns the number of bytes read; bytes beyond them
  // keep their earlier content. Throws FileError on a read error.
  std::size_t Read(char* into);
  // Reads up to `bytes` bytes into `into` and returns how many were read, fewer only at the end
  // of the file or on a read error; sets `failed` on a read error.
  std::size_t ReadBlock(char* into, std::size_t bytes, bool& failed);
  void Close();
  const std::string& path() const { return path_; }
  // The size of the open file when it is a regular file, else -1.
  std::int64_t size() const { return SizeOfOpenFile(file_); }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
};

// Decodes one output record (at least 1965 bytes) into the case record: GrouperDrg (the three
// DRG columns without blanks, control characters and leading zeros), DiagLevels and ProcLevels
// (the level columns without blanks and control characters), their highest levels (at least
// "0", compared as unsigned bytes) and ProcLevelCount (levels above "0"; "100" is cut to "10").
void DecodeGrouperRecord(std::string_view record, TSPGRec& rec);

}  // namespace korval
