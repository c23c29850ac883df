// Linux implementation of RandomAccessFile.
#include <fcntl.h>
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
    ssize_t got = ::pread(static_cast<int>(handle_), out + done, n - done,
                          static_cast<off_t>(offset + done));
    if (got <= 0) {
      if (got < 0 && errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

void RandomAccessFile::Close() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
  size_ = 0;
}

}  // namespace korval
