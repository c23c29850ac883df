// FixedText<N>: a text of 0 to N single-byte characters stored in place. Assigning a longer value
// keeps its first N characters without a message; this is how every field of the case record
// holds its value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/byte_copy.h"

namespace korval {

template <std::size_t N>
class FixedText {
  static_assert(N > 0 && N < 65536);

 public:
  static constexpr std::size_t kCapacity = N;

  FixedText() = default;
  FixedText(std::string_view v) { assign(v); }  // NOLINT: implicit on purpose, like a field

  FixedText& operator=(std::string_view v) {
    assign(v);
    return *this;
  }

  // Keeps the first N characters of `v`.
  void assign(std::string_view v) {
    len_ = static_cast<std::uint16_t>(v.size() < N ? v.size() : N);
    CopyBytes(data_, v.data(), len_);
  }
  // Appends as much of `v` as still fits.
  void append(std::string_view v) {
    std::size_t room = N - len_;
    std::size_t n = v.size() < room ? v.size() : room;
    CopyBytes(data_ + len_, v.data(), n);
    len_ = static_cast<std::uint16_t>(len_ + n);
  }
  void clear() { len_ = 0; }

  std::string_view view() const { return {data_, len_}; }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }

  bool empty() const { return len_ == 0; }
  std::size_t size() const { return len_; }
  const char* data() const { return data_; }
  // Position `i` (0-based) of the stored text; REQUIRES: i < size().
  char operator[](std::size_t i) const { return data_[i]; }
  // Replaces the character at 0-based position `i`; a position beyond the text is ignored.
  void set(std::size_t i, char c) {
    if (i < len_ && i < N) data_[i] = c;
  }

  // Puts leading zeros before a text shorter than `width` (at most N) characters: "850" with
  // width 4 becomes "0850".
  void ZeroPadLeft(std::size_t width) {
    if (width > N || len_ >= width) return;
    const std::size_t zeros = width - len_;
    std::memmove(data_ + zeros, data_, len_);
    std::memset(data_, '0', zeros);
    len_ = static_cast<std::uint16_t>(width);
  }

  friend bool operator==(const FixedText& a, std::string_view b) { return a.view() == b; }
  friend bool operator!=(const FixedText& a, std::string_view b) { return a.view() != b; }

 private:
  std::uint16_t len_ = 0;
  // Only the first len_ bytes are ever read, so the rest needs no clearing: emptying a field
  // is setting its length.
  char data_[N];
};

}  // namespace korval
