// The small tests of a value's form that the checks of the input make: one of a field's codes,
// digits, capital letters.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace korval {

// `v` is one of `codes`.
template <std::size_t N>
bool OneOf(std::string_view v, const std::string_view (&codes)[N]) {
  return std::find(std::begin(codes), std::end(codes), v) != std::end(codes);
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
// `s` is one or more digits.
inline bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit);
}

}  // namespace korval
