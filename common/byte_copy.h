// Copies of short byte runs without a library call: the case record's fields and the result
// line's fields are mostly a few bytes long, and hundreds of them are copied per case.
#pragma once

#include <cstdint>
#include <cstring>

namespace korval {

// Copies `n` bytes from `from` to `to`; the two may overlap (every byte is read before any is
// written for runs of up to 16 bytes; longer runs go through memmove).
inline void CopyBytes(char* to, const char* from, std::size_t n) {
  if (n >= 8) {
    if (n > 16) {
      std::memmove(to, from, n);
      return;
    }
    std::uint64_t head;
    std::uint64_t tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4) {
    std::uint32_t head;
    std::uint32_t tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n > 0) {
    const char first = from[0];
    const char middle = from[n / 2];
    const char last = from[n - 1];
    to[0] = first;
    to[n / 2] = middle;
    to[n - 1] = last;
  }
}

}  // namespace korval
