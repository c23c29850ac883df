#include "lookup/cp1252.h"

#include <cstdint>

namespace korval {

namespace {

// Unicode code points of the bytes 0x80 to 0x9F; the rest of the upper half (0xA0 to 0xFF) is
// the same as Latin-1. Undefined bytes map to the C1 control of the same number.
constexpr char32_t kHighBlock[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

void AppendCodePoint(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The code page 1252 byte of code point `c`, or -1 when the code page has none.
int ByteOf(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i) {
    if (kHighBlock[i] == c) return 0x80 + i;
  }
  return -1;
}

}  // namespace

void AppendCp1252AsUtf8(std::string_view text, std::string& out) {
  for (char ch : text) {
    auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out.push_back(ch);
    } else {
      AppendCodePoint(b < 0xA0 ? kHighBlock[b - 0x80] : char32_t{b}, out);
    }
  }
}

bool AppendUtf8AsCp1252(std::string_view text, std::string& out) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      // Runs of plain ASCII, nearly all of a catalogue, are taken over in one piece.
      std::size_t run = AsciiPrefixLength(text.substr(i));
      out.append(text.data() + i, run);
      i += run;
      continue;
    }
    // Every code point of code page 1252 takes two or three UTF-8 bytes.
    int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : -1;
    if (extra < 0 || n - i <= static_cast<std::size_t>(extra)) return false;
    char32_t c = b & (extra == 1 ? 0x1F : 0x0F);
    for (int k = 1; k <= extra; ++k) {
      auto cont = static_cast<unsigned char>(text[i + k]);
      if ((cont & 0xC0) != 0x80) return false;
      c = (c << 6) | (cont & 0x3F);
    }
    // Overlong forms are not valid UTF-8.
    if ((extra == 1 && c < 0x80) || (extra == 2 && c < 0x800)) return false;
    int byte = ByteOf(c);
    if (byte < 0) return false;
    out.push_back(static_cast<char>(byte));
    i += 1 + static_cast<std::size_t>(extra);
  }
  return true;
}

std::size_t AppendUtf8AsCp1252Replacing(std::string_view text, char replacement,
                                        std::string& out) {
  std::size_t replaced = 0;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      const std::size_t run = AsciiPrefixLength(text.substr(i));
      out.append(text.data() + i, run);
      i += run;
      continue;
    }
    const int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
    char32_t c = b & (extra == 1 ? 0x1F : extra == 2 ? 0x0F : 0x07);
    int k = 1;
    for (; k <= extra && i + static_cast<std::size_t>(k) < n; ++k) {
      const auto cont = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((cont & 0xC0) != 0x80) break;
      c = (c << 6) | (cont & 0x3F);
    }
    const int byte = extra > 0 && k == extra + 1 ? ByteOf(c) : -1;
    if (byte < 0) {
      out.push_back(replacement);
      ++replaced;
    } else {
      out.push_back(static_cast<char>(byte));
    }
    i += static_cast<std::size_t>(k);
  }
  return replaced;
}

bool IsUtf8(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    const int extra = b >= 0xC2 && b <= 0xDF   ? 1
                      : (b & 0xF0) == 0xE0     ? 2
                      : b >= 0xF0 && b <= 0xF4 ? 3
                                               : -1;
    if (extra < 0 || n - i <= static_cast<std::size_t>(extra)) return false;
    char32_t c = b & (extra == 1 ? 0x1F : extra == 2 ? 0x0F : 0x07);
    for (int k = 1; k <= extra; ++k) {
      const auto cont = static_cast<unsigned char>(text[i + k]);
      if ((cont & 0xC0) != 0x80) return false;
      c = (c << 6) | (cont & 0x3F);
    }
    if ((extra == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
        (extra == 3 && (c < 0x10000 || c > 0x10FFFF))) {
      return false;
    }
    i += 1 + static_cast<std::size_t>(extra);
  }
  return true;
}

}  // namespace korval
