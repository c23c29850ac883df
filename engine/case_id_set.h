// The case identifiers of one input file, for telling a case whose identifier came before.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace korval {

// Holds a 64-bit fingerprint of each identifier with the line it was first seen on: 16 bytes a
// case at most twice over, whatever the identifiers' length. The fingerprint is the keyed hash of
// common/keyed_hash.h, so that the writer of a file can neither choose identifiers that crowd
// one part of the set (which would make the check quadratic) nor two that share a fingerprint:
// two different identifiers share one with a chance of about one in 10^19 per pair.
class CaseIdSet {
 public:
  // Adds `id`, seen at input line `line` (1 or more); returns the line it was seen on first, or 0
  // when it is new.
  std::int64_t Add(std::string_view id, std::int64_t line);
  // Makes room for `ids` identifiers at once (a file's cases as its size tells them), so that
  // the set is not rebuilt as it fills; the set grows beyond them as before.
  void Reserve(std::size_t ids);

 private:
  struct Slot {
    std::uint64_t fingerprint = 0;
    std::int64_t line = 0;  // 0: the slot is free
  };
  void Grow();
  void Rebuild(std::size_t slots);

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

}  // namespace korval
