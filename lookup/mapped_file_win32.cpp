// Windows implementation of MappedFile.
#include <windows.h>

#include "lookup/mapped_file.h"

namespace korval {

namespace {

HANDLE AsHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// The system's message for `code`, without its line end.
std::string MessageOf(DWORD code) {
  char buf[512];
  // FORMAT_MESSAGE_IGNORE_INSERTS leaves placeholders such as %1 in the text, as no arguments are
  // passed to fill them. On failure n is 0 and the number of the code is shown instead.
  DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             code, 0, buf, sizeof buf, nullptr);
  while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r' || buf[n - 1] == '.')) --n;
  return n > 0 ? std::string(buf, n) : "Windows error " + std::to_string(code);
}

}  // namespace

bool MappedFile::Open(const char* path, std::string& error) {
  // A second Open must first give up the old view and handle; a failed one therefore leaves the
  // object closed.
  Close();
  // Folders open too (FILE_FLAG_BACKUP_SEMANTICS), so that one can be told apart.
  HANDLE h = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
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
    error = "not a file on disk";
    ::CloseHandle(h);
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  size_ = static_cast<std::uint64_t>(size.QuadPart);
  return true;
}

bool MappedFile::ReadAt(std::uint64_t offset, std::size_t n, char* out) const {
  // The order matters: once offset <= size_ holds, size_ - offset cannot wrap, whereas offset + n
  // could. With size_ 100 and offset 90, n = 10 passes and n = 11 fails.
  if (handle_ == -1 || offset > size_ || n > size_ - offset) return false;
  std::size_t done = 0;
  while (done < n) {
    const std::uint64_t at = offset + done;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const std::size_t left = n - done;
    // ReadFile counts in 32 bits, so one call asks for at most 1 GiB; 2.5 GiB take three calls if
    // each is filled.
    const DWORD want = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD got = 0;
    // got == 0 is the end of a file that shrank after Open; without this test the loop would not
    // end.
    if (!::ReadFile(AsHandle(handle_), out + done, want, &got, &where) || got == 0) return false;
    done += got;
  }
  return true;
}

// Keeps one view at a time, released by Close, after which the returned pointer is invalid. The
// offset must be a multiple of 65536, the granularity at which Windows places views, and n == 0 is
// refused because MapViewOfFile would take it as "up to the end".
const char* MappedFile::Map(std::uint64_t offset, std::size_t n) {
  if (handle_ == -1 || view_ != nullptr || n == 0 || offset % 65536 != 0 || offset > size_ ||
      n > size_ - offset) {
    return nullptr;
  }
  // The view keeps the mapping alive; its handle is not needed after the view is made.
  HANDLE mapping = ::CreateFileMappingA(AsHandle(handle_), nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (mapping == nullptr) return nullptr;
  void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, static_cast<DWORD>(offset >> 32),
                               static_cast<DWORD>(offset), n);
  ::CloseHandle(mapping);
  if (view == nullptr) return nullptr;
  view_ = view;
  view_size_ = n;
  return static_cast<const char*>(view);
}

void MappedFile::Close() {
  if (view_ != nullptr) ::UnmapViewOfFile(view_);
  view_ = nullptr;
  view_size_ = 0;
  if (handle_ != -1) ::CloseHandle(AsHandle(handle_));
  handle_ = -1;
  size_ = 0;
}

}  // namespace korval
