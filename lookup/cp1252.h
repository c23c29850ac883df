// Conversion between code page 1252 (the bytes of every text the engine handles) and UTF-8 (how
// index files store their texts, so that the sqlite3 shell shows umlauts and accents as such).
// The five bytes that code page 1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) travel as
// the control characters U+0081 ... U+009D, so every byte string survives the round trip.
#pragma once

#include <cstdint>
#include <cstring>

#include <string>
#include <string_view>

namespace korval {

// Appends the UTF-8 form of the code page 1252 bytes `text` to `out`.
void AppendCp1252AsUtf8(std::string_view text, std::string& out);

// Appends the code page 1252 bytes of the UTF-8 text `text` to `out`. Returns false (with `out`
// holding a partial result) when `text` is not valid UTF-8 or holds a character that code page
// 1252 does not have.
// Number of bytes from the start of `text` below 0x80 (plain ASCII), eight at a time.
inline std::size_t AsciiPrefixLength(std::string_view text) {
  const char* p = text.data();
  std::size_t n = text.size(), i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    if ((word & 0x8080808080808080ull) != 0) break;
  }
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}

bool AppendUtf8AsCp1252(std::string_view text, std::string& out);

// Appends the code page 1252 bytes of the well-formed UTF-8 text `text` to `out`, each character
// that the code page does not have (and each byte that is not UTF-8) written as `replacement`.
// Returns the number of characters replaced.
std::size_t AppendUtf8AsCp1252Replacing(std::string_view text, char replacement,
                                        std::string& out);

// True when `text` is well-formed UTF-8 (no stray, overlong or surrogate forms).
bool IsUtf8(std::string_view text);

}  // namespace korval
