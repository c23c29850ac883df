// Copies of short byte runs without a library call: the case record's fields and the result
// line's fields are mostly a few bytes long, and hundreds of them are copied per case.
#pragma once

#include <cstdint>
#include <cstring>

namespace korval {

// Copies `n` bytes, sizeof(Word) <= n <= 2 * sizeof(Word), as a word from the front and a word
// from the back (overlapping in the middle), both read before either is written.
template <class Word>
inline void CopyTwoWords(char* to, const char* from, std::size_t n) {
  Word head;
  Word tail;
  std::memcpy(&head, from, sizeof(Word));
  std::memcpy(&tail, from + n - sizeof(Word), sizeof(Word));
  std::memcpy(to, &head, sizeof(Word));
  std::memcpy(to + n - sizeof(Word), &tail, sizeof(Word));
}

// Copies `n` bytes from `from` to `to`; the two may overlap (every byte is read before any is
// written for runs of up to 16 bytes; longer runs go through memmove).
inline void CopyBytes(char* to, const char* from, std::size_t n) {
  if (n > 16) {
    std::memmove(to, from, n);
  } else if (n >= 8) {
    CopyTwoWords<std::uint64_t>(to, from, n);
  } else if (n >= 4) {
    CopyTwoWords<std::uint32_t>(to, from, n);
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
