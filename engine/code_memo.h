// Bounded memos of what a thread has looked up for a code or a name, so that each distinct code
// of a file is normalised, or asked for its lists, once rather than once per case: a hospital's
// or a canton's cases carry a few thousand distinct codes among millions.
// Bounded: a table of a fixed number of places, each holding the last key whose hash fell on it;
// a key pushed out is looked up again when it comes back. Not shared between threads.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/fixed_text.h"

namespace korval {

template <typename Value, std::size_t kPlaces>
class BoundedMemo {
  static_assert((kPlaces & (kPlaces - 1)) == 0, "a power of two");

 public:
  // Longer keys are not kept: they are looked up each time.
  static constexpr std::size_t kLongestKey = 15;

  // The value kept for `key` under `how` (what the value depends on besides the key, any value
  // below 8), or nullptr.
  const Value* Find(unsigned how, std::string_view key) const {
    if (slots_.empty() || key.empty() || key.size() > kLongestKey) return nullptr;
    const Slot& s = slots_[PlaceOf(how, key)];
    if (s.tag != TagOf(how, key) || std::memcmp(s.key, key.data(), key.size()) != 0) {
      return nullptr;
    }
    return &s.value;
  }
  // Keeps `value` for `key` under `how`; a key too long to keep is left out.
  void Keep(unsigned how, std::string_view key, const Value& value) {
    if (key.empty() || key.size() > kLongestKey) return;
    if (slots_.empty()) slots_.resize(kPlaces);
    Slot& s = slots_[PlaceOf(how, key)];
    s.tag = TagOf(how, key);
    std::memcpy(s.key, key.data(), key.size());
    s.value = value;
  }
  // Forgets every key.
  void Clear() { slots_.clear(); }

 private:
  struct Slot {
    std::uint8_t tag = 0;  // `how` and the key's length; 0 for an empty place
    char key[kLongestKey];
    Value value;
  };

  static std::uint8_t TagOf(unsigned how, std::string_view key) {
    return static_cast<std::uint8_t>((how << 4) | key.size());
  }
  static std::size_t PlaceOf(unsigned how, std::string_view key) {
    std::uint64_t words[2] = {0, 0};
    std::memcpy(words, key.data(), key.size());
    const std::uint64_t h = (words[0] ^ (words[1] * 0x9E3779B97F4A7C15ULL) ^ TagOf(how, key)) *
                            0xBF58476D1CE4E5B9ULL;
    return static_cast<std::size_t>(h >> 40) & (kPlaces - 1);
  }

  std::vector<Slot> slots_;  // empty until the first key is kept
};

// The normalised forms of codes (code_normalise.h); about 120 KB a thread once used.
using CodeMemo = BoundedMemo<FixedText<12>, 4096>;

}  // namespace korval
