// A file opened for reading parts of it at any offset. The index library reads an index file's
// trailer and then its lookup image into memory of its own with it, so that nothing done to the
// file afterwards (cut short, replaced in place) reaches a running program. One implementation
// per system, picked by the build (random_access_file_posix.cpp, random_access_file_win32.cpp),
// beside the shared random_access_file.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace korval {

class RandomAccessFile {
 public:
  RandomAccessFile() = default;
  ~RandomAccessFile();
  RandomAccessFile(const RandomAccessFile&) = delete;
  RandomAccessFile& operator=(const RandomAccessFile&) = delete;

  // Opens `path` for reading; false, with the reason in `error`, when it cannot, or when it is
  // no regular file on disk (a folder, a pipe or a device is refused without waiting for it).
  bool Open(const char* path, std::string& error);
  // The size when the file was opened.
  std::uint64_t size() const { return size_; }
  // Reads `n` bytes at `offset` into `out`; false when they cannot be read whole (also when the
  // file was cut short since it was opened).
  bool ReadAt(std::uint64_t offset, std::size_t n, char* out) const;
  // Reads `n` bytes at `offset` into memory of their own that `storage` then owns, at `data`
  // (8-byte aligned, with zeros after them up to a whole word). Megabytes are placed so that the
  // system may back them with huge pages where it offers them: every fresh page costs a fault,
  // and on a virtual machine a fault can cost as much as reading the page. False when the bytes
  // cannot be read whole.
  bool ReadIntoMemory(std::uint64_t offset, std::size_t n,
                      std::unique_ptr<std::uint64_t[]>& storage, const char*& data) const;
  void Close();

 private:
  std::intptr_t handle_ = -1;  // the system's handle of the open file
  std::uint64_t size_ = 0;
};

}  // namespace korval
