// Linux implementation of MappedFile.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lookup/mapped_file.h"

namespace korval {

bool MappedFile::Open(const char* path, std::string& error) {
  // Releases the earlier file and its mapping, so an object can be opened again without leaking
  // them.
  Close();
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? "is a folder, not an index file" : std::strerror(errno);
    ::close(fd);
    return false;
  }
  handle_ = fd;
  size_ = static_cast<std::uint64_t>(st.st_size);
  return true;
}

bool MappedFile::ReadAt(std::uint64_t offset, std::size_t n, char* out) const {
  // The offset is checked first so that the subtraction cannot wrap, and nothing is added that
  // could overflow. With a size of 100 and an offset of 90, 20 bytes are refused because 20 > 10.
  if (handle_ < 0 || offset > size_ || n > size_ - offset) return false;
  std::size_t done = 0;
  while (done < n) {
    ssize_t got = ::pread(static_cast<int>(handle_), out + done, n - done,
                          static_cast<off_t>(offset + done));
    // pread may give less than asked, hence the loop. A result of 0 means the file has become
    // shorter since it was opened; going on would never end.
    if (got <= 0) {
      if (got < 0 && errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

const char* MappedFile::Map(std::uint64_t offset, std::size_t n) {
  if (handle_ < 0 || view_ != nullptr || n == 0 || offset % 65536 != 0 || offset > size_ ||
      n > size_ - offset) {
    return nullptr;
  }
  // The pages are taken in at once: one request instead of a fault per page.
  void* view = ::mmap(nullptr, n, PROT_READ, MAP_SHARED | MAP_POPULATE, static_cast<int>(handle_),
                      static_cast<off_t>(offset));
  if (view == MAP_FAILED) return nullptr;
  view_ = view;
  view_size_ = n;
  return static_cast<const char*>(view);
}

void MappedFile::Close() {
  // Needs the mapped length, so `view_size_` is cleared afterwards. The resets make a second Close
  // do nothing.
  if (view_ != nullptr) ::munmap(view_, view_size_);
  view_ = nullptr;
  view_size_ = 0;
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
  size_ = 0;
}

}  // namespace korval
