// The part of MappedFile that is the same on every system: ownership moves with the object.
#include "lookup/mapped_file.h"

#include <utility>

namespace korval {

MappedFile::~MappedFile() { Close(); }

MappedFile::MappedFile(MappedFile&& other) noexcept { *this = std::move(other); }

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    Close();
    std::swap(handle_, other.handle_);
    std::swap(size_, other.size_);
    std::swap(view_, other.view_);
    std::swap(view_size_, other.view_size_);
  }
  return *this;
}

}  // namespace korval
