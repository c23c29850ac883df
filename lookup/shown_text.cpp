/*
 * Builds the shown copy in one pass, comparing bytes as unsigned so that those from 0x80 up are
 * not taken for control bytes.
 */
#include "lookup/shown_text.h"

namespace korval {

std::string ShownText(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 && c != '\t') {
      shown.append("\\x").push_back(kHex[b >> 4]);
      shown.push_back(kHex[b & 0xF]);
    } else {
      shown.push_back(c);
    }
  }
  return shown;
}

}  // namespace korval
