/*
 * Turns figures and text into the forms the reports print: percentages, padded columns, and HTML
 * or JSON escapes. The functions keep no state, and Pad measures with DisplayWidth so that
 * accented letters do not shift columns.
 */
#include "report/report_format.h"

#include <cmath>
#include <cstdio>

#include "common/korval_global.h"
#include "common/shown_text.h"

namespace korval {

std::string Percent(std::int64_t part, std::int64_t whole) {
  if (whole == 0) return "-";
  return FormatFixed(100.0 * static_cast<double>(part) / static_cast<double>(whole), 1) + " %";
}

std::size_t DisplayWidth(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

// Text already wider than `width` is returned whole, never cut.
std::string Pad(std::string_view utf8, std::size_t width, bool right) {
  std::size_t w = DisplayWidth(utf8);
  std::string fill(w < width ? width - w : 0, ' ');
  return right ? fill + std::string(utf8) : std::string(utf8) + fill;
}

std::string HtmlEscape(std::string_view text) {
  const std::string utf8 = ShownUtf8Text(text);
  std::string out;
  out.reserve(utf8.size());
  // One pass over the input, so the "&" of an escape just written is not escaped again.
  for (char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string JsonString(std::string_view utf8) {
  std::string out("\"");
  for (char c : utf8) {
    // Unsigned, because bytes of UTF-8 letters may be negative as char and would pass for control
    // characters.
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out.append(buf);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

std::string JsonNumber(double value, int decimals) {
  // JSON has no notation for infinity or NaN.
  if (!std::isfinite(value)) return "null";
  std::string text = FormatFixed(value, decimals);
  // Catches rounded zeros, including "-0.00", before trimming; otherwise 12.50 becomes "12.5" and
  // 3.00 becomes "3".
  if (text.find_first_not_of("-0.") == std::string::npos) return "0";
  // Trailing zeros of the decimals say nothing in JSON.
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

}  // namespace korval
