/*
 * Turns a number into plain, already rounded decimal text, then inserts separators by position in
 * the whole part.
 */
#include "common/number_text.h"

#include <string_view>

#include "common/korval_global.h"

namespace korval {

namespace {

// `text` is an optional "-", digits, and an optional "." with decimals.
std::string GroupDigits(std::string_view text) {
  std::string out;
  if (!text.empty() && text[0] == '-') {
    out.push_back('-');
    // Left in, the sign would count as a digit and -123456 would become -'123'456.
    text.remove_prefix(1);
  }
  std::size_t whole = text.find('.');
  if (whole == std::string_view::npos) whole = text.size();
  for (std::size_t i = 0; i < whole; ++i) {
    // For 1234567 marks precede indexes 1 and 4, where 6 and 3 digits remain.
    if (i > 0 && (whole - i) % 3 == 0) out.push_back('\'');
    out.push_back(text[i]);
  }
  // Decimals stay ungrouped; without a point this appends nothing.
  out.append(text.substr(whole));
  return out;
}

}  // namespace

std::string GroupThousands(std::int64_t n) { return GroupDigits(std::to_string(n)); }

std::string GroupThousands(double value, int decimals) {
  return GroupDigits(FormatFixed(value, decimals));
}

}  // namespace korval
