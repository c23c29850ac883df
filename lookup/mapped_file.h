// A file opened for reading parts of it and for mapping a part into memory read-only, so that a
// large part is used where it lies in the file (page cache pages, no copy). One implementation per
// system, picked by the build (mapped_file_posix.cpp, mapped_file_win32.cpp), beside the shared
// mapped_file.cpp.
#pragma once

#include <cstdint>
#include <string>

namespace korval {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;

  // Opens `path` for reading; false, with the reason in `error`, when it cannot.
  bool Open(const char* path, std::string& error);
  std::uint64_t size() const { return size_; }
  // Reads `n` bytes at `offset` into `out`; false when they cannot be read whole.
  bool ReadAt(std::uint64_t offset, std::size_t n, char* out) const;
  // Maps `n` bytes at `offset` (a multiple of 65536) and returns them, valid until the file is
  // closed; null when they cannot be mapped. One part per file.
  const char* Map(std::uint64_t offset, std::size_t n);
  void Close();

 private:
  std::intptr_t handle_ = -1;  // the system's handle of the open file
  std::uint64_t size_ = 0;
  void* view_ = nullptr;
  std::size_t view_size_ = 0;
};

}  // namespace korval
