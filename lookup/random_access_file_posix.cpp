// Linux implementation of RandomAccessFile.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lookup/random_access_file.h"

namespace korval {

bool RandomAccessFile::Open(const char* path, std::string& error) {
  Close();
  // Without waiting: opening a named pipe for reading would otherwise wait for a writer.
  int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? "is a folder, not an index file" : "not a regular file";
    ::close(fd);
    return false;
  }
  handle_ = fd;
  size_ = static_cast<std::uint64_t>(st.st_size);
  return true;
}

bool RandomAccessFile::ReadAt(std::uint64_t offset, std::size_t n, char* out) const {
  if (handle_ < 0 || offset > size_ || n > size_ - offset) return false;
  std::size_t done = 0;
  while (done < n) {
    ssize_t got =
        ::pread(static_cast<int>(handle_), out + done, n - done, static_cast<off_t>(offset + done));
    if (got <= 0) {
      if (got < 0 && errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

bool RandomAccessFile::ReadIntoMemory(std::uint64_t offset, std::size_t n,
                                      std::unique_ptr<std::uint64_t[]>& storage,
                                      const char*& data) const {
  // Huge pages cover aligned stretches of 2 MB, each taken in one fault: a part of a few hundred
  // kilobytes or more gets room to start at such a boundary and end at another, and the advice
  // to use them there. Fresh memory costs a fault per page of 4 KB otherwise, which for the
  // lookup image of drg.inx takes longer than reading it (a fault costs microseconds on a virtual
  // machine).
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  constexpr std::size_t kHugeFrom = std::size_t{256} << 10;
  const bool huge = n >= kHugeFrom;
  const std::size_t span = (n + kHugePage - 1) / kHugePage * kHugePage;
  const std::size_t words = huge ? (span + kHugePage) / 8 : (n + 7) / 8;
  storage = std::make_unique_for_overwrite<std::uint64_t[]>(words == 0 ? 1 : words);
  char* at = reinterpret_cast<char*>(storage.get());
  if (huge) {
    at += (kHugePage - reinterpret_cast<std::uintptr_t>(at) % kHugePage) % kHugePage;
    ::madvise(at, span, MADV_HUGEPAGE);
  }
  if (n % 8 != 0) std::memset(at + n / 8 * 8, 0, 8);
  data = at;
  return ReadAt(offset, n, at);
}

void RandomAccessFile::Close() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
  size_ = 0;
}

}  // namespace korval
