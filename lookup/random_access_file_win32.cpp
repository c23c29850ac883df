// Windows implementation of RandomAccessFile.
#include <windows.h>

#include "lookup/random_access_file.h"

namespace korval {

namespace {

HANDLE AsHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// The system's message for `code`, without its line end.
std::string MessageOf(DWORD code) {
  char buf[512];
  DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             code, 0, buf, sizeof buf, nullptr);
  while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r' || buf[n - 1] == '.')) --n;
  return n > 0 ? std::string(buf, n) : "Windows error " + std::to_string(code);
}

}  // namespace

bool RandomAccessFile::Open(const char* path, std::string& error) {
  Close();
  // Folders open too (FILE_FLAG_BACKUP_SEMANTICS), so that one can be told apart.
  HANDLE h =
      ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // Read at once, before another system call can replace the code.
    DWORD code = ::GetLastError();
    error = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND
                ? "No such file or directory"
                : MessageOf(code);
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info;
  LARGE_INTEGER size;
  if (::GetFileInformationByHandle(h, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = "is a folder, not an index file";
    ::CloseHandle(h);
    return false;
  }
  if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileSizeEx(h, &size)) {
    error = "not a regular file";
    ::CloseHandle(h);
    return false;
  }
  // Set only after the last check: the failure paths above close the local handle themselves and
  // leave the object as Close left it.
  handle_ = reinterpret_cast<std::intptr_t>(h);
  size_ = static_cast<std::uint64_t>(size.QuadPart);
  return true;
}

bool RandomAccessFile::ReadAt(std::uint64_t offset, std::size_t n, char* out) const {
  if (handle_ == -1 || offset > size_ || n > size_ - offset) return false;
  std::size_t done = 0;
  while (done < n) {
    const std::uint64_t at = offset + done;
    // The handle was opened without FILE_FLAG_OVERLAPPED, so ReadFile still waits for the data;
    // the structure only carries the offset, in two halves: 0x100000010 becomes Offset 0x10 and
    // OffsetHigh 1.
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const std::size_t left = n - done;
    const DWORD want = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD got = 0;
    // A short read is no failure, as the loop goes on from offset + done. Zero bytes mean that the
    // file now ends there, though size_ said otherwise.
    if (!::ReadFile(AsHandle(handle_), out + done, want, &got, &where) || got == 0) return false;
    done += got;
  }
  return true;
}

bool RandomAccessFile::ReadIntoMemory(std::uint64_t offset, std::size_t n,
                                      std::unique_ptr<std::uint64_t[]>& storage,
                                      const char*& data) const {
  // Rounds up to whole words: n = 13 gives 2 words, with bytes 13 to 15 as padding.
  const std::size_t words = (n + 7) / 8;
  // n = 0 still gets one word, so `data` is not null.
  storage = std::make_unique_for_overwrite<std::uint64_t[]>(words == 0 ? 1 : words);
  // The memory comes uninitialised, so the padding must be zeroed, and before the read: afterwards
  // this would wipe the last bytes read.
  if (n % 8 != 0) storage[words - 1] = 0;
  data = reinterpret_cast<const char*>(storage.get());
  // `storage` and `data` are already replaced when this fails, so callers must go by the result.
  return ReadAt(offset, n, reinterpret_cast<char*>(storage.get()));
}

void RandomAccessFile::Close() {
  if (handle_ != -1) ::CloseHandle(AsHandle(handle_));
  handle_ = -1;
  size_ = 0;
}

}  // namespace korval
