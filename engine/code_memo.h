// CodeMemo: the normalised forms of the codes one thread has met, so that each distinct code of
// a file is stripped of its dots and looked up in dom.inx once rather than once per case: a
// hospital's or a canton's cases carry a few thousand distinct codes among millions.
// Bounded: a table of a fixed number of places, each holding the last code whose hash fell on
// it; a code pushed out is normalised again when it comes back. Not shared between threads.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/fixed_text.h"

namespace korval {

class CodeMemo {
 public:
  // Longer codes are not kept: they are normalised each time.
  static constexpr std::size_t kLongestCode = 15;

  // The form kept for `code` under `how` (what the form depends on besides the code: its kind
  // and the grouper version's mappings, any value below 16), or nullptr.
  const FixedText<12>* Find(unsigned how, std::string_view code) const {
    if (slots_.empty() || code.empty() || code.size() > kLongestCode) return nullptr;
    const Slot& s = slots_[PlaceOf(how, code)];
    if (s.tag != TagOf(how, code) || std::memcmp(s.code, code.data(), code.size()) != 0) {
      return nullptr;
    }
    return &s.form;
  }
  // Keeps `form` as the form of `code` under `how`; a code too long to keep is left out.
  void Keep(unsigned how, std::string_view code, const FixedText<12>& form) {
    if (code.empty() || code.size() > kLongestCode) return;
    if (slots_.empty()) slots_.resize(kPlaces);
    Slot& s = slots_[PlaceOf(how, code)];
    s.tag = TagOf(how, code);
    std::memcpy(s.code, code.data(), code.size());
    s.form = form;
  }

 private:
  static constexpr std::size_t kPlaces = 4096;  // about 120 KB a thread once used

  struct Slot {
    std::uint8_t tag = 0;  // `how` and the code's length; 0 for an empty place
    char code[kLongestCode];
    FixedText<12> form;
  };

  static std::uint8_t TagOf(unsigned how, std::string_view code) {
    return static_cast<std::uint8_t>((how << 4) | code.size());
  }
  static std::size_t PlaceOf(unsigned how, std::string_view code) {
    std::uint64_t words[2] = {0, 0};
    std::memcpy(words, code.data(), code.size());
    std::uint64_t h = (words[0] ^ (words[1] * 0x9E3779B97F4A7C15ULL) ^ TagOf(how, code)) *
                      0xBF58476D1CE4E5B9ULL;
    return static_cast<std::size_t>(h >> 52) & (kPlaces - 1);
  }

  std::vector<Slot> slots_;  // empty until the first code is kept
};

}  // namespace korval
