/*
 * Makes text fit to show on a terminal by turning control characters into visible escapes; both
 * scanners copy the other bytes unchanged and share one helper.
 */
#include "common/shown_text.h"

namespace korval {

void AppendByteEscape(unsigned char byte, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.append("\\x").push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 0xF]);
}

std::string ShownText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20 without
    // this cast.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 && c != '\t') {
      AppendByteEscape(b, shown);
    } else {
      shown.push_back(c);
    }
  }
  return shown;
}

std::string ShownUtf8Text(std::string_view utf8) {
  std::string shown;
  shown.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x20 && b != '\t') {
      AppendByteEscape(b, shown);
    } else if (b == 0xC2 && i + 1 < utf8.size() &&
               static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
      // For U+009B the bytes are C2 9B: the second equals the code point, so "\x9b" replaces both
      // and ++i skips it.
      AppendByteEscape(static_cast<unsigned char>(utf8[++i]), shown);  // U+0080 to U+009F
    } else {
      shown.push_back(utf8[i]);
    }
  }
  return shown;
}

}  // namespace korval
