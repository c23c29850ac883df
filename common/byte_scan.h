// Eight bytes at a time: tests for one byte value in a 64-bit word ("SWAR"), for the loops that
// walk every byte of a result line. Result lines hold a "|" every three or four bytes, far too
// often for a library call per field to pay.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace korval {

inline constexpr std::uint64_t kByteOnes = 0x0101010101010101ull;
inline constexpr std::uint64_t kByteLow7 = 0x7F7F7F7F7F7F7F7Full;
inline constexpr std::uint64_t kByteHigh = 0x8080808080808080ull;

// The words are read in memory order with the first byte lowest; big-endian machines take the
// byte-by-byte paths.
inline constexpr bool kWordScan = std::endian::native == std::endian::little;

inline std::uint64_t LoadWord(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The high bit of every byte of `word` that equals `byte`. Exact: no carry crosses from one byte
// into the next.
inline std::uint64_t MatchBits(std::uint64_t word, unsigned char byte) {
  std::uint64_t x = word ^ (kByteOnes * byte);
  return ~(((x & kByteLow7) + kByteLow7) | x | kByteLow7);
}

// Number of bytes flagged in `bits` (a MatchBits result), without a popcount instruction that
// older x86-64 targets lack.
inline int CountBytes(std::uint64_t bits) {
  return static_cast<int>(((bits >> 7) * kByteOnes) >> 56);
}

// `word` with every byte equal to `from` replaced by `to`.
inline std::uint64_t ReplaceBytes(std::uint64_t word, unsigned char from, unsigned char to) {
  std::uint64_t mask = (MatchBits(word, from) >> 7) * 0xFF;  // 0xFF in every matching byte
  return (word & ~mask) | (kByteOnes * to & mask);
}

// Byte index (0 to 7) of the lowest byte flagged in `bits`.
inline unsigned LowestByte(std::uint64_t bits) {
  return static_cast<unsigned>(std::countr_zero(bits)) >> 3;
}

// Calls `found(i)` for every index i of `text` that holds `byte`, in order.
template <typename Found>
inline void ForEachByte(std::string_view text, unsigned char byte, Found&& found) {
  const char* p = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
  if constexpr (kWordScan) {
    for (; i + 8 <= n; i += 8) {
      std::uint64_t bits = MatchBits(LoadWord(p + i), byte);
      // A word of eight separators (a row of empty fields) is common enough for a path of its
      // own without the unpredictable bit loop.
      if (bits == kByteHigh) {
        for (std::size_t k = 0; k < 8; ++k) found(i + k);
        continue;
      }
      for (; bits != 0; bits &= bits - 1) found(i + LowestByte(bits));
    }
  }
  for (; i < n; ++i) {
    if (static_cast<unsigned char>(p[i]) == byte) found(i);
  }
}

}  // namespace korval
